// Reading the exchange file: the command chain that turns each line's first token
// into a change of the reader state, and the file loop that feeds it line by line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwFile.h"
#include "JwwGaibu/internal/JwwFileOs.h"
#include "JwwGaibu/internal/JwwKeyTable.h"
#include "JwwGaibu/internal/JwwModelStore.h"
#include "JwwGaibu/internal/JwwNumberLine.h"
#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/MyFunc.h"

namespace JwwGaibu {

namespace {

using MyFunc::TextToInt;

// ---- Searching token 0 -------------------------------------------------------------

// Token 0 from byte `from` (counting from 0); empty when it is shorter.
std::string_view Rest(const TJwwTokens& t, std::size_t from) noexcept {
  const std::string_view s = t.Tok[0];
  return from < s.size() ? s.substr(from) : std::string_view();
}

// Byte 3 of "lg" and "ly" alone names the group or layer; anything else selects 0.
std::int32_t HexDigitAt2(std::string_view s) noexcept {
  const int v = s.size() >= 3 ? MyFunc::HexValue(s[2]) : -1;
  return v < 0 ? 0 : v;
}

TJwwTextType TextTypeFrom(const TJwwTokens& t) noexcept {
  return {JwwReal(t, 1), JwwReal(t, 2), JwwReal(t, 3), JwwInt(t, 4)};
}

// The six "first seen" attributes: the first line of a command fixes the value.
void Attribute(std::int32_t value, bool& need, std::int32_t& first, std::int32_t& current) {
  if (need) {
    first = value;
    need = false;
  }
  current = value;
}

// ---- Handlers, one per row of the chain --------------------------------------------

void FileName(const TJwwTokens& t) {
  JwwFileName.assign(Rest(t, 5));
}

void Hk(const TJwwTokens& t) {
  HkValue = JwwReal(t, 1);
}

void Hs(const TJwwTokens& t) {
  for (std::size_t i = 0; i < HsScales.size(); ++i) HsScales[i] = JwwReal(t, i + 1);
}

void Hzs(const TJwwTokens& t) {
  HzsValues[0] = JwwReal(t, 1);
  HzsValues[1] = JwwReal(t, 2);
}

template <double TJwwTextType::*Field>
void TextTypeReals(const TJwwTokens& t) {
  for (std::size_t i = 1; i <= 10; ++i) TextTypes[i].*Field = JwwReal(t, i);
}

void Hcc(const TJwwTokens& t) {
  for (std::size_t i = 1; i <= 10; ++i) TextTypes[i].Color = JwwInt(t, i);
}

void Bz(const TJwwTokens&) {
  BzFlag = true;
}

void Hn(const TJwwTokens& t) {
  for (std::size_t i = 0; i < HnValues.size(); ++i) HnValues[i] = JwwReal(t, i + 1);
}

// CurAttr.Lg and CurAttr.Ly are 0 to 15: only "lg" and "ly" below set them here.
std::size_t LayerIndex() noexcept {
  return static_cast<std::size_t>(CurAttr.Lg * 16 + CurAttr.Ly);
}

void Lgn(const TJwwTokens& t) {
  LgNames[static_cast<std::size_t>(CurAttr.Lg)].assign(Rest(t, 3));
}

void Lyn(const TJwwTokens& t) {
  LyNames[LayerIndex()].assign(Rest(t, 3));
}

void Lg(const TJwwTokens& t) {
  const std::int32_t g = HexDigitAt2(t.Tok[0]);
  Attribute(g, NeedLg, FirstLg, CurAttr.Lg);
  if (t.Count >= 2) LgValues[static_cast<std::size_t>(g)] = JwwInt(t, 1);
}

void Ly(const TJwwTokens& t) {
  Attribute(HexDigitAt2(t.Tok[0]), NeedLy, FirstLy, CurAttr.Ly);
  if (t.Count >= 2) LyValues[LayerIndex()] = JwwInt(t, 1);
}

void Lc(const TJwwTokens& t) {
  const std::int32_t c = TextToInt(Rest(t, 2));
  Attribute(c, NeedLc, FirstLc, CurAttr.Lc);
  if (c == 10 && t.Count >= 2) ExtColor = JwwInt(t, 1);
}

void Lt(const TJwwTokens& t) {
  Attribute(TextToInt(Rest(t, 2)), NeedLt, FirstLt, CurAttr.Lt);
}

void Lw(const TJwwTokens& t) {
  Attribute(TextToInt(Rest(t, 2)), NeedLw, FirstLw, CurAttr.Lw);
}

void CnFont(const TJwwTokens& t) {
  const std::string_view name = Rest(t, 3);
  if (FirstFont.empty()) FirstFont.assign(name);
  CurFont.assign(name);
}

void Cn(const TJwwTokens& t) {
  const std::int32_t type = TextToInt(Rest(t, 2));
  const bool custom = type == 0 && t.Count >= 5;
  if (NeedCn) {
    FirstTextType = type;
    if (custom) FirstCustomTextType = TextTypeFrom(t);
    NeedCn = false;
  }
  CurTextType = type;
  if (custom) CustomTextType = TextTypeFrom(t);
}

void Cc(const TJwwTokens& t) {
  const std::string_view s = t.Tok[0];
  const std::int32_t d = s.size() >= 3 && s[2] >= '0' && s[2] <= '9' ? s[2] - '0' : 0;
  CurTextColor = d <= 8 ? d : 0;
}

template <std::int32_t Bit>
void ZMark(const TJwwTokens&) {
  ZFlags |= Bit;
}

void Pn(const TJwwTokens& t) {
  PenNo = TextToInt(Rest(t, 2));
}

void Pl(const TJwwTokens&) {
  ++PlCount;
  PlMode = true;
  MsgMode = false;
}

void Msg(const TJwwTokens&) {
  MsgMode = true;
  PlMode = false;
}

void EndModes(const TJwwTokens&) {
  PlMode = false;
  MsgMode = false;
}

// The first position, at a character start, of each of "-", "ln", "ci" and "ch" in
// token 0, npos where there is none: the suffixes of "hp" and "hhp", found in one walk
// over the token rather than a search for each.
struct TPickSuffixes {
  std::array<std::size_t, 4> At;
};

// `from`: the keyword's length, where the walk starts (its bytes are single ones and no
// suffix's).
TPickSuffixes FindPickSuffixes(std::string_view s, std::size_t from) noexcept {
  TPickSuffixes r;
  r.At.fill(std::string_view::npos);
  const auto first = [&](std::size_t k, std::size_t i) {
    if (r.At[k] == std::string_view::npos) r.At[k] = i;
  };
  for (std::size_t i = from; i < s.size();) {
    const char c = s[i];
    if (c == '-') {
      first(0, i);
    } else if (c == 'l' || c == 'c') {
      const char next = i + 1 < s.size() ? s[i + 1] : '\0';
      if (c == 'l' && next == 'n') first(1, i);
      if (c == 'c' && next == 'i') first(2, i);
      if (c == 'c' && next == 'h') first(3, i);
    }
    i += IsJwwLeadByte(static_cast<unsigned char>(c)) ? 2u : 1u;
  }
  return r;
}

void Hp(const TJwwTokens& t) {
  const std::string_view s = t.Tok[0];
  const TPickSuffixes found = FindPickSuffixes(s, 2);
  std::int32_t kind = 0;
  std::string_view slotText = Rest(t, 2);
  // Each suffix found overrides the ones before it in this order: "-", "ln", "ci", "ch".
  for (std::size_t k = 0; k < found.At.size(); ++k) {
    const std::size_t p = found.At[k];
    if (p == std::string_view::npos) continue;
    slotText = p > 2 ? s.substr(2, p - 2) : std::string_view();
    kind = static_cast<std::int32_t>(k) + 1;
  }
  const std::int32_t slot = TextToInt(slotText);
  if (slot < 1 || slot > 99) return;
  HpPoints[static_cast<std::size_t>(slot)] = {true, JwwReal(t, 1), JwwReal(t, 2), kind};
  ++HpCount;
}

void Hhp(const TJwwTokens& t) {
  const std::string_view s = t.Tok[0];
  const TPickSuffixes found = FindPickSuffixes(s, 3);
  std::size_t n = s.size();
  // "ln", "ci", "ch" in this order; "-" is no suffix here.
  for (std::size_t k = 1; k < found.At.size(); ++k) {
    const std::size_t p = found.At[k];  // from 0: byte p + 1 of the token
    if (p != std::string_view::npos && p > 3) n = p - 3;
  }
  CurAttr.PickNo = TextToInt(Rest(t, 3).substr(0, n));
}

// ---- The chain ---------------------------------------------------------------------

using enum TJwwKeyTest;

// Tried in this order on token 0; the first row that matches with enough tokens takes
// the line. Earlier "begins" rows shadow later ones ("lgn" before "lg", "cn$" before
// "cn"), so the order is part of the format.
constexpr TJwwKeyRow kCommands[] = {
    {"file=", Contains, kAnyCount, FileName},                             // 1
    {"hk", Equals, AtLeast(2), Hk},                                       // 2
    {"hs", Equals, AtLeast(17), Hs},                                      // 3
    {"hzs", Equals, AtLeast(3), Hzs},                                     // 4
    {"hcw", Equals, AtLeast(11), TextTypeReals<&TJwwTextType::Width>},    // 5
    {"hch", Equals, AtLeast(11), TextTypeReals<&TJwwTextType::Height>},   // 6
    {"hcd", Equals, AtLeast(11), TextTypeReals<&TJwwTextType::Spacing>},  // 7
    {"hcc", Equals, AtLeast(11), Hcc},                                    // 8
    {"bz", Equals, kAnyCount, Bz},                                        // 9
    {"hn", Equals, AtLeast(5), Hn},                                       // 10
    {"lgn", Begins, kAnyCount, Lgn},                                      // 11
    {"lyn", Begins, kAnyCount, Lyn},                                      // 12
    {"lg", Begins, kAnyCount, Lg},                                        // 13
    {"ly", Begins, kAnyCount, Ly},                                        // 14
    {"lc", Begins, kAnyCount, Lc},                                        // 15
    {"lt", Begins, kAnyCount, Lt},                                        // 16
    {"lw", Begins, kAnyCount, Lw},                                        // 17
    {"cn$", Begins, kAnyCount, CnFont},                                   // 18
    {"cn", Begins, kAnyCount, Cn},                                        // 19
    {"cc", Begins, kAnyCount, Cc},                                        // 20
    {"z1", Equals, kAnyCount, ZMark<1>},                                  // 21
    {"z2", Equals, kAnyCount, ZMark<2>},                                  // 22
    {"z3", Equals, kAnyCount, ZMark<4>},                                  // 23
    {"z4", Equals, kAnyCount, ZMark<8>},                                  // 24
    {"z5", Equals, kAnyCount, ZMark<16>},                                 // 25
    {"pn", Begins, kAnyCount, Pn},                                        // 26
    {"pl", Equals, kAnyCount, Pl},                                        // 27
    {"msg", Equals, kAnyCount, Msg},                                      // 28
    {"#", Equals, kAnyCount, EndModes},                                   // 29
    {"hp", Begins, AtLeast(3), Hp},                                       // 30
    {"hhp", Begins, kAnyCount, Hhp},                                      // 31
};

// The chain on the tokens of the full split, and on those of the plain split, whose
// token 0 cannot hold "file=". A line no row takes goes to the element stage.
using TCommands = TJwwKeyTable<kCommands, false, ParseJwwElement>;
using TPlainCommands = TJwwKeyTable<kCommands, true, ParseJwwElement>;

// A line that the four-number scan reads goes to ParseJwwBareLine without the chain:
// its token 0 is a plain token that begins with a number byte, which no row can take.
static_assert([] {
  for (int b = 0; b < 256; ++b) {
    if (!IsJwwNumberByte(static_cast<unsigned char>(b))) continue;
    const char first = static_cast<char>(b);
    if (TPlainCommands::RowsFor(std::string_view(&first, 1)) != 0) return false;
    for (int second = 0; second < 256; ++second) {
      const char two[2] = {first, static_cast<char>(second)};
      if (TPlainCommands::RowsFor(std::string_view(two, 2)) != 0) return false;
    }
  }
  return TPlainCommands::RowsFor("hp") != 0;
}());

// One line's tokens, kept across the lines of a file so that reading allocates
// only when a line is longer than every line before it.
struct TLineWork {
  std::string Scratch;
  std::string Stripped;  // a line of the file with its CRs taken out
  TJwwTokens Tokens;
};

// The chain and the element stage on the tokens of one line (TPlainCommands for the
// tokens of the plain split).
template <class Chain>
void Dispatch(const TJwwTokens& t) {
  if (t.Count == 1 && t.Tok[0].empty()) return;
  Chain::Apply(t);
}

// The one way from a line to the state, the cheapest reading first; each later one
// gives the same result on the lines an earlier one takes. Most lines of a drawing
// are four numbers, split and read in one pass; then lines of plain bytes, whose
// tokens are views into the line; the full split takes the rest. Both fast readings
// find the line's end as they go (TJwwLineEnd), so a line of a file is scanned once.
// Returns the line's end; null for a line of a file that runs past line.End. Bytes
// after the line up to `readable` may be read, never taken.
// `numbersRefused`: the line is known to be no line of four numbers.
template <bool kInFile>
const char* ApplyLine(const char* p, TJwwLineEnd<kInFile> line, const char* readable,
                      TLineWork& work, bool numbersRefused = false) {
  // A line of a command is told by its first byte, before a number is read.
  if (!numbersRefused && p != line.End && MayBeginJwwNumberLine(static_cast<unsigned char>(*p))) {
    double xy[4];
    if (const char* const end = ScanJwwNumberLine(p, line, readable, xy)) {
      ParseJwwBareLine(xy);
      return end;
    }
  }
  if (const char* const end = TokenizePlainJwwLine(p, line, readable, work.Tokens)) {
    Dispatch<TPlainCommands>(work.Tokens);
    return end;
  }
  const char* end = line.End;
  std::string_view text(p, static_cast<std::size_t>(end - p));
  if constexpr (kInFile) {
    // The file drops every CR of a line before it is read, whether it ends the line
    // before the LF or stands alone. Neither reading above takes a line that holds one
    // of its own (a control byte), so only here can one stand.
    end = static_cast<const char*>(std::memchr(p, '\n', text.size()));
    if (end == nullptr) return nullptr;
    text = std::string_view(p, static_cast<std::size_t>(end - p));
    if (text.find('\r') != std::string_view::npos) {
      work.Stripped.clear();
      for (const char c : text) {
        if (c != '\r') work.Stripped.push_back(c);
      }
      text = work.Stripped;
    }
  }
  TokenizeJwwLine(text, work.Scratch, work.Tokens);
  Dispatch<TCommands>(work.Tokens);
  return end;
}

// ---- The file ----------------------------------------------------------------------

constexpr char kCtrlZ = '\x1A';

// Feeds the bytes of the file to ApplyLine line by line. A line ends at LF. A Ctrl-Z as
// the first byte of a line ends the file: the host pads with it after the last line.
class TLineSplitter {
 public:
  // False once a Ctrl-Z ended the file.
  bool Feed(const char* data, std::size_t size) {
    const char* p = data;
    const char* const end = data + size;
    while (p != end) {
      if (!inLine_) {
        // Runs of lines of four numbers are stored in one call; the line they stop at
        // is none, or runs past the chunk, which the pending line then reads whole.
        p = ParseJwwBareLines(p, end);
        if (p == end) break;
        if (*p == kCtrlZ) return false;
        if (const char* const terminator = ApplyLine(p, TJwwLineEnd<true>{end}, end, work_, true)) {
          p = terminator + (*terminator == '\r' ? 2 : 1);
          continue;
        }
        inLine_ = true;
      }
      // The line runs past the chunk: it is read once it is whole, LF included.
      const auto* lf =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) {
        pending_.append(p, end);
        return true;
      }
      pending_.append(p, lf + 1);
      ApplyPending();
      p = lf + 1;
    }
    return true;
  }

  // The last line needs no terminator.
  void Finish() {
    if (!inLine_) return;
    pending_.push_back('\n');
    ApplyPending();
  }

 private:
  void ApplyPending() {
    const char* const end = pending_.data() + pending_.size();
    ApplyLine(pending_.data(), TJwwLineEnd<true>{end}, end, work_);
    pending_.clear();
    inLine_ = false;
  }

  TLineWork work_;
  std::string pending_;  // a line that runs past the end of a chunk
  bool inLine_ = false;  // past the first byte of a line
};

// Once a file has been read the lists stop growing: what their last runs hold beyond
// the blocks in use goes back to the system.
void GiveBackSpareStorage() noexcept {
  GiveBackSpare(EntOrder);
#define JWW_GIVE_BACK_SPARE(kind, code, record, list, name) GiveBackSpare(list);
  JWW_ELEMENT_LISTS(JWW_GIVE_BACK_SPARE)
#undef JWW_GIVE_BACK_SPARE
}

TJwwLoadResult ReadLines(TJwwFile& file) {
  // Small enough to stay in a core's second-level cache between the system's copy of the
  // file into it and the reading of its lines: a chunk of a megabyte took the copy from
  // memory to memory, a tenth of a large file's load.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::unique_ptr<char[]> chunk(new char[kChunk]);
  TLineSplitter lines;
  for (;;) {
    const std::ptrdiff_t got = file.Read(chunk.get(), kChunk);
    if (got < 0) return TJwwLoadResult::Failed;
    if (got == 0) break;
    if (!lines.Feed(chunk.get(), static_cast<std::size_t>(got))) return TJwwLoadResult::Loaded;
  }
  lines.Finish();
  return TJwwLoadResult::Loaded;
}

}  // namespace

void ParseJwwLine(std::string_view line) {
  TLineWork work;
  const char* const end = line.data() + line.size();
  ApplyLine(line.data(), TJwwLineEnd<false>{end}, end, work);
}

TJwwLoadResult ReadJwwFile(const std::filesystem::path& path) {
  TJwwLoadResult result = TJwwLoadResult::Failed;
  try {
    TJwwFault fault = TJwwFault::None;
    TJwwFile file = OpenJwwFile(path, TJwwOpenMode::Read, &fault);
    // A scanner or the host itself may hold the file for a moment.
    for (int tries = 1; fault == TJwwFault::InUse && tries < JwwFileOs::kMoveTries; ++tries) {
      JwwFileOs::Wait(JwwFileOs::kMoveRetryMs);
      file = OpenJwwFile(path, TJwwOpenMode::Read, &fault);
    }
    if (!file.IsOpen()) {
      switch (fault) {
        case TJwwFault::NoFile:
          return TJwwLoadResult::NoFile;
        case TJwwFault::NotAFile:
          return TJwwLoadResult::NotAFile;
        case TJwwFault::InUse:
          return TJwwLoadResult::InUse;
        default:
          return TJwwLoadResult::Failed;
      }
    }
    result = ReadLines(file);
  } catch (...) {
    // Storage for a line or an element ran out: what was applied stays applied.
    result = TJwwLoadResult::Failed;
  }
  GiveBackSpareStorage();
  return result;
}

bool LoadJwwFile(const std::filesystem::path& path) {
  return ReadJwwFile(path) == TJwwLoadResult::Loaded;
}

}  // namespace JwwGaibu
