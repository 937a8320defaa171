// Attribute commands and line elements, appended to the output buffer. The emitters
// keep no state of their own: a Need flag that is true forces the next command of its
// kind, and the matching CurAttr field holds the value last written.
#include <cmath>
#include <cstdint>
#include <string>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwOutState.h"
#include "MyFunc/MyFunc.h"

namespace JwwGaibu {

namespace {

enum class TJwwNumForm { Int, Hex };

// Whether it wrote. A value that a read file left in `current` is not one this buffer
// wrote: it is written all the same.
bool EmitAttr(std::string_view word, std::int32_t value, TJwwNumForm form, bool& need,
              std::int32_t& current, TJwwOutSetting setting) {
  if (!need && value == current && OutWrote(setting, value)) return false;
  // Local: a word and a number, at most 13 bytes, stay in the string's own buffer.
  std::string line(word);
  if (form == TJwwNumForm::Hex) {
    MyFunc::AppendHexText(line, value);
  } else {
    MyFunc::AppendIntText(line, value);
  }
  AddOutLine(line);
  current = value;
  need = false;
  NoteOut(setting, value);
  return true;
}

constexpr double kMinExtent = 1e-8;

// Two's-complement wrap near the top of the range instead of signed overflow.
std::int32_t AddWrapping(std::int32_t value, std::int32_t offset) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                   static_cast<std::uint32_t>(offset));
}

}  // namespace

TJwwOutState OutState;

bool OutWrote(TJwwOutSetting s, std::int32_t value) noexcept {
  return (OutState.Written >> s & 1u) != 0 && OutState.Value[s] == value;
}

void NoteOut(TJwwOutSetting s, std::int32_t value) noexcept {
  OutState.Written |= 1u << s;
  OutState.Value[s] = value;
}

void ForgetOutState() noexcept {
  OutState = TJwwOutState{};
}

void OutLayerGroup(std::int32_t layerGroup) {
  // A layer number counts within its group, so a new group is always followed by a layer.
  if (EmitAttr("lg", layerGroup, TJwwNumForm::Hex, NeedLg, CurAttr.Lg, osLg)) NeedLy = true;
}

void OutLayer(std::int32_t layer) {
  EmitAttr("ly", layer, TJwwNumForm::Hex, NeedLy, CurAttr.Ly, osLy);
}

void OutPenColor(std::int32_t color, std::int32_t mode) {
  EmitAttr("lc", mode == omMapped ? MapPenColor(color) : color, TJwwNumForm::Int, NeedLc,
           CurAttr.Lc, osLc);
}

void OutLineType(std::int32_t lineType, std::int32_t mode) {
  EmitAttr("lt", mode == omMapped ? MapLineType(lineType) : lineType, TJwwNumForm::Int, NeedLt,
           CurAttr.Lt, osLt);
}

void OutLineWidth(std::int32_t lineWidth) {
  std::int32_t width = lineWidth == -1 ? FirstLw : lineWidth;
  if (width < 0 || width > 30000) width = 0;
  EmitAttr("lw", width, TJwwNumForm::Int, NeedLw, CurAttr.Lw, osLw);
}

bool OutLine(double x1, double y1, double x2, double y2) {
  // A coordinate that overflowed (a tree of huge lengths or ratios) would reach the
  // host as "INF" or "NAN", which it cannot draw: such a segment is dropped too.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return false;
  if (std::fabs(x2 - x1) < kMinExtent && std::fabs(y2 - y1) < kMinExtent) return false;
  // Formatted in place in the buffer: 32767 segments make no string at all.
  char* p = ReserveOutLine(4 * MyFunc::kFloatTextRoom);
  p = MyFunc::WriteFloatText(p, x1);
  *p++ = ' ';
  p = MyFunc::WriteFloatText(p, y1);
  *p++ = ' ';
  p = MyFunc::WriteFloatText(p, x2);
  *p++ = ' ';
  p = MyFunc::WriteFloatText(p, y2);
  CommitOutLine(p);
  return true;
}

// Mode 1 numbers: the host's extended colours start at 101 for 10.
std::int32_t MapPenColor(std::int32_t color) {
  if (color <= 0) return FirstLc;
  if (color <= 9) return color;
  return AddWrapping(color, 91);
}

// Mode 1 numbers: 10 to 18 skip one slot, 19 and above start at 31.
std::int32_t MapLineType(std::int32_t lineType) {
  if (lineType <= 0) return FirstLt;
  if (lineType <= 9) return lineType;
  if (lineType <= 18) return lineType + 1;
  return AddWrapping(lineType, 12);
}

}  // namespace JwwGaibu
