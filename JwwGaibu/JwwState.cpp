// The module's state, its defaults, and its reset and release. The defaults are set in
// one place, which runs at the start of the process and at every ResetJwwData.
#include <array>
#include <cstddef>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwModelStore.h"
#include "JwwGaibu/internal/JwwOutState.h"

namespace JwwGaibu {

namespace {

constexpr TJwwTextType kTextTypeDefault{3.0, 3.0, 0.0, 2};

constexpr TJwwEntLine HeldLineDefault() {
  TJwwEntLine line{};
  line.Head = TJwwEntHead{0, 0, 0, 1, 1, 0, 0};
  line.X2 = 1.0;
  return line;
}

}  // namespace

// "<ＭＳ ゴシック>" in code page 932.
const std::string_view kDefaultFont = "<\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E>";

// Each takes its default from ResetReaderState below, before main.
std::string JwwFileName;
double HkValue;
std::array<double, 16> HsScales;
std::array<double, 2> HzsValues;
bool BzFlag;
std::array<double, 4> HnValues;

std::array<TJwwTextType, 11> TextTypes;
std::int32_t CurTextType;
TJwwTextType CustomTextType;
std::int32_t FirstTextType;
TJwwTextType FirstCustomTextType;
std::int32_t CurTextColor;
std::string CurFont;
std::string FirstFont;

std::array<std::string, 16> LgNames;
std::array<std::string, 256> LyNames;
std::array<std::int32_t, 16> LgValues;
std::array<std::int32_t, 256> LyValues;

TJwwAttr CurAttr;
std::int32_t ExtColor;
std::int32_t PenNo;
std::int32_t ZFlags;
std::int32_t FirstLg, FirstLy, FirstLc, FirstLt, FirstLw;
bool NeedLg, NeedLy, NeedLc, NeedLt, NeedLw, NeedCn;

bool PlMode;
std::int32_t PlCount;
bool MsgMode;
TJwwEntLine HeldLine;

std::array<TJwwHpPoint, 100> HpPoints;
std::int32_t HpCount;

// The codes run 1 to kJwwEntKindCount in the lists' order: EntCounts indexes by them.
static_assert([] {
  std::int32_t next = 1;
  bool inOrder = true;
#define JWW_CHECK_CODE(kind, code, record, list, name) inOrder = inOrder && kind == next++;
  JWW_ELEMENT_LISTS(JWW_CHECK_CODE)
#undef JWW_CHECK_CODE
  return inOrder && next == kJwwEntKindCount + 1;
}());

TJwwList<TJwwEntRef> EntOrder;
#define JWW_DEFINE_LIST(kind, code, record, list, name) TJwwList<record> list;
JWW_ELEMENT_LISTS(JWW_DEFINE_LIST)
#undef JWW_DEFINE_LIST

TJwwOutBuffer OutLines;

namespace {

// Element lists in their canonical order of emptying and release.
void ReleaseLists() noexcept {
  ReleaseList(EntOrder);
#define JWW_RELEASE_LIST(kind, code, record, list, name) ReleaseList(list);
  JWW_ELEMENT_LISTS(JWW_RELEASE_LIST)
#undef JWW_RELEASE_LIST
}

template <std::size_t N>
void ReleaseTexts(std::array<std::string, N>& texts) noexcept {
  for (std::string& s : texts) std::string().swap(s);
}

}  // namespace

namespace {

// The attributes' defaults, which the reader and the writer share: ResetJwwData and
// ResetOutAttr both start from here, so each default is written once.
void ResetAttrDefaults() {
  NeedLg = NeedLy = NeedLc = NeedLt = NeedLw = NeedCn = true;
  const std::int32_t pickNo = CurAttr.PickNo;
  CurAttr = TJwwAttr{};
  CurAttr.PickNo = pickNo;
  CurTextType = 1;
  CustomTextType = kCustomTextTypeDefault;
  CurTextColor = 0;
  CurFont.assign(kDefaultFont);
  PenNo = 1;
  ExtColor = 0;
}

}  // namespace

void ResetOutAttr() {
  ResetAttrDefaults();
  ForgetOutState();
}

namespace {

// Every variable above to its default; the layer names give their storage back.
void ResetReaderState() {
  JwwFileName.clear();
  HkValue = 0.0;
  HsScales.fill(1.0);
  HzsValues = {1189.0, 841.0};  // an A0 sheet, millimetres
  BzFlag = false;
  HnValues.fill(0.0);

  ResetAttrDefaults();  // Need flags, current attributes, text and pen settings
  CurAttr.PickNo = 0;

  TextTypes.fill(kTextTypeDefault);
  FirstTextType = 1;
  FirstCustomTextType = kCustomTextTypeDefault;
  FirstFont.clear();

  ReleaseTexts(LgNames);
  ReleaseTexts(LyNames);
  LgValues.fill(0);
  LyValues.fill(0);

  ZFlags = 0;
  FirstLg = 0;
  FirstLy = 0;
  FirstLc = 1;
  FirstLt = 1;
  FirstLw = 0;

  PlMode = false;
  PlCount = 0;
  MsgMode = false;
  HeldLine = HeldLineDefault();

  HpPoints.fill(TJwwHpPoint{});
  HpCount = 0;
}

// The process starts with the state reset: before main, once the variables above are
// made (this file defines them before it). It touches nothing of another file, whose
// objects may not be made yet.
[[maybe_unused]] const bool kStartsReset = (ResetReaderState(), true);

}  // namespace

void ResetJwwData() {
  ResetReaderState();
  ReleaseLists();
  OutLines.Release();
}

// The fixed tables stay in place (their sizes never change), so nothing can index
// released storage; their texts and every list give their memory back, and each
// list's count drops to 0 with it.
void FreeJwwData() {
  ReleaseTexts(LgNames);
  ReleaseTexts(LyNames);
  ReleaseLists();
  OutLines.Release();
}

std::array<std::int32_t, kJwwEntKindCount + 1> EntCounts() {
  std::array<std::int32_t, kJwwEntKindCount + 1> counts{};
#define JWW_COUNT_LIST(kind, code, record, list, name) counts[kind] = list.Count();
  JWW_ELEMENT_LISTS(JWW_COUNT_LIST)
#undef JWW_COUNT_LIST
  return counts;
}

}  // namespace JwwGaibu
