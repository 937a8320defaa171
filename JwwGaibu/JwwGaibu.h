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
  TJwwEntKind Kind;    // 1 to 15 for a stored element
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

extern TJwwList<TJwwEntRef> EntOrder;
#define JWW_DECLARE_LIST(kind, code, record, list, name) extern TJwwList<record> list;
JWW_ELEMENT_LISTS(JWW_DECLARE_LIST)
#undef JWW_DECLARE_LIST

// ---- Output buffer -------------------------------------------------------------

// One buffered output line: at most 255 bytes, no line end. Its bytes stay where they
// are until the buffer is released.
struct TJwwOutLine {
  std::string_view Text;
};

// The output buffer, read like a list: the lines in the order they were added, only
// by AddOutLine, or ReserveOutLine and CommitOutLine.
class TJwwOutBuffer {
 public:
  std::int32_t Count() const noexcept;
  // Line i, for 0 <= i < Count(); not checked. Lines read in order are found fastest;
  // not to be called from two threads at once.
  TJwwOutLine operator[](std::int32_t i) const noexcept;
  // Empties the buffer and gives all its storage back.
  void Release() noexcept;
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
enum class [[nodiscard]] TJwwLoadResult : std::uint8_t{
    Loaded,   NoFile, Failed, InUse,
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
enum class [[nodiscard]] TJwwSaveResult : std::uint8_t{
    Saved,
    NoSpace,      // the drive is full, or a file-size limit was reached
    NotWritable,  // neither a new file nor the file itself may be written there
    InUse,        // another program kept the file from being replaced for about a second
    Failed,       // anything else (a folder at the name, a missing folder, ...)
    PartWritten,  // failed part-way writing in place, and not removable: a cut file stays
};
TJwwSaveResult WriteJwwFile(const std::filesystem::path& path);

// The `mode` of OutPenColor and OutLineType: the number as the host writes it, or the
// short numbering MapPenColor and MapLineType turn into the host's.
enum TJwwOutMode : std::int32_t {
  omAsIs = 0,    // the host's own number (an element's head, a first-seen value)
  omMapped = 1,  // 1 to 9 as they are, 10 on mapped; 0 or less the first-seen value
};

void ResetOutAttr();
void OutLayerGroup(std::int32_t layerGroup);
void OutLayer(std::int32_t layer);
void OutPenColor(std::int32_t color, std::int32_t mode);
void OutLineType(std::int32_t lineType, std::int32_t mode);
void OutLineWidth(std::int32_t lineWidth);
// True when it wrote the segment; false when it dropped one shorter than 1e-8 both
// ways or with a coordinate that is not finite.
bool OutLine(double x1, double y1, double x2, double y2);
std::int32_t MapPenColor(std::int32_t color);
std::int32_t MapLineType(std::int32_t lineType);

// ---- Element emitters ------------------------------------------------------------
// Each writes one element line (OutLineText three) in the form the reader reads, its
// numbers through FloatText, in the attributes written last; none writes an attribute.
// What an emitter did; only Written and TextCut wrote anything.
enum class [[nodiscard]] TJwwOutResult : std::uint8_t{
    Written,
    TextCut,    // written, the text cut at a character boundary to fit a line of 255 bytes
    Dropped,    // OutLine: a segment shorter than 1e-8 both ways
    NotFinite,  // a number is infinite or not a number, which the host reads as 0
    QuoteEnd,  // the text is empty or ends with a double quote: the line would take the next one in
    BadByte,   // a text or name holds a byte the reader drops or splits at (see the reference)
    TooLong,   // a block name or font that does not fit a line of 255 bytes
    BadKind,   // a text kind outside 0 to 9, or an EntOrder entry that names no element
    FontKept,  // OutEnt: written, in the font in force; no command carries the record's font
};

// "ci x y r": a circle (kind 2).
TJwwOutResult OutCircle(double x, double y, double r);
// "ci" and seven numbers (kind 3), in the record's order.
TJwwOutResult OutArc(const std::array<double, 7>& nums);
// A text command ("ch", "cv", "cs", ... by textKind 0 to 9, kind 4): four numbers and
// the text after a double quote. The text is code page 932 bytes (Utf8ToJwwText).
TJwwOutResult OutText(std::int32_t textKind, const std::array<double, 4>& nums,
                      std::string_view text);
// "pt x y" (kind 5) and "pt", four numbers and an integer (kind 6).
TJwwOutResult OutPoint(double x, double y);
TJwwOutResult OutPointEx(const std::array<double, 4>& nums, std::int32_t int5);
// The line-and-text pair (kind 7): "msg", the segment, then "cs" with the text.
TJwwOutResult OutLineText(const std::array<double, 4>& line, const std::array<double, 4>& nums,
                          std::string_view text);
// "BL x y name" (kind 8): the name is one token.
TJwwOutResult OutBlock(double x, double y, std::string_view name);
// "sl" with two, three or four corners (kinds 9 to 11), x and y of each in turn. The
// reader stores corners that coincide as a shape of fewer.
TJwwOutResult OutSolid(const std::array<double, 4>& corners);
TJwwOutResult OutSolid(const std::array<double, 6>& corners);
TJwwOutResult OutSolid(const std::array<double, 8>& corners);
// "sc" and "se" (seven numbers and an integer), "so" and "sg" (eight numbers).
TJwwOutResult OutSc(const std::array<double, 7>& nums, std::int32_t int8);
TJwwOutResult OutSe(const std::array<double, 7>& nums, std::int32_t int8);
TJwwOutResult OutSo(const std::array<double, 8>& nums);
TJwwOutResult OutSg(const std::array<double, 8>& nums);
// A segment as the bare line form, whatever its length (OutLine drops short ones).
TJwwOutResult OutSegment(double x1, double y1, double x2, double y2);

// ---- Records written back ----------------------------------------------------------
// One record as the reader would store it again: the commands its head and fields
// carry, each only when it differs from what the output gave last, then its element.
// Not carried: PickNo; a text's Width, Height, Spacing and Lc for text types 1 to 10
// (the host's table gives them); PlNo's number (its polyline is carried: lines of one
// number in a row stay one polyline); a line width outside 0 to 30000 (written as 0).
TJwwOutResult OutEnt(const TJwwEntLine& e);
TJwwOutResult OutEnt(const TJwwEntCircle& e);
TJwwOutResult OutEnt(const TJwwEntArc& e);
TJwwOutResult OutEnt(const TJwwEntText& e);
TJwwOutResult OutEnt(const TJwwEntPoint& e);
TJwwOutResult OutEnt(const TJwwEntPointEx& e);
TJwwOutResult OutEnt(const TJwwEntMsg& e);
TJwwOutResult OutEnt(const TJwwEntBlk& e);
TJwwOutResult OutEnt(const TJwwEntSolid2& e);
TJwwOutResult OutEnt(const TJwwEntSolid3& e);
TJwwOutResult OutEnt(const TJwwEntSolid4& e);
TJwwOutResult OutEnt(const TJwwEntSc& e);
TJwwOutResult OutEnt(const TJwwEntSe& e);
TJwwOutResult OutEnt(const TJwwEntSo& e);
TJwwOutResult OutEnt(const TJwwEntSg& e);
// The element an EntOrder entry names; BadKind when it names none.
TJwwOutResult OutEntRef(const TJwwEntRef& ref);

// ---- Names of results ----------------------------------------------------------------

enum class TJwwLanguage : std::uint8_t { English, Japanese };
// A result's name for people, as UTF-8: "read to its end", "読み終えました", ...
std::string_view JwwResultName(TJwwLoadResult r,
                               TJwwLanguage lang = TJwwLanguage::English) noexcept;
std::string_view JwwResultName(TJwwSaveResult r,
                               TJwwLanguage lang = TJwwLanguage::English) noexcept;
std::string_view JwwResultName(TJwwOutResult r, TJwwLanguage lang = TJwwLanguage::English) noexcept;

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

// Texts for the writer: Unicode to code page 932, the exact inverse of JwwTextToUtf8
// for every character the code page has (where several pairs read as one character,
// the one Windows writes). A character without a form stops the conversion: the
// result names it and its position, and Text holds what came before it.
enum class [[nodiscard]] TJwwEncodeResult : std::uint8_t{
    Converted,
    NoCp932Form,  // Char has no code page 932 form
    NotUnicode,   // the bytes (or UTF-16 units) at Pos are no character; Char is -1
};
struct TJwwEncoded {
  std::string Text;  // code page 932 bytes
  TJwwEncodeResult Result = TJwwEncodeResult::Converted;
  std::size_t Pos = 0;    // where the character that stopped it begins, in bytes or units
  std::int32_t Char = 0;  // that character's code point
};
TJwwEncoded Utf8ToJwwText(std::string_view utf8);
// For Windows callers: UTF-16, as a wchar_t string there.
TJwwEncoded Utf16ToJwwText(std::u16string_view utf16);
std::string_view JwwResultName(TJwwEncodeResult r,
                               TJwwLanguage lang = TJwwLanguage::English) noexcept;

// Appends code point `c` (0 to 0x10FFFF, not a surrogate) as UTF-8.
void AppendUtf8(std::string& out, std::int32_t c);

}  // namespace JwwGaibu
