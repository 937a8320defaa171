// A test build of tree.exe, never shipped: the same program, one of whose allocations
// fails. Its own file name chooses which: tree-fault-STAGE-K.exe fails the K-th
// allocation made while STAGE runs (show: the dialog's show handler, which reads the
// settings and fills the controls; ok: the OK button, which draws; close: the close,
// which writes). tree-fault-count.exe fails none and writes, at its end, how many
// allocations each stage made to fault-counts.txt beside it ("show N", "ok N",
// "close N"), so that a test can aim at a stage's last allocation.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>

#include "Unit1/Unit1.h"
#include "tests/MallocDelete.h"

namespace {
enum TStage { None, Show, Ok, CloseStage };
TStage gNow = None;     // the handler running
TStage gTarget = None;  // the one whose allocation fails
long gLeft = 0;         // allocations of it until the failing one
long gCounts[4] = {};   // allocations made in each stage

// Runs `call` as `stage`, whatever stage ran before.
template <class F>
void As(TStage stage, const F& call) {
  const TStage before = gNow;
  gNow = stage;
  call();
  gNow = before;
}
}  // namespace

void* operator new(std::size_t n) {
  ++gCounts[gNow];
  if (gTarget != None && gNow == gTarget && --gLeft == 0) {
    gTarget = None;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* name = std::wcsrchr(path, L'\\');
  name = name != nullptr ? name + 1 : path;
  const struct {
    const wchar_t* Prefix;
    TStage Stage;
  } stages[] = {
      {L"tree-fault-show-", Show}, {L"tree-fault-ok-", Ok}, {L"tree-fault-close-", CloseStage}};
  for (const auto& s : stages) {
    const std::size_t len = std::wcslen(s.Prefix);
    if (std::wcsncmp(name, s.Prefix, len) == 0) {
      gTarget = s.Stage;
      gLeft = std::wcstol(name + len, nullptr, 10);
    }
  }
  // The main routine's steps, with the handlers wrapped to know their stage.
  Toolkit::TApplication& app = Toolkit::Application();
  app.Initialize();
  app.SetTitle("Vexmor－ツリー線");
  TForm1& form = app.CreateForm<TForm1>();
  Form1 = &form;
  auto show = form.OnShow;
  auto close = form.OnClose;
  auto ok = form.Button1.OnClick;
  form.OnShow = [show] { As(Show, show); };
  form.OnClose = [close] { As(CloseStage, close); };
  form.Button1.OnClick = [ok] { As(Ok, ok); };
  app.Run();
  Form1 = nullptr;
  if (std::wcscmp(name, L"tree-fault-count.exe") == 0) {
    std::wstring out(path, static_cast<std::size_t>(name - path));
    out += L"fault-counts.txt";
    if (FILE* f = _wfopen(out.c_str(), L"w")) {
      std::fprintf(f, "show %ld\nok %ld\nclose %ld\n", gCounts[Show], gCounts[Ok],
                   gCounts[CloseStage]);
      std::fclose(f);
    }
  }
  return 0;
}
