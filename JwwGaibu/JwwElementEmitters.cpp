// Element lines of every form the reader reads, and records written back: the commands
// that make the reader store a record again, each only when the output has not already
// given its value, then the record's element line. A line is built and checked whole
// before anything is appended, so a refused element leaves the buffer as it was.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwOutState.h"
#include "JwwGaibu/internal/JwwSolids.h"
#include "JwwGaibu/internal/JwwTextBytes.h"
#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/MyFunc.h"

namespace JwwGaibu {

namespace {

constexpr std::size_t kMaxLine = 255;

// One element line in the making: a word, then values one blank apart.
struct TLine {
  std::string Text;
  TJwwOutResult Result = TJwwOutResult::Written;

  explicit TLine(std::string_view word) : Text(word) { Text.reserve(kMaxLine); }
  TLine& Num(double v) {
    if (!std::isfinite(v)) Result = TJwwOutResult::NotFinite;
    if (!Text.empty()) Text.push_back(' ');
    MyFunc::AppendFloatText(Text, v);
    return *this;
  }
  template <std::size_t N>
  TLine& Nums(const std::array<double, N>& v) {
    for (const double x : v) Num(x);
    return *this;
  }
  TLine& Int(std::int32_t v) {
    Text.push_back(' ');
    MyFunc::AppendIntText(Text, v);
    return *this;
  }
  // The free text after a double quote, cut on a character boundary to fit the line.
  TLine& Quoted(std::string_view text) {
    if (JwwBadTextByte(text, false) != std::string_view::npos) Refuse(TJwwOutResult::BadByte);
    Text += " \"";
    const std::size_t room = Text.size() < kMaxLine ? kMaxLine - Text.size() : 0;
    if (text.size() > room) {
      text = text.substr(0, JwwCharCut(text, room));
      Refuse(TJwwOutResult::TextCut);
    }
    Text += text;
    return *this;
  }
  // A token that must read back whole: a block's name.
  TLine& Token(std::string_view token) {
    if (token.empty() || JwwBadTextByte(token, true) != std::string_view::npos)
      Refuse(TJwwOutResult::BadByte);
    Text.push_back(' ');
    Text += token;
    if (Text.size() > kMaxLine) Refuse(TJwwOutResult::TooLong);
    return *this;
  }
  // The first refusal stands; a cut text is written and says so.
  void Refuse(TJwwOutResult r) {
    if (Result == TJwwOutResult::Written) Result = r;
  }
  bool Writes() const noexcept {
    return Result == TJwwOutResult::Written || Result == TJwwOutResult::TextCut;
  }
  // The check every line gets last: a line that ends with a double quote takes the next
  // one into it when the file is written.
  TLine& Done() {
    if (Writes() && !Text.empty() && Text.back() == '"') Result = TJwwOutResult::QuoteEnd;
    return *this;
  }
};

// Any element but a bare segment ends the polyline the reader is in.
void EndsPolyline() noexcept {
  OutState.PlOn = false;
}

TJwwOutResult Add(TLine line, bool element = true) {
  line.Done();
  if (!line.Writes()) return line.Result;
  AddOutLine(line.Text);
  if (element) EndsPolyline();
  return line.Result;
}

constexpr std::string_view kTextWords[] = {"ch", "cv", "cs", "cr", "co",
                                           "cp", "ct", "ck", "cz", "c2"};
constexpr std::int32_t kTextKindCs = 2;

TLine TextLine(std::int32_t textKind, const std::array<double, 4>& nums, std::string_view text) {
  if (textKind < 0 || textKind > 9) {
    TLine bad("");
    bad.Refuse(TJwwOutResult::BadKind);
    return bad;
  }
  TLine l(kTextWords[textKind]);
  l.Nums(nums).Quoted(text).Done();
  return l;
}

TLine SegmentLine(const std::array<double, 4>& xy) {
  TLine l("");
  l.Nums(xy).Done();
  return l;
}

TLine CircleLine(double x, double y, double r) {
  TLine l("ci");
  l.Num(x).Num(y).Num(r).Done();
  return l;
}

TLine PointLine(double x, double y) {
  TLine l("pt");
  l.Num(x).Num(y).Done();
  return l;
}

TLine PointExLine(const std::array<double, 4>& nums, std::int32_t int5) {
  TLine l("pt");
  l.Nums(nums).Int(int5).Done();
  return l;
}

TLine BlockLine(double x, double y, std::string_view name) {
  TLine l("BL");
  l.Num(x).Num(y).Token(name).Done();
  return l;
}

template <std::size_t N>
TLine NumsLine(std::string_view word, const std::array<double, N>& nums) {
  TLine l(word);
  l.Nums(nums).Done();
  return l;
}

TLine NumsIntLine(std::string_view word, const std::array<double, 7>& nums, std::int32_t int8) {
  TLine l(word);
  l.Nums(nums).Int(int8).Done();
  return l;
}

// The line-and-text pair: "msg", the segment and the "cs" text, checked together.
struct TPairLines {
  TLine Msg{"msg"}, Segment, Text;
  TJwwOutResult Result() const {
    if (!Segment.Writes()) return Segment.Result;
    return Text.Result;
  }
  bool Writes() const { return Segment.Writes() && Text.Writes(); }
};

TPairLines PairLines(const std::array<double, 4>& line, const std::array<double, 4>& nums,
                     std::string_view text) {
  return {TLine{"msg"}, SegmentLine(line), TextLine(kTextKindCs, nums, text)};
}

}  // namespace

// ---- Element emitters --------------------------------------------------------------

TJwwOutResult OutSegment(double x1, double y1, double x2, double y2) {
  return Add(SegmentLine({x1, y1, x2, y2}), false);
}

TJwwOutResult OutCircle(double x, double y, double r) {
  return Add(CircleLine(x, y, r));
}

TJwwOutResult OutArc(const std::array<double, 7>& nums) {
  return Add(NumsLine("ci", nums));
}

TJwwOutResult OutText(std::int32_t textKind, const std::array<double, 4>& nums,
                      std::string_view text) {
  return Add(TextLine(textKind, nums, text));
}

TJwwOutResult OutPoint(double x, double y) {
  return Add(PointLine(x, y));
}

TJwwOutResult OutPointEx(const std::array<double, 4>& nums, std::int32_t int5) {
  return Add(PointExLine(nums, int5));
}

TJwwOutResult OutLineText(const std::array<double, 4>& line, const std::array<double, 4>& nums,
                          std::string_view text) {
  TPairLines p = PairLines(line, nums, text);
  if (!p.Writes()) return p.Result();
  (void)Add(std::move(p.Msg));
  (void)Add(std::move(p.Segment), false);
  return Add(std::move(p.Text));
}

TJwwOutResult OutBlock(double x, double y, std::string_view name) {
  return Add(BlockLine(x, y, name));
}

TJwwOutResult OutSolid(const std::array<double, 4>& corners) {
  return Add(NumsLine("sl", corners));
}
TJwwOutResult OutSolid(const std::array<double, 6>& corners) {
  return Add(NumsLine("sl", corners));
}
TJwwOutResult OutSolid(const std::array<double, 8>& corners) {
  return Add(NumsLine("sl", corners));
}

TJwwOutResult OutSc(const std::array<double, 7>& nums, std::int32_t int8) {
  return Add(NumsIntLine("sc", nums, int8));
}
TJwwOutResult OutSe(const std::array<double, 7>& nums, std::int32_t int8) {
  return Add(NumsIntLine("se", nums, int8));
}
TJwwOutResult OutSo(const std::array<double, 8>& nums) {
  return Add(NumsLine("so", nums));
}
TJwwOutResult OutSg(const std::array<double, 8>& nums) {
  return Add(NumsLine("sg", nums));
}

// ---- Records written back ----------------------------------------------------------

namespace {

// The values the host starts its reading with, which ResetOutAttr gives the writer too.
constexpr TJwwAttr kDefaultAttr{};
constexpr std::int32_t kDefaultValue[kOutSettings] = {kDefaultAttr.Lg,
                                                      kDefaultAttr.Ly,
                                                      kDefaultAttr.Lc,
                                                      kDefaultAttr.Lt,
                                                      kDefaultAttr.Lw,
                                                      1,
                                                      0,
                                                      0,
                                                      0,
                                                      1,
                                                      0};

// The value the output has in force: what this buffer wrote last, or the default.
std::int32_t InForce(TJwwOutSetting s) noexcept {
  return OutWrote(s, OutState.Value[s]) ? OutState.Value[s] : kDefaultValue[s];
}

// A command word and its number, when the output does not already have the value.
void OutSetting(TJwwOutSetting s, std::string_view word, std::int32_t value, std::int32_t& var) {
  if (InForce(s) == value) return;
  std::string line(word);
  MyFunc::AppendIntText(line, value);
  AddOutLine(line);
  var = value;
  NoteOut(s, value);
}

void OutHead(const TJwwEntHead& h, bool withLc) {
  OutLayerGroup(h.Lg);
  OutLayer(h.Ly);
  if (withLc) OutPenColor(h.Lc, omAsIs);
  OutLineType(h.Lt, omAsIs);
  // A width outside the host's range is 0, never OutLineWidth's -1 for the first-seen one.
  OutLineWidth(h.Lw >= 0 && h.Lw <= 30000 ? h.Lw : 0);
}

// The z marks go right before their element: any element ends them.
void OutZMarks(std::int32_t zFlags) {
  static constexpr std::string_view kMarks[] = {"z1", "z2", "z3", "z4", "z5"};
  for (std::size_t i = 0; i < std::size(kMarks); ++i) {
    if ((zFlags >> i & 1) != 0) AddOutLine(kMarks[i]);
  }
}

// A shape's colour is the extended colour, which only "lc10" with a second token sets.
void OutExtColor(std::int32_t color) {
  if (InForce(osExtColor) == color) return;
  std::string line("lc10 ");
  MyFunc::AppendIntText(line, color);
  AddOutLine(line);
  ExtColor = color;
  NoteOut(osExtColor, color);
  CurAttr.Lc = 10;
  NeedLc = false;
  NoteOut(osLc, 10);
}

bool SameType(const TJwwTextType& a, const TJwwTextType& b) noexcept {
  return a.Width == b.Width && a.Height == b.Height && a.Spacing == b.Spacing && a.Color == b.Color;
}

// A font travels as the argument of "cn$": one token, which no command before it takes.
bool FontTravels(std::string_view font) noexcept {
  return JwwBadTextByte(font, true) == std::string_view::npos && font.find("file=") == font.npos &&
         font.size() + 3 <= kMaxLine;
}

// The text settings a text record was read in; false when its font cannot be written.
bool OutTextSettings(const TJwwEntText& e) {
  const std::int32_t color = e.TextColor >= 0 && e.TextColor <= 8 ? e.TextColor : 0;
  OutSetting(osTextColor, "cc", color, CurTextColor);
  if (e.TypeNo < 1 || e.TypeNo > 10) {
    // Text type 0's values, which every type outside 1 to 10 takes.
    const TJwwTextType custom{e.Width, e.Height, e.Spacing, e.Head.Lc};
    const TJwwTextType& inForce = OutWrote(osCustom, 0) ? OutState.Custom : kCustomTextTypeDefault;
    if (!SameType(custom, inForce)) {
      TLine l("cn0");
      l.Num(custom.Width).Num(custom.Height).Num(custom.Spacing).Int(custom.Color);
      AddOutLine(l.Text);
      CustomTextType = custom;
      CurTextType = 0;
      OutState.Custom = custom;
      NoteOut(osCustom, 0);
      NoteOut(osTextType, 0);
    }
  }
  OutSetting(osTextType, "cn", e.TypeNo, CurTextType);
  const std::string_view inForce =
      OutWrote(osFont, 0) ? std::string_view(OutState.Font) : kDefaultFont;
  if (e.Font == inForce) return true;
  if (!FontTravels(e.Font)) return false;
  AddOutLine("cn$" + e.Font);
  CurFont = e.Font;
  OutState.Font = e.Font;
  NoteOut(osFont, 0);
  return true;
}

// The settings and marks of an element whose line is checked, then the line.
template <class Settings>
TJwwOutResult OutChecked(TLine l, const TJwwEntHead& head, bool withLc, Settings&& settings) {
  if (!l.Writes()) return l.Result;
  OutHead(head, withLc);
  settings();
  OutZMarks(head.ZFlags);
  return Add(std::move(l));
}

TJwwOutResult OutPlain(TLine l, const TJwwEntHead& head) {
  return OutChecked(std::move(l), head, true, [] {});
}

// The extended colour first: its "lc10" leaves colour 10 in force, which the head's
// colour then replaces only when it differs.
template <class T>
TJwwOutResult OutShape(TLine l, const T& e) {
  return OutChecked(std::move(l), e.Head, false, [&] {
    OutExtColor(e.Color);
    OutPenColor(e.Head.Lc, omAsIs);
  });
}

TJwwOutResult OutPointSettings(TLine l, const TJwwEntHead& head) {
  return OutChecked(std::move(l), head, false, [&] { OutSetting(osPenNo, "pn", head.Lc, PenNo); });
}

// Lines of one polyline number in a row are one polyline: "pl" begins it, "#" ends it
// before a line of none.
void OutPolyline(std::int32_t plNo) {
  const bool on = OutState.PlOn;
  if (plNo != 0 && !(on && OutState.PlNo == plNo)) {
    AddOutLine("pl");
    OutState.PlOn = true;
    OutState.PlNo = plNo;
  } else if (plNo == 0 && on) {
    AddOutLine("#");
    OutState.PlOn = false;
  }
}

std::array<double, 4> Xy(const TJwwEntLine& e) {
  return {e.X1, e.Y1, e.X2, e.Y2};
}

std::array<double, 4> Nums(const TJwwEntText& e) {
  return {e.Num1, e.Num2, e.Num3, e.Num4};
}

// A shape of three corners whose first two or last two coincide: a line of three reads
// back as two, so one of its corners is given twice in a line of four, which reads back
// as the three.
TLine Solid3Line(const TJwwEntSolid3& e) {
  const std::array q{e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3};
  const auto readsAsItself = [](const double(&xy)[8], std::int32_t count) {
    std::int8_t c[4];
    return JwwSlCorners(xy, count, c) == 3 && c[0] == 0 && c[1] == 1 && c[2] == 2;
  };
  double xy[8] = {q[0], q[1], q[2], q[3], q[4], q[5], 0, 0};
  if (readsAsItself(xy, 3)) return NumsLine("sl", q);
  for (std::size_t again = 0; again < 3; ++again) {
    xy[6] = q[2 * again];
    xy[7] = q[2 * again + 1];
    if (readsAsItself(xy, 4))
      return NumsLine("sl", std::array{q[0], q[1], q[2], q[3], q[4], q[5], xy[6], xy[7]});
  }
  return NumsLine("sl", q);  // no line reads back as these corners
}

}  // namespace

TJwwOutResult OutEnt(const TJwwEntLine& e) {
  TLine l = SegmentLine(Xy(e));
  if (!l.Writes()) return l.Result;
  OutHead(e.Head, true);
  OutPolyline(e.PlNo);
  OutZMarks(e.Head.ZFlags);
  return Add(std::move(l), false);
}

TJwwOutResult OutEnt(const TJwwEntCircle& e) {
  return OutPlain(CircleLine(e.Num1, e.Num2, e.Num3), e.Head);
}

TJwwOutResult OutEnt(const TJwwEntArc& e) {
  return OutPlain(
      NumsLine("ci", std::array{e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7}), e.Head);
}

TJwwOutResult OutEnt(const TJwwEntText& e) {
  bool font = true;
  const TJwwOutResult r = OutChecked(TextLine(e.TextKind, Nums(e), e.Text), e.Head, false,
                                     [&] { font = OutTextSettings(e); });
  return r == TJwwOutResult::Written && !font ? TJwwOutResult::FontKept : r;
}

TJwwOutResult OutEnt(const TJwwEntPoint& e) {
  return OutPointSettings(PointLine(e.Num1, e.Num2), e.Head);
}

TJwwOutResult OutEnt(const TJwwEntPointEx& e) {
  return OutPointSettings(PointExLine({e.Num1, e.Num2, e.Num3, e.Num4}, e.Int5), e.Head);
}

TJwwOutResult OutEnt(const TJwwEntMsg& e) {
  TPairLines p = PairLines(Xy(e.LinePart), Nums(e.TextPart), e.TextPart.Text);
  if (!p.Writes()) return p.Result();
  // "msg" first: the held line takes the attributes and marks given after it.
  (void)Add(std::move(p.Msg));
  OutHead(e.LinePart.Head, true);
  OutZMarks(e.LinePart.Head.ZFlags);
  (void)Add(std::move(p.Segment), false);
  bool font = true;
  const TJwwOutResult r =
      OutChecked(std::move(p.Text), e.Head, true, [&] { font = OutTextSettings(e.TextPart); });
  return r == TJwwOutResult::Written && !font ? TJwwOutResult::FontKept : r;
}

TJwwOutResult OutEnt(const TJwwEntBlk& e) {
  return OutPlain(BlockLine(e.Num1, e.Num2, e.Name), e.Head);
}

TJwwOutResult OutEnt(const TJwwEntSolid2& e) {
  return OutShape(NumsLine("sl", std::array{e.X1, e.Y1, e.X2, e.Y2}), e);
}

TJwwOutResult OutEnt(const TJwwEntSolid3& e) {
  return OutShape(Solid3Line(e), e);
}

TJwwOutResult OutEnt(const TJwwEntSolid4& e) {
  return OutShape(NumsLine("sl", std::array{e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3, e.X4, e.Y4}), e);
}

TJwwOutResult OutEnt(const TJwwEntSc& e) {
  return OutShape(
      NumsIntLine("sc", {e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7}, e.Int8), e);
}

TJwwOutResult OutEnt(const TJwwEntSe& e) {
  return OutShape(
      NumsIntLine("se", {e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7}, e.Int8), e);
}

TJwwOutResult OutEnt(const TJwwEntSo& e) {
  return OutShape(
      NumsLine("so", std::array{e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7, e.Num8}),
      e);
}

TJwwOutResult OutEnt(const TJwwEntSg& e) {
  return OutShape(
      NumsLine("sg", std::array{e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7, e.Num8}),
      e);
}

TJwwOutResult OutEntRef(const TJwwEntRef& ref) {
  TJwwOutResult r = TJwwOutResult::BadKind;
  VisitEnt(ref, [&](const auto& record) { r = OutEnt(record); });
  return r;
}

}  // namespace JwwGaibu
