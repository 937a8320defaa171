#include "app/RunTree.h"

#include "Unit1/Unit1.h"

int RunTreeApp() {
  Toolkit::TApplication& app = Toolkit::Application();
  try {
    app.Initialize();
    app.SetTitle("Vexmor－ツリー線");
    Form1 = &app.CreateForm<TForm1>();
    app.Run();
  } catch (...) {
    // The toolkit itself failed, outside every handler: the dialog never closed, so
    // the host's file was not touched.
    Unit1::RunEnd = Unit1::TRunEnd::Fault;
    const Unit1::TMessageText text =
        Unit1::ComposeMessage(Unit1::EndingOf(Unit1::TStage::Handler, 0), Unit1::THostGets::Own);
    try {
      Toolkit::ShowMessage(text.View());
    } catch (...) {
    }
  }
  // Run has destroyed the forms.
  Form1 = nullptr;
  return 0;
}
