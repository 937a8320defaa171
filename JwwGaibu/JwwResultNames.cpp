// Names of the module's results for people: English and Japanese, as UTF-8.
#include <cstddef>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"

namespace JwwGaibu {

namespace {

// Turns a result code and a language into a short phrase to show a person. Each result enumeration
// has a constant table of English and Japanese pairs, and the overload for that enumeration passes
// its table to one shared lookup, which uses the code's number as the row. The views returned
// point at string literals, so they stay valid for the whole run and nobody frees them.
struct TNames {
  std::string_view English, Japanese;
};

// N is deduced from the table passed in, so the bound follows the table when rows are added.
template <class E, std::size_t N>
std::string_view NameOf(const TNames (&names)[N], E r, TJwwLanguage lang) noexcept {
  const auto i = static_cast<std::size_t>(r);
  // A negative value has become a huge index by now, so this one test catches both ends and gives
  // an empty view.
  if (i >= N) return {};
  // Any language value other than Japanese gets English.
  return lang == TJwwLanguage::Japanese ? names[i].Japanese : names[i].English;
}

// In the order of each enumeration's values.
constexpr TNames kLoadNames[] = {
    {"read to its end", "最後まで読みました"},
    {"no file at the name", "ファイルがありません"},
    {"the file could not be read whole", "ファイルを最後まで読めませんでした"},
    {"another program holds the file", "ほかのプログラムがファイルを使っています"},
    {"a folder, pipe or device stands at the name", "その名前はファイルではありません"},
};
// Five rows need NotAFile to be 4. Only the count is compared, so rows in the wrong order still
// compile.
static_assert(std::size(kLoadNames) == static_cast<std::size_t>(TJwwLoadResult::NotAFile) + 1);

constexpr TNames kSaveNames[] = {
    {"written", "書き込みました"},
    {"the drive is full", "ディスクがいっぱいです"},
    {"the file may not be written there", "そこには書き込めません"},
    {"another program holds the file", "ほかのプログラムがファイルを使っています"},
    {"the file could not be written", "ファイルを書き込めませんでした"},
    {"the write failed part-way and left a cut file",
     "書き込みが途中で失敗し、途中までのファイルが残りました"},
};
static_assert(std::size(kSaveNames) == static_cast<std::size_t>(TJwwSaveResult::PartWritten) + 1);

constexpr TNames kOutNames[] = {
    {"written", "書き出しました"},
    {"written, the text cut to fit a line", "文字列を行に収まるよう切って書き出しました"},
    {"a segment too short to draw: not written", "線が短すぎるため書き出しませんでした"},
    {"a number is not finite: not written", "数値が有限ではないため書き出しませんでした"},
    {"the text is empty or ends with a double quote: not written",
     "文字列が空か二重引用符で終わるため書き出しませんでした"},
    {"a byte the host cannot read back: not written",
     "読み戻せないバイトがあるため書き出しませんでした"},
    {"too long for a line: not written", "一行に収まらないため書き出しませんでした"},
    {"no such element or text kind: not written",
     "該当する要素または文字種がないため書き出しませんでした"},
    {"written in the font in force: the record's font cannot be written",
     "書体を書き出せないため、現在の書体で書き出しました"},
};
// FontKept must stay the last value, here 8 for nine rows; a value added after it has to replace
// it in this check.
static_assert(std::size(kOutNames) == static_cast<std::size_t>(TJwwOutResult::FontKept) + 1);

constexpr TNames kEncodeNames[] = {
    {"converted", "変換しました"},
    {"a character that code page 932 does not have", "シフトJISにない文字があります"},
    {"bytes that are no character", "文字になっていないバイトがあります"},
};
static_assert(std::size(kEncodeNames) ==
              static_cast<std::size_t>(TJwwEncodeResult::NotUnicode) + 1);

}  // namespace

// The type of r picks the table: NotUnicode is 2, which gives the third row.
std::string_view JwwResultName(TJwwEncodeResult r, TJwwLanguage lang) noexcept {
  return NameOf(kEncodeNames, r, lang);
}

std::string_view JwwResultName(TJwwLoadResult r, TJwwLanguage lang) noexcept {
  return NameOf(kLoadNames, r, lang);
}

std::string_view JwwResultName(TJwwSaveResult r, TJwwLanguage lang) noexcept {
  return NameOf(kSaveNames, r, lang);
}

std::string_view JwwResultName(TJwwOutResult r, TJwwLanguage lang) noexcept {
  return NameOf(kOutNames, r, lang);
}

}  // namespace JwwGaibu
