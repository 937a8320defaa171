// The tree-line dialog: its form and controls, the run of one host call (read the
// exchange file, ask, generate, write back), the settings file and the generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "toolkit/Toolkit.h"

namespace Unit1 {

// The settings file of an executable: its path with the extension replaced by ".dat"
// (the part of the file name from its last "." on), or ".dat" appended when the name
// has no ".".
std::filesystem::path SettingsPath(const std::filesystem::path& exeName);

// How the last run ended, beyond what the dialog showed: what a caller without a
// screen (the headless runner) reports. Set by the handlers; the last failure wins.
enum class TRunEnd : std::uint8_t {
  Done,         // the exchange file was read and written back
  HalfRead,     // the exchange file could not be read to its end; nothing was drawn
  InUse,        // another program held the exchange file, and the person cancelled
  NoSpace,      // the drive was full, or a file-size limit was reached
  NotWritable,  // neither the folder nor the file could be written
  WriteFailed,  // the exchange file could not be written for another reason
  NotAFile,     // a folder, a pipe or a device stands at the name: nothing read or written
  PartWritten,  // the write in place stopped part-way and its bytes could not be removed
  Fault,        // a handler failed (memory ran out): nothing was drawn
};
extern TRunEnd RunEnd;

// What the host reads once the run has ended: the last paragraph of each message.
enum class THostGets : std::uint8_t {
  Hq,         // the single line "hq"
  HqOrOwn,    // "hq" if the file can be written by then, else its own file
  Own,        // its own file, as it wrote it
  OwnDrawn,   // the same, and the tree drawn is lost
  Nothing,    // no file
  LeftAlone,  // what stands at the name, which is no file
  Cut,        // the file cut part-way
  AsLeft,     // no text: the file the write left decides (Own, OwnDrawn or Nothing)
};

// Where a result comes from.
enum class TStage : std::uint8_t { Read, Write, Handler };

// What the run does after a result.
enum class TNext : std::uint8_t {
  GoesOn,       // no message
  AsksRetry,    // Retry or Cancel; Cancel ends the run as InUse
  EndsDrawing,  // the model is dropped and the dialog closed: the host gets "hq"
  EndsUnread,   // the dialog closed, and nothing is written
  Ends,         // after the write: the host reads what is left
};

// The one table of a run's results: for each result of the read, of the write and of
// a failed handler, how the run goes on, what it records, tree_headless's exit code and
// the message (cause, then what to do; the host's part follows from THostGets).
struct TEnding {
  TStage Stage;
  std::uint8_t Result;  // the TJwwLoadResult or TJwwSaveResult; 0 for a handler
  TNext Next;
  TRunEnd End;
  int ExitCode;
  const char* Cause;   // nullptr: nothing is shown
  const char* Remedy;  // what to do, and for a question what Cancel does
  THostGets Host;      // fixed; for the write's failures the file left decides
};
const TEnding& EndingOf(TStage stage, std::uint8_t result);
// tree_headless's exit code of a run that ended so (0 for Done).
int ExitCodeOf(TRunEnd end);
// Every ending with a message, in the table's order.
std::vector<const TEnding*> MessageEndings();
const char* HostText(THostGets host);

// The message shown: "cause", "what to do" and "what the host gets", as three
// paragraphs. Made in place, so that even a run out of memory can say so.
struct TMessageText {
  char Text[2048];
  std::size_t Size = 0;
  std::string_view View() const { return {Text, Size}; }
};
TMessageText ComposeMessage(const TEnding& ending, THostGets host) noexcept;

}  // namespace Unit1

class TForm1 : public Toolkit::TForm {
 public:
  TForm1();

  Toolkit::TButton Button1;
  Toolkit::TButton Button2;
  Toolkit::TLabel Label1;
  Toolkit::TEdit Edit1;
  Toolkit::TLabel Label2;
  Toolkit::TEdit Edit2;
  Toolkit::TLabel Label3;
  Toolkit::TLabel Label4;
  Toolkit::TLabel Label5;
  Toolkit::TGroupBox GroupBox1;
  Toolkit::TRadioButton RadioButton1;
  Toolkit::TRadioButton RadioButton2;
  Toolkit::TEdit Edit3;
  Toolkit::TLabel Label6;
  Toolkit::TLabel Label7;
  Toolkit::TEdit Edit4;
  Toolkit::TLabel Label8;

  void FormShow(Toolkit::TForm* Sender);
  void FormClose(Toolkit::TForm* Sender);
  void Button1Click(Toolkit::TButton* Sender);
  void Button2Click(Toolkit::TButton* Sender);

 private:
  std::filesystem::path FBaseDir;
  std::int32_t FLevels = 0;
  std::int32_t FLenMode = 0;
  double FHalfAngle = 0.0;
  double FFirstLen = 0.0;
  double FRatio = 0.0;

  void LoadSettings();
  void SaveSettings();
  void DrawTree();
  void DrawBranches(std::int32_t level, std::int32_t levels, double ratio, double x, double y,
                    double len, double dir, double halfAngle);

  void PlaceAtCursor();
  void FillControls();

  // The steps of the handlers; each handler stops what they throw at its edge.
  void ShowSteps();
  void OkSteps();
  void WriteBack();
  // Ends the run after a handler failed: before the write the host gets "hq".
  void Abandon() noexcept;

  std::filesystem::path FExchange;  // the exchange file, made once: the close needs no memory
  bool FDrawn = false;              // the tree is in the output buffer
  bool FWrites = true;              // false: nothing is written back at the close
  bool FClosing = false;            // the close has begun: the host reads what it leaves
  Unit1::THostGets HostLeft() const noexcept;
  void Tell(const Unit1::TEnding& ending, Unit1::THostGets host) noexcept;
};

extern TForm1* Form1;
