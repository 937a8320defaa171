// Attribute commands and line elements, appended to the output buffer. The emitters
// keep no state of their own: a Need flag that is true forces the next command of its
// kind, and the matching CurAttr field holds the value last written. (The buffer keeps
// the texts of points OutLine wrote, which only spare formatting them again.)
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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
  // An emptied buffer holds no setting, whatever was noted before.
  if (OutLines.Count() == 0 || OutLines.Count() < OutState.Lines) return false;
  return (OutState.Written >> s & 1u) != 0 && OutState.Value[s] == value;
}

void NoteOut(TJwwOutSetting s, std::int32_t value) noexcept {
  if (OutLines.Count() < OutState.Lines) ForgetOutState();
  OutState.Written |= 1u << s;
  OutState.Value[s] = value;
  OutState.Lines = OutLines.Count();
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

// A segment mostly starts where an earlier one started or ended: a tree's two
// branches at their parent's tip, a polyline's next segment at the last one's end. A
// point's text is a function of its coordinates' bits, so the text of such a point is
// copied from where it already lies in the buffer, whose bytes stay put until it is
// released (and the texts are forgotten with them).
struct TJwwPointTexts {
  using TPointText = TJwwOutBuffer::TPointText;

  // Every text OutLine copies is at most two numbers and a space (45 bytes), copied as
  // 48: an OutLine line has room for four numbers from its start, so the 48 bytes lie
  // within the block of the line that holds the text and within the new line's room.
  static constexpr std::size_t kCopy = 48;
  static_assert(2 * 22 + 1 <= kCopy && kCopy + 2 * 22 + 2 <= 4 * MyFunc::kFloatTextRoom);

  static TPointText& End(std::uint64_t x, std::uint64_t y) noexcept {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
    const std::uint64_t h = (x ^ std::rotl(y * kMix, 29)) * kMix;
    return OutLines.PointEnds[static_cast<std::size_t>(h >> (64 - 8))];
  }
  static_assert(TJwwOutBuffer::kPointTexts == 256);

  static char* Copy(char* p, const TPointText& t) noexcept {
    // Loaded whole before it is stored: the bytes past the text may be the new line's
    // own. (A call to memmove would cost more than the copy.)
    char bytes[kCopy];
    std::memcpy(bytes, t.Text, kCopy);
    std::memcpy(p, bytes, kCopy);
    return p + t.Size;
  }

  // The text of the segment's start at p, where its line begins; returns its end.
  static char* Start(char* p, double x1, double y1) noexcept {
    const auto x = std::bit_cast<std::uint64_t>(x1), y = std::bit_cast<std::uint64_t>(y1);
    TPointText& last = OutLines.LastStart;
    char* end;
    if (x == last.X && y == last.Y) {
      end = Copy(p, last);
    } else if (const TPointText& e = End(x, y); x == e.X && y == e.Y) {
      end = Copy(p, e);
    } else {
      end = MyFunc::WriteFloatText(p, x1);
      *end++ = ' ';
      end = MyFunc::WriteFloatText(end, y1);
    }
    last = {x, y, p, static_cast<std::size_t>(end - p)};
    return end;
  }

  // Keeps the text of the segment's end, which lies from `text` to `end`.
  static void KeepEnd(double x2, double y2, const char* text, const char* end) noexcept {
    const auto x = std::bit_cast<std::uint64_t>(x2), y = std::bit_cast<std::uint64_t>(y2);
    End(x, y) = {x, y, text, static_cast<std::size_t>(end - text)};
  }
};

bool OutLine(double x1, double y1, double x2, double y2) {
  // A coordinate that overflowed (a tree of huge lengths or ratios) would reach the
  // host as "INF" or "NAN", which it cannot draw: such a segment is dropped too.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return false;
  if (std::fabs(x2 - x1) < kMinExtent && std::fabs(y2 - y1) < kMinExtent) return false;
  // Formatted in place in the buffer: 32767 segments make no string at all.
  char* p = TJwwPointTexts::Start(ReserveOutLine(4 * MyFunc::kFloatTextRoom), x1, y1);
  *p++ = ' ';
  char* const end = p;
  p = MyFunc::WriteFloatText(p, x2);
  *p++ = ' ';
  p = MyFunc::WriteFloatText(p, y2);
  TJwwPointTexts::KeepEnd(x2, y2, end, p);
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
