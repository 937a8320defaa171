// Arbitrary bytes through the reader, line by line, line by line through the full split
// alone, and as a file: all three routes must leave the same state, the element lists
// must agree with EntOrder and the state must stay in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibuTestSupport.h"

namespace {

using namespace JwwGaibu;

[[noreturn]] void Fail(const char* what, std::int64_t value) {
  std::fprintf(stderr, "reader_fuzz: %s (%lld)\n", what, static_cast<long long>(value));
  std::abort();
}

void Require(bool ok, const char* what, std::int64_t value = 0) {
  if (!ok) Fail(what, value);
}

void CheckText(const TJwwEntText& e) {
  Require(e.Font.size() <= 255, "font longer than 255 bytes",
          static_cast<std::int64_t>(e.Font.size()));
  Require(e.Text.size() <= 255, "text longer than 255 bytes",
          static_cast<std::int64_t>(e.Text.size()));
}

void CheckState() {
  const std::string order = CheckEntOrder();
  if (!order.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", order.c_str());
    std::abort();
  }

  Require(CurAttr.Lg >= 0 && CurAttr.Lg <= 15, "CurAttr.Lg out of range", CurAttr.Lg);
  Require(CurAttr.Ly >= 0 && CurAttr.Ly <= 15, "CurAttr.Ly out of range", CurAttr.Ly);
  Require(CurTextColor >= 0 && CurTextColor <= 8, "CurTextColor out of range", CurTextColor);
  EntTexts.ForEach(CheckText);
  EntMsgs.ForEach([](const TJwwEntMsg& m) { CheckText(m.TextPart); });
  EntLines.ForEach([](const TJwwEntLine& l) {
    Require(l.PlNo >= 0 && l.PlNo <= PlCount, "PlNo beyond PlCount", l.PlNo);
  });
}

// The whole reader state, part by part, as bytes: doubles by their bits, so -0 and 0
// differ. Records go field by field (their padding holds nothing).
class TSnapshot {
 public:
  template <class... T>
  void Put(const T&... values) {
    (PutOne(values), ...);
  }

  void Part(const char* name) { parts_.push_back({name, {}}); }

  // The name of the first part that differs, or null.
  const char* FirstDifference(const TSnapshot& other) const {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (i >= other.parts_.size() || parts_[i].second != other.parts_[i].second)
        return parts_[i].first;
    }
    return nullptr;
  }

 private:
  template <class T>
  void PutOne(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
      PutOne(v.size());
      parts_.back().second.append(v);
    } else if constexpr (std::is_same_v<T, TJwwEntHead>) {
      Put(v.PickNo, v.Lg, v.Ly, v.Lc, v.Lt, v.Lw, v.ZFlags);
    } else if constexpr (std::is_same_v<T, TJwwAttr>) {
      Put(v.PickNo, v.Lg, v.Ly, v.Lc, v.Lt, v.Lw);
    } else if constexpr (std::is_same_v<T, TJwwTextType>) {
      Put(v.Width, v.Height, v.Spacing, v.Color);
    } else if constexpr (std::is_same_v<T, TJwwHpPoint>) {
      Put(v.Picked, v.X, v.Y, v.PickKind);
    } else if constexpr (std::is_same_v<T, TJwwEntLine>) {
      Put(v.Head, v.PlNo, v.X1, v.Y1, v.X2, v.Y2);
    } else if constexpr (std::is_same_v<T, TJwwEntText>) {
      Put(v.Head, v.TextKind, v.TextColor, v.TypeNo, v.Width, v.Height, v.Spacing, v.Num1, v.Num2,
          v.Num3, v.Num4, v.Font, v.Text);
    } else if constexpr (std::is_arithmetic_v<T>) {
      char bytes[sizeof v];
      std::memcpy(bytes, &v, sizeof v);
      parts_.back().second.append(bytes, sizeof v);
    } else {
      for (const auto& e : v) PutOne(e);  // the fixed tables
    }
  }

  std::vector<std::pair<const char*, std::string>> parts_;
};

template <class T, class F>
void PutList(TSnapshot& s, const char* name, const TJwwList<T>& list, F&& fields) {
  s.Part(name);
  s.Put(list.Count());
  list.ForEach([&](const T& e) { fields(e); });
}

TSnapshot Snapshot() {
  TSnapshot s;
  s.Part("header");
  s.Put(JwwFileName, HkValue, HsScales, HzsValues, BzFlag, HnValues);
  s.Part("text types and fonts");
  s.Put(TextTypes, CurTextType, CustomTextType, FirstTextType, FirstCustomTextType, CurTextColor,
        CurFont, FirstFont);
  s.Part("layers");
  s.Put(LgNames, LyNames, LgValues, LyValues);
  s.Part("attributes");
  s.Put(CurAttr, ExtColor, PenNo, ZFlags, FirstLg, FirstLy, FirstLc, FirstLt, FirstLw, NeedLg,
        NeedLy, NeedLc, NeedLt, NeedLw, NeedCn);
  s.Part("modes");
  s.Put(PlMode, PlCount, MsgMode, HeldLine);
  s.Part("picked points");
  s.Put(HpPoints, HpCount);
  PutList(s, "EntOrder", EntOrder,
          [&](const TJwwEntRef& e) { s.Put(static_cast<std::int32_t>(e.Kind), e.Index); });
  PutList(s, "EntLines", EntLines, [&](const TJwwEntLine& e) { s.Put(e); });
  PutList(s, "EntCircles", EntCircles,
          [&](const TJwwEntCircle& e) { s.Put(e.Head, e.Num1, e.Num2, e.Num3); });
  PutList(s, "EntArcs", EntArcs, [&](const TJwwEntArc& e) {
    s.Put(e.Head, e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7);
  });
  PutList(s, "EntTexts", EntTexts, [&](const TJwwEntText& e) { s.Put(e); });
  PutList(s, "EntPoints", EntPoints, [&](const TJwwEntPoint& e) { s.Put(e.Head, e.Num1, e.Num2); });
  PutList(s, "EntPointsEx", EntPointsEx,
          [&](const TJwwEntPointEx& e) { s.Put(e.Head, e.Num1, e.Num2, e.Num3, e.Num4, e.Int5); });
  PutList(s, "EntMsgs", EntMsgs,
          [&](const TJwwEntMsg& e) { s.Put(e.Head, e.LinePart, e.TextPart); });
  PutList(s, "EntBlks", EntBlks,
          [&](const TJwwEntBlk& e) { s.Put(e.Head, e.Num1, e.Num2, e.Name); });
  PutList(s, "EntSolids2", EntSolids2,
          [&](const TJwwEntSolid2& e) { s.Put(e.Head, e.Color, e.X1, e.Y1, e.X2, e.Y2); });
  PutList(s, "EntSolids3", EntSolids3, [&](const TJwwEntSolid3& e) {
    s.Put(e.Head, e.Color, e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3);
  });
  PutList(s, "EntSolids4", EntSolids4, [&](const TJwwEntSolid4& e) {
    s.Put(e.Head, e.Color, e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3, e.X4, e.Y4);
  });
  const auto sevenAnd = [&](const auto& e, const auto& eighth) {
    s.Put(e.Head, e.Color, e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7, eighth);
  };
  PutList(s, "EntScs", EntScs, [&](const TJwwEntSc& e) { sevenAnd(e, e.Int8); });
  PutList(s, "EntSes", EntSes, [&](const TJwwEntSe& e) { sevenAnd(e, e.Int8); });
  PutList(s, "EntSos", EntSos, [&](const TJwwEntSo& e) { sevenAnd(e, e.Num8); });
  PutList(s, "EntSgs", EntSgs, [&](const TJwwEntSg& e) { sevenAnd(e, e.Num8); });
  return s;
}

std::filesystem::path TempFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("reader_fuzz_" + std::to_string(std::random_device{}()) + ".txt");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The lines as the file holds them: each ends at LF, its CRs dropped, and a Ctrl-Z
  // at the start of one ends the file.
  ResetJwwData();
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size() && bytes[start] != '\x1A';) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string& line = lines.emplace_back();
    for (const char c : bytes.substr(start, end - start)) {
      if (c != '\r') line.push_back(c);
    }
    ParseJwwLine(line);
    start = end + 1;
  }
  CheckState();
  const TSnapshot byLines = Snapshot();

  // The same lines, each after a control byte: the tokenizer drops it and its tokens
  // stay the same, but the line now takes the full split, with every number read by
  // TextToFloat from its token, instead of the readings that go round it.
  ResetJwwData();
  for (const std::string& l : lines) ParseJwwLine("\x01" + l);
  if (const char* part = byLines.FirstDifference(Snapshot())) {
    std::fprintf(stderr, "reader_fuzz: the full split and the fast ones differ in %s\n", part);
    std::abort();
  }

  ResetJwwData();
  {
    std::ofstream out(TempFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Require(LoadJwwFile(TempFile()), "an existing file did not load");
  CheckState();
  if (const char* part = byLines.FirstDifference(Snapshot())) {
    std::fprintf(stderr, "reader_fuzz: the file and its lines differ in %s\n", part);
    std::abort();
  }

  FreeJwwData();
  return 0;
}
