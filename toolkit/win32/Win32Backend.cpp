// The toolkit as real windows. A form is a top-level window of its own class whose
// controls are standard Static, Edit and Button windows; the message loop runs them
// through IsDialogMessageW, so Tab, Enter, Esc and access keys behave as in a dialog
// without a dialog template. The application owns a hidden-size window carrying its
// title: being the forms' owner, it is the one the task bar shows.
#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Toolkit.h"
#include "toolkit/win32/Win32Util.h"

namespace Toolkit {
namespace {

using Win32::Narrow;
using Win32::UniqueGdi;
using Win32::Widen;

constexpr wchar_t kFormClass[] = L"VtForm";
constexpr wchar_t kAppClass[] = L"VtApplication";
constexpr UINT kActivateForm = WM_APP + 1;  // posted: activation must not nest in WM_ACTIVATE
constexpr int kFirstControlId = 1000;
constexpr UINT_PTR kGroupSubclassId = 1;
constexpr UINT_PTR kFocusSubclassId = 2;

HWND AsHwnd(void* handle) {
  return static_cast<HWND>(handle);
}
HINSTANCE Instance() {
  return ::GetModuleHandleW(nullptr);
}

COLORREF ResolveColor(TColor color) {
  // A high byte of 0xFF marks a system colour, as clWindowText does.
  if ((color >> 24) == 0xFFu) return ::GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0xFFFFFFu);
}

DWORD FormStyle(const TForm& form) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  if (form.BorderIcons.SystemMenu) style |= WS_SYSMENU;
  if (form.BorderIcons.Minimize) style |= WS_MINIMIZEBOX;
  if (form.BorderIcons.Maximize) style |= WS_MAXIMIZEBOX;
  return style;
}
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

RECT OuterRect(const TForm& form) {
  RECT r{0, 0, form.ClientWidth, form.ClientHeight};
  ::AdjustWindowRectEx(&r, FormStyle(form), FALSE, kFormExStyle);
  return r;
}

// The backend's state of one form while its window exists.
struct FormWindow {
  explicit FormWindow(TForm& f) : form(f) {}
  ~FormWindow() {
    if (hwnd) {
      // No message of the dying window may reach this half-destroyed object.
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      ::DestroyWindow(hwnd);
    }
  }
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  TForm& form;
  UniqueGdi font;
  UniqueGdi brush;
  COLORREF color = 0;
  COLORREF textColor = 0;
  HWND hwnd = nullptr;
  HWND lastFocus = nullptr;  // restored when the form becomes active again
  bool closed = false;
};

std::map<const TForm*, std::unique_ptr<FormWindow>>& FormWindows() {
  static std::map<const TForm*, std::unique_ptr<FormWindow>> windows;
  return windows;
}

FormWindow* Find(const TForm* form) {
  auto& all = FormWindows();
  auto it = all.find(form);
  return it == all.end() ? nullptr : it->second.get();
}

Win32::UniqueWindow& AppWindow() {
  static Win32::UniqueWindow window;
  return window;
}

TControl* ControlOf(const TForm& form, HWND hwnd) {
  if (!hwnd) return nullptr;
  for (TControl* c : form.Controls())
    if (AsHwnd(c->Handle) == hwnd) return c;
  return nullptr;
}

TControl* ControlById(const TForm& form, int id) {
  for (TControl* c : form.Controls())
    if (c->Handle && ::GetDlgCtrlID(AsHwnd(c->Handle)) == id) return c;
  return nullptr;
}

bool HasDefaultButton(const TForm& form) {
  return std::any_of(form.Controls().begin(), form.Controls().end(), [](TControl* c) {
    return c->Kind() == TControlKind::Button &&
           static_cast<TButton*>(c)->Role == TButtonRole::Default;
  });
}

// Only the selected radio button of a parent is a tab stop (the first when none is),
// so Tab enters a group at its selection and arrows move within it.
void RefreshRadioStops(const TForm& form, const TGroupBox* parent) {
  std::vector<TRadioButton*> radios;
  for (TControl* c : form.Controls())
    if (c->Kind() == TControlKind::RadioButton && c->Parent() == parent && c->Handle)
      radios.push_back(static_cast<TRadioButton*>(c));
  if (radios.empty()) return;
  const bool anyChecked =
      std::any_of(radios.begin(), radios.end(), [](TRadioButton* r) { return r->Checked(); });
  for (TRadioButton* r : radios) {
    const bool stop = anyChecked ? r->Checked() : r == radios.front();
    HWND h = AsHwnd(r->Handle);
    const LONG_PTR style = ::GetWindowLongPtrW(h, GWL_STYLE);
    const LONG_PTR wanted = stop ? (style | WS_TABSTOP) : (style & ~LONG_PTR{WS_TABSTOP});
    if (wanted != style) ::SetWindowLongPtrW(h, GWL_STYLE, wanted);
  }
}

// The default frame is on the focused push button, else on the default button, as a
// dialog-class window keeps it. This form is no dialog class, so it is set here
// whenever the focus moves within the form.
void ShowDefaultFrame(const TForm& form) {
  const TControl* focused = ControlOf(form, ::GetFocus());
  if (!focused) return;  // the form is not active: the frame stays where it was
  const bool onButton = focused->Kind() == TControlKind::Button;
  for (TControl* c : form.Controls()) {
    if (c->Kind() != TControlKind::Button || !c->Handle) continue;
    const bool framed =
        onButton ? c == focused : static_cast<TButton*>(c)->Role == TButtonRole::Default;
    HWND b = AsHwnd(c->Handle);
    const bool shown = (::GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (framed != shown)
      ::SendMessageW(b, BM_SETSTYLE, framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void FillBackground(const FormWindow& fw, HWND hwnd, HDC dc) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::FillRect(dc, &r, static_cast<HBRUSH>(fw.brush.Get()));
}

LRESULT ControlColor(const FormWindow& fw, HDC dc) {
  ::SetTextColor(dc, fw.textColor);
  ::SetBkColor(dc, fw.color);
  return reinterpret_cast<LRESULT>(fw.brush.Get());
}

void FocusFirst(FormWindow& fw) {
  HWND target = fw.lastFocus && ::IsWindow(fw.lastFocus) && ::IsChild(fw.hwnd, fw.lastFocus)
                    ? fw.lastFocus
                    : ::GetNextDlgTabItem(fw.hwnd, nullptr, FALSE);
  if (target) ::SetFocus(target);
}

void OnCommand(FormWindow& fw, int id, int code) {
  TControl* c = ControlById(fw.form, id);
  if (!c) return;
  switch (c->Kind()) {
    case TControlKind::Button:
      if (code == BN_CLICKED) {
        auto* b = static_cast<TButton*>(c);
        if (b->OnClick) b->OnClick();
      }
      break;
    case TControlKind::RadioButton:
      if (code == BN_CLICKED) RefreshRadioStops(fw.form, c->Parent());
      break;
    case TControlKind::Edit:
      // Focus by keyboard or program selects the whole text; a click places the caret.
      if (code == EN_SETFOCUS && ::GetKeyState(VK_LBUTTON) >= 0)
        ::SendMessageW(AsHwnd(c->Handle), EM_SETSEL, 0, -1);
      break;
    default:
      break;
  }
}

LRESULT FormMessage(FormWindow& fw, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      FillBackground(fw, hwnd, reinterpret_cast<HDC>(wp));
      return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColor(fw, reinterpret_cast<HDC>(wp));
    case WM_COMMAND:
      OnCommand(fw, LOWORD(wp), HIWORD(wp));
      return 0;
    case DM_GETDEFID:
      return HasDefaultButton(fw.form) ? MAKELRESULT(IDOK, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      // Whatever the dialog manager asks for, the default stays OK and the frame
      // follows the focus.
      ShowDefaultFrame(fw.form);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(hwnd, focus)) fw.lastFocus = focus;
      } else if (!HIWORD(wp)) {
        FocusFirst(fw);
      }
      return 0;
    case WM_SETFOCUS:
      FocusFirst(fw);
      return 0;
    case WM_SYSCOMMAND:
      // The owner carries the task bar button, so minimising means minimising it;
      // the system then hides and later restores the form with it.
      if ((wp & 0xFFF0) == SC_MINIMIZE && AppWindow()) {
        ::ShowWindow(AppWindow().Get(), SW_MINIMIZE);
        return 0;
      }
      // A fixed-size dialog: a maximise sent by another program changes nothing.
      if ((wp & 0xFFF0) == SC_MAXIMIZE) return 0;
      break;
    case WM_CLOSE:  // caption button, system menu, Alt+F4
      fw.form.Close();
      return 0;
    case WM_DESTROY:
      // Destroyed without a close (e.g. the session ends): the loop must still end.
      if (!fw.closed && Application().MainForm() == &fw.form) ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  FormWindow* fw = nullptr;
  if (msg == WM_NCCREATE) {
    fw = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    fw->hwnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fw));
  } else {
    fw = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!fw) return ::DefWindowProcW(hwnd, msg, wp, lp);
  LRESULT result = 0;
  AtEdge(&fw->form, [&] { result = FormMessage(*fw, hwnd, msg, wp, lp); });
  return result;
}

// A group box parents its controls; what they tell their parent belongs to the form.
LRESULT GroupBoxMessage(FormWindow* fw, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id);

LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                              DWORD_PTR ref) {
  auto* fw = reinterpret_cast<FormWindow*>(ref);
  LRESULT result = 0;
  AtEdge(&fw->form, [&] { result = GroupBoxMessage(fw, hwnd, msg, wp, lp, id); });
  return result;
}

LRESULT GroupBoxMessage(FormWindow* fw, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      if (fw->hwnd) return ::SendMessageW(fw->hwnd, msg, wp, lp);
      break;
    case WM_ERASEBKGND:
      FillBackground(*fw, hwnd, reinterpret_cast<HDC>(wp));
      return 1;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, GroupBoxProc, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

// A control that takes the focus moves the default frame when it gets it, however it
// gets it: Tab, a click, an access key or the program.
LRESULT CALLBACK FocusProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  TForm& form = reinterpret_cast<FormWindow*>(ref)->form;
  LRESULT result = 0;
  AtEdge(&form, [&] {
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, FocusProc, id);
    result = ::DefSubclassProc(hwnd, msg, wp, lp);
    if (msg == WM_SETFOCUS) ShowDefaultFrame(form);
  });
  return result;
}

LRESULT AppMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:  // the task bar button's Close
      if (TForm* main = Application().MainForm()) main->Close();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) ::PostMessageW(hwnd, kActivateForm, 0, 0);
      return 0;
    case kActivateForm:
      if (TForm* main = Application().MainForm()) {
        HWND form = AsHwnd(main->Handle);
        if (form && ::IsWindowVisible(form) && ::IsWindowEnabled(form) && !::IsIconic(hwnd))
          ::SetActiveWindow(form);
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK AppProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  AtEdge(nullptr, [&] { result = AppMessage(hwnd, msg, wp, lp); });
  return result;
}

// The system's own words for an error code, without the line break they end with.
std::string SystemErrorText(DWORD error) {
  wchar_t text[512];
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
  if (n == 0) return "Error " + std::to_string(error);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n')) --n;
  return Narrow(std::wstring_view(text, n));
}

// Registers the window classes, once: ERROR_SUCCESS, or why the system refused one.
DWORD RegisterClasses() {
  static const DWORD error = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kFormClass;
    if (!::RegisterClassExW(&wc)) return ::GetLastError();
    wc.lpfnWndProc = AppProc;
    wc.lpszClassName = kAppClass;
    if (!::RegisterClassExW(&wc)) return ::GetLastError();
    return static_cast<DWORD>(ERROR_SUCCESS);
  }();
  return error;
}

HWND EnsureAppWindow(const std::string& title) {
  auto& app = AppWindow();
  if (!app) {
    // Zero-sized at the screen's centre: present for the task bar, never seen.
    const int x = ::GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    app.Reset(
        ::CreateWindowExW(0, kAppClass, Widen(title).c_str(),
                          WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x,
                          y, 0, 0, nullptr, nullptr, Instance(), nullptr));
  }
  return app.Get();
}

int ControlId(const TControl& c, size_t index) {
  if (c.Kind() == TControlKind::Button) {
    const auto role = static_cast<const TButton&>(c).Role;
    if (role == TButtonRole::Default) return IDOK;
    if (role == TButtonRole::Cancel) return IDCANCEL;
  }
  return kFirstControlId + static_cast<int>(index);
}

// A control later in the design is drawn above an earlier sibling it overlaps. The
// z-order cannot say so, for the dialog manager takes it as the tab order: the earlier
// control gives up the part it shares (its window region), and WS_CLIPSIBLINGS keeps
// the later one's painting from being covered there.
void ClipOverlaps(const TForm& form, const TGroupBox* parent) {
  const auto& all = form.Controls();
  auto rectOf = [](const TControl& c) {
    return RECT{c.Bounds.Left, c.Bounds.Top, c.Bounds.Left + c.Bounds.Width,
                c.Bounds.Top + c.Bounds.Height};
  };
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i]->Parent() != parent || !all[i]->Handle) continue;
    const RECT own = rectOf(*all[i]);
    HRGN region = nullptr;
    for (size_t j = i + 1; j < all.size(); ++j) {
      if (all[j]->Parent() != parent || !all[j]->Handle) continue;
      const RECT later = rectOf(*all[j]);
      RECT shared;
      if (!::IntersectRect(&shared, &own, &later)) continue;
      if (!region) region = ::CreateRectRgn(0, 0, own.right - own.left, own.bottom - own.top);
      ::OffsetRect(&shared, -own.left, -own.top);  // a region is in window coordinates
      HRGN hole = ::CreateRectRgnIndirect(&shared);
      ::CombineRgn(region, region, hole, RGN_DIFF);
      ::DeleteObject(hole);
    }
    // The window owns the region from here on.
    if (region && !::SetWindowRgn(AsHwnd(all[i]->Handle), region, FALSE)) ::DeleteObject(region);
  }
}

// Creates the children of one parent, those taking the focus first in their tab order
// (the dialog manager walks siblings in creation order), then the passive ones.
void CreateChildren(FormWindow& fw, const TGroupBox* parent, HWND parentHwnd) {
  const auto& all = fw.form.Controls();
  std::vector<size_t> order;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->Parent() == parent) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int ta = all[a]->TabOrder, tb = all[b]->TabOrder;
    if ((ta < 0) != (tb < 0)) return tb < 0;
    return ta >= 0 && ta < tb;
  });

  bool prevRadio = false;
  for (size_t i : order) {
    TControl& c = *all[i];
    const wchar_t* cls = L"Button";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    std::string text = c.Caption;
    const bool radio = c.Kind() == TControlKind::RadioButton;
    // Each radio run is one group; every other control closes the group before it.
    if (!radio || !prevRadio) style |= WS_GROUP;
    switch (c.Kind()) {
      case TControlKind::Label:
        cls = L"Static";
        style |= SS_LEFTNOWORDWRAP;  // a label too narrow for its text clips, never wraps
        break;
      case TControlKind::Edit:
        cls = L"Edit";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        ex = WS_EX_CLIENTEDGE;
        text = static_cast<TEdit&>(c).InitialText;
        break;
      case TControlKind::RadioButton:
        style |= BS_AUTORADIOBUTTON;
        break;
      case TControlKind::GroupBox:
        style |= BS_GROUPBOX | WS_CLIPCHILDREN;
        ex = WS_EX_CONTROLPARENT;  // Tab and access keys reach its children
        break;
      case TControlKind::Button:
        style |=
            WS_TABSTOP | (static_cast<TButton&>(c).Role == TButtonRole::Default ? BS_DEFPUSHBUTTON
                                                                                : BS_PUSHBUTTON);
        break;
    }
    prevRadio = radio;
    HWND h = ::CreateWindowExW(ex, cls, Widen(text).c_str(), style, c.Bounds.Left, c.Bounds.Top,
                               c.Bounds.Width, c.Bounds.Height, parentHwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(c, i))),
                               Instance(), nullptr);
    c.Handle = h;
    if (!h) continue;
    ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fw.font.Get()), FALSE);
    // 0: as much text as the system allows, not the 32767 characters of a new edit.
    if (c.Kind() == TControlKind::Edit) ::SendMessageW(h, EM_SETLIMITTEXT, 0, 0);
    if (radio && static_cast<TRadioButton&>(c).InitialChecked)
      ::SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    if (c.Kind() == TControlKind::GroupBox) {
      ::SetWindowSubclass(h, GroupBoxProc, kGroupSubclassId, reinterpret_cast<DWORD_PTR>(&fw));
      CreateChildren(fw, static_cast<const TGroupBox*>(&c), h);
    } else if (c.Kind() != TControlKind::Label) {
      ::SetWindowSubclass(h, FocusProc, kFocusSubclassId, reinterpret_cast<DWORD_PTR>(&fw));
    }
  }
  RefreshRadioStops(fw.form, parent);
  ClipOverlaps(fw.form, parent);
}

FormWindow& CreateFormWindow(TForm& form, HWND owner) {
  auto& slot = FormWindows()[&form];
  slot = std::make_unique<FormWindow>(form);
  FormWindow& fw = *slot;

  LOGFONTW lf{};
  lf.lfHeight = -std::abs(form.Font.Height);  // negative: the character height, not the cell
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = static_cast<BYTE>(form.Font.Charset);
  lf.lfQuality = DEFAULT_QUALITY;
  const std::wstring face = Widen(form.Font.Name);
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  fw.font.Reset(::CreateFontIndirectW(&lf));
  fw.color = ResolveColor(form.Color);
  fw.textColor = ResolveColor(form.Font.Color);
  fw.brush.Reset(::CreateSolidBrush(fw.color));

  const RECT r = OuterRect(form);
  ::CreateWindowExW(kFormExStyle, kFormClass, Widen(form.Caption).c_str(), FormStyle(form),
                    form.DesignLeft, form.DesignTop, r.right - r.left, r.bottom - r.top, owner,
                    nullptr, Instance(), &fw);
  form.Handle = fw.hwnd;
  if (!fw.hwnd) return fw;

  if (form.IconId != 0) {
    // Shared icons belong to the system: nothing to free, whichever window goes first.
    auto load = [&](int cx, int cy) {
      return reinterpret_cast<LPARAM>(
          ::LoadImageW(Instance(), MAKEINTRESOURCEW(form.IconId), IMAGE_ICON, cx, cy, LR_SHARED));
    };
    const LPARAM small = load(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    const LPARAM big = load(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    for (HWND h : {fw.hwnd, owner}) {
      if (!h) continue;
      ::SendMessageW(h, WM_SETICON, ICON_SMALL, small);
      ::SendMessageW(h, WM_SETICON, ICON_BIG, big);
    }
  }
  CreateChildren(fw, nullptr, fw.hwnd);
  return fw;
}

RECT WindowRect(const TForm& form) {
  RECT r{};
  if (form.Handle) {
    ::GetWindowRect(AsHwnd(form.Handle), &r);
  } else {
    r = OuterRect(form);
    ::OffsetRect(&r, form.DesignLeft - r.left, form.DesignTop - r.top);
  }
  return r;
}

}  // namespace

// ---- Controls -------------------------------------------------------------------

bool TControl::Focused() const {
  return Handle && ::GetFocus() == AsHwnd(Handle);
}

std::string TEdit::Text() const {
  if (!Handle) return InitialText;
  return Narrow(Win32::WindowText(AsHwnd(Handle)));
}

void TEdit::SetText(std::string_view text) {
  if (!Handle) {
    InitialText = std::string(text);
    return;
  }
  ::SetWindowTextW(AsHwnd(Handle), Widen(text).c_str());
}

void TEdit::SetFocus() {
  if (!Handle) return;
  ::SetFocus(AsHwnd(Handle));
  // An edit that already had the focus gets no EN_SETFOCUS: select its text here, so
  // a refused value stands selected, ready to be typed over.
  ::SendMessageW(AsHwnd(Handle), EM_SETSEL, 0, -1);
}

bool TRadioButton::Checked() const {
  if (!Handle) return InitialChecked;
  return ::SendMessageW(AsHwnd(Handle), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRadioButton::SetChecked(bool checked) {
  if (!Handle) {
    InitialChecked = checked;
    return;
  }
  if (checked) {
    for (TControl* c : Form().Controls())
      if (c != this && c->Kind() == TControlKind::RadioButton && c->Parent() == Parent() &&
          c->Handle)
        ::SendMessageW(AsHwnd(c->Handle), BM_SETCHECK, BST_UNCHECKED, 0);
  }
  ::SendMessageW(AsHwnd(Handle), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  RefreshRadioStops(Form(), Parent());
}

// ---- Form -----------------------------------------------------------------------

TForm::TForm(std::string name) : name_(std::move(name)) {}

TForm::~TForm() {
  FormWindows().erase(this);
  Handle = nullptr;
}

int TForm::Left() const {
  return WindowRect(*this).left;
}
int TForm::Top() const {
  return WindowRect(*this).top;
}

int TForm::Width() const {
  const RECT r = WindowRect(*this);
  return r.right - r.left;
}

int TForm::Height() const {
  const RECT r = WindowRect(*this);
  return r.bottom - r.top;
}

void TForm::SetLeft(int left) {
  if (!Handle) {
    DesignLeft = left;
    return;
  }
  ::SetWindowPos(AsHwnd(Handle), nullptr, left, Top(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetTop(int top) {
  if (!Handle) {
    DesignTop = top;
    return;
  }
  ::SetWindowPos(AsHwnd(Handle), nullptr, Left(), top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect TForm::MonitorBounds() const {
  HMONITOR mon = nullptr;
  if (Handle) {
    mon = ::MonitorFromWindow(AsHwnd(Handle), MONITOR_DEFAULTTONEAREST);
  } else {
    const RECT r = WindowRect(*this);
    mon = ::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  }
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!mon || !::GetMonitorInfoW(mon, &mi)) return {};
  const RECT& m = mi.rcMonitor;  // the whole monitor, not its work area
  return {m.left, m.top, m.right - m.left, m.bottom - m.top};
}

TControl* TForm::ActiveControl() const {
  if (TControl* c = ControlOf(*this, ::GetFocus())) return c;
  const FormWindow* fw = Find(this);
  return fw ? ControlOf(*this, fw->lastFocus) : nullptr;
}

void TForm::Close() {
  FormWindow* fw = Find(this);
  if (fw) {
    if (fw->closed) return;
    fw->closed = true;
  }
  // Hidden before the close runs, so that no box it shows can open behind the dialog.
  if (fw && fw->hwnd) ::ShowWindow(fw->hwnd, SW_HIDE);
  if (OnClose) AtEdge(this, OnClose);
  if (Application().MainForm() == this) ::PostQuitMessage(0);
}

// ---- Application ----------------------------------------------------------------

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&icc);
}

void TApplication::SetTitle(std::string_view title) {
  title_ = std::string(title);
  if (AppWindow()) ::SetWindowTextW(AppWindow().Get(), Widen(title_).c_str());
}

void TApplication::Run() {
  // Without its classes no window could be made: say why rather than show nothing.
  if (const DWORD error = RegisterClasses(); error != ERROR_SUCCESS) {
    ShowMessage(SystemErrorText(error));
    return;
  }
  TForm* main = MainForm();
  if (main) {
    HWND app = EnsureAppWindow(title_);
    FormWindow& fw = CreateFormWindow(*main, app);
    if (main->OnShow) AtEdge(main, main->OnShow);  // still hidden: it may move the form
    if (fw.hwnd && !fw.closed) {
      ::ShowWindow(app, SW_SHOWNA);
      ::ShowWindow(fw.hwnd, SW_SHOWNORMAL);
      ::UpdateWindow(fw.hwnd);
      if (!ControlOf(*main, ::GetFocus())) FocusFirst(fw);
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (fw.hwnd && ::IsDialogMessageW(fw.hwnd, &msg)) {
        // The dialog manager moves the frame by rules of its own after a Tab, and
        // Wine's differ from Windows': the focus decides where it stands.
        ShowDefaultFrame(*main);
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  forms_.clear();
  AppWindow().Reset();
}

std::filesystem::path TApplication::ExeName() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD got = ::GetModuleFileNameW(nullptr, path.data(), size);  // element count
    if (got == 0) return {};
    // A path that fills the whole buffer may have been cut: try a larger one.
    if (got < size) {
      path.resize(got);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);
  }
}

TPoint CursorPos() {
  POINT p{};
  ::GetCursorPos(&p);
  return {p.x, p.y};
}

namespace {

// Into a fixed buffer, cut if need be: a box must open even when memory has run out.
template <std::size_t N>
const wchar_t* WideInto(wchar_t (&out)[N], std::string_view text) {
  // The conversion fails on a buffer too short rather than cutting: UTF-8 never takes
  // fewer bytes than UTF-16 takes units, so N - 1 bytes always fit.
  text = text.substr(0, std::min(text.size(), N - 1));
  const int n = text.empty()
                    ? 0
                    : ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                            out, static_cast<int>(N - 1));
  out[n > 0 ? n : 0] = L'\0';
  return out;
}

// A message box under the application's title, owned by the dialog (or, before it
// exists, by the application's window), so it stands in front of it, and brought to
// the front with the focus on its first button: Enter and Esc answer it.
int MessageUnderTitle(std::string_view text, UINT buttonsAndIcon) {
  wchar_t body[4096];
  wchar_t title[256];
  const TForm* main = Application().MainForm();
  HWND owner = main != nullptr && main->Handle ? AsHwnd(main->Handle) : AppWindow().Get();
  return ::MessageBoxW(owner, WideInto(body, text), WideInto(title, Application().Title()),
                       buttonsAndIcon | MB_APPLMODAL | MB_SETFOREGROUND | MB_DEFBUTTON1);
}

}  // namespace

void ShowMessage(std::string_view text) {
  MessageUnderTitle(text, MB_OK | MB_ICONERROR);
}

bool AskRetry(std::string_view text) {
  return MessageUnderTitle(text, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

}  // namespace Toolkit
