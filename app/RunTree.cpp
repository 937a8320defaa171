/*
 * Creates the dialog, runs it and returns 0; the outcome stays in Unit1::RunEnd.
 */
#include "app/RunTree.h"

#include "Unit1/Unit1.h"

int RunTreeApp() {
  Toolkit::TApplication& app = Toolkit::Application();
  app.Initialize();
  app.SetTitle("Vexmor－ツリー線");
  Form1 = &app.CreateForm<TForm1>();
  app.Run();
  // Run has destroyed the forms.
  Form1 = nullptr;
  return 0;
}
