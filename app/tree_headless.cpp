// Runs the tree tool on the in-memory toolkit as if it lived in a given directory:
// the exchange file and the settings file are that directory's, and OK is pressed
// at once, so the stored (or default) parameters make the tree.
//
//   tree_headless DIR [LEVELS ANGLE RATIO [LENGTH]]
//
// With parameters, they are typed into the dialog first (LENGTH selects the given
// trunk length); they are then stored like any accepted input. An exchange file that
// cannot be read whole is reported on standard error and the exit code is 1.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Unit1/Unit1.h"
#include "app/RunTree.h"
#include "toolkit/headless/Headless.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5 && argc != 6) {
    std::fputs("usage: tree_headless DIR [LEVELS ANGLE RATIO [LENGTH]]\n", stderr);
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::absolute(argv[1], ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "tree_headless: not a directory: %s\n", argv[1]);
    return 2;
  }
  Toolkit::Headless::TScreen screen;
  screen.ExeName = dir / "tree.exe";
  Toolkit::Headless::SetScreen(screen);
  bool refused = false;
  Toolkit::Headless::SetDriver([argc, argv, &refused](Toolkit::TForm& form) {
    auto& f = static_cast<TForm1&>(form);
    if (argc >= 5) {
      Toolkit::Headless::TypeInto(f.Edit1, argv[2]);
      Toolkit::Headless::TypeInto(f.Edit2, argv[3]);
      Toolkit::Headless::TypeInto(f.Edit4, argv[4]);
    }
    if (argc == 6) {
      Toolkit::Headless::Click(f.RadioButton2);
      Toolkit::Headless::TypeInto(f.Edit3, argv[5]);
    }
    Toolkit::Headless::PressEnter();
    // Refused values leave the dialog open; cancel, so the host still gets "hq".
    if (!Toolkit::Headless::IsClosed(form)) {
      refused = true;
      Toolkit::Headless::PressEscape();
    }
  });
  const int code = RunTreeApp();
  // What the Windows program shows in a message box ends this run with a failure.
  for (const std::string& message : Toolkit::Headless::LastRun().Messages) {
    std::fprintf(stderr, "tree_headless: %s\n", message.c_str());
  }
  if (!Toolkit::Headless::LastRun().Messages.empty()) return 1;
  if (refused) {
    std::fputs("tree_headless: the values were refused; nothing was drawn\n", stderr);
    return 1;
  }
  return code;
}
