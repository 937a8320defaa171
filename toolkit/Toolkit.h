// The small desktop toolkit the dialog is written against: an application object, a
// form, labels, edits, radio buttons, a group box, buttons, the focus, the mouse
// cursor and the monitors. Two backends implement it: win32/ (the product) and
// headless/ (in memory, driven by tests). Texts are UTF-8; positions are pixels.
//
// Design values (caption, bounds, tab order, roles) are plain fields set before the
// form is shown; live state (edit text, radio selection, focus, form position) goes
// through the member functions, which each backend defines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Toolkit {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

struct TPoint {
  int X = 0;
  int Y = 0;
};

using TColor = std::uint32_t;  // 0x00BBGGRR
constexpr TColor RGBColor(unsigned r, unsigned g, unsigned b) {
  return r | (g << 8) | (b << 16);
}
constexpr TColor clCream = RGBColor(255, 251, 240);
constexpr TColor clWindowText = 0xFF000008u;  // the system's window-text colour

enum class TFontCharset : std::uint8_t { Default = 1, ShiftJis = 128 };

struct TFont {
  std::string Name;  // UTF-8 face name
  TFontCharset Charset = TFontCharset::Default;
  int Height = 13;  // character height in pixels
  TColor Color = clWindowText;
};

struct TBorderIcons {
  bool SystemMenu = true;
  bool Minimize = true;
  bool Maximize = true;
};

enum class TControlKind { Label, Edit, RadioButton, GroupBox, Button };
enum class TButtonRole { None, Default, Cancel };  // Enter presses Default, Esc Cancel

class TForm;
class TGroupBox;

// One control: its design settings and the backend's window. Controls register
// with their form on construction, in declaration order; they live as long as it.
class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  TForm& Form() const { return form_; }
  TGroupBox* Parent() const { return parent_; }  // nullptr: the form itself

  std::string Caption;  // design caption; "&" marks an access key
  TRect Bounds;         // left, top within the parent; width, height
  int TabOrder = -1;    // within the parent; -1 takes no focus

  bool Focused() const;
  void* Handle = nullptr;  // backend's window

 protected:
  TControl(TForm& form, TGroupBox* parent, TControlKind kind, std::string name);
  ~TControl() = default;

 private:
  TForm& form_;
  TGroupBox* parent_;
  TControlKind kind_;
  std::string name_;
};

class TLabel : public TControl {
 public:
  TLabel(TForm& form, TGroupBox* parent, std::string name)
      : TControl(form, parent, TControlKind::Label, std::move(name)) {}
};

class TGroupBox : public TControl {
 public:
  TGroupBox(TForm& form, TGroupBox* parent, std::string name)
      : TControl(form, parent, TControlKind::GroupBox, std::move(name)) {}
};

class TEdit : public TControl {
 public:
  TEdit(TForm& form, TGroupBox* parent, std::string name)
      : TControl(form, parent, TControlKind::Edit, std::move(name)) {}
  std::string Text() const;
  void SetText(std::string_view text);
  void SetFocus();          // an edit that receives the focus selects its whole text
  std::string InitialText;  // design text, shown until SetText
};

class TRadioButton : public TControl {
 public:
  TRadioButton(TForm& form, TGroupBox* parent, std::string name)
      : TControl(form, parent, TControlKind::RadioButton, std::move(name)) {}
  bool Checked() const;
  void SetChecked(bool checked);  // checking one clears the others of the same parent
  bool InitialChecked = false;
};

class TButton : public TControl {
 public:
  TButton(TForm& form, TGroupBox* parent, std::string name)
      : TControl(form, parent, TControlKind::Button, std::move(name)) {}
  TButtonRole Role = TButtonRole::None;
  std::function<void()> OnClick;
};

// A top-level window with a fixed single border. Created hidden; Application().Run()
// shows the main form, calling OnShow before it becomes visible.
class TForm {
 public:
  explicit TForm(std::string name);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  const std::string& Name() const { return name_; }

  std::string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int DesignLeft = 0;  // position until something moves the form
  int DesignTop = 0;
  TColor Color = clCream;
  TFont Font;
  TBorderIcons BorderIcons;
  int IconId = 0;  // resource id of the icon; 0 for none

  std::function<void()> OnShow;
  std::function<void()> OnClose;  // on every close, whatever caused it
  // An exception stopped at the toolkit's edge (a window procedure, a handler's call):
  // the form ends the run as it sees fit. Without it the form is closed.
  std::function<void()> OnException;

  int Left() const;
  int Top() const;
  void SetLeft(int left);
  void SetTop(int top);
  int Width() const;  // outer size, frame included
  int Height() const;
  // Bounds of the monitor holding the largest part of the form, else the nearest.
  TRect MonitorBounds() const;

  TControl* ActiveControl() const;  // the control with the focus, if any
  void Close();

  const std::vector<TControl*>& Controls() const { return controls_; }
  void* Handle = nullptr;  // backend's window

 private:
  friend class TControl;
  std::string name_;
  std::vector<TControl*> controls_;  // in declaration order
};

// The application object: one per process.
class TApplication {
 public:
  void Initialize();
  void SetTitle(std::string_view title);
  const std::string& Title() const { return title_; }

  // Creates a form; the first one created is the main form.
  template <class F>
  F& CreateForm() {
    auto form = std::make_unique<F>();
    F& ref = *form;
    AdoptForm(std::move(form));
    return ref;
  }
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the main form and runs until it has closed; then destroys the forms.
  void Run();

  // Full path of the running executable.
  std::filesystem::path ExeName() const;

 private:
  void AdoptForm(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
};

TApplication& Application();

// The mouse cursor in screen coordinates.
TPoint CursorPos();

// Tells the person at the screen what went wrong, under the application's title, and
// returns once it has been acknowledged.
void ShowMessage(std::string_view text);

// Asks the person at the screen, under the application's title, whether to try again
// what another program is keeping from us: true for Retry, false for Cancel.
bool AskRetry(std::string_view text);

// ---- Shared by both backends (Toolkit.cpp) ---------------------------------------

// Where the system or the toolkit calls the program, nothing may unwind further: what
// `call` throws goes to the form's OnException (the main form's when `form` is null).
void StoppedAtEdge(TForm* form) noexcept;
template <class F>
void AtEdge(TForm* form, F&& call) noexcept {
  try {
    call();
  } catch (...) {
    StoppedAtEdge(form);
  }
}

// The form's focusable controls (edits, radio buttons, buttons) in tab order: the
// form's own controls by TabOrder, a group box replaced by its children in their
// TabOrder. Every radio button is listed; a backend skips the unselected ones of a
// group that has a selected one when it walks the stops.
std::vector<TControl*> TabSequence(const TForm& form);

// The access key of a caption: the upper-case ASCII letter or digit after a single
// "&" ("OK(&Y)" gives 'Y'), or 0. "&&" is a literal "&".
char AccessKey(std::string_view caption);

// The caption as shown: each "&" that marks an access key removed, "&&" made "&".
std::string ShownCaption(std::string_view caption);

}  // namespace Toolkit
