// The reader's whole state as text, one line a field ("HsScales[3]=1 (3FF0...)"), so
// that two states compare field by field, also across processes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"

namespace JwwStateText {

using namespace JwwGaibu;

// Turns each state variable into "name=value" lines appended to one string. The Put overloads pick
// the format by type: structs and arrays extend the name with ".field" or "[i]" and call Put again
// until a plain value reaches Line. StateText feeds the globals through in a fixed order, so two
// results can be compared line by line, by index.
class TWriter {
 public:
  std::string Text;

  // Reals by their bits as well, so that -0.0 and a NaN's payload tell apart.
  void Put(std::string_view name, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    char hex[17];
    // Fills from the last digit backwards, taking the lowest four bits each time, so the highest
    // digit ends up first: 1.0 gives 3FF0000000000000.
    for (int i = 15; i >= 0; --i, bits >>= 4) hex[i] = "0123456789ABCDEF"[bits & 15];
    hex[16] = '\0';
    std::string text = std::to_string(v);
    // std::to_string keeps six decimals, so 1e-9 prints as 0.000000; the bits still show the
    // difference.
    text.append(" (").append(hex).append(")");
    Line(name, text);
  }
  void Put(std::string_view name, std::int32_t v) { Line(name, std::to_string(v)); }
  // A bare const char* would land here rather than in the std::string overload, since pointer to
  // bool is a standard conversion; pass texts as std::string.
  void Put(std::string_view name, bool v) { Line(name, v ? "true" : "false"); }
  // Texts byte by byte, each in two hexadecimal digits.
  void Put(std::string_view name, const std::string& v) {
    // In hexadecimal a line feed inside a text cannot split its line. "lg" becomes "6C67" in
    // quotes, and an empty text just the two quotes.
    std::string hex(1, '"');
    for (const char c : v) {
      // Where char is signed, a byte such as 0x83 is negative and would index before the digits.
      const auto b = static_cast<unsigned char>(c);
      hex += "0123456789ABCDEF"[b >> 4];
      hex += "0123456789ABCDEF"[b & 15];
    }
    hex += '"';
    Line(name, hex);
  }
  void Put(std::string_view name, const TJwwTextType& t) {
    const std::string n(name);
    Put(n + ".Width", t.Width);
    Put(n + ".Height", t.Height);
    Put(n + ".Spacing", t.Spacing);
    Put(n + ".Color", t.Color);
  }
  void Put(std::string_view name, const TJwwAttr& a) {
    const std::string n(name);
    Put(n + ".PickNo", a.PickNo);
    Put(n + ".Lg", a.Lg);
    Put(n + ".Ly", a.Ly);
    Put(n + ".Lc", a.Lc);
    Put(n + ".Lt", a.Lt);
    Put(n + ".Lw", a.Lw);
  }
  void Put(std::string_view name, const TJwwHpPoint& p) {
    const std::string n(name);
    Put(n + ".Picked", p.Picked);
    Put(n + ".X", p.X);
    Put(n + ".Y", p.Y);
    Put(n + ".PickKind", p.PickKind);
  }
  void Put(std::string_view name, const TJwwEntLine& l) {
    const std::string n(name);
    const TJwwEntHead& h = l.Head;
    // Reuses the attribute overload; the values must stay in TJwwAttr's member order.
    Put(n + ".Head", TJwwAttr{h.PickNo, h.Lg, h.Ly, h.Lc, h.Lt, h.Lw});
    Put(n + ".Head.ZFlags", h.ZFlags);
    Put(n + ".PlNo", l.PlNo);
    Put(n + ".X1", l.X1);
    Put(n + ".Y1", l.Y1);
    Put(n + ".X2", l.X2);
    Put(n + ".Y2", l.Y2);
  }
  template <class T, std::size_t N>
  void Put(std::string_view name, const std::array<T, N>& a) {
    for (std::size_t i = 0; i < N; ++i)
      Put(std::string(name) + "[" + std::to_string(i) + "]", a[i]);
  }

  void Line(std::string_view name, const std::string& value) {
    Text.append(name).append("=").append(value).append("\n");
  }
};

// Every variable of the reader's state, and the lists' counts.
inline std::string StateText() {
  TWriter w;
// #v makes the printed name the variable's own spelling.
#define JWW_PUT(v) w.Put(#v, v)
  JWW_PUT(JwwFileName);
  JWW_PUT(HkValue);
  JWW_PUT(HsScales);
  JWW_PUT(HzsValues);
  JWW_PUT(BzFlag);
  JWW_PUT(HnValues);
  JWW_PUT(TextTypes);
  JWW_PUT(CurTextType);
  JWW_PUT(CustomTextType);
  JWW_PUT(FirstTextType);
  JWW_PUT(FirstCustomTextType);
  JWW_PUT(CurTextColor);
  JWW_PUT(CurFont);
  JWW_PUT(FirstFont);
  JWW_PUT(LgNames);
  JWW_PUT(LyNames);
  JWW_PUT(LgValues);
  JWW_PUT(LyValues);
  JWW_PUT(CurAttr);
  JWW_PUT(ExtColor);
  JWW_PUT(PenNo);
  JWW_PUT(ZFlags);
  JWW_PUT(FirstLg);
  JWW_PUT(FirstLy);
  JWW_PUT(FirstLc);
  JWW_PUT(FirstLt);
  JWW_PUT(FirstLw);
  JWW_PUT(NeedLg);
  JWW_PUT(NeedLy);
  JWW_PUT(NeedLc);
  JWW_PUT(NeedLt);
  JWW_PUT(NeedLw);
  JWW_PUT(NeedCn);
  JWW_PUT(PlMode);
  JWW_PUT(PlCount);
  JWW_PUT(MsgMode);
  JWW_PUT(HeldLine);
  JWW_PUT(HpPoints);
  JWW_PUT(HpCount);
#undef JWW_PUT
  // Only the counts go in, total first, all on one line.
  std::string counts = std::to_string(EntOrder.Count());
  for (const std::int32_t c : EntCounts()) counts.append(" ").append(std::to_string(c));
  w.Line("lists", counts);
  w.Put("OutLines.Count()", OutLines.Count());
  return w.Text;
}

}  // namespace JwwStateText
