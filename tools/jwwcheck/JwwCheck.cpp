// The checks of jwwcheck: each line split as the reader splits it, tested against the
// commands and element forms in the reader's order, and every token the taking row
// reads held against the number text it must be.
#include "JwwCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwKeyTable.h"
#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/MyFunc.h"

namespace JwwCheck {

namespace {

using JwwGaibu::TJwwTokens;

// How a row's Keyword is held against token 0. With Begins, whatever follows the keyword in that
// token is the row's argument; Anything ignores the keyword and leaves the choice to the token
// count.
enum class TTest { Equals, Begins, Contains, Anything };

// What a row reads: its argument (the rest of token 0) and tokens 1 on, one letter
// each: R a real, I an integer, T a text, h one hexadecimal digit, d a digit 0 to 8,
// '-' nothing.
struct TRow {
  // Its length also marks where the argument starts in token 0, so it has to be the exact prefix.
  std::string_view Keyword;
  TTest Test;
  // Both limits count token 0, so a command with two values has a MinN of 3.
  int MinN, MaxN;
  // A lower-case i, an integer like I, occurs here too; CheckTokens also converts such an
  // argument, because lc and cn read further tokens only for certain values of it.
  char Arg;
  // One letter for each token read, in order; CheckTokens shortens its copy when the line or the
  // argument calls for fewer.
  std::string_view Tokens;
};

// The MaxN of rows that set no upper limit of their own; values beyond those a row reads are then
// reported as surplus instead of keeping the row from matching.
constexpr int kAny = JwwGaibu::kJwwMaxTokens;

// The commands, then the element forms, in the reader's order.
constexpr TRow kRows[] = {
    {"hq", TTest::Equals, 1, 1, '-', ""},  // the answer that draws nothing
    {"file=", TTest::Contains, 1, kAny, '-', ""},
    {"hk", TTest::Equals, 2, kAny, '-', "R"},
    {"hs", TTest::Equals, 17, kAny, '-', "RRRRRRRRRRRRRRRR"},
    {"hzs", TTest::Equals, 3, kAny, '-', "RR"},
    {"hcw", TTest::Equals, 11, kAny, '-', "RRRRRRRRRR"},
    {"hch", TTest::Equals, 11, kAny, '-', "RRRRRRRRRR"},
    {"hcd", TTest::Equals, 11, kAny, '-', "RRRRRRRRRR"},
    {"hcc", TTest::Equals, 11, kAny, '-', "IIIIIIIIII"},
    {"bz", TTest::Equals, 1, kAny, '-', ""},
    {"hn", TTest::Equals, 5, kAny, '-', "RRRR"},
    {"lgn", TTest::Begins, 1, kAny, 'T', ""},
    {"lyn", TTest::Begins, 1, kAny, 'T', ""},
    {"lg", TTest::Begins, 1, kAny, 'h', "I"},
    {"ly", TTest::Begins, 1, kAny, 'h', "I"},
    {"lc", TTest::Begins, 1, kAny, 'i', "I"},  // token 1 only for colour 10
    {"lt", TTest::Begins, 1, kAny, 'i', ""},
    {"lw", TTest::Begins, 1, kAny, 'i', ""},
    {"cn$", TTest::Begins, 1, kAny, 'T', ""},
    {"cn", TTest::Begins, 1, kAny, 'i', "RRRI"},  // tokens 1 to 4 only for type 0
    {"cc", TTest::Begins, 1, kAny, 'd', ""},
    {"z1", TTest::Equals, 1, kAny, '-', ""},
    {"z2", TTest::Equals, 1, kAny, '-', ""},
    {"z3", TTest::Equals, 1, kAny, '-', ""},
    {"z4", TTest::Equals, 1, kAny, '-', ""},
    {"z5", TTest::Equals, 1, kAny, '-', ""},
    {"pn", TTest::Begins, 1, kAny, 'i', ""},
    {"pl", TTest::Equals, 1, kAny, '-', ""},
    {"msg", TTest::Equals, 1, kAny, '-', ""},
    {"#", TTest::Equals, 1, kAny, '-', ""},
    {"hp", TTest::Begins, 3, kAny, 'T', "RR"},
    {"hhp", TTest::Begins, 1, kAny, 'T', ""},
    {"ci", TTest::Equals, 4, 4, '-', "RRR"},
    {"ci", TTest::Equals, 8, kAny, '-', "RRRRRRR"},
    {"ch", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"cv", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"cs", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"cr", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"co", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"cp", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"ct", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"ck", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"cz", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"c2", TTest::Equals, 6, kAny, '-', "RRRRT"},
    {"pt", TTest::Equals, 3, 3, '-', "RR"},
    {"pt", TTest::Equals, 6, kAny, '-', "RRRRI"},
    {"BL", TTest::Equals, 4, kAny, '-', "RRT"},
    {"sl", TTest::Equals, 5, 5, '-', "RRRR"},
    {"sl", TTest::Equals, 7, 7, '-', "RRRRRR"},
    {"sl", TTest::Equals, 9, kAny, '-', "RRRRRRRR"},
    {"sc", TTest::Equals, 9, kAny, '-', "RRRRRRRI"},
    {"se", TTest::Equals, 9, kAny, '-', "RRRRRRRI"},
    {"so", TTest::Equals, 9, kAny, '-', "RRRRRRRR"},
    {"sg", TTest::Equals, 9, kAny, '-', "RRRRRRRR"},
    {"", TTest::Anything, 4, 4, '-', "RRRR"},  // the bare line segment, token 0 on
};

// The count is tested along with the keyword, so one keyword can have several forms: ci with 4
// tokens takes its first row, with 8 or more its second, and with 5 to 7 neither.
bool Takes(const TRow& r, const TJwwTokens& t) {
  if (t.Count < r.MinN || t.Count > r.MaxN) return false;
  // There is a token 0 here, since every row has a MinN of at least 1.
  const std::string_view tok0 = t.Tok[0];
  switch (r.Test) {
    case TTest::Equals:
      return tok0 == r.Keyword;
    case TTest::Begins:
      // substr cuts to what is there, so a token shorter than the keyword simply compares unequal.
      return tok0.substr(0, r.Keyword.size()) == r.Keyword;
    case TTest::Contains:
      // As the reader finds it: only where a character starts.
      return JwwGaibu::FindJwwAtCharStart(tok0, r.Keyword) != std::string_view::npos;
    case TTest::Anything:
      return true;
  }
  return false;
}

// Appended, not a "\"" + text sum: GCC 12 warns of an overlap in that at -O3.
std::string Quoted(std::string_view s) {
  std::string q(1, '"');
  q += JwwGaibu::JwwTextToUtf8(s);
  q += '"';
  return q;
}

// Number text as the reader takes it: anything else reads as 0.
std::size_t SkipDigits(std::string_view s, std::size_t p, bool hex = false) {
  while (p < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[p])) != 0
                              : (s[p] >= '0' && s[p] <= '9')))
    ++p;
  // Returns p unchanged when no digit stands there, which is how the callers notice missing
  // digits.
  return p;
}

// Leading blanks and a sign: where the number begins.
std::size_t NumberStart(std::string_view s) {
  std::size_t p = s.find_first_not_of(' ');
  // Empty or all-blank text gives the end of the text, so the callers find no digits and refuse
  // it.
  if (p == s.npos) return s.size();
  return p < s.size() && (s[p] == '+' || s[p] == '-') ? p + 1 : p;
}

// The whole text must fit: blanks and one sign, digits with at most one point, then an exponent if
// any. For "-1.5e3" the number starts at 1, the integer part ends at 2, the fraction at 4 and the
// exponent at 6, the size of the text. "5." and ".5" pass; ".", "1e" and "5 " do not.
bool IsReal(std::string_view s) {
  std::size_t p = NumberStart(s);
  const std::size_t intEnd = SkipDigits(s, p);
  std::size_t digits = intEnd - p;
  p = intEnd;
  if (p < s.size() && s[p] == '.') {
    const std::size_t fracEnd = SkipDigits(s, p + 1);
    // p is still on the point, hence the 1 taken off.
    digits += fracEnd - p - 1;
    p = fracEnd;
  }
  if (digits == 0) return false;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    ++p;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    const std::size_t expEnd = SkipDigits(s, p);
    if (expEnd == p) return false;
    p = expEnd;
  }
  return p == s.size();
}

bool IsInteger(std::string_view s) {
  std::size_t p = NumberStart(s);
  const std::string_view rest = s.substr(p);
  // The two-character forms are tested first; otherwise "0x1F" would count as decimal and stop at
  // the x. The prefix is looked for after the sign.
  const std::size_t prefix =
      rest.starts_with("0x") || rest.starts_with("0X")                          ? 2
      : rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X") ? 1
                                                                                : 0;
  p += prefix;
  const std::size_t end = SkipDigits(s, p, prefix != 0);
  if (end == p || end != s.size()) return false;
  // A result other than 0 settles it, but 0 is ambiguous: "000" is a good zero, while
  // "99999999999" is out of range. p stands past the sign and prefix, so only the digits
  // themselves are looked at below.
  if (MyFunc::TextToInt(s) != 0) return true;
  // 0 from digits that are not all zero: out of the 32-bit range.
  return s.substr(p).find_first_not_of('0') == std::string_view::npos;
}

// Significant digits of a real's mantissa.
std::size_t Digits(std::string_view s) {
  // The exponent is cut off first, as its digits say nothing of precision; without one, npos lets
  // substr take the whole text.
  const std::size_t e = s.find_first_of("eE");
  std::string digits;
  for (const char c : s.substr(0, e)) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  const std::size_t first = digits.find_first_not_of('0');
  // Only zeros, or no digits: the 0 lets CheckValue tell a written zero from a value too small for
  // a double.
  if (first == digits.npos) return 0;
  const std::size_t last = digits.find_last_not_of('0');
  // Zeros on both sides do not count: "0.00120" gives 000120, first 3 and last 4, so 2 digits, and
  // "1200" gives 2 as well.
  return last - first + 1;
}

// Adds at most one finding per value. Texts, kind T, match no branch and pass as they are.
void CheckValue(std::vector<TFinding>& out, int line, const std::string& what, char kind,
                std::string_view s) {
  // The form is tested first, since range and digits mean something only for text that is a
  // number. Then "0.000" passes with no significant digits, while "1e-400" becomes 0 despite
  // having one and is reported as out of range.
  if (kind == 'R') {
    if (!IsReal(s)) {
      out.push_back({line, what + " " + Quoted(s) + " is not a number: reads as 0"});
    } else if (const double v = MyFunc::TextToFloat(s);
               !std::isfinite(v) || (v == 0 && Digits(s) > 0)) {
      out.push_back({line, what + " " + Quoted(s) + " is beyond the double range: reads as " +
                               (v == 0 ? "0" : "infinity")});
    } else if (Digits(s) > 15) {
      out.push_back({line, what + " " + Quoted(s) + " has " + std::to_string(Digits(s)) +
                               " significant digits: the host keeps 15"});
    }
  } else if (kind == 'I' || kind == 'i') {
    if (!IsInteger(s))
      out.push_back({line, what + " " + Quoted(s) + " is not an integer: reads as 0"});
  } else if (kind == 'h') {
    // The size test comes first so that s[0] is read only when it exists; a bare "lg" has an empty
    // argument and is reported here.
    const bool hex = s.size() == 1 && std::isxdigit(static_cast<unsigned char>(s[0])) != 0;
    if (!hex)
      out.push_back({line, what + " " + Quoted(s) + " is not one hexadecimal digit: reads as 0"});
  } else if (kind == 'd') {
    if (s.size() != 1 || s[0] < '0' || s[0] > '8')
      out.push_back({line, what + " " + Quoted(s) + " is not a digit 0 to 8: reads as 0"});
  }
}

// Finds the row that takes the line, then checks its argument, then the values it reads, and last
// reports values left over.
void CheckTokens(std::vector<TFinding>& out, int line, const TJwwTokens& t) {
  const TRow* row = nullptr;
  // The first row that fits wins, so longer keywords must stand before their own beginnings: were
  // lg ahead of lgn, "lgnABC" would be read as lg with the argument nABC.
  for (const TRow& r : kRows) {
    if (Takes(r, t)) {
      row = &r;
      break;
    }
  }
  if (row == nullptr) {
    out.push_back({line, "no command or element form takes it"});
    return;
  }
  const std::string name =
      row->Test == TTest::Anything ? std::string("the line segment") : Quoted(row->Keyword);
  if (row->Arg != '-' && row->Arg != 'T')
    CheckValue(out, line, "the argument of " + name, row->Arg,
               t.Tok[0].substr(row->Keyword.size()));
  std::string_view tokens = row->Tokens;
  // Text that is no integer becomes 0 here, so a cn with a bad argument is treated as type 0 after
  // the argument has been reported.
  const std::int32_t arg =
      row->Arg == 'i' ? MyFunc::TextToInt(t.Tok[0].substr(row->Keyword.size())) : 0;
  // For other colours the value is not read, so "lc3 5" ends in the surplus finding below: 1
  // value, of which 0 are read.
  if (row->Keyword == "lc" && !(arg == 10 && t.Count >= 2)) tokens = "";
  // All four values or none: "cn0 1 2" reads neither of its two.
  if (row->Keyword == "cn" && !(arg == 0 && t.Count >= 5)) tokens = "";
  // Values count from 1: the tokens after the keyword, or all four of a bare segment.
  const std::size_t first = row->Test == TTest::Anything ? 0 : 1;
  // A row reads no more tokens than the line has (lg and ly take a value when given).
  std::size_t count = static_cast<std::size_t>(t.Count);
  if (count > 0 && t.Tok[count - 1].empty()) --count;  // the empty token after blanks
  // The subtraction is unsigned, so count must not fall below first. It cannot: a row with first 1
  // has matched a keyword in token 0, so that token is not empty and is not dropped above.
  if (tokens.size() > count - first) tokens = tokens.substr(0, count - first);
  for (std::size_t i = 0; i < tokens.size(); ++i)
    CheckValue(out, line, "value " + std::to_string(i + 1), tokens[i], t.Tok[first + i]);
  // For example "hk 1 2 3" has 3 values, of which hk reads 1.
  if (count - first > tokens.size())
    out.push_back({line, std::to_string(count - first) + " values, of which " + name + " reads " +
                             std::to_string(tokens.size())});
}

void CheckBytes(std::vector<TFinding>& out, int line, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // NextJwwChar moves pos on, so the start of the character is kept for the message, which
    // counts bytes from 1.
    const std::size_t at = pos;
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x20 && b != '\t') {
      out.push_back(
          {line, "byte " + std::to_string(at + 1) + " is a control byte, which the reader drops"});
      ++pos;
      continue;
    }
    // Steps over a whole character at a time, so the second byte of a two-byte character is not
    // judged by itself. The loop relies on pos moving on even when the result is negative.
    if (JwwGaibu::NextJwwChar(text, pos) < 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      out.push_back(
          {line, "byte " + std::to_string(at + 1) + " (" + hex + ") is not code page 932"});
    }
  }
}

}  // namespace

// Cuts the bytes at each LF and runs all checks on one line before the next, which keeps the
// findings in line order. Empty input has no lines and gives no finding, and a final LF does not
// open another line.
std::vector<TFinding> CheckJwwBytes(std::string_view bytes) {
  std::vector<TFinding> out;
  std::string scratch;
  TJwwTokens tokens;
  int line = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    ++line;
    const std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == bytes.npos ? bytes.size() : lf;
    // The end > start test keeps bytes[end - 1] inside this line; for an empty line it would be
    // the LF before it, or lie before the first byte.
    const bool crlf = lf != bytes.npos && end > start && bytes[end - 1] == '\r';
    std::string text(bytes.substr(start, (crlf ? end - 1 : end) - start));
    // Moved on before the checks, so that the continue for an empty line cannot repeat the same
    // line.
    start = lf == bytes.npos ? bytes.size() : lf + 1;
    // Counts only as the first byte of a line; further in, CheckBytes reports it as a control
    // byte. The break comes before the line-end test, so this line gets a single finding.
    if (!text.empty() && text[0] == '\x1A') {
      out.push_back({line, "a Ctrl-Z ends the file here: the lines after it are not read"});
      break;
    }
    if (!crlf)
      out.push_back(
          {line, lf == bytes.npos ? "ends without CR LF" : "ends with LF alone, not CR LF"});
    // The CR of a proper CR LF is already cut off, so one found here is stray. A last line "hq"
    // with a CR but no LF gets this finding as well as the one on its ending.
    if (text.find('\r') != text.npos) {
      out.push_back({line, "holds a CR without LF, which the reader drops"});
      // Removed before the checks below, so the length and the byte positions they report do not
      // count stray CRs.
      std::erase(text, '\r');
    }
    if (text.size() > 255)
      out.push_back({line, std::to_string(text.size()) + " bytes: the host reads at most 255"});
    CheckBytes(out, line, text);
    if (!text.empty() && text.back() == '"')
      out.push_back(
          {line,
           "ends with a double quote: an empty text, and a writer joins the next line to it"});
    JwwGaibu::TokenizeJwwLine(text, scratch, tokens);
    // Reported here and skipped, as CheckTokens would find no row for it and add a second finding.
    if (tokens.Count == 1 && tokens.Tok[0].empty()) {
      out.push_back({line, "an empty line"});
      continue;
    }
    CheckTokens(out, line, tokens);
  }
  return out;
}

}  // namespace JwwCheck
