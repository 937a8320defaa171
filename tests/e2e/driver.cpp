// Drives tree.exe from outside, as a person at the screen would: starts it, finds
// its window, reads its controls, types and presses keys, and waits for it to end.
//
//   driver SCENARIO EXE CWD [ARGS...]
//   driver held EXE CWD EXCHANGE_FILE start|write retry|cancel|none [SCREENSHOT.bmp [HOW]]
//   driver held-keys EXE CWD EXCHANGE_FILE [SCREENSHOT.bmp]
//   driver fault TREE_FAULT_EXE CWD show|ok|close WORDS
//   driver held-headless TREE_HEADLESS_EXE CWD EXCHANGE_FILE FOLDER
//   driver picture EXE CWD FOLDER          (the dialog's picture, as FOLDER\dialog.png)
//
// Prints one line per check ("ok ..." or "FAIL ..."), exits 0 when all passed.
// Every wait is bounded; a tree.exe that does not end is terminated.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

// Raised by Check alone and never reset, so the exit code covers the whole run: one failed check
// makes the driver end with 1, however many passed after it.
int g_failures = 0;

// Converts in two passes: the first call gets no buffer and returns the byte count, the second
// fills a string of that size. The length is passed explicitly, so no terminator is counted. Empty
// text returns early, because the API treats a length of 0 as an error.
std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, 0, 0);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, 0, 0);
  return s;
}

// Records a result and goes on; a failure does not stop the scenario, so callers that cannot
// continue must return themselves. The flush lets a reader on a pipe see each line at once, even
// while the driver sits in a long wait.
void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++g_failures;
}

// Polls until done() or the time is up; true when done.
bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  // The condition is tested before the clock, so it is asked at least once even with 0 ms, and
  // once more after the last sleep has run past the end. The 64-bit tick count does not wrap in
  // practice.
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

// Sends WM_GETTEXT itself, because GetWindowText does not fetch a control's text from another
// process. The system carries the buffer across for this message. The text is cut at 511
// characters, and a window that does not answer within 3 seconds reads as empty.
std::wstring TextOf(HWND h) {
  wchar_t buf[512] = {};
  DWORD_PTR got = 0;
  SendMessageTimeoutW(h, WM_GETTEXT, sizeof buf / sizeof buf[0], reinterpret_cast<LPARAM>(buf),
                      SMTO_ABORTIFHUNG, 3000, &got);
  return buf;
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[64] = {};
  GetClassNameW(h, buf, sizeof buf / sizeof buf[0]);  // element count
  return buf;
}

BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

// EnumChildWindows goes down through grandchildren too, so the controls inside the group box are
// in the list along with the form's direct children.
std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> all;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

struct Expected {
  const char* name;
  const wchar_t* cls;
  const wchar_t* caption;  // nullptr: an edit, found by its place
  // When true, the parent must be GroupBox1 and r is measured from the group box, not from the
  // form.
  bool inGroup;
  RECT r;  // left, top, width, height within the parent
};

// The dialog's controls as the design gives them.
const Expected kControls[] = {
    {"Label1", L"Static", L"節数：", false, {8, 12, 39, 13}},
    {"Edit1", L"Edit", nullptr, false, {56, 8, 57, 21}},
    {"Label4", L"Static", L"（1～15）", false, {134, 12, 60, 13}},
    {"Label2", L"Static", L"角度：", false, {8, 36, 39, 13}},
    {"Edit2", L"Edit", nullptr, false, {56, 32, 57, 21}},
    {"Label3", L"Static", L"°（広がり角度の半分）", false, {120, 36, 161, 13}},
    {"GroupBox1", L"Button", L"第１節長さ", false, {16, 56, 257, 65}},
    {"RadioButton1", L"Button", L"指定２点間距離の(1/節数)", true, {8, 16, 201, 17}},
    {"RadioButton2", L"Button", L"指定長さ：", true, {8, 40, 97, 17}},
    {"Edit3", L"Edit", nullptr, true, {104, 40, 73, 21}},
    {"Label6", L"Static", L"実寸mm", true, {184, 44, 40, 13}},
    {"Label7", L"Static", L"第２～節長さ：　前節の", false, {16, 128, 143, 13}},
    {"Edit4", L"Edit", nullptr, false, {168, 124, 81, 21}},
    {"Label8", L"Static", L"倍", false, {256, 128, 13, 13}},
    {"Label5", L"Static", L"※重複線作図チェックは行われません", false, {16, 152, 221, 13}},
    {"Button1", L"Button", L"OK(&Y)", false, {16, 176, 113, 25}},
    {"Button2", L"Button", L"キャンセル(&N)", false, {160, 176, 113, 25}},
};
// Sizes Run::ctl as well, whose entries run parallel to kControls: index i means the same control
// in both. A row added to the table therefore needs no other count changed.
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];

// One launched tree.exe. Launch fills pi, FindForm sets form and Attach fills ctl; an entry stays
// null when its control was not found. There is no destructor: the process handles stay open until
// Finish closes them. The zeroed pi lets callers tell "never started" from "started, but no
// dialog".
struct Run {
  PROCESS_INFORMATION pi{};
  HWND form = nullptr;
  HWND ctl[kControlCount] = {};

  // Gives null both for a name not in the table and for a control Attach did not find.
  HWND Get(const char* name) const {
    for (int i = 0; i < kControlCount; ++i)
      if (std::strcmp(kControls[i].name, name) == 0) return ctl[i];
    return nullptr;
  }
  // Entries that are null are skipped, so a missing control is not mistaken for the window asked
  // about.
  std::string NameOf(HWND h) const {
    for (int i = 0; i < kControlCount; ++i)
      if (ctl[i] && ctl[i] == h) return kControls[i].name;
    return h ? "(other window)" : "(none)";
  }
  // GetFocus would answer for the driver's own thread, so the focus is read from the GUI state of
  // tree.exe's first thread. The call fails unless cbSize is set, and a failure reads as no focus.
  HWND Focus() const {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    return GetGUIThreadInfo(pi.dwThreadId, &gti) ? gti.hwndFocus : nullptr;
  }
  // A wait of 0 ms returns at once: a timeout means the process has not been signalled as ended.
  bool Alive() const { return WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
};

// Takes the first visible window of the launched process whose title is exactly ツリー線. The longer
// title Vexmor－ツリー線, which the owner and the message box carry, does not match. Returning FALSE
// stops the enumeration.
BOOL CALLBACK FindForm(HWND h, LPARAM lp) {
  auto* run = reinterpret_cast<Run*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == run->pi.dwProcessId && IsWindowVisible(h) && ClassOf(h) != L"VtApplication" &&
      TextOf(h) == L"ツリー線") {
    run->form = h;
    return FALSE;
  }
  return TRUE;
}

RECT InParent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  // The RECT is passed as two points, so both corners go from screen to parent coordinates in one
  // call. The result then carries width and height in right and bottom, the same layout as
  // Expected::r, and the two can be compared field by field.
  MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool Launch(Run& run, const std::wstring& exe, const std::wstring& cwd) {
  // CreateProcessW may write into the command line, so it needs a buffer of its own rather than a
  // constant. The quotes keep a path with spaces together as one argument.
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(),
                      &si, &run.pi)) {
    // Read before the message is built, since a later call could overwrite the thread's last
    // error.
    const DWORD err = GetLastError();
    Check(false, "start tree.exe (error " + std::to_string(err) + ")");
    return false;
  }
  std::printf("pid %lu\n", run.pi.dwProcessId);
  std::fflush(stdout);
  return true;
}

// Waits for the launched program's dialog and finds its controls.
bool Attach(Run& run) {
  const bool found = WaitFor(
      [&] {
        EnumWindows(FindForm, reinterpret_cast<LPARAM>(&run));
        // The death of the process ends the wait too, so a crash at startup does not cost the full
        // 15 seconds. That is why the check below tests run.form as well as found.
        return run.form != nullptr || !run.Alive();
      },
      15000);
  Check(found && run.form, "the dialog appears");
  if (!run.form) return false;

  // Every descendant, matched to the design by class, parent, caption and place.
  const std::vector<HWND> all = Descendants(run.form);
  // Missing controls are not an error here: their entries stay null and Attach still returns true.
  // The scenario decides what that means; Window reports each one by name.
  for (int i = 0; i < kControlCount; ++i) {
    for (HWND h : all) {
      const Expected& e = kControls[i];
      if (_wcsicmp(ClassOf(h).c_str(), e.cls) != 0) continue;
      const RECT r = InParent(h);
      // Captioned controls are matched by class and caption and not by place, so Window can still
      // report one that has moved. Edits have no fixed text, so place and parent decide: Edit3 is
      // the edit at 104,40 whose parent is not the form.
      const bool match = e.caption ? TextOf(h) == e.caption
                                   : r.left == e.r.left && r.top == e.r.top &&
                                         (GetParent(h) != run.form) == e.inGroup;
      if (match) {
        run.ctl[i] = h;
        break;
      }
    }
  }
  return true;
}

bool Start(Run& run, const std::wstring& exe, const std::wstring& cwd) {
  return Launch(run, exe, cwd) && Attach(run);
}

// Ends every run that was started, and must be called once per Run since it closes the handles
// without clearing them. An ms of 0 is for a program whose dialog never came: if it is still
// running it is terminated at once and counted as a failure.
void Finish(Run& run, DWORD ms = 10000) {
  const bool ended = WaitForSingleObject(run.pi.hProcess, ms) == WAIT_OBJECT_0;
  Check(ended, "tree.exe ends");
  if (!ended) {
    TerminateProcess(run.pi.hProcess, 1);
    // TerminateProcess only asks for the end; this wait gives the process time to be gone before
    // its handles are closed.
    WaitForSingleObject(run.pi.hProcess, 5000);
  } else {
    // Starts at 1, so the check fails if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(run.pi.hProcess, &code);
    Check(code == 0, "exit code 0 (got " + std::to_string(code) + ")");
  }
  CloseHandle(run.pi.hThread);
  CloseHandle(run.pi.hProcess);
}

// SendInput goes to whatever window is in front, so scenarios that type or press keys call this
// first. Each poll looks before it asks again, and the result is true only once the system reports
// the window as the foreground one.
bool Foreground(HWND window) {
  return WaitFor(
      [&] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
      },
      3000);
}

// Sends the events as one batch in the order given, so other input cannot fall between them.
// Nothing is released automatically: a caller that presses Shift or Alt must also list its
// release, or the key stays down for what follows.
void Keys(std::initializer_list<std::pair<WORD, bool>> keys) {  // (key, down)
  std::vector<INPUT> in;
  for (auto [vk, down] : keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void Press(WORD vk) {
  Keys({{vk, true}, {vk, false}});
}

// Sends each UTF-16 unit as a Unicode key event, down and then up, so the result does not depend
// on the keyboard layout. The text goes to whichever control has the focus.
void Type(const std::wstring& text) {
  std::vector<INPUT> in;
  for (wchar_t ch : text) {
    for (bool down : {true, false}) {
      INPUT i{};
      i.type = INPUT_KEYBOARD;
      i.ki.wScan = ch;
      i.ki.dwFlags = KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP);
      in.push_back(i);
    }
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// EM_GETSEL packs the start into the low word and the end into the high word. For the text "15"
// the words must be 0 and 2; an empty edit passes with 0 and 0.
bool WholeTextSelected(HWND edit) {
  DWORD_PTR sel = 0;
  SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 3000, &sel);
  const auto len = static_cast<DWORD>(TextOf(edit).size());
  return LOWORD(sel) == 0 && HIWORD(sel) == len;
}

// Presses a key and waits for the focus to reach the named control.
void FocusStep(const Run& run, WORD vk, bool shift, const char* expect) {
  const HWND before = run.Focus();
  if (shift)
    Keys({{VK_SHIFT, true}, {vk, true}, {vk, false}, {VK_SHIFT, false}});
  else
    Press(vk);
  const HWND want = run.Get(expect);
  WaitFor([&] { return run.Focus() != before && run.Focus() == want; }, 3000);
  const HWND now = run.Focus();
  Check(now == want, std::string(shift ? "Shift+" : "") + (vk == VK_TAB ? "Tab" : "key") + " -> " +
                         expect + " (focus on " + run.NameOf(now) + ")");
  // Arriving by keyboard must also select an edit's old text. TypeInto depends on that, because
  // the typed characters then replace the text instead of adding to it.
  if (want && ClassOf(want) == L"Edit")
    Check(WholeTextSelected(want), std::string(expect) + " has its whole text selected");
}

// The name does not steer the typing; it says which edit is read back. The caller must already
// have brought the focus there, with the old text selected.
void TypeInto(const Run& run, const char* name, const std::wstring& text) {
  HWND h = run.Get(name);
  Type(text);
  WaitFor([&] { return TextOf(h) == text; }, 3000);
  Check(TextOf(h) == text, std::string("typed ") + Utf8(text) + " into " + name);
}

// The message is sent, not posted, so this returns after the button's handler has run or after 5
// seconds. It suits handlers that finish by themselves; one that opens a message box would keep
// the caller waiting. True means the message was processed in time.
bool Click(HWND button) {
  DWORD_PTR r = 0;
  return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &r) != 0;
}

void SetText(HWND h, const wchar_t* text) {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 3000, &r);
}

// Reads the composed screen, not the window, so anything lying over the point is what gets
// measured.
COLORREF ScreenPixel(int x, int y) {
  HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(nullptr, dc);
  return c;
}

// ---- Scenarios --------------------------------------------------------------------

void Window(Run& run) {
  RECT client;
  GetClientRect(run.form, &client);
  Check(client.right == 291 && client.bottom == 211, "client area 291 x 211 (got " +
                                                         std::to_string(client.right) + " x " +
                                                         std::to_string(client.bottom) + ")");
  const LONG_PTR style = GetWindowLongPtrW(run.form, GWL_STYLE);
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so it is compared whole; a plain
  // non-zero test would also accept a window with a border and no caption.
  Check((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX) &&
            !(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME),
        "fixed single border, system menu and minimise button, no maximise");
  HWND owner = GetWindow(run.form, GW_OWNER);
  Check(owner && TextOf(owner) == L"Vexmor－ツリー線",
        "the owner carrying the task bar name is titled Vexmor－ツリー線");

  const std::vector<HWND> all = Descendants(run.form);
  // Matching by the table would not notice a control too many; the total does.
  Check(all.size() == kControlCount, "17 controls (got " + std::to_string(all.size()) + ")");
  const HWND group = run.Get("GroupBox1");
  for (int i = 0; i < kControlCount; ++i) {
    const Expected& e = kControls[i];
    const HWND h = run.ctl[i];
    if (!h) {
      Check(false, std::string(e.name) + " found");
      continue;
    }
    const RECT r = InParent(h);
    const bool placed =
        r.left == e.r.left && r.top == e.r.top && r.right == e.r.right && r.bottom == e.r.bottom;
    const bool parent = GetParent(h) == (e.inGroup ? group : run.form);
    Check(placed && parent, std::string(e.name) + " " + Utf8(ClassOf(h)) + " at " +
                                std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                                std::to_string(r.right) + "x" + std::to_string(r.bottom) +
                                (parent ? "" : " under the wrong parent"));
    if (ClassOf(h) == L"Static")
      Check((GetWindowLongPtrW(h, GWL_STYLE) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP,
            std::string(e.name) + " does not wrap");
  }
  // Either button passes, as the choice shown at the start may come from stored values; having
  // neither selected is the failure.
  Check(SendMessageW(run.Get("RadioButton1"), BM_GETCHECK, 0, 0) == BST_CHECKED ||
            SendMessageW(run.Get("RadioButton2"), BM_GETCHECK, 0, 0) == BST_CHECKED,
        "a length choice is selected");
  WaitFor([&] { return run.Focus() == run.Get("Edit1"); }, 3000);
  Check(run.Focus() == run.Get("Edit1"), "the focus starts in Edit1");
  Check(WholeTextSelected(run.Get("Edit1")), "Edit1 has its whole text selected");

  // The cream background, on the form and inside the group box.
  POINT p{4, 4}, g{250, 30};
  // Both points lie on bare background. At 4,4 the form has nothing, since Label1 starts at 8,12.
  // In the group box, x 250 is right of RadioButton1, which ends at 8 + 201 = 209, and y 30 is
  // above Edit3, which starts at 40.
  ClientToScreen(run.form, &p);
  ClientToScreen(group, &g);
  const COLORREF cream = RGB(255, 251, 240);
  Check(ScreenPixel(p.x, p.y) == cream, "the form is cream");
  Check(ScreenPixel(g.x, g.y) == cream, "the group box is cream inside");
  Check(Click(run.Get("Button2")), "Cancel clicked");
}

// Each value of end closes the dialog in a different way, and Finish then checks that the program
// ended with code 0. An end not listed here sends no key, so the dialog stays open and Finish
// reports it.
void Keyboard(Run& run, const std::string& end) {
  Check(Foreground(run.form), "the dialog is in the foreground");
  WaitFor([&] { return run.Focus() == run.Get("Edit1"); }, 3000);
  Check(run.Focus() == run.Get("Edit1"), "the focus starts in Edit1");
  // Seven Tabs make a full round back to Edit1. Shift+Tab then crosses the same wrap backwards to
  // Edit4, and Tab returns. Enter is pressed with the focus in an edit, so it has to reach the
  // default button.
  if (end == "tab-enter") {
    for (const char* next :
         {"Edit2", "Button1", "Button2", "RadioButton1", "Edit3", "Edit4", "Edit1"})
      FocusStep(run, VK_TAB, false, next);
    FocusStep(run, VK_TAB, true, "Edit4");
    FocusStep(run, VK_TAB, false, "Edit1");
    Press(VK_RETURN);
  } else if (end == "esc") {
    Press(VK_ESCAPE);
  } else if (end == "alt-n") {
    Keys({{VK_MENU, true}, {'N', true}, {'N', false}, {VK_MENU, false}});
  } else if (end == "alt-y") {
    Keys({{VK_MENU, true}, {'Y', true}, {'Y', false}, {VK_MENU, false}});
  } else if (end == "alt-f4") {
    Keys({{VK_MENU, true}, {VK_F4, true}, {VK_F4, false}, {VK_MENU, false}});
  } else if (end == "close-button") {
    // The caption's close button, found by asking the window what lies under a point.
    RECT r;
    GetWindowRect(run.form, &r);
    // A negative x means "not found yet" and also ends both loops. The scan covers 29 rows from
    // the top and runs leftwards from the right edge.
    POINT hit{-1, -1};
    for (int y = r.top + 1; y < r.top + 30 && hit.x < 0; ++y)
      for (int x = r.right - 2; x > r.right - 40 && hit.x < 0; --x) {
        DWORD_PTR ht = 0;
        SendMessageTimeoutW(run.form, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                            &ht);
        // The first hit is at the button's upper right, so the click goes 3 pixels further in: a
        // hit at 500,104 gives 497,107.
        if (ht == HTCLOSE) hit = {x - 3, y + 3};
      }
    Check(hit.x >= 0, "the close button is found on the caption");
    SetCursorPos(hit.x, hit.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(100);
    SendInput(1, &in[1], sizeof(INPUT));
  }
}

// Types the values by keyboard, Tab by Tab, then presses Enter.
void Typed(Run& run, const std::vector<std::wstring>& v) {
  Check(Foreground(run.form), "the dialog is in the foreground");
  WaitFor([&] { return run.Focus() == run.Get("Edit1"); }, 3000);
  Check(run.Focus() == run.Get("Edit1"), "the focus starts in Edit1");
  TypeInto(run, "Edit1", v[0]);
  FocusStep(run, VK_TAB, false, "Edit2");
  TypeInto(run, "Edit2", v[1]);
  // A fourth value is a given length, so RadioButton2 has to be chosen on the way: Tab enters the
  // pair at RadioButton1 and Down moves to its neighbour. Without a fourth value the focus passes
  // through Edit3 and leaves its text alone.
  if (v.size() > 3) {
    for (const char* next : {"Button1", "Button2"}) FocusStep(run, VK_TAB, false, next);
    FocusStep(run, VK_TAB, false, "RadioButton1");
    FocusStep(run, VK_DOWN, false, "RadioButton2");
    Check(SendMessageW(run.Get("RadioButton2"), BM_GETCHECK, 0, 0) == BST_CHECKED,
          "RadioButton2 is selected");
    FocusStep(run, VK_TAB, false, "Edit3");
    TypeInto(run, "Edit3", v[3]);
    FocusStep(run, VK_TAB, false, "Edit4");
  } else {
    for (const char* next : {"Button1", "Button2", "RadioButton1", "Edit3", "Edit4"})
      FocusStep(run, VK_TAB, false, next);
  }
  TypeInto(run, "Edit4", v[2]);
  Press(VK_RETURN);
}

// Refused values: each row is typed in, OK clicked, and the focus must land on its edit.
void Invalid(Run& run) {
  struct Row {
    const wchar_t* e1;
    const wchar_t* e2;
    const wchar_t* e3;
    const wchar_t* e4;
    const char* focus;
  };
  // The rows list the edits by number, unlike the argument order of Typed. In the row 0, -5, 0, 0
  // several values are bad at once, and the focus must go to the first of them, Edit1.
  const Row rows[] = {
      {L"16", L"30", L"10", L"0.5", "Edit1"}, {L"4.0", L"30", L"10", L"0.5", "Edit1"},
      {L"0", L"-5", L"0", L"0", "Edit1"},     {L"3", L"360", L"10", L"0.5", "Edit2"},
      {L"3", L"30", L"", L"0.5", "Edit3"},    {L"3", L"30", L"10", L"0", "Edit4"},
  };
  for (const Row& r : rows) {
    SetText(run.Get("Edit1"), r.e1);
    SetText(run.Get("Edit2"), r.e2);
    SetText(run.Get("Edit3"), r.e3);
    SetText(run.Get("Edit4"), r.e4);
    Click(run.Get("Button1"));
    WaitFor([&] { return run.Focus() == run.Get(r.focus); }, 3000);
    // The dialog must still be visible, which shows that OK refused the values rather than
    // accepting them and closing.
    Check(run.Focus() == run.Get(r.focus) && IsWindowVisible(run.form),
          Utf8(std::wstring(r.e1) + L" " + r.e2 + L" " + r.e3 + L" " + r.e4) + ": focus on " +
              r.focus + " (got " + run.NameOf(run.Focus()) + "), dialog open");
  }
  Click(run.Get("Button2"));
}

void Placement(Run& run, int cx, int cy) {
  RECT r;
  GetWindowRect(run.form, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Works out the place expected from the cursor: centred across it, with the top edge 4 pixels
  // above, then pushed back onto the screen. For a form 300 wide on a screen 1024 wide, cursor x
  // 10 gives 10 - 150 = -140, so 0; cursor x 1000 gives 850, so 1024 - 300 = 724.
  int left = cx - w / 2, top = cy - 4;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (left > sw - w) left = sw - w;
  if (top > sh - h) top = sh - h;
  Check(r.left == left && r.top == top, "cursor " + std::to_string(cx) + "," + std::to_string(cy) +
                                            ": form at " + std::to_string(r.left) + "," +
                                            std::to_string(r.top) + ", expected " +
                                            std::to_string(left) + "," + std::to_string(top));
  Click(run.Get("Button2"));
}

// The edits show the stored values; then OK.
void Stored(Run& run, const std::vector<std::wstring>& v) {
  // The same order as the arguments of Typed, so the list typed in one run can be checked in the
  // next. Fewer values check fewer edits, and a fourth one also requires RadioButton2 to be
  // selected.
  const char* names[] = {"Edit1", "Edit2", "Edit4", "Edit3"};
  for (size_t i = 0; i < v.size() && i < 4; ++i)
    Check(TextOf(run.Get(names[i])) == v[i], std::string(names[i]) + " shows " + Utf8(v[i]) +
                                                 " (got " + Utf8(TextOf(run.Get(names[i]))) + ")");
  if (v.size() > 3)
    Check(SendMessageW(run.Get("RadioButton2"), BM_GETCHECK, 0, 0) == BST_CHECKED,
          "RadioButton2 is selected");
  Click(run.Get("Button1"));
}

// A picture of the screen as the X server holds it, taken by run.sh: the driver asks
// with "snap NAME FRAMED" (FRAMED: the button that must show the default frame) and
// goes on once DIR\NAME.png is there. The paints of the last step are let through
// first.
void Snap(const Run& run, const std::wstring& dir, const std::string& name, const char* framed) {
  RedrawWindow(run.form, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(150);
  // Both buttons are tested, so a frame left behind on the old button is caught as well as one
  // missing from the new.
  for (const char* button : {"Button1", "Button2"}) {
    const bool def =
        (GetWindowLongPtrW(run.Get(button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    const bool want = std::strcmp(button, framed) == 0;
    Check(def == want, name + ": " + button + (want ? " has" : " lacks") + " BS_DEFPUSHBUTTON");
  }
  // Without the flush the request could stay in the buffer while the driver waits up to 20 seconds
  // for a picture nobody was asked to take.
  std::printf("snap %s %s\n", name.c_str(), framed);
  std::fflush(stdout);
  // Widening char by char is right for ASCII names such as "tab-Edit2" and no others. The wait
  // looks only for the file's existence, so the folder must not already hold a picture of that
  // name.
  const std::wstring png = dir + L"\\" + std::wstring(name.begin(), name.end()) + L".png";
  Check(WaitFor([&] { return GetFileAttributesW(png.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000),
        name + ": screenshot taken");
}

void ClickAt(const Run& run, const char* name) {
  RECT r;
  GetWindowRect(run.Get(name), &r);
  // A real click at the control's centre, unlike the message that Click sends, so the control has
  // to be uncovered on the screen. It also moves the focus the way a mouse does.
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
  WaitFor([&] { return run.Focus() == run.Get(name); }, 3000);
  Check(run.Focus() == run.Get(name),
        std::string("a click gives ") + name + " the focus (on " + run.NameOf(run.Focus()) + ")");
}

// Edit3's left border, which RadioButton2 overlaps by a pixel, and the default frame
// as the focus goes round by Tab and by clicks. run.sh reads the pictures: it needs
// the screen rectangles first.
void Frames(Run& run, const std::wstring& dir) {
  Check(Foreground(run.form), "the dialog is in the foreground");
  WaitFor([&] { return run.Focus() == run.Get("Edit1"); }, 3000);
  Check(run.Focus() == run.Get("Edit1"), "the focus starts in Edit1");
  for (const char* name : {"Edit1", "Edit3", "Button1", "Button2"}) {
    RECT r;
    GetWindowRect(run.Get(name), &r);
    std::printf("rect %s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
  }
  RECT f;
  GetWindowRect(run.form, &f);
  std::printf("rect form %ld %ld %ld %ld\n", f.left, f.top, f.right, f.bottom);
  Snap(run, dir, "open", "Button1");
  // Repaints RadioButton2 alone, after Edit3 has been drawn. The radio button spans x 8 to 8 + 97
  // = 105 and Edit3 starts at 104, so they share one pixel column; the second picture shows
  // whether Edit3's border survives there.
  RedrawWindow(run.Get("RadioButton2"), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  Snap(run, dir, "radio2-repainted", "Button1");
  // OK keeps the default frame while the focus is on edits or radio buttons; it passes to Cancel
  // just while Cancel itself has the focus.
  for (const char* next :
       {"Edit2", "Button1", "Button2", "RadioButton1", "Edit3", "Edit4", "Edit1"}) {
    FocusStep(run, VK_TAB, false, next);
    Snap(run, dir, std::string("tab-") + next,
         std::strcmp(next, "Button2") == 0 ? "Button2" : "Button1");
  }
  // From Cancel by the mouse: the frame must come back to OK.
  for (const char* next : {"Edit2", "Button1", "Button2"}) FocusStep(run, VK_TAB, false, next);
  // The Tabs above left the focus on Button2, so the first click is the one that leaves Cancel.
  // The other two check that the frame then stays on OK.
  for (const char* target : {"Edit3", "RadioButton2", "RadioButton1"}) {
    ClickAt(run, target);
    Snap(run, dir, std::string("click-") + target, "Button1");
  }
  Press(VK_ESCAPE);
}

// The dialog as it opens, for the guide's picture: run.sh cuts the form out of the
// screen. Edit1's caret blinks, so its rectangle is given too.
void Picture(Run& run, const std::wstring& dir) {
  Check(Foreground(run.form), "the dialog is in the foreground");
  WaitFor([&] { return run.Focus() == run.Get("Edit1"); }, 3000);
  Check(run.Focus() == run.Get("Edit1"), "the focus starts in Edit1");
  for (const auto& [name, h] :
       {std::pair{"form", run.form}, std::pair{"Edit1", run.Get("Edit1")}}) {
    RECT r;
    GetWindowRect(h, &r);
    std::printf("rect %s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
  }
  Snap(run, dir, "dialog", "Button1");
  Press(VK_ESCAPE);
}

// The host's file held open by another program, when tree.exe starts or when it
// writes. One that shares it with no one, or may write it itself, keeps it: tree.exe
// says so under the application's title and asks whether to try again (再試行 /
// キャンセル). Retry after the other program has let go goes on as if nothing had
// happened; Cancel ends, leaving the host its own file. One that only reads it, letting
// others write, has it written in place, without a word.
struct Box {
  // Must be set before the enumeration, because FindBox compares each window's process with it.
  DWORD pid;
  HWND hwnd = nullptr;
};

BOOL CALLBACK FindBox(HWND h, LPARAM lp) {
  auto* box = reinterpret_cast<Box*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  // #32770 is the system's own dialog class, which MessageBox windows have.
  if (pid == box->pid && IsWindowVisible(h) && ClassOf(h) == L"#32770") {
    box->hwnd = h;
    return FALSE;
  }
  return TRUE;
}

// A control of the box of the class whose text holds `part`.
HWND ChildWith(HWND box, const wchar_t* cls, const std::wstring& part) {
  // The box must not be null: EnumChildWindows would then list the top-level windows of the
  // desktop instead.
  for (HWND h : Descendants(box))
    if (_wcsicmp(ClassOf(h).c_str(), cls) == 0 && TextOf(h).find(part) != std::wstring::npos)
      return h;
  return nullptr;
}

// The run's message box, once one shows (nullptr when the run ends first, or after 15 s).
HWND BoxOf(const Run& run) {
  Box box{run.pi.dwProcessId};
  WaitFor(
      [&] {
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
        return box.hwnd != nullptr || !run.Alive();
      },
      15000);
  return box.hwnd;
}

HWND AwaitBox(const Run& run) {
  const HWND box = BoxOf(run);
  Check(box != nullptr, "the message box appears");
  return box;
}

// Another program holding the file: holder.exe beside this one (reading, writing or
// exclusive, see holder.cpp), which lets go when its standard input ends.
struct Held {
  PROCESS_INFORMATION pi{};
  HANDLE tell = INVALID_HANDLE_VALUE;  // the write end of its standard input
};

Held Hold(const std::wstring& file, const std::wstring& how = L"exclusive") {
  Held held;
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe = self;
  exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"holder.exe";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE inRead = nullptr, outRead = nullptr, outWrite = nullptr;
  CreatePipe(&inRead, &held.tell, &sa, 0);
  SetHandleInformation(held.tell, HANDLE_FLAG_INHERIT, 0);
  CreatePipe(&outRead, &outWrite, &sa, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  si.hStdOutput = outWrite;
  si.hStdError = outWrite;
  std::wstring cmd = L"\"" + exe + L"\" \"" + file + L"\" " + how;
  const bool started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &si, &held.pi) != 0;
  CloseHandle(inRead);
  CloseHandle(outWrite);
  std::string said;
  char c = 0;
  DWORD got = 0;
  while (started && ReadFile(outRead, &c, 1, &got, nullptr) && got == 1 && c != '\n') said += c;
  CloseHandle(outRead);
  Check(started && said.rfind("held", 0) == 0,
        "JWC_TEMP.TXT held open by another program, " + Utf8(how) + " (" + said + ")");
  return held;
}

void LetGo(Held& held) {
  if (held.tell != INVALID_HANDLE_VALUE) CloseHandle(held.tell);
  held.tell = INVALID_HANDLE_VALUE;
  if (held.pi.hProcess == nullptr) return;
  Check(WaitForSingleObject(held.pi.hProcess, 5000) == WAIT_OBJECT_0, "the holder lets go");
  CloseHandle(held.pi.hThread);
  CloseHandle(held.pi.hProcess);
  held.pi = {};
}

// The screen as a 24-bit BMP: what the person saw.
void SaveScreen(const std::wstring& path) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old one goes
  // back first.
  SelectObject(mem, old);
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof bi;
  bi.biWidth = w;
  // A positive height means the rows run from the bottom up, and GetDIBits delivers them in that
  // order.
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  // BMP rows are padded to a multiple of 4 bytes: 1366 pixels take 4098 bytes, and (4098 + 3) & ~3
  // makes 4100.
  const DWORD row = static_cast<DWORD>((w * 3 + 3) & ~3);
  std::vector<char> pixels(static_cast<size_t>(row) * static_cast<size_t>(h));
  GetDIBits(mem, bmp, 0, static_cast<UINT>(h), pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi),
            DIB_RGB_COLORS);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(pixels.size());
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  if (f != INVALID_HANDLE_VALUE) {
    WriteFile(f, &fh, sizeof fh, &put, nullptr);
    WriteFile(f, &bi, sizeof bi, &put, nullptr);
    WriteFile(f, pixels.data(), static_cast<DWORD>(pixels.size()), &put, nullptr);
    CloseHandle(f);
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// WHEN: start (held before tree.exe starts) or write (held once the dialog is up, then
// OK); ANSWER: retry (the file let go first), cancel, or none (no box may appear: the
// run ends by itself). SHOT: a BMP of the box, or "". HOW: how the other program holds
// the file (holder.cpp), exclusive when not given.
int HeldRun(const std::wstring& exe, const std::wstring& cwd, const std::wstring& file,
            const std::wstring& when, const std::wstring& answer, const std::wstring& shot,
            const std::wstring& how) {
  const bool atStart = when == L"start";
  const bool retry = answer == L"retry";
  Held held;
  Run run;
  if (atStart) {
    held = Hold(file, how);
    if (!Launch(run, exe, cwd)) {
      LetGo(held);
      return 1;
    }
  } else {
    if (!Start(run, exe, cwd)) {
      if (run.pi.hProcess) Finish(run, 0);
      return 1;
    }
    held = Hold(file, how);
    // Posted: the click runs the write, which waits a second and then asks.
    PostMessageW(run.Get("Button1"), BM_CLICK, 0, 0);
  }
  if (answer == L"none") {
    const HWND box = BoxOf(run);
    Check(box == nullptr, "no message box appears");
    if (box) Click(ChildWith(box, L"Button", L"キャンセル"));
    Finish(run);
    LetGo(held);
    return g_failures == 0 ? 0 : 1;
  }
  const HWND box = AwaitBox(run);
  if (box) {
    Check(TextOf(box) == L"Vexmor－ツリー線",
          "the box is titled Vexmor－ツリー線 (got " + Utf8(TextOf(box)) + ")");
    const std::wstring says =
        atStart ? L"JWC_TEMP.TXT は別のプログラムが使用中のため、読み込めません。"
                : L"JWC_TEMP.TXT は別のプログラムが使用中のため、書き込めません。";
    Check(ChildWith(box, L"Static", says) != nullptr, "the box says: " + Utf8(says));
    Check(ChildWith(box, L"Static", L"［再試行］を押してください") != nullptr,
          "the box says to press Retry once the other program has let go");
    Check(ChildWith(box, L"Static", L"元の内容のまま") != nullptr,
          "the box says the host keeps its own file on Cancel");
    const HWND retryButton = ChildWith(box, L"Button", L"再試行");
    const HWND cancelButton = ChildWith(box, L"Button", L"キャンセル");
    int buttons = 0;
    for (HWND h : Descendants(box)) buttons += _wcsicmp(ClassOf(h).c_str(), L"Button") == 0;
    Check(retryButton && cancelButton && buttons == 2,
          "the box has two buttons, 再試行 and キャンセル (" + std::to_string(buttons) + ")");
    if (atStart) {
      EnumWindows(FindForm, reinterpret_cast<LPARAM>(&run));
      Check(run.form == nullptr, "the dialog is not shown with the box");
    }
    if (!shot.empty()) {
      // Where the box stands, so that run.sh can cut it whole out of the screen.
      RECT r;
      GetWindowRect(box, &r);
      std::printf("rect box %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
      std::fflush(stdout);
      // Its last paints let through first: the picture is the same on every run.
      RedrawWindow(box, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      Sleep(300);
      SaveScreen(shot);
    }
    if (retry) LetGo(held);
    Click(retry ? retryButton : cancelButton);
    Check(WaitFor([&] { return !IsWindow(box); }, 5000), "the box closes");
    if (retry && atStart && Attach(run)) Click(run.Get("Button1"));
  }
  Finish(run);
  LetGo(held);
  return g_failures == 0 ? 0 : 1;
}

// Held from the OK on, through two Retries that fail again, then Cancel: every box,
// answered by keys alone, must be in front with the focus on its Retry button, owned
// by the dialog, which is no longer on the screen. SHOT: a BMP of the third box.
int HeldKeys(const std::wstring& exe, const std::wstring& cwd, const std::wstring& file,
             const std::wstring& shot) {
  Run run;
  if (!Start(run, exe, cwd)) {
    if (run.pi.hProcess) Finish(run, 0);
    return 1;
  }
  Held held = Hold(file);
  PostMessageW(run.Get("Button1"), BM_CLICK, 0, 0);
  for (int round = 1; round <= 3; ++round) {
    const std::string n = "box " + std::to_string(round) + ": ";
    const HWND box = AwaitBox(run);
    if (!box) break;
    Check(GetWindow(box, GW_OWNER) == run.form, n + "owned by the dialog");
    Check(!IsWindowVisible(run.form), n + "the dialog is off the screen");
    Check(WaitFor([&] { return GetForegroundWindow() == box; }, 5000), n + "in the foreground");
    const HWND retryButton = ChildWith(box, L"Button", L"再試行");
    Check(WaitFor([&] { return run.Focus() == retryButton; }, 3000),
          n + "the focus on 再試行 (on " + Utf8(TextOf(run.Focus())) + ")");
    Check(ChildWith(box, L"Static", L"作図した線はホストに渡りません") != nullptr,
          n + "says the drawn lines do not reach the host");
    if (round == 3 && !shot.empty()) SaveScreen(shot);
    Press(round < 3 ? VK_RETURN : VK_ESCAPE);
    Check(WaitFor([&] { return !IsWindow(box); }, 5000),
          n + (round < 3 ? "Enter answers it" : "Esc answers it"));
  }
  Finish(run);
  LetGo(held);
  return g_failures == 0 ? 0 : 1;
}

// tree-fault-STAGE-K.exe, whose allocation fails at STAGE (show, ok, close): one box
// under the application's title says WORDS, in front, and Enter ends the run.
int Fault(const std::wstring& exe, const std::wstring& cwd, const std::wstring& stage,
          const std::wstring& words) {
  Run run;
  if (!Launch(run, exe, cwd)) return 1;
  if (stage != L"show") {
    if (!Attach(run)) {
      Finish(run, 0);
      return 1;
    }
    PostMessageW(run.Get("Button1"), BM_CLICK, 0, 0);
  }
  const HWND box = AwaitBox(run);
  if (box) {
    Check(TextOf(box) == L"Vexmor－ツリー線",
          "the box is titled Vexmor－ツリー線 (got " + Utf8(TextOf(box)) + ")");
    Check(ChildWith(box, L"Static", words) != nullptr, "the box says: " + Utf8(words));
    Check(WaitFor([&] { return GetForegroundWindow() == box; }, 5000), "the box is in front");
    Press(VK_RETURN);
    Check(WaitFor([&] { return !IsWindow(box); }, 5000), "Enter answers it");
  }
  Finish(run);
  return g_failures == 0 ? 0 : 1;
}

// tree_headless.exe on a file held throughout: it tries for the library's second at
// the read and at the write, asks no one, and exits with 6.
int HeldHeadless(const std::wstring& exe, const std::wstring& cwd, const std::wstring& file,
                 const std::wstring& dir) {
  Held held = Hold(file);
  std::wstring cmd = L"\"" + exe + L"\" \"" + dir + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const bool started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      cwd.c_str(), &si, &pi) != 0;
  Check(started, "tree_headless.exe starts");
  if (started) {
    const bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
    Check(ended, "tree_headless.exe ends");
    DWORD code = 0;
    if (!ended) TerminateProcess(pi.hProcess, 1);
    GetExitCodeProcess(pi.hProcess, &code);
    Check(code == 6, "exit code 6 (got " + std::to_string(code) + ")");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  LetGo(held);
  return g_failures == 0 ? 0 : 1;
}

// Wine keeps its own record of the cursor and asks the X server only once that record
// is some time old. A new desktop's record says 0,0 wherever the X pointer is, and a
// move to the place the record already holds never reaches the X server: each try
// goes one pixel aside first. The cursor is placed once a query made well after the
// move finds it there, which a new process then sees as well.
POINT PlaceCursor(int x, int y) {
  POINT now{-1, -1};
  for (int tries = 0; tries < 20; ++tries) {
    // At x 0 the pixel on the left would be off the screen, so the step aside goes to the right
    // instead.
    SetCursorPos(x > 0 ? x - 1 : x + 1, y);
    SetCursorPos(x, y);
    // With 20 tries of 250 ms each, the attempt is given up after about 5 seconds. The last
    // position read is returned, and the caller compares it with the one it wanted.
    Sleep(250);
    if (GetCursorPos(&now) && now.x == x && now.y == y) break;
  }
  return now;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputs("usage: driver SCENARIO EXE CWD [ARGS...]\n", stderr);
    return 2;
  }
  const std::wstring scenario = argv[1];
  std::vector<std::wstring> args(argv + 4, argv + argc);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int cx = sw / 2, cy = sh / 2;
  if (scenario == L"place" && args.size() == 2) {
    cx = _wtoi(args[0].c_str());
    cy = _wtoi(args[1].c_str());
  }
  const POINT at = PlaceCursor(cx, cy);
  Check(at.x == cx && at.y == cy, "cursor set to " + std::to_string(cx) + "," + std::to_string(cy) +
                                      " (found at " + std::to_string(at.x) + "," +
                                      std::to_string(at.y) + ")");
  if (scenario == L"held") {
    if (args.size() >= 3)
      return HeldRun(argv[2], argv[3], args[0], args[1], args[2], args.size() > 3 ? args[3] : L"",
                     args.size() > 4 ? args[4] : L"exclusive");
    Check(false, "held takes the exchange file's path, start or write, retry or cancel");
    return 1;
  }
  if (scenario == L"fault") {
    if (args.size() == 2) return Fault(argv[2], argv[3], args[0], args[1]);
    Check(false, "fault takes the stage and the words of the box");
    return 1;
  }
  if (scenario == L"held-keys") {
    if (args.size() >= 1)
      return HeldKeys(argv[2], argv[3], args[0], args.size() > 1 ? args[1] : L"");
    Check(false, "held-keys takes the exchange file's path");
    return 1;
  }
  if (scenario == L"held-headless") {
    if (args.size() == 2) return HeldHeadless(argv[2], argv[3], args[0], args[1]);
    Check(false, "held-headless takes the exchange file's path and the folder");
    return 1;
  }

  Run run;
  if (!Start(run, argv[2], argv[3])) {
    if (run.pi.hProcess) Finish(run, 0);
    return 1;
  }
  if (scenario == L"window") {
    Window(run);
  } else if (scenario == L"keys" && !args.empty()) {
    Keyboard(run, Utf8(args[0]));
  } else if (scenario == L"type" && args.size() >= 3) {
    Typed(run, args);
  } else if (scenario == L"invalid") {
    Invalid(run);
  } else if (scenario == L"place") {
    Placement(run, cx, cy);
  } else if (scenario == L"frames" && args.size() == 1) {
    Frames(run, args[0]);
  } else if (scenario == L"picture" && args.size() == 1) {
    Picture(run, args[0]);
  } else if (scenario == L"stored") {
    Stored(run, args);
  } else if (scenario == L"show") {
    // Holds the dialog open for a picture, then presses OK.
    std::printf("shown\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(_wtoi(args.empty() ? L"3000" : args[0].c_str())));
    Click(run.Get("Button1"));
  } else {
    Check(false, "known scenario " + Utf8(scenario));
    Click(run.Get("Button2"));
  }
  Finish(run);
  return g_failures == 0 ? 0 : 1;
}
