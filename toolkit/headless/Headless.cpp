// The toolkit in memory: forms and controls are records keyed by their objects, the
// screen is whatever the test configured, and "the person" is the driver callback.
#include "toolkit/headless/Headless.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace Toolkit {
namespace {

// Live state of one form. Visible is false both before showing and after closing, so Closed is
// what tells the two apart; nothing sets Closed back while the entry exists.
struct TFormState {
  int Left = 0;
  int Top = 0;
  bool Visible = false;
  bool Closed = false;
  TControl* Focus = nullptr;
};

// The selection is a byte range of Text, with SelStart + SelLength at most Text.size(). A length
// of 0 is a caret at SelStart.
struct TControlState {
  // Lets the form's destructor find its entries without touching the controls, which as members of
  // a derived form are already destroyed by then.
  const TForm* Owner = nullptr;
  std::string Text;  // edits
  std::size_t SelStart = 0;
  std::size_t SelLength = 0;
  bool Checked = false;  // radio buttons
};

Headless::TScreen gScreen;
Headless::TDriver gDriver;
Headless::TRunRecord gRun;
Headless::TAsker gAsker;
// Set only for the duration of Run; while it is null, the keyboard and mouse actions do nothing.
TForm* gRunning = nullptr;
std::unordered_map<const TForm*, TFormState> gForms;
std::unordered_map<const TControl*, TControlState> gControls;

// States come into being on first use, so they start from the design values the
// form's constructor set after the base classes were built.
TFormState& StateOf(const TForm& form) {
  // An existing entry is left alone, so the design position is read once: changing DesignLeft
  // after the first use no longer moves the form.
  auto [it, inserted] = gForms.try_emplace(&form);
  if (inserted) {
    it->second.Left = form.DesignLeft;
    it->second.Top = form.DesignTop;
  }
  return it->second;
}

TControlState& StateOf(const TControl& control) {
  // As for forms, InitialText and InitialChecked count only until the first use of the control's
  // state.
  auto [it, inserted] = gControls.try_emplace(&control);
  if (inserted) {
    it->second.Owner = &control.Form();
    if (control.Kind() == TControlKind::Edit) {
      it->second.Text = static_cast<const TEdit&>(control).InitialText;
    } else if (control.Kind() == TControlKind::RadioButton) {
      it->second.Checked = static_cast<const TRadioButton&>(control).InitialChecked;
    }
  }
  return it->second;
}

bool IsChecked(const TControl& c) {
  return c.Kind() == TControlKind::RadioButton && StateOf(c).Checked;
}

// A radio button is a stop only when it is the selected one of its group (a group
// with none selected has no stop).
std::vector<TControl*> Stops(const TForm& form) {
  std::vector<TControl*> stops;
  for (TControl* c : TabSequence(form)) {
    if (c->Kind() == TControlKind::RadioButton && !IsChecked(*c)) continue;
    stops.push_back(c);
  }
  return stops;
}

enum class THow { Keyboard, Mouse };

// Records the focus even while the form is hidden. In an edit holding "abc" the keyboard selects
// bytes 0 to 3, while the mouse puts a bare caret at 3, wherever a real click would have landed.
void FocusTo(TControl& control, THow how) {
  StateOf(control.Form()).Focus = &control;
  if (control.Kind() != TControlKind::Edit) return;
  TControlState& s = StateOf(control);
  if (how == THow::Keyboard) {
    s.SelStart = 0;
    s.SelLength = s.Text.size();
  } else {
    s.SelStart = s.Text.size();
    s.SelLength = 0;
  }
}

// What the handler throws ends in the form's OnException, or closes the form when there is none;
// it does not reach the test that pressed the button.
void Press(TButton& button) {
  if (button.OnClick) AtEdge(&button.Form(), button.OnClick);
}

// The form the person can act on: the one being run, while it is shown.
TForm* LiveForm() {
  if (gRunning == nullptr) return nullptr;
  const TFormState& s = StateOf(*gRunning);
  return s.Visible && !s.Closed ? gRunning : nullptr;
}

TControl* Focused() {
  TForm* form = LiveForm();
  return form != nullptr ? StateOf(*form).Focus : nullptr;
}

TEdit* FocusedEdit() {
  TControl* c = Focused();
  return c != nullptr && c->Kind() == TControlKind::Edit ? static_cast<TEdit*>(c) : nullptr;
}

// With several buttons of one role, the first declared wins.
TButton* ButtonWithRole(TForm& form, TButtonRole role) {
  for (TControl* c : form.Controls()) {
    if (c->Kind() == TControlKind::Button && static_cast<TButton*>(c)->Role == role) {
      return static_cast<TButton*>(c);
    }
  }
  return nullptr;
}

void MoveFocus(int step) {
  TForm* form = LiveForm();
  if (form == nullptr) return;
  const std::vector<TControl*> stops = Stops(*form);
  if (stops.empty()) return;
  const auto n = static_cast<std::ptrdiff_t>(stops.size());
  const auto at = std::find(stops.begin(), stops.end(), StateOf(*form).Focus) - stops.begin();
  // When the focus is on no stop, forward enters at the first and backward at the last. Otherwise
  // the step wraps: C++ remainders keep the sign, so with 3 stops, -1 from stop 0 gives (-1 % 3 +
  // 3) % 3 = 2.
  const std::ptrdiff_t next = at == n ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  FocusTo(*stops[static_cast<std::size_t>(next)], THow::Keyboard);
}

// Shared area of two rectangles, 0 when they merely touch. A window spanning 1900 to 2000 shares a
// width of 20 with a monitor spanning 0 to 1920.
std::int64_t Overlap(const TRect& a, const TRect& b) {
  const std::int64_t w =
      std::int64_t{std::min(a.Left + a.Width, b.Left + b.Width)} - std::max(a.Left, b.Left);
  const std::int64_t h =
      std::int64_t{std::min(a.Top + a.Height, b.Top + b.Height)} - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between the nearest edges, enough for comparing without a root. On each axis
// the gap is 0 where the spans meet: spans 0 to 100 and 1920 to 3840 are 1820 apart.
std::int64_t GapSquared(const TRect& a, const TRect& b) {
  const std::int64_t dx =
      std::max<std::int64_t>({0, std::int64_t{b.Left} - (std::int64_t{a.Left} + a.Width),
                              std::int64_t{a.Left} - (std::int64_t{b.Left} + b.Width)});
  const std::int64_t dy =
      std::max<std::int64_t>({0, std::int64_t{b.Top} - (std::int64_t{a.Top} + a.Height),
                              std::int64_t{a.Top} - (std::int64_t{b.Top} + b.Height)});
  return dx * dx + dy * dy;
}

}  // namespace

// ---- Controls -------------------------------------------------------------------

bool TControl::Focused() const {
  return StateOf(Form()).Focus == this;
}

std::string TEdit::Text() const {
  return StateOf(*this).Text;
}

void TEdit::SetText(std::string_view text) {
  TControlState& s = StateOf(*this);
  s.Text.assign(text);
  // The old offsets may lie beyond the new text, where the replace in Type and the substr in
  // SelectedText would throw.
  s.SelStart = 0;
  s.SelLength = 0;
}

void TEdit::SetFocus() {
  FocusTo(*this, THow::Keyboard);
}

bool TRadioButton::Checked() const {
  return StateOf(*this).Checked;
}

// A group is the radio buttons with the same parent, null meaning the form itself. Unchecking
// leaves the others alone, so a group can end with none selected and then offers no tab stop.
void TRadioButton::SetChecked(bool checked) {
  if (checked) {
    for (TControl* c : Form().Controls()) {
      if (c != this && c->Kind() == TControlKind::RadioButton && c->Parent() == Parent()) {
        StateOf(*c).Checked = false;
      }
    }
  }
  StateOf(*this).Checked = checked;
}

// ---- Form -----------------------------------------------------------------------

TForm::TForm(std::string name) : name_(std::move(name)) {}

// The maps are keyed by address, so entries must go with the form: a later form or control at the
// same address would otherwise inherit the old state instead of its own design values.
TForm::~TForm() {
  for (auto it = gControls.begin(); it != gControls.end();) {
    // erase returns the following iterator; advancing the erased one would be invalid.
    it = it->second.Owner == this ? gControls.erase(it) : std::next(it);
  }
  gForms.erase(this);
  if (gRunning == this) gRunning = nullptr;
}

int TForm::Left() const {
  return StateOf(*this).Left;
}
int TForm::Top() const {
  return StateOf(*this).Top;
}
void TForm::SetLeft(int left) {
  StateOf(*this).Left = left;
}
void TForm::SetTop(int top) {
  StateOf(*this).Top = top;
}
int TForm::Width() const {
  return ClientWidth + gScreen.FrameWidth;
}
int TForm::Height() const {
  return ClientHeight + gScreen.FrameHeight;
}

TRect TForm::MonitorBounds() const {
  const auto& monitors = gScreen.Monitors;
  // Without monitors the result is an empty rectangle.
  if (monitors.empty()) return {};
  const TRect window{Left(), Top(), Width(), Height()};
  const TRect* best = &monitors.front();
  std::int64_t bestOverlap = Overlap(window, *best);
  for (const TRect& m : monitors) {
    // Strictly greater, so on equal overlap the earlier monitor stays.
    if (Overlap(window, m) > bestOverlap) {
      best = &m;
      bestOverlap = Overlap(window, m);
    }
  }
  // With no overlap anywhere, best is still the first monitor, and the second pass looks for the
  // smallest gap.
  if (bestOverlap > 0) return *best;
  for (const TRect& m : monitors) {
    if (GapSquared(window, m) < GapSquared(window, *best)) best = &m;
  }
  return *best;
}

TControl* TForm::ActiveControl() const {
  return StateOf(*this).Focus;
}

void TForm::Close() {
  TFormState& s = StateOf(*this);
  if (s.Closed) return;
  // Set before OnClose runs, so a Close from inside that handler, or from OnException after it
  // throws, returns at once and is not counted again.
  s.Closed = true;
  ++gRun.CloseCount;
  // Hidden first, as on the screen: no box of the close stands behind the dialog.
  s.Visible = false;
  if (OnClose) AtEdge(this, OnClose);
}

// ---- Application ----------------------------------------------------------------

void TApplication::Initialize() {
  // Destroys forms left by an earlier run in this process, so that the next one created becomes
  // the main form.
  forms_.clear();
  title_.clear();
  gRun = {};  // a run that fails before Run still leaves its own record
}

void TApplication::SetTitle(std::string_view title) {
  title_.assign(title);
}

void TApplication::Run() {
  // Also drops messages and questions recorded between Initialize and here.
  gRun = {};
  gRun.Title = title_;
  if (TForm* form = MainForm()) {
    gRunning = form;
    // This reference outlives later insertions into gForms: a rehash of an unordered_map
    // invalidates iterators, not references to elements.
    TFormState& s = StateOf(*form);
    s.Visible = false;
    if (form->OnShow) AtEdge(form, form->OnShow);
    // OnShow may have closed the form, directly or through an exception; then it is not shown and
    // the driver is not called.
    if (!s.Closed) {
      s.Visible = true;
      gRun.Shown = true;
      // The activation's focus is the system's work on the screen, at the same edge.
      AtEdge(form, [form] {
        const std::vector<TControl*> stops = Stops(*form);
        if (!stops.empty()) FocusTo(*stops.front(), THow::Keyboard);
      });
      if (gDriver && !s.Closed) gDriver(*form);
    }
    // Read before forms_.clear(), which destroys the form and with it the entry s refers to.
    gRun.Closed = s.Closed;
  }
  gRunning = nullptr;
  forms_.clear();
}

std::filesystem::path TApplication::ExeName() const {
  return gScreen.ExeName;
}

TPoint CursorPos() {
  return gScreen.Cursor;
}

// A box while the dialog is on screen stands in front of it, owned by it; the close
// hides the dialog first, so a box of the write has nothing of it to stand before.
namespace {
void CountOverDialog() {
  if (gRunning != nullptr && StateOf(*gRunning).Visible) ++gRun.OverDialog;
}
}  // namespace

void ShowMessage(std::string_view text) {
  gRun.Messages.emplace_back(text);
  CountOverDialog();
}

bool AskRetry(std::string_view text) {
  // Recorded before the asker is called, so LastRun already lists the question while it is being
  // answered.
  gRun.Questions.emplace_back(text);
  CountOverDialog();
  return gAsker ? gAsker(text) : false;
}

// ---- Test face ------------------------------------------------------------------

namespace Headless {

void SetAsker(TAsker asker) {
  gAsker = std::move(asker);
}

void SetScreen(TScreen screen) {
  gScreen = std::move(screen);
}
// The functions that read the screen do so on each call, so a change made through this reference,
// even by the driver during a run, takes effect at once.
TScreen& Screen() {
  return gScreen;
}
void SetDriver(TDriver driver) {
  gDriver = std::move(driver);
}
// Refers to the live record, which the next Initialize or Run resets; copy it to compare two runs.
const TRunRecord& LastRun() {
  return gRun;
}

void Click(TControl& control) {
  // A control of a form that is not running, not yet shown or already closed ignores the click.
  if (LiveForm() != &control.Form()) return;
  switch (control.Kind()) {
    case TControlKind::Edit:
      FocusTo(control, THow::Mouse);
      break;
    case TControlKind::RadioButton:
      FocusTo(control, THow::Mouse);
      static_cast<TRadioButton&>(control).SetChecked(true);
      break;
    case TControlKind::Button:
      // The focus moves before the handler runs, so a SetFocus in OnClick has the last word.
      FocusTo(control, THow::Mouse);
      Press(static_cast<TButton&>(control));
      break;
    case TControlKind::Label:
    case TControlKind::GroupBox:
      break;
  }
}

void Type(std::string_view text) {
  TEdit* edit = FocusedEdit();
  if (edit == nullptr) return;
  TControlState& s = StateOf(*edit);
  // With "abcd" and bytes 1 to 3 selected, typing "X" gives "aXd" and leaves the caret at 2.
  s.Text.replace(s.SelStart, s.SelLength, text);
  s.SelStart += text.size();
  s.SelLength = 0;
}

void SelectAll() {
  if (TEdit* edit = FocusedEdit()) {
    TControlState& s = StateOf(*edit);
    s.SelStart = 0;
    s.SelLength = s.Text.size();
  }
}

void TypeInto(TEdit& edit, std::string_view text) {
  Click(edit);
  // If the click was ignored, the text must not land in whichever edit holds the focus instead.
  if (Focused() != &edit) return;
  // The click left the caret at the end, so without this the text would be appended. With the old
  // text selected, typing an empty string clears the edit.
  SelectAll();
  Type(text);
}

void PressTab() {
  MoveFocus(1);
}
void PressShiftTab() {
  MoveFocus(-1);
}

// A focused button takes Enter itself; otherwise the default button does.
void PressEnter() {
  TForm* form = LiveForm();
  if (form == nullptr) return;
  TControl* focus = StateOf(*form).Focus;
  if (focus != nullptr && focus->Kind() == TControlKind::Button) {
    Press(static_cast<TButton&>(*focus));
  } else if (TButton* b = ButtonWithRole(*form, TButtonRole::Default)) {
    Press(*b);
  }
}

void PressEscape() {
  TForm* form = LiveForm();
  if (form == nullptr) return;
  if (TButton* b = ButtonWithRole(*form, TButtonRole::Cancel)) Press(*b);
}

void PressSpace() {
  TControl* focus = Focused();
  if (focus == nullptr) return;
  if (focus->Kind() == TControlKind::Button) {
    Press(static_cast<TButton&>(*focus));
  } else if (focus->Kind() == TControlKind::RadioButton) {
    static_cast<TRadioButton&>(*focus).SetChecked(true);
  } else if (focus->Kind() == TControlKind::Edit) {
    Type(" ");
  }
}

// Access keys press a button without moving the focus, as a dialog does.
void PressAlt(char letter) {
  TForm* form = LiveForm();
  if (form == nullptr) return;
  // AccessKey returns upper-case letters, so 'y' has to become 'Y' to match "OK(&Y)".
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (TControl* c : form->Controls()) {
    // The first declared control with the key ends the search, even a label or a group box, for
    // which nothing happens.
    if (AccessKey(c->Caption) != letter) continue;
    if (c->Kind() == TControlKind::Button) {
      Press(static_cast<TButton&>(*c));
    } else if (c->Kind() == TControlKind::RadioButton) {
      FocusTo(*c, THow::Keyboard);
      static_cast<TRadioButton*>(c)->SetChecked(true);
    }
    return;
  }
}

// Arrows walk the radio buttons of the focused one's group, selecting as they go;
// in an edit they only drop the selection.
void PressArrow(TArrow arrow) {
  TControl* focus = Focused();
  if (focus == nullptr) return;
  const bool forward = arrow == TArrow::Down || arrow == TArrow::Right;
  if (focus->Kind() == TControlKind::Edit) {
    TControlState& s = StateOf(*focus);
    // Forward drops the selection at its end, backward at its start: bytes 1 to 3 leave the caret
    // at 3 or at 1. A bare caret stays put.
    if (forward) s.SelStart += s.SelLength;
    s.SelLength = 0;
    return;
  }
  if (focus->Kind() != TControlKind::RadioButton) return;
  std::vector<TControl*> group;
  // TabSequence rather than Stops, which would leave out the unselected buttons the arrows have to
  // reach.
  for (TControl* c : TabSequence(focus->Form())) {
    if (c->Kind() == TControlKind::RadioButton && c->Parent() == focus->Parent()) {
      group.push_back(c);
    }
  }
  const auto n = static_cast<std::ptrdiff_t>(group.size());
  const auto at = std::find(group.begin(), group.end(), focus) - group.begin();
  // Wraps as in MoveFocus: in a group of 3, forward from the last selects the first.
  TControl* next = group[static_cast<std::size_t>(((at + (forward ? 1 : -1)) % n + n) % n)];
  FocusTo(*next, THow::Keyboard);
  static_cast<TRadioButton*>(next)->SetChecked(true);
}

void CloseByCaption() {
  if (TForm* form = LiveForm()) form->Close();
}

bool Visible(const TForm& form) {
  return StateOf(form).Visible;
}
bool IsClosed(const TForm& form) {
  return StateOf(form).Closed;
}
TControl* Focus(const TForm& form) {
  return StateOf(form).Focus;
}

std::string SelectedText(const TEdit& edit) {
  const TControlState& s = StateOf(edit);
  return s.Text.substr(s.SelStart, s.SelLength);
}

}  // namespace Headless
}  // namespace Toolkit
