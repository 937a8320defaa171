// Runs the tree tool on the in-memory toolkit as if it lived in a given directory:
// the exchange file and the settings file are that directory's, and OK is pressed
// at once, so the stored (or default) parameters make the tree.
//
//   tree_headless DIR [LEVELS ANGLE RATIO [LENGTH]]
//
// With parameters, they are typed into the dialog first (LENGTH selects the given
// trunk length); they are then stored like any accepted input. What the Windows
// program would show in a message box goes to standard error, and the exit code
// tells how the run ended:
//   0 drawn and written, 1 values refused, 2 usage or not a directory,
//   3 the exchange file could not be read to its end, 4 no space left on the drive (or
//   a file-size limit), 5 the folder and the file cannot be written, 6 the file is in
//   use by another program (read or replace refused for about a second; the question
//   whether to retry is answered Cancel), 7 any other write failure, 8 a folder, pipe
//   or device at the exchange file's name (nothing read or written), 9 memory ran out
//   in the dialog (the host gets "hq"), 10 the write in place stopped part-way and the
//   cut file could not be removed.
// Each failure's code is the one Unit1's table gives it; the last failure of a run wins.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Unit1/Unit1.h"
#include "app/RunTree.h"
#include "toolkit/headless/Headless.h"

namespace {

int ExitCode(Unit1::TRunEnd end, bool refused) {
  if (end == Unit1::TRunEnd::Done) return refused ? 1 : 0;
  return Unit1::ExitCodeOf(end);
}

// `args` are UTF-8 (the toolkit's texts); `dirArg` is the folder as the system named it.
int Run(const std::vector<std::string>& args, const std::filesystem::path& dirArg) {
  const std::size_t argc = args.size();
  if (argc != 2 && argc != 5 && argc != 6) {
    std::fputs("usage: tree_headless DIR [LEVELS ANGLE RATIO [LENGTH]]\n", stderr);
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::absolute(dirArg, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "tree_headless: not a directory: %s\n", args[1].c_str());
    return 2;
  }
  Toolkit::Headless::TScreen screen;
  screen.ExeName = dir / "tree.exe";
  Toolkit::Headless::SetScreen(screen);
  bool refused = false;
  Toolkit::Headless::SetDriver([&args, argc, &refused](Toolkit::TForm& form) {
    auto& f = static_cast<TForm1&>(form);
    if (argc >= 5) {
      Toolkit::Headless::TypeInto(f.Edit1, args[2]);
      Toolkit::Headless::TypeInto(f.Edit2, args[3]);
      Toolkit::Headless::TypeInto(f.Edit4, args[4]);
    }
    if (argc == 6) {
      Toolkit::Headless::Click(f.RadioButton2);
      Toolkit::Headless::TypeInto(f.Edit3, args[5]);
    }
    Toolkit::Headless::PressEnter();
    // Refused values leave the dialog open; cancel, so the host still gets "hq".
    if (!Toolkit::Headless::IsClosed(form)) {
      refused = true;
      Toolkit::Headless::PressEscape();
    }
  });
  // No one to ask: a file another program holds is tried for the library's second,
  // then given up, as a Cancel would.
  Toolkit::Headless::SetAsker({});
  const int code = RunTreeApp();
  const Toolkit::Headless::TRunRecord& run = Toolkit::Headless::LastRun();
  for (const std::string& text : run.Questions)
    std::fprintf(stderr, "tree_headless: %s\n", text.c_str());
  for (const std::string& text : run.Messages)
    std::fprintf(stderr, "tree_headless: %s\n", text.c_str());
  if (refused && Unit1::RunEnd == Unit1::TRunEnd::Done)
    std::fputs("tree_headless: the values were refused; nothing was drawn\n", stderr);
  return code != 0 ? code : ExitCode(Unit1::RunEnd, refused);
}

}  // namespace

#ifdef _WIN32
// Windows hands a narrow main its arguments in the ANSI code page, which turns a
// full-width digit into an ASCII one and a Japanese folder name into "?": the wide
// ones are taken, so every build sees the texts a person typed.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const std::u8string u = std::filesystem::path(argv[i]).u8string();
    args.emplace_back(u.begin(), u.end());
  }
  return Run(args, argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path());
}
#else
int main(int argc, char** argv) {
  // A file-size limit is a full drive to the writer: its write fails and is told (exit
  // 4), where the signal's default would kill the run with a temporary file left.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv, argv + argc);
  return Run(args, argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path());
}
#endif
