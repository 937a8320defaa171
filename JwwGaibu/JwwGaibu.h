// The exchange-file module: reads the host's "JWC_TEMP.TXT" into module-level state
// and element lists, and buffers and writes drawing commands back.
//
// One instance for the whole process. Texts are Shift-JIS byte strings kept byte for
// byte. ResetJwwData puts everything at its defaults; FreeJwwData releases storage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "JwwGaibu/JwwList.h"

namespace JwwGaibu {

// ---- Shared records ------------------------------------------------------------

struct TJwwAttr {
  std::int32_t PickNo = 0;
  std::int32_t Lg = 0;
  std::int32_t Ly = 0;
  std::int32_t Lc = 1;
  std::int32_t Lt = 1;
  std::int32_t Lw = 0;
};

struct TJwwTextType {
  double Width = 0.0;
  double Height = 0.0;
  double Spacing = 0.0;
  std::int32_t Color = 0;
};

struct TJwwHpPoint {
  bool Picked = false;
  double X = 0.0;
  double Y = 0.0;
  std::int32_t PickKind = 0;  // 0 plain, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

// ---- Element records -----------------------------------------------------------

struct TJwwEntHead {
  std::int32_t PickNo;
  std::int32_t Lg;
  std::int32_t Ly;
  std::int32_t Lc;
  std::int32_t Lt;
  std::int32_t Lw;
  std::int32_t ZFlags;  // the "z1".."z5" marks seen since the last element
};

struct TJwwEntRef {
  std::int32_t Kind;   // a TJwwEntKind, 1 to 15
  std::int32_t Index;  // position in the list of that kind
};

struct TJwwEntLine {  // kind 1, and HeldLine
  TJwwEntHead Head;
  std::int32_t PlNo;  // PlCount while PlMode is on, else 0
  double X1, Y1, X2, Y2;
};

struct TJwwEntCircle {  // kind 2: "ci" with three numbers
  TJwwEntHead Head;
  double Num1, Num2, Num3;
};

struct TJwwEntArc {  // kind 3: "ci" with seven numbers
  TJwwEntHead Head;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7;
};

struct TJwwEntText {  // kind 4, and the text part of kind 7
  TJwwEntHead Head;   // Lc is the text type's colour
  std::int32_t TextKind;
  std::int32_t TextColor;
  std::int32_t TypeNo;
  double Width, Height, Spacing;
  double Num1, Num2, Num3, Num4;
  std::string Font;  // at most 255 bytes
  std::string Text;  // at most 255 bytes
};

struct TJwwEntPoint {  // kind 5: Head.Lc is PenNo
  TJwwEntHead Head;
  double Num1, Num2;
};

struct TJwwEntPointEx {  // kind 6: Head.Lc is PenNo
  TJwwEntHead Head;
  double Num1, Num2, Num3, Num4;
  std::int32_t Int5;
};

struct TJwwEntMsg {  // kind 7: "cs" text paired with the held line
  TJwwEntHead Head;
  TJwwEntLine LinePart;
  TJwwEntText TextPart;
};

struct TJwwEntBlk {  // kind 8: block insertion
  TJwwEntHead Head;
  double Num1, Num2;
  std::string Name;  // whole, any length
};

struct TJwwEntSolid2 {  // kind 9
  TJwwEntHead Head;
  std::int32_t Color;  // ExtColor when read
  double X1, Y1, X2, Y2;
};

struct TJwwEntSolid3 {  // kind 10
  TJwwEntHead Head;
  std::int32_t Color;
  double X1, Y1, X2, Y2, X3, Y3;
};

struct TJwwEntSolid4 {  // kind 11
  TJwwEntHead Head;
  std::int32_t Color;
  double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
};

struct TJwwEntSc {  // kind 12
  TJwwEntHead Head;
  std::int32_t Color;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7;
  std::int32_t Int8;
};

struct TJwwEntSe {  // kind 13
  TJwwEntHead Head;
  std::int32_t Color;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7;
  std::int32_t Int8;
};

struct TJwwEntSo {  // kind 14
  TJwwEntHead Head;
  std::int32_t Color;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8;
};

struct TJwwEntSg {  // kind 15
  TJwwEntHead Head;
  std::int32_t Color;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8;
};

// ---- Reader state: header values -------------------------------------------------

extern std::string JwwFileName;
extern double HkValue;
extern std::array<double, 16> HsScales;
extern std::array<double, 2> HzsValues;
extern bool BzFlag;
extern std::array<double, 4> HnValues;

// ---- Text types and fonts ------------------------------------------------------

extern std::array<TJwwTextType, 11> TextTypes;  // entries 1 to 10; entry 0 unused
extern std::int32_t CurTextType;
extern TJwwTextType CustomTextType;
extern std::int32_t FirstTextType;
extern TJwwTextType FirstCustomTextType;
extern std::int32_t CurTextColor;  // 0 to 8
extern std::string CurFont;
extern std::string FirstFont;

// "<ＭＳ ゴシック>" in Shift-JIS, angle brackets included (15 bytes).
extern const std::string_view kDefaultFont;

// ---- Layer tables (group and layer 0 to 15) -------------------------------------

extern std::array<std::string, 16> LgNames;
extern std::array<std::string, 256> LyNames;  // group * 16 + layer
extern std::array<std::int32_t, 16> LgValues;
extern std::array<std::int32_t, 256> LyValues;

// ---- Current and first-seen attributes ------------------------------------------

extern TJwwAttr CurAttr;
extern std::int32_t ExtColor;
extern std::int32_t PenNo;
extern std::int32_t ZFlags;
extern std::int32_t FirstLg, FirstLy, FirstLc, FirstLt, FirstLw;
extern bool NeedLg, NeedLy, NeedLc, NeedLt, NeedLw, NeedCn;

// ---- Reading modes -------------------------------------------------------------

extern bool PlMode;
extern std::int32_t PlCount;
extern bool MsgMode;
extern TJwwEntLine HeldLine;

// ---- Picked points -------------------------------------------------------------

extern std::array<TJwwHpPoint, 100> HpPoints;  // "hp" fills 1 to 99
extern std::int32_t HpCount;

// ---- Element lists and order ---------------------------------------------------

// Every element list with its kind code, record and the kind's name (EntKindName), in
// the canonical order in which the lists are emptied and released (after EntOrder):
// X(kind, code, record, list, name).
#define JWW_ELEMENT_LISTS(X)                               \
  X(ekLine, 1, TJwwEntLine, EntLines, "line")              \
  X(ekCircle, 2, TJwwEntCircle, EntCircles, "circle")      \
  X(ekArc, 3, TJwwEntArc, EntArcs, "arc")                  \
  X(ekText, 4, TJwwEntText, EntTexts, "text")              \
  X(ekPoint, 5, TJwwEntPoint, EntPoints, "point")          \
  X(ekPointEx, 6, TJwwEntPointEx, EntPointsEx, "point_ex") \
  X(ekMsg, 7, TJwwEntMsg, EntMsgs, "line_text")            \
  X(ekBlk, 8, TJwwEntBlk, EntBlks, "block")                \
  X(ekSolid2, 9, TJwwEntSolid2, EntSolids2, "solid2")      \
  X(ekSolid3, 10, TJwwEntSolid3, EntSolids3, "solid3")     \
  X(ekSolid4, 11, TJwwEntSolid4, EntSolids4, "solid4")     \
  X(ekSc, 12, TJwwEntSc, EntScs, "sc")                     \
  X(ekSe, 13, TJwwEntSe, EntSes, "se")                     \
  X(ekSo, 14, TJwwEntSo, EntSos, "so")                     \
  X(ekSg, 15, TJwwEntSg, EntSgs, "sg")

// The kind codes of TJwwEntRef.Kind.
enum TJwwEntKind : std::int32_t {
#define JWW_ENT_KIND(kind, code, record, list, name) kind = code,
  JWW_ELEMENT_LISTS(JWW_ENT_KIND)
#undef JWW_ENT_KIND
};
constexpr std::int32_t kJwwEntKindCount = 15;

extern TJwwList<TJwwEntRef> EntOrder;
#define JWW_DECLARE_LIST(kind, code, record, list, name) extern TJwwList<record> list;
JWW_ELEMENT_LISTS(JWW_DECLARE_LIST)
#undef JWW_DECLARE_LIST

// ---- Output buffer -------------------------------------------------------------

// One buffered output line: at most 255 bytes, no line end. The bytes lie in the
// buffer's byte blocks, followed there by a CR LF of the writer's that is no part of
// the text, and stay where they are until the buffer is released.
struct TJwwOutLine {
  std::string_view Text;
};

// A tool writes its drawing's lines thousands at a time: past 4,000 of them the output
// buffer's list takes a run of pages, which one huge page backs rather than a hundred
// small ones.
template <>
inline constexpr std::size_t kJwwListHeapBytes<TJwwOutLine> = 64 * 1024;

// The output buffer: its lines' bytes one after the other in blocks of their own (no
// heap string per line), never moved, and each line's length, in a list that grows in
// blocks of 1000 entries. A line's entry, where its bytes lie, is made when a line is
// first read: a tool that only writes its lines to the file needs none. Lines are added
// only by AddOutLine, or ReserveOutLine and CommitOutLine.
class TJwwOutBuffer {
 public:
  std::int32_t Count() const noexcept { return Sizes.Count(); }
  std::int32_t Capacity() const noexcept { return Sizes.Capacity(); }
  // Line i, for 0 <= i < Count(); not checked. The entry stays where it is, and valid,
  // until the buffer is released. Making entries may throw std::bad_alloc; not to be
  // called from two threads at once.
  const TJwwOutLine& operator[](std::int32_t i) const {
    if (i >= Lines.Count()) MakeEntries();
    return Lines[i];
  }
  // Empties the buffer and gives all its storage back.
  void Release() noexcept;

 private:
  friend char* ReserveOutLine(std::size_t room);
  friend void CommitOutLine(const char* end);
  friend struct TJwwOutWriter;   // the file writer walks the blocks themselves
  friend struct TJwwPointTexts;  // OutLine's texts of points it wrote

  // Lines' bytes, each followed by CR LF, one line after the other.
  struct TByteBlock {
    char* Bytes;
    std::size_t Size;
    char* Used;              // the end of its lines, once a later block has begun
    std::int32_t FirstLine;  // the line its bytes begin with, when it holds any
  };

  // Where the lines' bytes lie, line after line from the first.
  struct TLineCursor {
    std::size_t Block = 0;
    const char* Next = nullptr;  // just past the last line's CR LF; null before the first
  };
  // Line i's text, for the line after the cursor's last one; moves the cursor on.
  std::string_view NextLine(TLineCursor& cursor, std::int32_t i) const noexcept;
  // Makes the entries of the lines that have none yet.
  void MakeEntries() const;

  // The text "x y" of a point OutLine wrote, where it lies among the lines' bytes, by
  // the bits of its coordinates; X holds a NaN's bits while the entry is empty, which no
  // finite point's has.
  struct TPointText {
    std::uint64_t X, Y;
    const char* Text;
    std::size_t Size;
  };
  static constexpr std::size_t kPointTexts = 256;
  static constexpr TPointText kNoText{0x7FF8000000000001u, 0, nullptr, 0};

  TJwwList<std::uint8_t> Sizes;         // each line's length
  mutable TJwwList<TJwwOutLine> Lines;  // the first lines' entries
  mutable TLineCursor Entries;          // at the last line with an entry
  std::vector<TByteBlock> ByteBlocks;
  char* Free = nullptr;        // where the next line's bytes go, in the last byte block
  char* End = nullptr;         // the end of the last byte block
  std::int32_t QuoteEnds = 0;  // lines whose last byte is a double quote
  // The last segment's start, and the ends of recent segments by a hash of their bits.
  TPointText LastStart = kNoText;
  std::array<TPointText, kPointTexts> PointEnds = [] {
    std::array<TPointText, kPointTexts> t{};
    t.fill(kNoText);
    return t;
  }();
};
extern TJwwOutBuffer OutLines;  // OutLines.Count() is the number of lines

// ---- Operations ----------------------------------------------------------------

void ResetJwwData();
void FreeJwwData();

// The exchange file the host leaves the tool: "JWC_TEMP.TXT" in the folder of the
// running executable. Empty when the system cannot tell where the executable lies.
std::filesystem::path JwwExchangePath();

bool LoadJwwFile(const std::filesystem::path& path);
// LoadJwwFile telling why it returned false: no file at the path, one that another
// program kept from being opened for about a second (nothing was read), one that could
// not be read whole, or something that is not a file.
enum class TJwwLoadResult : std::uint8_t {
  Loaded,
  NoFile,
  Failed,
  InUse,
  NotAFile,  // a folder, pipe or device stands at the name: nothing was read
};
TJwwLoadResult ReadJwwFile(const std::filesystem::path& path);
void ParseJwwLine(std::string_view line);

// The count of each element list, indexed by kind code 1 to 15 (entry 0 is 0).
std::array<std::int32_t, kJwwEntKindCount + 1> EntCounts();

void AddOutLine(std::string_view text);
// For emitters that format a line in place: ReserveOutLine gives room for at least
// `room` bytes, and CommitOutLine(end) appends the bytes written there up to end as
// the next line, cut to 255 bytes like any other.
char* ReserveOutLine(std::size_t room);
void CommitOutLine(const char* end);
bool SaveJwwFile(const std::filesystem::path& path);
// SaveJwwFile telling why it returned false. What the path holds then: no file, or
// the one that was there when it could not be deleted either (InUse: always that one,
// unless a delete went through).
enum class TJwwSaveResult : std::uint8_t {
  Saved,
  NoSpace,      // the drive is full, or a file-size limit was reached
  NotWritable,  // neither a new file nor the file itself may be written there
  InUse,        // another program kept the file from being replaced for about a second
  Failed,       // anything else (a folder at the name, a missing folder, ...)
  PartWritten,  // failed part-way writing in place, and not removable: a cut file stays
};
TJwwSaveResult WriteJwwFile(const std::filesystem::path& path);

void ResetOutAttr();
void OutLayerGroup(std::int32_t layerGroup);
void OutLayer(std::int32_t layer);
void OutPenColor(std::int32_t color, std::int32_t mode);
void OutLineType(std::int32_t lineType, std::int32_t mode);
void OutLineWidth(std::int32_t lineWidth);
void OutLine(double x1, double y1, double x2, double y2);
std::int32_t MapPenColor(std::int32_t color);
std::int32_t MapLineType(std::int32_t lineType);

// ==== For tools that read the model ============================================
// Not used by the reader or the writer: walks over the stored elements and the
// conversion of the module's texts to Unicode.

// The kind's name for people and formats ("line", "circle", ... "sg"); empty outside
// 1 to 15.
std::string_view EntKindName(std::int32_t kind) noexcept;

// The head of the element that an EntOrder entry names; null when the entry names no
// stored element.
const TJwwEntHead* EntHeadOf(const TJwwEntRef& ref) noexcept;

// Calls f(record) with the record that `ref` names, typed by its kind (const
// TJwwEntLine& for kind 1, ..., const TJwwEntSg& for kind 15): a generic lambda or an
// overload set takes them all. False, and f is not called, when `ref` names no stored
// element.
template <class F>
bool VisitEnt(const TJwwEntRef& ref, F&& f) {
  bool found = false;
  auto at = [&](const auto& list) {
    found = ref.Index >= 0 && ref.Index < list.Count();
    if (found) f(list[ref.Index]);
  };
  switch (ref.Kind) {
#define JWW_VISIT_LIST(kind, code, record, list, name) \
  case kind:                                           \
    at(list);                                          \
    break;
    JWW_ELEMENT_LISTS(JWW_VISIT_LIST)
#undef JWW_VISIT_LIST
    default:
      break;
  }
  return found;
}

// Calls f(ref, record) for each entry of EntOrder in file order, the record as for
// VisitEnt. Entries that name no stored element are skipped.
template <class F>
void ForEachEntInOrder(F&& f) {
  for (std::int32_t i = 0; i < EntOrder.Count(); ++i) {
    const TJwwEntRef ref = EntOrder[i];
    VisitEnt(ref, [&](const auto& record) { f(ref, record); });
  }
}

// The character at byte `pos` of a module text read as code page 932: its Unicode
// code point, with `pos` moved past its one or two bytes; or -1 for a byte that does
// not convert (0x80, 0xA0, 0xFD to 0xFF, a lead byte without a trail byte that pairs
// with it), with `pos` moved past that byte alone. `pos` must be below text.size().
std::int32_t NextJwwChar(std::string_view text, std::size_t& pos) noexcept;

// The text as UTF-8; each byte that does not convert becomes U+FFFD.
std::string JwwTextToUtf8(std::string_view text);

// Appends code point `c` (0 to 0x10FFFF, not a surrogate) as UTF-8.
void AppendUtf8(std::string& out, std::int32_t c);

}  // namespace JwwGaibu
