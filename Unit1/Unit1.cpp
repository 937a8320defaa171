#include "Unit1/Unit1.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwFile.h"
#include "MyFunc/MyFunc.h"

TForm1* Form1 = nullptr;

namespace Unit1 {
TRunEnd RunEnd = TRunEnd::Done;
}  // namespace Unit1

namespace {

constexpr const char* kExchangeFile = "JWC_TEMP.TXT";

}  // namespace

// ---- How a run ends ----------------------------------------------------------------

namespace Unit1 {

namespace {

using JwwGaibu::TJwwLoadResult;
using JwwGaibu::TJwwSaveResult;

constexpr std::uint8_t R(TJwwLoadResult r) {
  return static_cast<std::uint8_t>(r);
}
constexpr std::uint8_t R(TJwwSaveResult r) {
  return static_cast<std::uint8_t>(r);
}

// The advice for a file another program holds, at the read and at the write alike.
#define UNIT1_HELD_ADVICE                                               \
  "ウイルス対策ソフトやバックアップ ソフトなど、" \
  "ほかのプログラムが JWC_TEMP.TXT を開いています。"   \
  "そのプログラムが使い終わるのを待つか、"           \
  "そのプログラムを閉じてから［再試行］を押してください。"
#define UNIT1_FREE_MEMORY "ほかのプログラムを閉じてメモリを空け"

constexpr TEnding kEndings[] = {
    {TStage::Read, R(TJwwLoadResult::Loaded), TNext::GoesOn, TRunEnd::Done, 0, nullptr, nullptr,
     THostGets::AsLeft},
    {TStage::Read, R(TJwwLoadResult::NoFile), TNext::GoesOn, TRunEnd::Done, 0, nullptr, nullptr,
     THostGets::AsLeft},
    {TStage::Read, R(TJwwLoadResult::Failed), TNext::EndsDrawing, TRunEnd::HalfRead, 3,
     "JWC_TEMP.TXT を最後まで読み込めなかったため、作図しませんでした。",
     "読み込みの途中で読み取りエラーが起きたか、メモリが足りなくなりました。" UNIT1_FREE_MEMORY
     "、ネットワーク "
     "ドライブならつながっているかを確かめてから、ホストでもう一度実行してください。",
     THostGets::Hq},
    {TStage::Read, R(TJwwLoadResult::InUse), TNext::AsksRetry, TRunEnd::InUse, 6,
     "JWC_TEMP.TXT は別のプログラムが使用中のため、読み込めません。",
     UNIT1_HELD_ADVICE "［キャンセル］を押すと、作図せずに終了します。", THostGets::HqOrOwn},
    {TStage::Read, R(TJwwLoadResult::NotAFile), TNext::EndsUnread, TRunEnd::NotAFile, 8,
     "JWC_TEMP.TXT "
     "という名前で、ファイルではないもの（フォルダー、パイプ、デバイスなど）があるため、"
     "読み込めませんでした。",
     "ツリー線は何も作図せず、それには手を付けていません。tree.exe のフォルダーにある "
     "JWC_TEMP.TXT という名前のものを確かめ、要らないものなら削除してから、ホストでもう一度実行"
     "してください。",
     THostGets::LeftAlone},
    {TStage::Write, R(TJwwSaveResult::Saved), TNext::GoesOn, TRunEnd::Done, 0, nullptr, nullptr,
     THostGets::AsLeft},
    {TStage::Write, R(TJwwSaveResult::NoSpace), TNext::Ends, TRunEnd::NoSpace, 4,
     "ドライブの空き容量が足りないため、JWC_TEMP.TXT を書き込めませんでした。",
     "不要なファイルを削除してドライブに空きを作ってから、ホストでもう一度実行してください。",
     THostGets::AsLeft},
    {TStage::Write, R(TJwwSaveResult::NotWritable), TNext::Ends, TRunEnd::NotWritable, 5,
     "フォルダーまたは JWC_TEMP.TXT に書き込めない（読み取り専用か、書き込みの許可がない）ため、"
     "JWC_TEMP.TXT を書き込めませんでした。",
     "JWC_TEMP.TXT の読み取り専用を外すか、書き込めるフォルダーに tree.exe を置いてホストに登録し"
     "直してから、もう一度実行してください。",
     THostGets::AsLeft},
    {TStage::Write, R(TJwwSaveResult::InUse), TNext::AsksRetry, TRunEnd::InUse, 6,
     "JWC_TEMP.TXT は別のプログラムが使用中のため、書き込めません。",
     UNIT1_HELD_ADVICE "［キャンセル］を押すと終了します。", THostGets::AsLeft},
    {TStage::Write, R(TJwwSaveResult::Failed), TNext::Ends, TRunEnd::WriteFailed, 7,
     "JWC_TEMP.TXT を書き込めませんでした。",
     "ネットワーク ドライブが切れた、メモリが足りなくなった、などの理由が考えられます。ドライブや"
     "ネットワークがつながっているかを確かめ、ほかのプログラムを閉じてから、ホストでもう一度実行"
     "してください。",
     THostGets::AsLeft},
    {TStage::Write, R(TJwwSaveResult::PartWritten), TNext::Ends, TRunEnd::PartWritten, 10,
     "JWC_TEMP.TXT を途中までしか書き込めず、書きかけの内容を消すこともできませんでした。",
     "ドライブに空きを作るか、tree.exe のフォルダーに書き込めるようにしてから、ホストでもう一度"
     "実行してください。",
     THostGets::Cut},
    {TStage::Handler, 0, TNext::EndsDrawing, TRunEnd::Fault, 9,
     "メモリが足りなくなったため、処理を続けられませんでした。",
     UNIT1_FREE_MEMORY "てから、ホストでもう一度実行してください。", THostGets::Hq},
};

#undef UNIT1_HELD_ADVICE
#undef UNIT1_FREE_MEMORY

// ExitCodeOf takes the first row of a run's end: every row of that end must agree.
constexpr bool ExitCodesAgree() {
  for (const TEnding& a : kEndings) {
    for (const TEnding& b : kEndings) {
      if (a.End == b.End && a.ExitCode != b.ExitCode) return false;
    }
  }
  return true;
}
static_assert(ExitCodesAgree(), "one exit code for each way a run ends");

constexpr const char* kHostTexts[] = {
    "ホストが読み込むのは「hq」の 1 行だけなので、何も作図されません。",
    "ホストが読み込むのは、書き込めれば「hq」の 1 行（作図なし）、使用中のままならホストが書いた"
    "元の内容のままの JWC_TEMP.TXT のいずれかです。",
    "JWC_TEMP.TXT はホストが書いた元の内容のままです。",
    "JWC_TEMP.TXT はホストが書いた元の内容のままで、作図した線はホストに渡りません。",
    "JWC_TEMP.TXT は残っていないので、ホストには何も渡りません。",
    "ホストが読み込めるファイルはありません。",
    "ホストが読み込むのは途中で切れた JWC_TEMP.TXT です。ホストで作図された線があれば、元に戻して"
    "ください。",
};
static_assert(std::size(kHostTexts) == static_cast<std::size_t>(THostGets::AsLeft));

void Append(TMessageText& m, std::string_view part) noexcept {
  const std::size_t n = std::min(part.size(), sizeof m.Text - m.Size);
  std::memcpy(m.Text + m.Size, part.data(), n);
  m.Size += n;
}

}  // namespace

const TEnding& EndingOf(TStage stage, std::uint8_t result) {
  for (const TEnding& e : kEndings) {
    if (e.Stage == stage && e.Result == result) return e;
  }
  // A result this table does not know yet is a failure like any other of its stage.
  return stage == TStage::Read ? EndingOf(stage, R(TJwwLoadResult::Failed))
                               : EndingOf(TStage::Write, R(TJwwSaveResult::Failed));
}

int ExitCodeOf(TRunEnd end) {
  for (const TEnding& e : kEndings) {
    if (e.End == end) return e.ExitCode;
  }
  return 0;
}

std::vector<const TEnding*> MessageEndings() {
  std::vector<const TEnding*> out;
  for (const TEnding& e : kEndings) {
    if (e.Cause != nullptr) out.push_back(&e);
  }
  return out;
}

const char* HostText(THostGets host) {
  const auto i = static_cast<std::size_t>(host);
  return i < std::size(kHostTexts) ? kHostTexts[i] : "";
}

TMessageText ComposeMessage(const TEnding& ending, THostGets host) noexcept {
  TMessageText m;
  Append(m, ending.Cause != nullptr ? ending.Cause : "");
  Append(m, "\n\n");
  Append(m, ending.Remedy != nullptr ? ending.Remedy : "");
  Append(m, "\n\n");
  Append(m, HostText(host));
  return m;
}

}  // namespace Unit1

namespace {

// Design values of a control, in the order the dialog lists them.
void Design(Toolkit::TControl& c, std::string caption, Toolkit::TRect bounds, int tabOrder = -1) {
  c.Caption = std::move(caption);
  c.Bounds = bounds;
  c.TabOrder = tabOrder;
}

}  // namespace

TForm1::TForm1()
    : Toolkit::TForm("Form1"),
      Button1(*this, nullptr, "Button1"),
      Button2(*this, nullptr, "Button2"),
      Label1(*this, nullptr, "Label1"),
      Edit1(*this, nullptr, "Edit1"),
      Label2(*this, nullptr, "Label2"),
      Edit2(*this, nullptr, "Edit2"),
      Label3(*this, nullptr, "Label3"),
      Label4(*this, nullptr, "Label4"),
      Label5(*this, nullptr, "Label5"),
      GroupBox1(*this, nullptr, "GroupBox1"),
      RadioButton1(*this, &GroupBox1, "RadioButton1"),
      RadioButton2(*this, &GroupBox1, "RadioButton2"),
      Edit3(*this, &GroupBox1, "Edit3"),
      Label6(*this, &GroupBox1, "Label6"),
      Label7(*this, nullptr, "Label7"),
      Edit4(*this, nullptr, "Edit4"),
      Label8(*this, nullptr, "Label8") {
  Caption = "ツリー線";
  ClientWidth = 291;
  ClientHeight = 211;
  DesignLeft = 190;
  DesignTop = 105;
  Color = Toolkit::clCream;
  Font = {"ＭＳ ゴシック", Toolkit::TFontCharset::ShiftJis, 13, Toolkit::clWindowText};
  BorderIcons = {true, true, false};
  IconId = 1;
  OnShow = [this] { FormShow(this); };
  OnClose = [this] { FormClose(this); };
  OnException = [this] { Abandon(); };

  Design(Label1, "節数：", {8, 12, 39, 13});
  Design(Edit1, "", {56, 8, 57, 21}, 0);
  Edit1.InitialText = "Edit1";
  Design(Label4, "（1～15）", {134, 12, 60, 13});
  Design(Label2, "角度：", {8, 36, 39, 13});
  Design(Edit2, "", {56, 32, 57, 21}, 1);
  Edit2.InitialText = "Edit2";
  Design(Label3, "°（広がり角度の半分）", {120, 36, 161, 13});
  Design(GroupBox1, "第１節長さ", {16, 56, 257, 65}, 4);
  Design(RadioButton1, "指定２点間距離の(1/節数)", {8, 16, 201, 17}, 0);
  RadioButton1.InitialChecked = true;
  Design(RadioButton2, "指定長さ：", {8, 40, 97, 17}, 1);
  Design(Edit3, "", {104, 40, 73, 21}, 2);
  Edit3.InitialText = "Edit3";
  Design(Label6, "実寸mm", {184, 44, 40, 13});
  Design(Label7, "第２～節長さ：　前節の", {16, 128, 143, 13});
  Design(Edit4, "", {168, 124, 81, 21}, 5);
  Edit4.InitialText = "Edit4";
  Design(Label8, "倍", {256, 128, 13, 13});
  Design(Label5, "※重複線作図チェックは行われません", {16, 152, 221, 13});
  Design(Button1, "OK(&Y)", {16, 176, 113, 25}, 2);
  Button1.Role = Toolkit::TButtonRole::Default;
  Button1.OnClick = [this] { Button1Click(&Button1); };
  Design(Button2, "キャンセル(&N)", {160, 176, 113, 25}, 3);
  Button2.Role = Toolkit::TButtonRole::Cancel;
  Button2.OnClick = [this] { Button2Click(&Button2); };
}

// ---- Run sequence -----------------------------------------------------------------

// No exception leaves a handler: the run ends as after a failed read or write, and the
// person is told.
void TForm1::FormShow(Toolkit::TForm*) {
  try {
    ShowSteps();
  } catch (...) {
    Abandon();
  }
}

void TForm1::ShowSteps() {
  using Unit1::TNext;
  Unit1::RunEnd = Unit1::TRunEnd::Done;
  FDrawn = false;
  FWrites = true;
  FClosing = false;
  FExchange.clear();
  PlaceAtCursor();
  JwwGaibu::ResetJwwData();
  FBaseDir = Toolkit::Application().ExeName().parent_path();
  FExchange = FBaseDir / kExchangeFile;
  for (;;) {
    const JwwGaibu::TJwwLoadResult read = JwwGaibu::ReadJwwFile(FExchange);
    const Unit1::TEnding& ending = Unit1::EndingOf(Unit1::TStage::Read, Unit1::R(read));
    if (ending.Next == TNext::GoesOn) break;
    if (ending.Next == TNext::AsksRetry &&
        Toolkit::AskRetry(Unit1::ComposeMessage(ending, ending.Host).View())) {
      continue;
    }
    if (ending.Next == TNext::EndsDrawing) {
      // The points read so far may not be the ones picked: no tree from half a file.
      // The storage goes first, since running out of it may be why the file was not read.
      JwwGaibu::ResetJwwData();
    }
    if (ending.Next != TNext::AsksRetry) Tell(ending, ending.Host);
    Unit1::RunEnd = ending.End;
    FWrites = ending.Next != TNext::EndsUnread;
    Close();  // the host gets "hq" where the file can be written
    return;
  }
  LoadSettings();
  FillControls();
}

// The host reads the file as soon as we end: the person learns when it could not be
// written, and what the host will find instead.
void TForm1::FormClose(Toolkit::TForm*) {
  FClosing = true;
  try {
    WriteBack();
  } catch (...) {
    Abandon();
  }
  JwwGaibu::FreeJwwData();
}

void TForm1::WriteBack() {
  using Unit1::TNext;
  if (!FWrites) return;
  for (;;) {
    const JwwGaibu::TJwwSaveResult saved = JwwGaibu::WriteJwwFile(FExchange);
    const Unit1::TEnding& ending = Unit1::EndingOf(Unit1::TStage::Write, Unit1::R(saved));
    if (ending.Next == TNext::GoesOn) return;
    const Unit1::THostGets host =
        ending.Host == Unit1::THostGets::AsLeft ? HostLeft() : ending.Host;
    if (ending.Next == TNext::AsksRetry) {
      // Asked once a run: a Cancel at the start was told what the host would find.
      if (Unit1::RunEnd != Unit1::TRunEnd::InUse &&
          Toolkit::AskRetry(Unit1::ComposeMessage(ending, host).View())) {
        continue;
      }
    } else {
      Tell(ending, host);
    }
    Unit1::RunEnd = ending.End;
    return;
  }
}

Unit1::THostGets TForm1::HostLeft() const noexcept {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FExchange, ec)) return Unit1::THostGets::Nothing;
  return FDrawn ? Unit1::THostGets::OwnDrawn : Unit1::THostGets::Own;
}

void TForm1::Tell(const Unit1::TEnding& ending, Unit1::THostGets host) noexcept {
  try {
    Toolkit::ShowMessage(Unit1::ComposeMessage(ending, host).View());
  } catch (...) {
    // The toolkit could not show it either: the run ends all the same.
  }
}

void TForm1::Abandon() noexcept {
  const Unit1::TEnding& ending = Unit1::EndingOf(Unit1::TStage::Handler, 0);
  Unit1::RunEnd = ending.End;
  if (FClosing) {
    Tell(ending, HostLeft());
    return;
  }
  try {
    JwwGaibu::ResetJwwData();  // nothing drawn reaches the host, nor half a model
  } catch (...) {
  }
  FDrawn = false;
  // Without the file's name nothing can be written: the host keeps its own file.
  FWrites = !FExchange.empty();
  Tell(ending, FWrites ? ending.Host : Unit1::THostGets::Own);
  try {
    Close();  // writes "hq"
  } catch (...) {
  }
}

// Centred on the cursor, its top 4 pixels above it, then pulled inside the monitor.
// The monitor is asked again before every test: moving the form can change which
// monitor holds most of it.
void TForm1::PlaceAtCursor() {
  const Toolkit::TPoint cursor = Toolkit::CursorPos();
  const int w = Width();
  const int h = Height();
  SetLeft(cursor.X - w / 2);
  SetTop(cursor.Y - 4);
  Toolkit::TRect m = MonitorBounds();
  if (Left() < m.Left) SetLeft(m.Left);
  m = MonitorBounds();
  if (Top() < m.Top) SetTop(m.Top);
  m = MonitorBounds();
  if (Left() > m.Left + m.Width - w) SetLeft(m.Left + m.Width - w);
  m = MonitorBounds();
  if (Top() > m.Top + m.Height - h) SetTop(m.Top + m.Height - h);
}

void TForm1::FillControls() {
  RadioButton1.SetChecked(true);
  if (FLenMode != 0) RadioButton2.SetChecked(true);
  Edit1.SetText(MyFunc::IntText(FLevels));
  Edit2.SetText(MyFunc::FloatText(FHalfAngle));
  Edit3.SetText(MyFunc::FloatText(FFirstLen));
  Edit4.SetText(MyFunc::FloatText(FRatio));
}

// ---- Buttons ----------------------------------------------------------------------

void TForm1::Button1Click(Toolkit::TButton*) {
  try {
    OkSteps();
  } catch (...) {
    Abandon();
  }
}

void TForm1::OkSteps() {
  FLevels = MyFunc::TextToInt(Edit1.Text());
  FHalfAngle = MyFunc::TextToFloat(Edit2.Text());
  FFirstLen = MyFunc::TextToFloat(Edit3.Text());
  FRatio = MyFunc::TextToFloat(Edit4.Text());
  FLenMode = RadioButton2.Checked() ? 1 : 0;

  if (FLevels < 1 || FLevels > 15) {
    Edit1.SetFocus();
    return;
  }
  if (!(FHalfAngle > 0.0) || FHalfAngle >= 360.0) {
    Edit2.SetFocus();
    return;
  }
  if (!(FFirstLen > 0.0)) {
    Edit3.SetFocus();
    return;
  }
  if (!(FRatio > 0.0)) {
    Edit4.SetFocus();
    return;
  }
  SaveSettings();
  DrawTree();
  FDrawn = true;
  Close();
}

void TForm1::Button2Click(Toolkit::TButton*) {
  Close();
}

// ---- Settings file ----------------------------------------------------------------

namespace Unit1 {

std::filesystem::path SettingsPath(const std::filesystem::path& exeName) {
  // The native string is searched, so on Windows the UTF-16 name can never mistake
  // half of a double-byte character for a "." or a separator.
  using TString = std::filesystem::path::string_type;
  TString name = exeName.filename().native();
  const auto dot = name.rfind(static_cast<TString::value_type>('.'));
  if (dot != TString::npos) name.erase(dot);
  std::filesystem::path result = exeName;
  result.replace_filename(name);
  result += ".dat";
  return result;
}

}  // namespace Unit1

namespace {

// One line up to LF; CRs are dropped wherever they stand, so CR LF ends a line and a
// lone CR is no part of it. At the end of the file the line reads as empty. False
// when the read fails for any reason but the end of the file.
struct TSettingsReader {
  JwwGaibu::TJwwFile* File;
  char Buffer[256];
  std::ptrdiff_t Size = 0;
  std::ptrdiff_t At = 0;

  bool Line(std::string& line) {
    line.clear();
    for (;;) {
      if (At == Size) {
        Size = File->Read(Buffer, sizeof Buffer);
        At = 0;
        if (Size <= 0) {
          const bool ended = Size == 0;
          Size = 0;
          return ended;
        }
      }
      const char c = Buffer[At++];
      if (c == '\n') return true;
      if (c != '\r') line.push_back(c);
    }
  }
};

// True when a regular file at `path` holds exactly `bytes`, read to its end.
bool HoldsExactly(const std::filesystem::path& path, std::string_view bytes) {
  JwwGaibu::TJwwFile file = JwwGaibu::OpenJwwFile(path, JwwGaibu::TJwwOpenMode::Read);
  if (!file.IsOpen()) return false;
  char buffer[256];
  if (bytes.size() >= sizeof buffer) return false;
  std::size_t got = 0;
  for (;;) {
    const std::ptrdiff_t n = file.Read(buffer + got, sizeof buffer - got);
    if (n < 0) return false;
    if (n == 0) return std::string_view(buffer, got) == bytes;
    got += static_cast<std::size_t>(n);
    if (got == sizeof buffer) return false;  // longer than what would be written
  }
}

}  // namespace

void TForm1::LoadSettings() {
  const std::filesystem::path path = Unit1::SettingsPath(Toolkit::Application().ExeName());
  FLevels = 4;
  FLenMode = 0;
  FHalfAngle = 45.0;
  FFirstLen = 100.0;
  FRatio = 1.0;
  // No other program may write the file while it is read; others may still read it.
  JwwGaibu::TJwwFile file = JwwGaibu::OpenJwwFile(path, JwwGaibu::TJwwOpenMode::ReadDenyWrite);
  if (!file.IsOpen()) return;
  // One line a field, in this order; each is set as soon as its line is read, so a
  // read that fails keeps what is set so far.
  struct TField {
    std::int32_t* Int;  // read as an integer, or else
    double* Float;      // as a floating-point number
  };
  const TField fields[] = {{&FLevels, nullptr},
                           {&FLenMode, nullptr},
                           {nullptr, &FHalfAngle},
                           {nullptr, &FFirstLen},
                           {nullptr, &FRatio}};
  TSettingsReader in{&file, {}};
  std::string line;
  for (const TField& field : fields) {
    if (!in.Line(line)) return;
    if (field.Int != nullptr) {
      *field.Int = MyFunc::TextToInt(line);
    } else {
      *field.Float = MyFunc::TextToFloat(line);
    }
  }
}

// Written whole or not at all: a write that fails part-way leaves the stored
// parameters as they were.
void TForm1::SaveSettings() {
  const std::filesystem::path path = Unit1::SettingsPath(Toolkit::Application().ExeName());
  std::string text;
  for (const std::string& field :
       {MyFunc::IntText(FLevels), MyFunc::IntText(FLenMode), MyFunc::FloatText(FHalfAngle),
        MyFunc::FloatText(FFirstLen), MyFunc::FloatText(FRatio)}) {
    text += field;
    text += "\r\n";
  }
  // The common OK keeps last run's parameters: a file that holds them already is
  // left as it is, without a write, a sync and a rename.
  if (HoldsExactly(path, text)) return;
  JwwGaibu::ReplaceJwwFile(
      path, [&text](JwwGaibu::TJwwFile& file) { file.Put(text); }, JwwGaibu::TJwwFileRole::Lasting);
}

// ---- Tree -------------------------------------------------------------------------

void TForm1::DrawTree() {
  const double x1 = JwwGaibu::HpPoints[1].X;
  const double y1 = JwwGaibu::HpPoints[1].Y;
  const double x2 = JwwGaibu::HpPoints[2].X;
  const double y2 = JwwGaibu::HpPoints[2].Y;
  const double len = FLenMode != 0
                         ? FFirstLen
                         : MyFunc::PointDistance(x1, y1, x2, y2) / static_cast<double>(FLevels);
  const double dir = MyFunc::VectorAngle(x2 - x1, y2 - y1);

  JwwGaibu::ResetOutAttr();
  JwwGaibu::OutLayerGroup(JwwGaibu::FirstLg);
  JwwGaibu::OutLayer(JwwGaibu::FirstLy);
  JwwGaibu::OutPenColor(JwwGaibu::FirstLc, 0);
  JwwGaibu::OutLineType(JwwGaibu::FirstLt, 0);
  JwwGaibu::OutLineWidth(JwwGaibu::FirstLw);

  double s, c;
  MyFunc::SinCos(dir, s, c);
  const double ax = x1 + len * c;
  const double ay = y1 + len * s;
  JwwGaibu::OutLine(x1, y1, ax, ay);
  const double h = FHalfAngle / 180.0 * MyFunc::kPi;
  DrawBranches(2, FLevels, FRatio, ax, ay, len * FRatio, dir, h);
}

void TForm1::DrawBranches(std::int32_t level, std::int32_t levels, double ratio, double x, double y,
                          double len, double dir, double halfAngle) {
  if (levels < level) return;
  const double plusDir = dir + halfAngle;
  const double minusDir = dir - halfAngle;
  double ps, pc, ms, mc;
  MyFunc::SinCos(plusDir, ps, pc);
  MyFunc::SinCos(minusDir, ms, mc);
  const double px = x + len * pc;
  const double py = y + len * ps;
  const double mx = x + len * mc;
  const double my = y + len * ms;
  JwwGaibu::OutLine(x, y, px, py);
  JwwGaibu::OutLine(x, y, mx, my);
  DrawBranches(level + 1, levels, ratio, px, py, len * ratio, plusDir, halfAngle);
  DrawBranches(level + 1, levels, ratio, mx, my, len * ratio, minusDir, halfAngle);
}
