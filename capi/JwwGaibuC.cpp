// The C interface over the exchange-file module: every call checks its arguments,
// copies into the caller's memory and turns whatever the module throws into a result
// code, so that no exception, allocation or C++ object reaches the caller.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "JwwGaibu/JwwGaibu.h"
#include "capi/jwwgaibu.h"

using namespace JwwGaibu;

namespace {

// ---- Records: the module's and the C structs, both ways --------------------------------

// The fields a record and its C struct share by name, beside the head.
#define JWW_C_HEAD_FIELDS(F) F(PickNo) F(Lg) F(Ly) F(Lc) F(Lt) F(Lw) F(ZFlags)
#define JWW_C_LINE_FIELDS(F) F(PlNo) F(X1) F(Y1) F(X2) F(Y2)
// Each longer list is built on a shorter one, so a change here reaches every record that uses any
// of the JWW_C_NUMS lists, in both directions of the conversion.
#define JWW_C_NUMS2(F) F(Num1) F(Num2)
#define JWW_C_NUMS3(F) JWW_C_NUMS2(F) F(Num3)
#define JWW_C_NUMS4(F) JWW_C_NUMS3(F) F(Num4)
#define JWW_C_NUMS7(F) JWW_C_NUMS4(F) F(Num5) F(Num6) F(Num7)
#define JWW_C_NUMS8(F) JWW_C_NUMS7(F) F(Num8)
#define JWW_C_TEXT_FIELDS(F) \
  F(TextKind) F(TextColor) F(TypeNo) F(Width) F(Height) F(Spacing) JWW_C_NUMS4(F)
#define JWW_C_POINT_EX_FIELDS(F) JWW_C_NUMS4(F) F(Int5)
#define JWW_C_SOLID2_FIELDS(F) F(Color) F(X1) F(Y1) F(X2) F(Y2)
#define JWW_C_SOLID3_FIELDS(F) JWW_C_SOLID2_FIELDS(F) F(X3) F(Y3)
#define JWW_C_SOLID4_FIELDS(F) JWW_C_SOLID3_FIELDS(F) F(X4) F(Y4)
#define JWW_C_SC_FIELDS(F) F(Color) JWW_C_NUMS7(F) F(Int8)
#define JWW_C_SO_FIELDS(F) F(Color) JWW_C_NUMS8(F)

// Each record: its C struct and its fields. X(record, C struct, fields).
#define JWW_C_RECORDS(X)                               \
  X(TJwwEntLine, JwwLine, JWW_C_LINE_FIELDS)           \
  X(TJwwEntCircle, JwwCircle, JWW_C_NUMS3)             \
  X(TJwwEntArc, JwwArc, JWW_C_NUMS7)                   \
  X(TJwwEntText, JwwText, JWW_C_TEXT_FIELDS)           \
  X(TJwwEntPoint, JwwPoint, JWW_C_NUMS2)               \
  X(TJwwEntPointEx, JwwPointEx, JWW_C_POINT_EX_FIELDS) \
  X(TJwwEntBlk, JwwBlock, JWW_C_NUMS2)                 \
  X(TJwwEntSolid2, JwwSolid2, JWW_C_SOLID2_FIELDS)     \
  X(TJwwEntSolid3, JwwSolid3, JWW_C_SOLID3_FIELDS)     \
  X(TJwwEntSolid4, JwwSolid4, JWW_C_SOLID4_FIELDS)     \
  X(TJwwEntSc, JwwSc, JWW_C_SC_FIELDS)                 \
  X(TJwwEntSe, JwwSe, JWW_C_SC_FIELDS)                 \
  X(TJwwEntSo, JwwSo, JWW_C_SO_FIELDS)                 \
  X(TJwwEntSg, JwwSg, JWW_C_SO_FIELDS)

// Both macros expect a module record named e and a C struct named c in the scope where they
// expand. A field must have the same name on both sides.
#define JWW_C_TO(field) c.field = e.field;
#define JWW_C_FROM(field) e.field = c.field;

void ToC(const TJwwEntHead& e, JwwHead& c) {
  JWW_C_HEAD_FIELDS(JWW_C_TO)
}
void FromC(const JwwHead& c, TJwwEntHead& e){JWW_C_HEAD_FIELDS(JWW_C_FROM)}

// The texts' lengths in the file's bytes; a block name may pass 2 GB, the count not.
std::int32_t Length(const std::string& s) {
  // A string of 3,000,000,000 bytes is told as 2147483647 rather than wrapping to a negative
  // number.
  return s.size() > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(s.size());
}
// The C structs carry no text, only its length as the module stores it. The length that
// jww_record_text tells for JWW_UTF8 is that of the converted text and can differ.
void Lengths(const TJwwEntText& e, JwwText& c) {
  c.FontLength = Length(e.Font);
  c.TextLength = Length(e.Text);
}
void Lengths(const TJwwEntBlk& e, JwwBlock& c) {
  c.NameLength = Length(e.Name);
}
// The fallback for records without texts. Overload resolution prefers the two plain functions
// above for text and block records, so the generated ToC can call Lengths for every record alike.
void Lengths(const auto&, auto&) {}

// Makes the pair of conversions for one record. The C struct starts zeroed, so a member outside
// the field list reads as 0. FromC ignores the length members and leaves the strings of e alone;
// RecordOf fills those from separate arguments.
#define JWW_C_CONVERT(record, cstruct, FIELDS) \
  cstruct ToC(const record& e) {               \
    cstruct c{};                               \
    ToC(e.Head, c.Head);                       \
    FIELDS(JWW_C_TO)                           \
    Lengths(e, c);                             \
    return c;                                  \
  }                                            \
  void FromC(const cstruct& c, record& e) {    \
    FromC(c.Head, e.Head);                     \
    FIELDS(JWW_C_FROM)                         \
  }
// The definitions have to come before the TJwwEntMsg conversions and CRecord below, which call
// them.
JWW_C_RECORDS(JWW_C_CONVERT)
#undef JWW_C_CONVERT

JwwRef ToC(const TJwwEntRef& r) {
  // This goes one way only: a reference into a list cannot be emitted, and jww_out_record refuses
  // it.
  return {r.Kind, r.Index};
}
// The record holds a complete line and a complete text, each with a head of its own beside the
// record's head, so three heads are converted here.
JwwLineText ToC(const TJwwEntMsg& e) {
  JwwLineText c{};
  ToC(e.Head, c.Head);
  c.LinePart = ToC(e.LinePart);
  c.TextPart = ToC(e.TextPart);
  return c;
}
void FromC(const JwwLineText& c, TJwwEntMsg& e) {
  FromC(c.Head, e.Head);
  FromC(c.LinePart, e.LinePart);
  FromC(c.TextPart, e.TextPart);
}

// The C struct of a module record, taken from the return type of its ToC. An unqualified call in a
// template finds only overloads declared above it, so the ToC of a new record must stand before
// this line.
template <class R>
using CRecord = decltype(ToC(std::declval<const R&>()));

// f(list) with the list of `kind` 0 to 15; JWW_BAD_KIND for any other.
template <class F>
int WithList(int kind, F&& f) {
  // The lists have different record types, so f is instantiated once for each and its body must
  // compile for all of them. That is why callers choose fields with if constexpr. For an unknown
  // kind f is not called at all.
  switch (kind) {
    case JWW_ORDER:
      return f(EntOrder);
#define JWW_C_LIST(kind, code, record, list, name) \
  case code:                                       \
    return f(list);
      JWW_ELEMENT_LISTS(JWW_C_LIST)
#undef JWW_C_LIST
    default:
      return JWW_BAD_KIND;
  }
}

template <class R>
int CopyRecords(const TJwwList<R>& list, std::int32_t first, std::int32_t count, void* out,
                std::size_t outSize) {
  using C = CRecord<R>;
  // The test subtracts because first + count could overflow. With 10 records, first 8 and count 3
  // fail since 3 > 10 - 8, while first 10 with count 0 passes. The check of first comes before the
  // subtraction and keeps its result from being negative.
  if (first < 0 || count < 0 || first > list.Count() || count > list.Count() - first) {
    return JWW_BAD_INDEX;
  }
  // An empty range succeeds even with a null buffer, so this must stay ahead of the pointer test.
  if (count == 0) return JWW_OK;
  if (out == nullptr) return JWW_NULL_POINTER;
  // Dividing avoids the overflow that count * sizeof(C) could have. If C were 40 bytes, a buffer
  // of 100 would hold 100 / 40 = 2 records and a count of 3 would be refused. Nothing is copied
  // unless all the records fit.
  if (outSize / sizeof(C) < static_cast<std::size_t>(count)) return JWW_SHORT_BUFFER;
  // Byte by byte into the caller's memory: it need not be aligned for C.
  auto* bytes = static_cast<unsigned char*>(out);
  for (std::int32_t i = 0; i < count; ++i) {
    const C c = ToC(list[first + i]);
    std::memcpy(bytes + static_cast<std::size_t>(i) * sizeof(C), &c, sizeof(C));
  }
  return JWW_OK;
}

// ---- Results ----------------------------------------------------------------------

// The C code of each module result, in the order of the enumeration's values.
constexpr int kLoadCodes[] = {JWW_OK, JWW_NO_FILE, JWW_LOAD_FAILED, JWW_LOAD_IN_USE,
                              JWW_NOT_A_FILE};
constexpr int kSaveCodes[] = {JWW_OK,          JWW_NO_SPACE,    JWW_NOT_WRITABLE,
                              JWW_SAVE_IN_USE, JWW_SAVE_FAILED, JWW_PART_WRITTEN};
constexpr int kOutCodes[] = {JWW_OK,         JWW_TEXT_CUT,      JWW_DROPPED,
                             JWW_NOT_FINITE, JWW_QUOTE_END,     JWW_BAD_BYTE,
                             JWW_TOO_LONG,   JWW_BAD_TEXT_KIND, JWW_FONT_KEPT};
constexpr int kEncodeCodes[] = {JWW_OK, JWW_NO_CP932_FORM, JWW_NOT_UTF8};
// These checks compare only the lengths: the last enumerator's value plus one must equal the
// number of codes, as 4 + 1 = 5 for the load results. They do not see the order, so a value
// inserted in an enumeration needs its code at the same position in the table.
static_assert(std::size(kLoadCodes) == static_cast<std::size_t>(TJwwLoadResult::NotAFile) + 1);
static_assert(std::size(kSaveCodes) == static_cast<std::size_t>(TJwwSaveResult::PartWritten) + 1);
static_assert(std::size(kOutCodes) == static_cast<std::size_t>(TJwwOutResult::FontKept) + 1);
static_assert(std::size(kEncodeCodes) ==
              static_cast<std::size_t>(TJwwEncodeResult::NotUnicode) + 1);

template <class E, std::size_t N>
int CodeOf(const int (&codes)[N], E r) {
  // The enumerator is the index itself and is not checked, so r must be one of the enumeration's
  // declared values.
  return codes[static_cast<std::size_t>(r)];
}

// The name of the first module result (after OK) whose code is rc; empty when none.
template <class E, std::size_t N>
std::string_view NameOf(const int (&codes)[N], int rc, TJwwLanguage lang) {
  // Index 0 is JWW_OK in each table. It is left out because jww_result_text answers it from
  // kOwnNames before it comes here.
  for (std::size_t i = 1; i < N; ++i) {
    if (codes[i] == rc) return JwwResultName(static_cast<E>(i), lang);
  }
  return {};
}

struct TCodeName {
  int Rc;
  const char* English;
  const char* Japanese;
};
// The codes of the C layer's own.
constexpr TCodeName kOwnNames[] = {
    {JWW_OK, "done", "完了しました"},
    {JWW_NULL_POINTER, "a null pointer was given", "ヌルポインタが渡されました"},
    {JWW_SHORT_BUFFER, "the buffer is too small", "バッファが小さすぎます"},
    {JWW_BAD_KIND, "no such kind of element", "その種類の要素はありません"},
    {JWW_BAD_INDEX, "the index is outside the list", "番号が範囲外です"},
    {JWW_BAD_FIELD, "no such field, form or language", "その項目・形式・言語はありません"},
    {JWW_NO_MEMORY, "out of memory", "メモリが足りません"},
    {JWW_NO_PATH, "the running program's folder is unknown",
     "実行中のプログラムのフォルダがわかりません"},
    {JWW_INTERNAL, "an unexpected failure inside the library",
     "ライブラリ内部の予期しない失敗です"},
};

// ---- Calls --------------------------------------------------------------------------

// f() with whatever it throws as a code: the caller is C and cannot take an exception.
template <class F>
int Guard(F&& f) noexcept {
  // The function is noexcept, so an exception that got past these handlers would end the process.
  // The handlers only return a constant and need no memory themselves, which matters after a
  // bad_alloc.
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return JWW_NO_MEMORY;
  } catch (...) {
    return JWW_INTERNAL;
  }
}

// The overloads of Code pick the table by the result's type, so a caller need not name it and
// cannot pair a result with the wrong table.
int Code(TJwwOutResult r) {
  return CodeOf(kOutCodes, r);
}
int Code(TJwwLoadResult r) {
  return CodeOf(kLoadCodes, r);
}
int Code(TJwwSaveResult r) {
  return CodeOf(kSaveCodes, r);
}

// A text into the caller's buffer with a 0 byte after it, its length told in any case.
template <class Ch>
int GiveText(std::basic_string_view<Ch> text, Ch* buf, std::size_t size, std::size_t* length) {
  // The length is set before any check, so a caller can pass a null buffer with size 0, get
  // JWW_SHORT_BUFFER, and allocate from the length told. It counts units of Ch without the closing
  // 0.
  if (length != nullptr) *length = text.size();
  if (buf == nullptr && size != 0) return JWW_NULL_POINTER;
  // The closing 0 needs a place too: 5 characters need a size of 6, and even an empty text needs
  // 1. Past this line size is at least 1, so buf is known not to be null.
  if (size <= text.size()) return JWW_SHORT_BUFFER;
  std::memcpy(buf, text.data(), text.size() * sizeof(Ch));
  buf[text.size()] = Ch{};
  return JWW_OK;
}

int GiveModuleText(std::string_view text, int form, char* buf, std::size_t size,
                   std::size_t* length) {
  if (form == JWW_BYTES) return GiveText(text, buf, size, length);
  if (form != JWW_UTF8) return JWW_BAD_FIELD;
  // The converted string must live until GiveText has copied from the view on it. The length told
  // is then that of the UTF-8 form.
  const std::string utf8 = JwwTextToUtf8(text);
  return GiveText(std::string_view(utf8), buf, size, length);
}

// The path from UTF-8, whatever the system's code page.
std::filesystem::path PathOf(const char* utf8) {
  // The pointer must not be null; the callers make sure of it by running ValidPath first. The
  // char8_t type is what tells std::filesystem that the bytes are UTF-8.
  const std::string_view s(utf8);
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

// A UTF-8 path the module can use: JWW_NOT_UTF8 for one that is not.
int ValidPath(const char* utf8) {
  if (utf8 == nullptr) return JWW_NULL_POINTER;
  // A path may hold characters code page 932 has not; only bytes that are no UTF-8
  // make it unusable. The conversion stops at the first such character or byte, so a
  // character without a form is passed by and the rest looked at on its own.
  std::string_view rest(utf8);
  // Each pass either returns or drops at least one byte from the front of rest, so the loop ends.
  for (;;) {
    const TJwwEncoded e = Utf8ToJwwText(rest);
    if (e.Result == TJwwEncodeResult::Converted) return JWW_OK;
    if (e.Result == TJwwEncodeResult::NotUnicode) return JWW_NOT_UTF8;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. For a three-byte character at Pos 4,
    // n grows from 1 to 3 and the next pass starts 7 bytes further on.
    std::size_t n = 1;  // the UTF-8 length of the character that stopped it
    while (e.Pos + n < rest.size() &&
           (static_cast<unsigned char>(rest[e.Pos + n]) & 0xC0) == 0x80) {
      ++n;
    }
    rest.remove_prefix(e.Pos + n);
  }
}

// Text for an emitter: code page 932 from UTF-8.
int Encode(const char* utf8, std::string& out) {
  if (utf8 == nullptr) return JWW_NULL_POINTER;
  TJwwEncoded e = Utf8ToJwwText(utf8);
  if (e.Result != TJwwEncodeResult::Converted) return CodeOf(kEncodeCodes, e.Result);
  // The output is assigned only on success; after an error code the caller's string is as it was.
  out = std::move(e.Text);
  return JWW_OK;
}

template <std::size_t N>
std::array<double, N> Nums(const double* p) {
  std::array<double, N> a{};
  // Reads N doubles from p and cannot check that they are there, so the caller's array must hold
  // at least N. Copying the bytes puts no demand on the array's alignment.
  std::memcpy(a.data(), p, sizeof(a));
  return a;
}

JwwTextType ToC(const TJwwTextType& t) {
  // The fifth member is given as 0 and is not taken from the module's record.
  return {t.Width, t.Height, t.Spacing, t.Color, 0};
}

// The struct is filled in a local and copied out whole, so a refused call leaves the caller's
// memory untouched. A size above sizeof(C) is accepted and the bytes beyond are not written.
// Callers run this outside Guard, so fill must not throw.
template <class C, class F>
int GiveStruct(C* out, std::size_t size, F&& fill) {
  if (out == nullptr) return JWW_NULL_POINTER;
  if (size < sizeof(C)) return JWW_SHORT_BUFFER;
  C c{};
  fill(c);
  std::memcpy(out, &c, sizeof(C));
  return JWW_OK;
}

// A caller's record as the module's, its texts from UTF-8 (the font in force when none).
template <class R>
int RecordOf(const void* record, const char* text, const char* font, R& e) {
  CRecord<R> c;
  std::memcpy(&c, record, sizeof c);  // the caller's memory need not be aligned
  FromC(c, e);
  // The branches are chosen at compile time because Name, Text and Font exist only in some of the
  // records.
  if constexpr (std::is_same_v<R, TJwwEntBlk>) {
    // Encode refuses a null pointer, so a block must come with a name, just as the text records
    // below must come with a text.
    return Encode(text, e.Name);
  } else if constexpr (std::is_same_v<R, TJwwEntText> || std::is_same_v<R, TJwwEntMsg>) {
    // Binds to the text record itself or to the text part of a TJwwEntMsg, so that the lines below
    // fill both in the same way.
    TJwwEntText& t = [&]() -> TJwwEntText& {
      if constexpr (std::is_same_v<R, TJwwEntMsg>) {
        return e.TextPart;
      } else {
        return e;
      }
    }();
    if (const int rc = Encode(text, t.Text); rc != JWW_OK) return rc;
    if (font == nullptr) {
      // CurFont is already in the module's own encoding and is copied without passing through
      // Encode.
      t.Font = CurFont;
      return JWW_OK;
    }
    return Encode(font, t.Font);
  } else {
    (void)text;
    (void)font;
    // Records without strings ignore both texts, null or not.
    return JWW_OK;
  }
}

}  // namespace

extern "C" {

int JWW_CALL jww_version_number(void) {
  return JWW_VERSION_NUMBER;
}
const char* JWW_CALL jww_version(void) {
  return JWW_VERSION_STRING;
}

// The layer's own codes are searched first, then the four module tables. The pointer returned is
// to a literal, so the caller must not free it. Any language other than JWW_JAPANESE gives
// English, and an unknown code still gives a text rather than null.
const char* JWW_CALL jww_result_text(int rc, int language) {
  const bool japanese = language == JWW_JAPANESE;
  for (const TCodeName& n : kOwnNames) {
    if (n.Rc == rc) return japanese ? n.Japanese : n.English;
  }
  const TJwwLanguage lang = japanese ? TJwwLanguage::Japanese : TJwwLanguage::English;
  // The module's names are literals: each view ends where its 0 byte is.
  for (const std::string_view name :
       {NameOf<TJwwLoadResult>(kLoadCodes, rc, lang), NameOf<TJwwSaveResult>(kSaveCodes, rc, lang),
        NameOf<TJwwOutResult>(kOutCodes, rc, lang),
        NameOf<TJwwEncodeResult>(kEncodeCodes, rc, lang)}) {
    if (!name.empty()) return name.data();
  }
  return japanese ? "不明な結果コードです" : "an unknown result code";
}

size_t JWW_CALL jww_record_size(int kind) {
  // The list serves only for its record type. An unknown kind never reaches the lambda, so the
  // size stays 0.
  std::size_t size = 0;
  (void)WithList(kind, [&](const auto& list) -> int {
    using R = typename std::remove_cvref_t<decltype(list)>::value_type;
    size = sizeof(CRecord<R>);
    return JWW_OK;
  });
  return size;
}

int JWW_CALL jww_count(int kind, int32_t* count) {
  // When the kind is unknown, the caller's count is left unchanged.
  if (count == nullptr) return JWW_NULL_POINTER;
  return WithList(kind, [&](const auto& list) -> int {
    *count = list.Count();
    return JWW_OK;
  });
}

int JWW_CALL jww_records(int kind, int32_t first, int32_t count, void* out, size_t out_size) {
  // This runs outside Guard, so the ToC conversions must not throw. They copy numbers and string
  // lengths, not the strings.
  return WithList(kind, [&](const auto& list) -> int {
    return CopyRecords(list, first, count, out, out_size);
  });
}

int JWW_CALL jww_record_text(int kind, int32_t index, int field, int form, char* buf, size_t size,
                             size_t* length) {
  return Guard([&]() -> int {
    // Points into the model and stays null when the record has no such field. The lambda only
    // finds the string; the copy is made afterwards, once for all kinds.
    const std::string* text = nullptr;
    int rc = WithList(kind, [&](const auto& list) -> int {
      if (index < 0 || index >= list.Count()) return JWW_BAD_INDEX;
      const auto& e = list[index];
      using R = std::remove_cvref_t<decltype(e)>;
      // Set for a text record and for the text part of a TJwwEntMsg, so one pair of tests below
      // serves both.
      const TJwwEntText* t = nullptr;
      if constexpr (std::is_same_v<R, TJwwEntText>) t = &e;
      if constexpr (std::is_same_v<R, TJwwEntMsg>) t = &e.TextPart;
      if constexpr (std::is_same_v<R, TJwwEntBlk>) {
        if (field == JWW_FIELD_NAME) text = &e.Name;
      }
      if (t != nullptr && field == JWW_FIELD_TEXT) text = &t->Text;
      if (t != nullptr && field == JWW_FIELD_FONT) text = &t->Font;
      // Asking a line for its font, or an entry of the order list for any field, ends here with
      // JWW_BAD_FIELD.
      return text != nullptr ? JWW_OK : JWW_BAD_FIELD;
    });
    if (rc != JWW_OK) return rc;
    return GiveModuleText(*text, form, buf, size, length);
  });
}

int JWW_CALL jww_header(JwwHeader* out, size_t size) {
  return GiveStruct(out, size, [](JwwHeader& h) {
    h.HkValue = HkValue;
    // The sizes of these copies come from the C arrays, so the module's arrays must be at least as
    // large. The loop over TextTypes is bounded by the module's array instead, and there the C
    // array must be the one that is large enough.
    std::memcpy(h.HsScales, HsScales.data(), sizeof h.HsScales);
    std::memcpy(h.HzsValues, HzsValues.data(), sizeof h.HzsValues);
    std::memcpy(h.HnValues, HnValues.data(), sizeof h.HnValues);
    for (std::size_t i = 0; i < TextTypes.size(); ++i) h.TextTypes[i] = ToC(TextTypes[i]);
    h.BzFlag = BzFlag ? 1 : 0;
    h.HpCount = HpCount;
    std::memcpy(h.LgValues, LgValues.data(), sizeof h.LgValues);
    std::memcpy(h.LyValues, LyValues.data(), sizeof h.LyValues);
  });
}

int JWW_CALL jww_first(JwwFirst* out, size_t size) {
  return GiveStruct(out, size, [](JwwFirst& f) {
    // The values are matched by position, so their order must follow the members of JwwFirst.
    f = {FirstLg, FirstLy, FirstLc, FirstLt, FirstLw, FirstTextType, ToC(FirstCustomTextType)};
  });
}

int JWW_CALL jww_picked(int32_t slot, JwwPicked* out, size_t size) {
  // Slots count from 0. The sign is tested before the cast, which would turn a negative slot into
  // a huge number.
  if (slot < 0 || static_cast<std::size_t>(slot) >= HpPoints.size()) return JWW_BAD_INDEX;
  return GiveStruct(out, size, [&](JwwPicked& p) {
    const TJwwHpPoint& h = HpPoints[static_cast<std::size_t>(slot)];
    // A slot that was not picked is no error: the call succeeds and the first member is 0.
    p = {h.Picked ? 1 : 0, h.PickKind, h.X, h.Y};
  });
}

int JWW_CALL jww_header_text(int which, int32_t index, int form, char* buf, size_t size,
                             size_t* length) {
  return Guard([&]() -> int {
    // A negative index turns into a huge value here, so the cases that use i test index < 0 first.
    // The file name and the first font ignore the index.
    const auto i = static_cast<std::size_t>(index);
    const std::string* text = nullptr;
    switch (which) {
      case JWW_FILE_NAME:
        text = &JwwFileName;
        break;
      case JWW_FIRST_FONT:
        text = &FirstFont;
        break;
      case JWW_GROUP_NAME:
        if (index < 0 || i >= LgNames.size()) return JWW_BAD_INDEX;
        text = &LgNames[i];
        break;
      case JWW_LAYER_NAME:
        if (index < 0 || i >= LyNames.size()) return JWW_BAD_INDEX;
        text = &LyNames[i];
        break;
      default:
        return JWW_BAD_FIELD;
    }
    return GiveModuleText(*text, form, buf, size, length);
  });
}

int JWW_CALL jww_reset(void) {
  return Guard([]() -> int {
    ResetJwwData();
    return JWW_OK;
  });
}

int JWW_CALL jww_free(void) {
  return Guard([]() -> int {
    // A reset gives back everything FreeJwwData does and leaves a model every call may
    // read again.
    ResetJwwData();
    return JWW_OK;
  });
}

int JWW_CALL jww_load(const char* path) {
  return Guard([&]() -> int {
    // The path is checked before the reset, so a null or malformed path leaves the present model
    // in place. A read that fails later does not, because the reset has already happened.
    if (const int rc = ValidPath(path); rc != JWW_OK) return rc;
    ResetJwwData();
    return Code(ReadJwwFile(PathOf(path)));
  });
}

int JWW_CALL jww_save(const char* path) {
  return Guard([&]() -> int {
    if (const int rc = ValidPath(path); rc != JWW_OK) return rc;
    return Code(WriteJwwFile(PathOf(path)));
  });
}

int JWW_CALL jww_exchange_path(char* buf, size_t size, size_t* length) {
  return Guard([&]() -> int {
    const std::filesystem::path p = JwwExchangePath();
    // An empty path is how the module's failure to find the folder shows here; it gets a code of
    // its own instead of an empty text.
    if (p.empty()) return JWW_NO_PATH;
    const std::u8string s = p.u8string();
    return GiveText(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()), buf, size,
                    length);
  });
}

#ifdef _WIN32
int JWW_CALL jww_load_w(const wchar_t* path) {
  return Guard([&]() -> int {
    // A wide path needs no UTF-8 check, only the null test, which again comes before the reset.
    if (path == nullptr) return JWW_NULL_POINTER;
    ResetJwwData();
    return Code(ReadJwwFile(std::filesystem::path(path)));
  });
}

int JWW_CALL jww_save_w(const wchar_t* path) {
  return Guard([&]() -> int {
    if (path == nullptr) return JWW_NULL_POINTER;
    return Code(WriteJwwFile(std::filesystem::path(path)));
  });
}

int JWW_CALL jww_exchange_path_w(wchar_t* buf, size_t size, size_t* length) {
  return Guard([&]() -> int {
    const std::filesystem::path p = JwwExchangePath();
    if (p.empty()) return JWW_NO_PATH;
    // On Windows the native form is a wide string, so the size and length here count wchar_t
    // units, not bytes.
    return GiveText(std::wstring_view(p.native()), buf, size, length);
  });
}
#endif

int JWW_CALL jww_out_count(int32_t* count) {
  if (count == nullptr) return JWW_NULL_POINTER;
  *count = OutLines.Count();
  return JWW_OK;
}

// ---- Emitters ------------------------------------------------------------------------

int JWW_CALL jww_reset_out_attr(void) {
  return Guard([]() -> int {
    ResetOutAttr();  // sets the current font, a string
    return JWW_OK;
  });
}

// The body of a call whose emitter gives nothing to report: the code is JWW_OK unless the emitter
// throws.
#define JWW_C_ATTR(call, ...) \
  return Guard([&]() -> int { \
    call(__VA_ARGS__);        \
    return JWW_OK;            \
  })

int JWW_CALL jww_out_layer_group(int32_t group) {
  JWW_C_ATTR(OutLayerGroup, group);
}
int JWW_CALL jww_out_layer(int32_t layer) {
  JWW_C_ATTR(OutLayer, layer);
}
int JWW_CALL jww_out_pen_color(int32_t color, int32_t mode) {
  JWW_C_ATTR(OutPenColor, color, mode);
}
int JWW_CALL jww_out_line_type(int32_t line_type, int32_t mode) {
  JWW_C_ATTR(OutLineType, line_type, mode);
}
int JWW_CALL jww_out_line_width(int32_t width) {
  JWW_C_ATTR(OutLineWidth, width);
}
#undef JWW_C_ATTR

int32_t JWW_CALL jww_map_pen_color(int32_t color) {
  return MapPenColor(color);
}
int32_t JWW_CALL jww_map_line_type(int32_t line_type) {
  return MapLineType(line_type);
}

int JWW_CALL jww_out_line(double x1, double y1, double x2, double y2) {
  return Guard([&]() -> int {
    if (OutLine(x1, y1, x2, y2)) return JWW_OK;
    // OutLine drops a short segment and one that is not finite alike: tell them apart.
    for (const double d : {x1, y1, x2, y2}) {
      // One NaN or infinity among the four numbers is enough for JWW_NOT_FINITE; with four finite
      // numbers the segment was dropped for its length.
      if (!std::isfinite(d)) return JWW_NOT_FINITE;
    }
    return JWW_DROPPED;
  });
}

// An emitter's call with the module's result as a code.
#define JWW_C_OUT(...) return Guard([&]() -> int { return Code(__VA_ARGS__); })
// The same, with its numbers from a caller's array that must not be null.
#define JWW_C_OUT_NUMS(nums, ...)                 \
  if ((nums) == nullptr) return JWW_NULL_POINTER; \
  JWW_C_OUT(__VA_ARGS__)

int JWW_CALL jww_out_segment(double x1, double y1, double x2, double y2) {
  JWW_C_OUT(OutSegment(x1, y1, x2, y2));
}
int JWW_CALL jww_out_circle(double x, double y, double r) {
  JWW_C_OUT(OutCircle(x, y, r));
}
int JWW_CALL jww_out_arc(const double* nums) {
  // The number in Nums is the count of doubles the caller must supply: 7 here, 4 for
  // jww_out_point_ex, 7 for sc and se, 8 for so and sg. Only a null pointer is detected, not an
  // array that is too short.
  JWW_C_OUT_NUMS(nums, OutArc(Nums<7>(nums)));
}
int JWW_CALL jww_out_point(double x, double y) {
  JWW_C_OUT(OutPoint(x, y));
}
int JWW_CALL jww_out_point_ex(const double* nums, int32_t int5) {
  JWW_C_OUT_NUMS(nums, OutPointEx(Nums<4>(nums), int5));
}
int JWW_CALL jww_out_sc(const double* nums, int32_t int8) {
  JWW_C_OUT_NUMS(nums, OutSc(Nums<7>(nums), int8));
}
int JWW_CALL jww_out_se(const double* nums, int32_t int8) {
  JWW_C_OUT_NUMS(nums, OutSe(Nums<7>(nums), int8));
}
int JWW_CALL jww_out_so(const double* nums) {
  JWW_C_OUT_NUMS(nums, OutSo(Nums<8>(nums)));
}
int JWW_CALL jww_out_sg(const double* nums) {
  JWW_C_OUT_NUMS(nums, OutSg(Nums<8>(nums)));
}
#undef JWW_C_OUT_NUMS
#undef JWW_C_OUT

int JWW_CALL jww_out_solid(const double* corners, int32_t corner_count) {
  if (corner_count < 2 || corner_count > 4) return JWW_BAD_INDEX;
  if (corners == nullptr) return JWW_NULL_POINTER;
  return Guard([&]() -> int {
    // Each corner is two doubles, so 2, 3 or 4 corners read 4, 6 or 8 numbers, and the array's
    // size selects the OutSolid overload. The range check above leaves only 4 for the default
    // case.
    switch (corner_count) {
      case 2:
        return Code(OutSolid(Nums<4>(corners)));
      case 3:
        return Code(OutSolid(Nums<6>(corners)));
      default:
        return Code(OutSolid(Nums<8>(corners)));
    }
  });
}

int JWW_CALL jww_out_text(int32_t text_kind, const double* nums, const char* text) {
  if (nums == nullptr) return JWW_NULL_POINTER;
  return Guard([&]() -> int {
    std::string bytes;
    // A null text, or one that cannot be converted, returns here before the emitter is called, so
    // nothing is put out for it.
    if (const int rc = Encode(text, bytes); rc != JWW_OK) return rc;
    return Code(OutText(text_kind, Nums<4>(nums), bytes));
  });
}

int JWW_CALL jww_out_line_text(const double* line, const double* nums, const char* text) {
  if (line == nullptr || nums == nullptr) return JWW_NULL_POINTER;
  return Guard([&]() -> int {
    std::string bytes;
    if (const int rc = Encode(text, bytes); rc != JWW_OK) return rc;
    // Both arrays must hold 4 doubles: the first gives the numbers of the line, the second those
    // of the text.
    return Code(OutLineText(Nums<4>(line), Nums<4>(nums), bytes));
  });
}

int JWW_CALL jww_out_block(double x, double y, const char* name) {
  return Guard([&]() -> int {
    std::string bytes;
    if (const int rc = Encode(name, bytes); rc != JWW_OK) return rc;
    return Code(OutBlock(x, y, bytes));
  });
}

int JWW_CALL jww_out_record(int kind, const void* record, size_t size, const char* text,
                            const char* font) {
  return Guard([&]() -> int {
    // The list only supplies the record type for this kind; its contents are not read. The record
    // comes wholly from the caller's arguments.
    return WithList(kind, [&](const auto& list) -> int {
      using R = typename std::remove_cvref_t<decltype(list)>::value_type;
      if constexpr (std::is_same_v<R, TJwwEntRef>) {
        return JWW_BAD_KIND;
      } else {
        if (record == nullptr) return JWW_NULL_POINTER;
        // A larger size is accepted, and only the first sizeof(CRecord<R>) bytes are read.
        if (size < sizeof(CRecord<R>)) return JWW_SHORT_BUFFER;
        R e{};
        if (const int rc = RecordOf(record, text, font, e); rc != JWW_OK) return rc;
        return Code(OutEnt(e));
      }
    });
  });
}

int JWW_CALL jww_out_stored(int kind, int32_t index) {
  // The range is tested before the cast below, so only kinds from JWW_LINE to JWW_SG become a
  // TJwwEntKind.
  if (kind < JWW_LINE || kind > JWW_SG) return JWW_BAD_KIND;
  return Guard([&]() -> int {
    TJwwOutResult r{};
    // The visitor hands the stored record to the OutEnt overload for its type and keeps the result
    // in r. When VisitEnt returns false, r holds no emitter's result and the index is reported
    // instead.
    if (!VisitEnt({static_cast<TJwwEntKind>(kind), index}, [&](const auto& e) { r = OutEnt(e); }))
      return JWW_BAD_INDEX;
    return Code(r);
  });
}

}  // extern "C"
