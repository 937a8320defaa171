// The in-memory backend's test face: the screen a run sees, the person at the
// keyboard, and what the run left behind.
//
// A test configures the screen and a driver, then calls the program's main routine.
// Application().Run() shows the main form (OnShow first, then visible, then the focus
// to the first tab stop), calls the driver once, and returns when the driver does,
// whether or not the form was closed. The actions below go to the form being run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Toolkit.h"

namespace Toolkit::Headless {

struct TScreen {
  std::vector<TRect> Monitors{{0, 0, 1920, 1080}};
  TPoint Cursor{960, 540};
  int FrameWidth = 6;    // outer width = client width + FrameWidth
  int FrameHeight = 25;  // outer height = client height + FrameHeight (caption included)
  std::filesystem::path ExeName;
};

// Replaces the whole screen; the defaults above otherwise.
void SetScreen(TScreen screen);
TScreen& Screen();

using TDriver = std::function<void(TForm& form)>;
void SetDriver(TDriver driver);  // kept for every later run until replaced

// The person's answer to each AskRetry, scripted by a test (which may act first, as
// the person would: close the other program): true for Retry. Kept for every later
// run until replaced; with none, every question is answered Cancel.
using TAsker = std::function<bool(std::string_view text)>;
void SetAsker(TAsker asker);

// What the last Run() saw.
struct TRunRecord {
  bool Shown = false;                  // OnShow ran and the form became visible
  bool Closed = false;                 // the form was closed before the driver returned
  int CloseCount = 0;                  // OnClose calls
  std::string Title;                   // the application title at Run()
  std::vector<std::string> Messages;   // ShowMessage texts, in order
  std::vector<std::string> Questions;  // AskRetry texts, in order
  int OverDialog = 0;                  // messages and questions while the dialog was shown
};
const TRunRecord& LastRun();

// ---- Actions --------------------------------------------------------------------

enum class TArrow { Up, Down, Left, Right };

void Click(TControl& control);     // a mouse click: focus, then press or select
void Type(std::string_view text);  // into the focused edit, replacing its selection
void SelectAll();                  // Ctrl+A in the focused edit
void TypeInto(TEdit& edit, std::string_view text);  // click, select all, type
void PressTab();
void PressShiftTab();
void PressEnter();
void PressEscape();
void PressSpace();
void PressAlt(char letter);
void PressArrow(TArrow arrow);
void CloseByCaption();  // the caption's close button

// ---- Observations ---------------------------------------------------------------

bool Visible(const TForm& form);
bool IsClosed(const TForm& form);
TControl* Focus(const TForm& form);
std::string SelectedText(const TEdit& edit);

}  // namespace Toolkit::Headless
