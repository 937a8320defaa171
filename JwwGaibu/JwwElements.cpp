// The element stage: a line that no command took is tested against the element forms
// in a fixed order; the first that fits appends one record to the list of its kind and
// one reference to EntOrder, so the drawing can be visited kind by kind or as read.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwKeyTable.h"
#include "JwwGaibu/internal/JwwModelStore.h"
#include "JwwGaibu/internal/JwwNumberLine.h"
#include "JwwGaibu/internal/JwwSolids.h"
#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/MyFunc.h"

namespace JwwGaibu {

namespace {

constexpr std::size_t kMaxTextBytes = 255;

// The bytes of `s` into a record's `dst`. A text that fits the string's own buffer is
// moved there in whole words: the library's copy of a few bytes of unknown count
// becomes a `rep movs`, which costs more than the rest of a text line's record.
void SetBytes(std::string& dst, std::string_view s) {
  const std::size_t n = s.size();
  constexpr std::size_t kShort = 15;
  if (n > kShort || dst.capacity() < kShort) {
    dst = std::string(s);  // built, not assigned: the string holds exactly its bytes
    return;
  }
  // Into the string's buffer straight: bytes staged elsewhere and read back in words
  // would stall on the overlapping stores.
  dst.assign(kShort, '\0');
  char* const d = dst.data();
  const char* const p = s.data();
  if (n >= 8) {
    std::memcpy(d, p, 8);
    std::memcpy(d + n - 8, p + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, p, 4);
    std::memcpy(d + n - 4, p + n - 4, 4);
  } else if (n > 0) {
    d[0] = p[0];
    d[n / 2] = p[n / 2];
    d[n - 1] = p[n - 1];
  }
  dst.resize(n);
}

// Append steps 1 to 3. Both lists obtain their storage before either count moves, so
// a failed allocation leaves EntOrder matching the element lists.
template <class T>
T& Append(TJwwList<T>& list, TJwwEntKind kind) {
  MakeRoom(list);
  MakeRoom(EntOrder);
  AddEntOrder(kind, list.Count());
  T& entry = AddToFill(list);  // every form writes each field of its record
  InitEntHead(entry.Head);
  return entry;
}

// Every stored element except the bare line segment ends both reading modes.
void EndElement() {
  ZFlags = 0;
  PlMode = false;
  MsgMode = false;
}

// ---- Forms of line segments, circles, texts, points and blocks --------------------

// Inline: the loop over a run of bare lines takes it whole, with the appends.
inline void StoreLine(const double (&xy)[4]) {
  TJwwEntLine* line = &HeldLine;
  if (MsgMode) {
    InitEntHead(HeldLine.Head);
    HeldLine.PlNo = 0;
  } else {
    line = &Append(EntLines, ekLine);
    line->PlNo = PlMode ? PlCount : 0;
  }
  line->X1 = xy[0];
  line->Y1 = xy[1];
  line->X2 = xy[2];
  line->Y2 = xy[3];
  ZFlags = 0;
}

void AddLine(const TJwwTokens& t) {
  const double xy[4] = {JwwReal(t, 0), JwwReal(t, 1), JwwReal(t, 2), JwwReal(t, 3)};
  StoreLine(xy);
}

void AddCircle(const TJwwTokens& t) {
  TJwwEntCircle& e = Append(EntCircles, ekCircle);
  e.Num1 = JwwReal(t, 1);
  e.Num2 = JwwReal(t, 2);
  e.Num3 = JwwReal(t, 3);
  EndElement();
}

// Num1 to Num7 from tokens 1 to 7, for arcs and the "sc", "se", "so" and "sg" forms.
template <class T>
void FillSeven(T& e, const TJwwTokens& t) {
  e.Num1 = JwwReal(t, 1);
  e.Num2 = JwwReal(t, 2);
  e.Num3 = JwwReal(t, 3);
  e.Num4 = JwwReal(t, 4);
  e.Num5 = JwwReal(t, 5);
  e.Num6 = JwwReal(t, 6);
  e.Num7 = JwwReal(t, 7);
}

void AddArc(const TJwwTokens& t) {
  FillSeven(Append(EntArcs, ekArc), t);
  EndElement();
}

void FillText(TJwwEntText& e, const TJwwTokens& t, std::int32_t textKind) {
  InitEntHead(e.Head);
  e.TextKind = textKind;
  e.TextColor = CurTextColor;
  e.TypeNo = CurTextType;
  const TJwwTextType& type = (e.TypeNo >= 1 && e.TypeNo <= 10)
                                 ? TextTypes[static_cast<std::size_t>(e.TypeNo)]
                                 : CustomTextType;
  e.Width = type.Width;
  e.Height = type.Height;
  e.Spacing = type.Spacing;
  e.Head.Lc = type.Color;
  e.Num1 = JwwReal(t, 1);
  e.Num2 = JwwReal(t, 2);
  e.Num3 = JwwReal(t, 3);
  e.Num4 = JwwReal(t, 4);
  // Cut by bytes: the cut may split a double-byte character.
  SetBytes(e.Font, std::string_view(CurFont).substr(0, kMaxTextBytes));
  SetBytes(e.Text, t.Tok[5].substr(0, kMaxTextBytes));
}

constexpr std::int32_t kTextKindCs = 2;

// The record a text line fills: a new text element, or the text part of a line text
// that pairs the held line.
TJwwEntText& NewText(std::int32_t textKind) {
  if (textKind == kTextKindCs && MsgMode) {
    TJwwEntMsg& e = Append(EntMsgs, ekMsg);
    e.LinePart = HeldLine;
    return e.TextPart;
  }
  return Append(EntTexts, ekText);
}

// TextKind: the keyword's position among the text keywords, which is its code.
template <std::int32_t TextKind>
void AddText(const TJwwTokens& t) {
  FillText(NewText(TextKind), t, TextKind);
  EndElement();
}

void AddPoint(const TJwwTokens& t) {
  TJwwEntPoint& e = Append(EntPoints, ekPoint);
  e.Head.Lc = PenNo;
  e.Num1 = JwwReal(t, 1);
  e.Num2 = JwwReal(t, 2);
  EndElement();
}

void AddPointEx(const TJwwTokens& t) {
  TJwwEntPointEx& e = Append(EntPointsEx, ekPointEx);
  e.Head.Lc = PenNo;
  e.Num1 = JwwReal(t, 1);
  e.Num2 = JwwReal(t, 2);
  e.Num3 = JwwReal(t, 3);
  e.Num4 = JwwReal(t, 4);
  e.Int5 = JwwInt(t, 5);
  EndElement();
}

void AddBlk(const TJwwTokens& t) {
  TJwwEntBlk& e = Append(EntBlks, ekBlk);
  e.Num1 = JwwReal(t, 1);
  e.Num2 = JwwReal(t, 2);
  SetBytes(e.Name, t.Tok[3]);
  EndElement();
}

// ---- Solid and filled-shape forms -------------------------------------------------

struct TCorner {
  double X, Y;
};

// Within 1e-10 on both axes; y is looked at only once x is within the tolerance.
bool Coincide(const TCorner& a, const TCorner& b) {
  return std::fabs(a.X - b.X) <= 1e-10 && std::fabs(a.Y - b.Y) <= 1e-10;
}

enum : std::int8_t { P1, P2, P3, P4, kNone = -1 };

// One step of the corner classification: when every named pair coincides, the listed
// corners are stored (two give kind 9, three kind 10, four kind 11).
struct TSlStep {
  std::int8_t Pairs[2][2];
  std::int8_t Corners[4];
};

constexpr TSlStep kSl3Steps[] = {
    {{{P1, P2}, {kNone, kNone}}, {P1, P3, kNone, kNone}},
    {{{P2, P3}, {kNone, kNone}}, {P1, P2, kNone, kNone}},
    {{{kNone, kNone}, {kNone, kNone}}, {P1, P2, P3, kNone}},
};

constexpr TSlStep kSl4Steps[] = {
    {{{P1, P2}, {P1, P3}}, {P1, P4, kNone, kNone}},
    {{{P2, P3}, {P2, P4}}, {P1, P2, kNone, kNone}},
    {{{P1, P2}, {P3, P4}}, {P1, P3, kNone, kNone}},
    {{{P4, P1}, {kNone, kNone}}, {P1, P2, P3, kNone}},
    {{{P4, P2}, {kNone, kNone}}, {P1, P2, P3, kNone}},
    {{{P4, P3}, {kNone, kNone}}, {P1, P2, P3, kNone}},
    {{{P3, P1}, {kNone, kNone}}, {P1, P2, P4, kNone}},
    {{{P3, P2}, {kNone, kNone}}, {P1, P2, P4, kNone}},
    {{{P2, P1}, {kNone, kNone}}, {P1, P3, P4, kNone}},
    {{{kNone, kNone}, {kNone, kNone}}, {P1, P2, P3, P4}},
};

void StoreSolid(const TCorner (&p)[4], const std::int8_t (&corners)[4]) {
  auto c = [&](std::size_t i) -> const TCorner& { return p[static_cast<std::size_t>(corners[i])]; };
  if (corners[2] == kNone) {
    TJwwEntSolid2& e = Append(EntSolids2, ekSolid2);
    e.Color = ExtColor;
    e.X1 = c(0).X;
    e.Y1 = c(0).Y;
    e.X2 = c(1).X;
    e.Y2 = c(1).Y;
  } else if (corners[3] == kNone) {
    TJwwEntSolid3& e = Append(EntSolids3, ekSolid3);
    e.Color = ExtColor;
    e.X1 = c(0).X;
    e.Y1 = c(0).Y;
    e.X2 = c(1).X;
    e.Y2 = c(1).Y;
    e.X3 = c(2).X;
    e.Y3 = c(2).Y;
  } else {
    TJwwEntSolid4& e = Append(EntSolids4, ekSolid4);
    e.Color = ExtColor;
    e.X1 = c(0).X;
    e.Y1 = c(0).Y;
    e.X2 = c(1).X;
    e.Y2 = c(1).Y;
    e.X3 = c(2).X;
    e.Y3 = c(2).Y;
    e.X4 = c(3).X;
    e.Y4 = c(3).Y;
  }
  EndElement();
}

// The bit of the pair of corners a and b, in either order, in a mask of the pairs that
// coincide: (P1, P2) is bit 0, then (P1, P3), (P1, P4), (P2, P3), (P2, P4), (P3, P4).
constexpr unsigned PairBit(int a, int b) {
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  return 1u << (lo * 3 - lo * (lo - 1) / 2 + (hi - lo - 1));
}

// A classification as a table: the pairs its steps name, and for each mask of those
// that coincide the first step that holds. Each pair is then compared once, not once
// for every step that names it.
struct TSlTable {
  unsigned Pairs = 0;
  std::uint8_t StepOf[64] = {};
};

template <std::size_t N>
constexpr TSlTable MakeSlTable(const TSlStep (&steps)[N]) {
  TSlTable r;
  for (const TSlStep& step : steps) {
    for (const auto& pair : step.Pairs) {
      if (pair[0] != kNone) r.Pairs |= PairBit(pair[0], pair[1]);
    }
  }
  for (unsigned mask = 0; mask < 64; ++mask) {
    const auto holds = [&](const std::int8_t(&pair)[2]) {
      return pair[0] == kNone || (mask & PairBit(pair[0], pair[1])) != 0;
    };
    std::size_t i = 0;
    while (!(holds(steps[i].Pairs[0]) && holds(steps[i].Pairs[1]))) ++i;  // the last always holds
    r.StepOf[mask] = static_cast<std::uint8_t>(i);
  }
  return r;
}

// The corners that the classification of `Steps` stores of p.
template <const auto& Steps>
const std::int8_t (&CornersOf(const TCorner (&p)[4]))[4] {
  static constexpr TSlTable kTable = MakeSlTable(Steps);
  unsigned mask = 0;
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      const unsigned bit = PairBit(a, b);
      if ((kTable.Pairs & bit) != 0 &&
          Coincide(p[static_cast<std::size_t>(a)], p[static_cast<std::size_t>(b)]))
        mask |= bit;
    }
  }
  return Steps[kTable.StepOf[mask]].Corners;
}

template <const auto& Steps, std::size_t CornerCount>
void Classify(const TJwwTokens& t) {
  TCorner p[4]{};
  for (std::size_t i = 0; i < CornerCount; ++i)
    p[i] = {JwwReal(t, 2 * i + 1), JwwReal(t, 2 * i + 2)};
  StoreSolid(p, CornersOf<Steps>(p));
}

// A five-token line names two corners and stores them without comparing.
constexpr TSlStep kSl2Step[] = {{{{kNone, kNone}, {kNone, kNone}}, {P1, P2, kNone, kNone}}};

void AddSl2(const TJwwTokens& t) {
  Classify<kSl2Step, 2>(t);
}
void AddSl3(const TJwwTokens& t) {
  Classify<kSl3Steps, 3>(t);
}
void AddSl4(const TJwwTokens& t) {
  Classify<kSl4Steps, 4>(t);
}

template <class T>
void AddEightInt(TJwwList<T>& list, TJwwEntKind kind, const TJwwTokens& t) {
  T& e = Append(list, kind);
  e.Color = ExtColor;
  FillSeven(e, t);
  e.Int8 = JwwInt(t, 8);
  EndElement();
}

template <class T>
void AddEightNum(TJwwList<T>& list, TJwwEntKind kind, const TJwwTokens& t) {
  T& e = Append(list, kind);
  e.Color = ExtColor;
  FillSeven(e, t);
  e.Num8 = JwwReal(t, 8);
  EndElement();
}

void AddSc(const TJwwTokens& t) {
  AddEightInt(EntScs, ekSc, t);
}
void AddSe(const TJwwTokens& t) {
  AddEightInt(EntSes, ekSe, t);
}
void AddSo(const TJwwTokens& t) {
  AddEightNum(EntSos, ekSo, t);
}
void AddSg(const TJwwTokens& t) {
  AddEightNum(EntSgs, ekSg, t);
}

// ---- The order of the form tests --------------------------------------------------

using enum TJwwKeyTest;

// The first row whose count and keyword both fit takes the line. The text keywords
// stand in TextKind order.
constexpr TJwwKeyRow kForms[] = {
    {"ci", Equals, Exactly(4), AddCircle},   // 1: kind 2
    {"ci", Equals, AtLeast(8), AddArc},      // 2: kind 3
    {"ch", Equals, AtLeast(6), AddText<0>},  // 3: kind 4, or 7 for "cs" in MsgMode
    {"cv", Equals, AtLeast(6), AddText<1>}, {"cs", Equals, AtLeast(6), AddText<kTextKindCs>},
    {"cr", Equals, AtLeast(6), AddText<3>}, {"co", Equals, AtLeast(6), AddText<4>},
    {"cp", Equals, AtLeast(6), AddText<5>}, {"ct", Equals, AtLeast(6), AddText<6>},
    {"ck", Equals, AtLeast(6), AddText<7>}, {"cz", Equals, AtLeast(6), AddText<8>},
    {"c2", Equals, AtLeast(6), AddText<9>}, {"pt", Equals, Exactly(3), AddPoint},  // 4: kind 5
    {"pt", Equals, AtLeast(6), AddPointEx},                                        // 5: kind 6
    {"BL", Equals, AtLeast(4), AddBlk},                                            // 6: kind 8
    {"sl", Equals, Exactly(5), AddSl2},                                            // 7: kind 9
    {"sl", Equals, Exactly(7), AddSl3},   // 8: kind 9 or 10
    {"sl", Equals, AtLeast(9), AddSl4},   // 9: kind 9, 10 or 11
    {"sc", Equals, AtLeast(9), AddSc},    // 10: kind 12
    {"se", Equals, AtLeast(9), AddSe},    // 11: kind 13
    {"so", Equals, AtLeast(9), AddSo},    // 12: kind 14
    {"sg", Equals, AtLeast(9), AddSg},    // 13: kind 15
    {{}, Anything, Exactly(4), AddLine},  // 14: kind 1, or HeldLine in MsgMode
};

// A line that fits no form is ignored.
void IgnoreLine(const TJwwTokens&) {}

using TForms = TJwwKeyTable<kForms, false, IgnoreLine>;

// ParseJwwBareLine skips the table for a four-token line whose token 0 begins like a
// number: no row before the bare line segment's may take such a line.
constexpr bool BareLineRowTakesNumberLines() {
  for (const TJwwKeyRow& form : kForms) {
    if (form.Counts.Min > 4 || form.Counts.Max < 4) continue;
    if (form.Test == Anything) return form.Apply == AddLine;
    if (form.Test != Equals || IsJwwNumberByte(static_cast<unsigned char>(form.Keyword[0])))
      return false;
  }
  return false;
}
static_assert(BareLineRowTakesNumberLines());

}  // namespace

std::int32_t JwwSlCorners(const double (&xy)[8], std::int32_t count, std::int8_t (&corners)[4]) {
  const TCorner p[4] = {{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]}};
  const std::int8_t(&c)[4] = count == 2   ? kSl2Step[0].Corners
                             : count == 3 ? CornersOf<kSl3Steps>(p)
                                          : CornersOf<kSl4Steps>(p);
  std::int32_t n = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    corners[i] = c[i];
    if (c[i] != kNone) ++n;
  }
  return n;
}

void ParseJwwBareLine(const double (&xy)[4]) {
  StoreLine(xy);
}

const char* ParseJwwBareLines(const char* p, const char* const end) {
  const TJwwLineEnd<true> line{end};
  while (p != end && MayBeginJwwNumberLine(static_cast<unsigned char>(*p))) {
    double xy[4];
    const char* const last = ScanJwwNumberLine(p, line, end, xy);
    if (last == nullptr) break;
    StoreLine(xy);
    p = last + (*last == '\r' ? 2 : 1);
  }
  return p;
}

void ParseJwwElement(const TJwwTokens& t) {
  TForms::Apply(t);
}

}  // namespace JwwGaibu
