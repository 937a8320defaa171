// The tree-line dialog: its form and controls, the run of one host call (read the
// exchange file, ask, generate, write back), the settings file and the generator.
#pragma once

#include <cstdint>
#include <filesystem>

#include "toolkit/Toolkit.h"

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
};

extern TForm1* Form1;

namespace Unit1 {

// The settings file of an executable: its path with the extension replaced by ".dat"
// (the part of the file name from its last "." on), or ".dat" appended when the name
// has no ".".
std::filesystem::path SettingsPath(const std::filesystem::path& exeName);

// How the last run ended, beyond what the dialog showed: what a caller without a
// screen (the headless runner) reports. Set by FormShow and FormClose.
enum class TRunEnd : std::uint8_t {
  Done,         // the exchange file was read and written back
  HalfRead,     // the exchange file could not be read to its end; nothing was drawn
  InUse,        // another program held the exchange file, and the person cancelled
  NoSpace,      // the drive was full, or a file-size limit was reached
  NotWritable,  // neither the folder nor the file could be written
  WriteFailed,  // the exchange file could not be written for another reason
};
extern TRunEnd RunEnd;

}  // namespace Unit1
