// describe: shows what an exchange file holds.
//
//   describe FILE          a summary: the header values, the count of each element kind,
//                          the layers in use, the picked points, the text types and the
//                          first-seen attributes
//   describe --json FILE   the whole model as one JSON object, keyed by the module's own
//                          names
//
// Output is UTF-8. Texts are read as code page 932; a byte that does not convert shows
// as \xHH in the summary and as \uDCHH in JSON (the "surrogate escape" of the byte,
// which a reader can turn back into it). JSON numbers read back to the same double.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

using namespace JwwGaibu;

// Shared by the byte escapes and the layer labels, so both show upper-case digits. An index must
// be 0 to 15.
constexpr char kHex[] = "0123456789ABCDEF";

void AppendByteEscape(std::string& out, std::string_view prefix, unsigned char b) {
  out += prefix;
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// ---- The summary -------------------------------------------------------------------

void Text(std::string& out, std::string_view text) {
  // The loop has no step of its own: NextJwwChar moves pos past what it read. That is why the
  // start is kept in `at`, the only way back to the byte when the reading fails.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const std::int32_t c = NextJwwChar(text, pos);
    if (c < 0) {
      AppendByteEscape(out, "\\x", static_cast<unsigned char>(text[at]));
    } else {
      AppendUtf8(out, c);
    }
  }
}

std::string Num(double v) {
  return MyFunc::FloatText(v);
}
std::string Int(std::int32_t v) {
  return MyFunc::IntText(v);
}

template <class T>
std::string Nums(const T& values) {
  std::string s;
  // s is empty only before the first number, so blanks stand between numbers and not at the ends:
  // 1 and 2.5 give "1 2.5".
  for (const double v : values) s += (s.empty() ? "" : " ") + Num(v);
  return s;
}

// Indexed by PickKind. Each text brings its own leading blank because it is put straight after the
// Y value; kind 0 adds nothing.
constexpr std::array<std::string_view, 5> kPickKinds{"", " -", " ln", " ci", " ch"};

// Reads the module's global state, so it must run after a load and before FreeJwwData.
std::string Summary() {
  std::string out = "file name: ";
  Text(out, JwwFileName);
  out += "\nheader: hk " + Num(HkValue) + "; hs " + Nums(HsScales) + "; hzs " + Nums(HzsValues) +
         "; bz " + (BzFlag ? "yes" : "no") + "; hn " + Nums(HnValues) + "\n";

  const std::array<std::int32_t, 16> counts = EntCounts();
  out += "elements: " + Int(EntOrder.Count()) + "\n";
  for (std::int32_t kind = 1; kind <= 15; ++kind) {
    out += "  " + std::string(EntKindName(kind)) + " " +
           Int(counts[static_cast<std::size_t>(kind)]) + "\n";
  }

  // One counter for each pair of 16 groups and 16 layers, at Lg * 16 + Ly; both must be 0 to 15 to
  // stay inside the array. Group 2, layer 10 is entry 42, which the listing splits again into 42 /
  // 16 = 2 and 42 % 16 = 10 and shows as "2-A".
  std::array<std::int32_t, 256> perLayer{};
  ForEachEntInOrder([&](const TJwwEntRef&, const auto& e) {
    ++perLayer[static_cast<std::size_t>(e.Head.Lg * 16 + e.Head.Ly)];
  });
  out += "layers in use:\n";
  for (std::size_t i = 0; i < perLayer.size(); ++i) {
    // A layer without elements is left out, even when it has a name.
    if (perLayer[i] == 0) continue;
    out += "  ";
    out += kHex[i / 16];
    out += '-';
    out += kHex[i % 16];
    out += " \"";
    Text(out, LgNames[i / 16]);
    out += "\" \"";
    Text(out, LyNames[i]);
    out += "\": " + Int(perLayer[i]) + "\n";
  }

  out += "picked points: " + Int(HpCount) + "\n";
  for (std::size_t slot = 1; slot < HpPoints.size(); ++slot) {
    const TJwwHpPoint& p = HpPoints[slot];
    if (!p.Picked) continue;
    // The cast turns a negative kind into a huge index, so the one comparison with the table size
    // below rejects values on both sides of the range; such a point is listed without a kind.
    const auto kind = static_cast<std::size_t>(p.PickKind);
    out += "  " + std::to_string(slot) + ": " + Num(p.X) + ", " + Num(p.Y) +
           std::string(kind < kPickKinds.size() ? kPickKinds[kind] : "") + "\n";
  }

  auto type = [](const TJwwTextType& t) {
    return "width " + Num(t.Width) + ", height " + Num(t.Height) + ", spacing " + Num(t.Spacing) +
           ", color " + Int(t.Color);
  };
  out += "text types:\n";
  for (std::size_t i = 1; i <= 10; ++i)
    out += "  " + std::to_string(i) + ": " + type(TextTypes[i]) + "\n";
  out += "  custom: " + type(CustomTextType) + "\n";
  out += "  current " + Int(CurTextType) + ", first " + Int(FirstTextType) + ", text color " +
         Int(CurTextColor) + "\n  font \"";
  Text(out, CurFont);
  out += "\", first \"";
  Text(out, FirstFont);
  out += "\"\n";

  out += "first attributes: lg " + MyFunc::HexText(FirstLg) + ", ly " + MyFunc::HexText(FirstLy) +
         ", lc " + Int(FirstLc) + ", lt " + Int(FirstLt) + ", lw " + Int(FirstLw) + "\n";
  return out;
}

// ---- JSON --------------------------------------------------------------------------

// Members of one object; nested objects and arrays are written inline.
struct TJson {
  // A reference to the caller's string: text appended to that string directly and text written
  // through TJson end up in one sequence, so values can be written between two calls of Key.
  std::string& Out;
  std::string_view Sep = ", ";
  bool First = true;

  // Writes the separator, if one is due, and the quoted key, then returns the object so that
  // Put(j.Key("X").Out, v) has the key in place before the value. The separator goes before each
  // member but the first, so none is left over at the end. The key is not escaped and must need no
  // escaping.
  TJson& Key(std::string_view key) {
    if (!First) Out += Sep;
    First = false;
    Out += '"';
    Out += key;
    Out += "\": ";
    return *this;
  }
};

// The shortest digits that read back to the same double; JSON has no infinity.
void JsonNum(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the conversion cannot run out of room. to_chars writes no terminating zero; the end comes from
  // r.ptr.
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void JsonText(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const std::int32_t c = NextJwwChar(text, pos);
    if (c < 0) {
      AppendByteEscape(out, "\\uDC", static_cast<unsigned char>(text[at]));
    } else if (c == '"' || c == '\\') {
      // The test is on the decoded character, not on the byte: in code page 932 the byte 0x5C can
      // be the second half of a two-byte character, and a backslash put before it would spoil the
      // text.
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      AppendByteEscape(out, "\\u00", static_cast<unsigned char>(c));
    } else {
      AppendUtf8(out, c);
    }
  }
  out += '"';
}

// The overloads for plain values and strings must stay above the templates that call Put.
// Argument-dependent lookup does not search this namespace for a double or a std::string, so a
// later overload would not be found.
void Put(std::string& out, double v) {
  JsonNum(out, v);
}
void Put(std::string& out, std::int32_t v) {
  out += std::to_string(v);
}
void Put(std::string& out, bool v) {
  out += v ? "true" : "false";
}
void Put(std::string& out, const std::string& v) {
  JsonText(out, v);
}

// The element type picks the overload for each entry, and an array of arrays comes back to this
// template.
template <class T, std::size_t N>
void Put(std::string& out, const std::array<T, N>& values) {
  out += '[';
  for (std::size_t i = 0; i < N; ++i) {
    if (i != 0) out += ", ";
    Put(out, values[i]);
  }
  out += ']';
}

// Each object gets a fresh TJson, so its First starts true and its separator is the default ", "
// whatever the enclosing object uses. A callback that writes nothing gives "{}".
template <class F>
void Object(std::string& out, F&& members) {
  out += '{';
  TJson j{out};
  members(j);
  out += '}';
}

void Put(std::string& out, const TJwwTextType& t) {
  Object(out, [&](TJson& j) {
    Put(j.Key("Width").Out, t.Width);
    Put(j.Key("Height").Out, t.Height);
    Put(j.Key("Spacing").Out, t.Spacing);
    Put(j.Key("Color").Out, t.Color);
  });
}

// The six attributes, which every element's head begins with.
template <class T>
void AttrFields(TJson& j, const T& a) {
  Put(j.Key("PickNo").Out, a.PickNo);
  Put(j.Key("Lg").Out, a.Lg);
  Put(j.Key("Ly").Out, a.Ly);
  Put(j.Key("Lc").Out, a.Lc);
  Put(j.Key("Lt").Out, a.Lt);
  Put(j.Key("Lw").Out, a.Lw);
}

void Put(std::string& out, const TJwwAttr& a) {
  Object(out, [&](TJson& j) { AttrFields(j, a); });
}

// Must be declared above the record template, whose e.Head has to resolve to this overload;
// otherwise the template would take the head itself for a record and look for a Head in it.
void Put(std::string& out, const TJwwEntHead& h) {
  Object(out, [&](TJson& j) {
    AttrFields(j, h);
    Put(j.Key("ZFlags").Out, h.ZFlags);
  });
}

// The fields of each record after its head, in the record's order: one line per
// record, like a table.
#define VT_FIELD(name) Put(j.Key(#name).Out, e.name)

void Fields(TJson& j, const TJwwEntLine& e) {
  // The macro needs the names j and e in scope. The commas are comma operators, evaluated left to
  // right, so the keys come out in the order written.
  VT_FIELD(PlNo), VT_FIELD(X1), VT_FIELD(Y1), VT_FIELD(X2), VT_FIELD(Y2);
}
void Fields(TJson& j, const TJwwEntCircle& e) {
  VT_FIELD(Num1), VT_FIELD(Num2), VT_FIELD(Num3);
}
void Fields(TJson& j, const TJwwEntArc& e) {
  VT_FIELD(Num1), VT_FIELD(Num2), VT_FIELD(Num3), VT_FIELD(Num4), VT_FIELD(Num5), VT_FIELD(Num6),
      VT_FIELD(Num7);
}
void Fields(TJson& j, const TJwwEntText& e) {
  VT_FIELD(TextKind), VT_FIELD(TextColor), VT_FIELD(TypeNo), VT_FIELD(Width), VT_FIELD(Height),
      VT_FIELD(Spacing), VT_FIELD(Num1), VT_FIELD(Num2), VT_FIELD(Num3), VT_FIELD(Num4),
      VT_FIELD(Font), VT_FIELD(Text);
}
void Fields(TJson& j, const TJwwEntPoint& e) {
  VT_FIELD(Num1), VT_FIELD(Num2);
}
void Fields(TJson& j, const TJwwEntPointEx& e) {
  VT_FIELD(Num1), VT_FIELD(Num2), VT_FIELD(Num3), VT_FIELD(Num4), VT_FIELD(Int5);
}
void Fields(TJson& j, const TJwwEntBlk& e) {
  VT_FIELD(Num1), VT_FIELD(Num2), VT_FIELD(Name);
}
void Fields(TJson& j, const TJwwEntSolid2& e) {
  VT_FIELD(Color), VT_FIELD(X1), VT_FIELD(Y1), VT_FIELD(X2), VT_FIELD(Y2);
}
void Fields(TJson& j, const TJwwEntSolid3& e) {
  VT_FIELD(Color), VT_FIELD(X1), VT_FIELD(Y1), VT_FIELD(X2), VT_FIELD(Y2), VT_FIELD(X3),
      VT_FIELD(Y3);
}
void Fields(TJson& j, const TJwwEntSolid4& e) {
  VT_FIELD(Color), VT_FIELD(X1), VT_FIELD(Y1), VT_FIELD(X2), VT_FIELD(Y2), VT_FIELD(X3),
      VT_FIELD(Y3), VT_FIELD(X4), VT_FIELD(Y4);
}
// The part common to four record types. They differ in the eighth value, Int8 or Num8, which each
// Fields overload adds after this call.
template <class T>
void SevenNums(TJson& j, const T& e) {
  VT_FIELD(Color), VT_FIELD(Num1), VT_FIELD(Num2), VT_FIELD(Num3), VT_FIELD(Num4), VT_FIELD(Num5),
      VT_FIELD(Num6), VT_FIELD(Num7);
}
void Fields(TJson& j, const TJwwEntSc& e) {
  SevenNums(j, e), VT_FIELD(Int8);
}
void Fields(TJson& j, const TJwwEntSe& e) {
  SevenNums(j, e), VT_FIELD(Int8);
}
void Fields(TJson& j, const TJwwEntSo& e) {
  SevenNums(j, e), VT_FIELD(Num8);
}
void Fields(TJson& j, const TJwwEntSg& e) {
  SevenNums(j, e), VT_FIELD(Num8);
}

#undef VT_FIELD

// A record as an object: its head, then its own fields.
template <class T>
void Put(std::string& out, const T& e) {
  // A type with no overload of its own lands here, so it needs a Head and a Fields overload.
  // Fields may be declared further down: it is found through the namespace of TJson when the
  // template is instantiated.
  Object(out, [&](TJson& j) {
    Put(j.Key("Head").Out, e.Head);
    Fields(j, e);
  });
}

// Stands below the record template because TextPart is itself a record with its own head, and an
// ordinary function sees only the Put overloads declared before it.
void Fields(TJson& j, const TJwwEntMsg& e) {
  Put(j.Key("LinePart").Out, e.LinePart);
  Put(j.Key("TextPart").Out, e.TextPart);
}

std::string Json() {
  std::string out = "{\n  ";
  TJson j{out, ",\n  "};
#define VT_VAR(name) Put(j.Key(#name).Out, name)
  VT_VAR(JwwFileName);
  VT_VAR(HkValue);
  VT_VAR(HsScales);
  VT_VAR(HzsValues);
  VT_VAR(BzFlag);
  VT_VAR(HnValues);
  // Entry 0 of TextTypes is not used: null keeps the indexes of the module.
  j.Key("TextTypes").Out += "[null";
  for (std::size_t i = 1; i <= 10; ++i) Put(out += ", ", TextTypes[i]);
  out += ']';
  VT_VAR(CurTextType);
  VT_VAR(CustomTextType);
  VT_VAR(FirstTextType);
  VT_VAR(FirstCustomTextType);
  VT_VAR(CurTextColor);
  VT_VAR(CurFont);
  VT_VAR(FirstFont);
  VT_VAR(LgNames);
  VT_VAR(LyNames);
  VT_VAR(LgValues);
  VT_VAR(LyValues);
  VT_VAR(CurAttr);
  VT_VAR(ExtColor);
  VT_VAR(PenNo);
  VT_VAR(ZFlags);
  VT_VAR(FirstLg);
  VT_VAR(FirstLy);
  VT_VAR(FirstLc);
  VT_VAR(FirstLt);
  VT_VAR(FirstLw);
  VT_VAR(NeedLg);
  VT_VAR(NeedLy);
  VT_VAR(NeedLc);
  VT_VAR(NeedLt);
  VT_VAR(NeedLw);
  VT_VAR(NeedCn);
  VT_VAR(PlMode);
  VT_VAR(PlCount);
  VT_VAR(MsgMode);
  VT_VAR(HeldLine);
#undef VT_VAR

  // Only the picked slots: every other entry holds the defaults.
  j.Key("HpPoints").Out += '[';
  bool first = true;
  for (std::size_t slot = 1; slot < HpPoints.size(); ++slot) {
    const TJwwHpPoint& p = HpPoints[slot];
    if (!p.Picked) continue;
    out += first ? "\n    " : ",\n    ";
    first = false;
    Object(out, [&](TJson& o) {
      Put(o.Key("Slot").Out, static_cast<std::int32_t>(slot));
      Put(o.Key("X").Out, p.X);
      Put(o.Key("Y").Out, p.Y);
      Put(o.Key("PickKind").Out, p.PickKind);
    });
  }
  out += first ? "]" : "\n  ]";
  Put(j.Key("HpCount").Out, HpCount);

  // EntOrder, each entry with the record it names.
  j.Key("Elements").Out += '[';
  first = true;
  ForEachEntInOrder([&](const TJwwEntRef& ref, const auto& e) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    Object(out, [&](TJson& o) {
      Put(o.Key("Kind").Out, static_cast<std::int32_t>(ref.Kind));
      JsonText(o.Key("KindName").Out, EntKindName(ref.Kind));
      Put(o.Key("Index").Out, ref.Index);
      Put(o.Key("Head").Out, e.Head);
      Fields(o, e);
    });
  });
  out += first ? "]" : "\n  ]";
  out += "\n}\n";
  return out;
}

int Run(const std::filesystem::path& file, bool json) {
  ResetJwwData();
  if (!LoadJwwFile(file)) {
    std::fputs("describe: cannot read the file\n", stderr);
    return 1;
  }
  // The text is complete before the model is released; nothing after this line reads the module's
  // state.
  const std::string out = json ? Json() : Summary();
  FreeJwwData();
  // stdout is buffered, so a full disk may show only at the flush; without it the program could
  // report success for output that was lost.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fputs("describe: cannot write the description\n", stderr);
    return 1;
  }
  return 0;
}

// Char is deduced from argv and from dashJson, which must agree, so each entry point passes the
// option in its own character type.
template <class Char>
int Main(int argc, Char** argv, std::basic_string_view<Char> dashJson) {
  // The option counts only in front of the file: "FILE --json" gets the usage text and status 2.
  // In both accepted forms the file is the last argument.
  const bool json = argc == 3 && dashJson == argv[1];
  if (argc != 2 && !json) {
    std::fputs("usage: describe [--json] FILE\n", stderr);
    return 2;
  }
  return Run(argv[argc - 1], json);
}

}  // namespace

#ifdef _WIN32
// Wide arguments: a file name the ANSI code page cannot spell still arrives whole.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on any other system
  return Main(argc, argv, std::wstring_view(L"--json"));
}
#else
int main(int argc, char** argv) {
  return Main(argc, argv, std::string_view("--json"));
}
#endif
