// Number text against <charconv> and snprintf on CAD-like coordinates. Each subject's
// time is printed as a ratio to its anchor measured in the same run. Every set comes
// twice: 4,096 values, which stay in the first-level cache and whose branches a
// predictor learns, and 1,000,000 values, as a drawing's file brings them.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "bench/BenchRatios.h"

namespace {

// Coordinates as a drawing holds them: mostly short decimals and integers, a good
// share of full-mantissa values from computed geometry, a few extreme magnitudes.
std::vector<double> CadValues(int count) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> coordinate(-10000.0, 10000.0);
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    const auto pick = rng() % 20;
    const double sign = rng() % 2 ? -1.0 : 1.0;
    double x;
    if (pick < 7) {
      x = coordinate(rng);  // computed: full mantissa
    } else if (pick < 11) {
      x = sign * static_cast<double>(rng() % 1000000) / 100.0;  // 12.34 and the like
    } else if (pick < 14) {
      x = sign * static_cast<double>(rng() % 80000) / 4.0;  // halves, quarters: 103.75
    } else if (pick < 18) {
      x = sign * static_cast<double>(rng() % 2000);  // small integers
    } else if (pick < 19) {
      x = sign * static_cast<double>(rng() % 1000) / 1000.0;  // 0.25, 0.125
    } else {
      x = sign * std::ldexp(static_cast<double>(rng() % (1ull << 53)),
                            static_cast<int>(rng() % 400) - 250);
    }
    values.push_back(x);
  }
  return values;
}

// Computed geometry only: every value carries a full mantissa, so every text has 15
// significant digits; magnitudes from a thousandth to a million.
std::vector<double> FullValues(int count) {
  std::mt19937_64 rng(43);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    const double sign = rng() % 2 ? -1.0 : 1.0;
    values.push_back(sign * unit(rng) * std::pow(10.0, static_cast<int>(rng() % 10) - 3));
  }
  return values;
}

constexpr int kSmall = 4096;
constexpr int kLarge = 1000000;

const std::vector<double>& Values() {
  static const std::vector<double> v = CadValues(kSmall);
  return v;
}

const std::vector<double>& Full() {
  static const std::vector<double> v = FullValues(kSmall);
  return v;
}

const std::vector<double>& LargeValues() {
  static const std::vector<double> v = CadValues(kLarge);
  return v;
}

const std::vector<double>& LargeFull() {
  static const std::vector<double> v = FullValues(kLarge);
  return v;
}

// Texts one after the other in one block, as a file holds them, each seen through a
// view: no text in a string object of its own that a small set keeps hot.
struct TTexts {
  std::string Bytes;
  std::vector<std::string_view> Views;
};

template <class Make>
TTexts Gather(int count, Make make) {
  TTexts t;
  std::vector<std::size_t> ends;
  for (int i = 0; i < count; ++i) {
    t.Bytes += make(i);
    ends.push_back(t.Bytes.size());
  }
  std::size_t begin = 0;
  for (std::size_t end : ends) {
    t.Views.emplace_back(t.Bytes.data() + begin, end - begin);
    begin = end;
  }
  return t;
}

TTexts MakeFloatTexts(const std::vector<double>& values) {
  return Gather(static_cast<int>(values.size()), [&values](int i) {
    return MyFunc::FloatText(values[static_cast<std::size_t>(i)]);
  });
}

// Integers as the file's attributes and counts hold them: mostly small, some of any size.
TTexts MakeIntTexts(int count) {
  std::mt19937 rng(7);
  return Gather(count, [&rng](int) {
    const auto pick = rng() % 4;
    const auto v =
        static_cast<std::int32_t>(pick == 0 ? rng() : rng() % (pick == 1 ? 10u : 100000u));
    return MyFunc::IntText(rng() % 2 ? v : -v);
  });
}

const std::vector<std::string_view>& FloatTexts() {
  static const TTexts t = MakeFloatTexts(Values());
  return t.Views;
}

const std::vector<std::string_view>& LargeFloatTexts() {
  static const TTexts t = MakeFloatTexts(LargeValues());
  return t.Views;
}

const std::vector<std::string_view>& IntTexts() {
  static const TTexts t = MakeIntTexts(kSmall);
  return t.Views;
}

const std::vector<std::string_view>& LargeIntTexts() {
  static const TTexts t = MakeIntTexts(kLarge);
  return t.Views;
}

void BM_FloatText(benchmark::State& state, const std::vector<double>& (*values)()) {
  char buffer[64];
  for (auto _ : state) {
    for (double x : values()) {
      char* end = MyFunc::WriteFloatText(buffer, x);
      benchmark::DoNotOptimize(buffer);
      benchmark::DoNotOptimize(end);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}

// The same into a std::string, as the settings file and the dialog take it.
void BM_AppendFloatText(benchmark::State& state, const std::vector<double>& (*values)()) {
  std::string out;
  out.reserve(64);
  for (auto _ : state) {
    for (double x : values()) {
      out.clear();
      MyFunc::AppendFloatText(out, x);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}

void BM_ToCharsGeneral15(benchmark::State& state, const std::vector<double>& (*values)()) {
  char buffer[64];
  for (auto _ : state) {
    for (double x : values()) {
      auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15);
      benchmark::DoNotOptimize(buffer);
      benchmark::DoNotOptimize(r.ptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}

void BM_Snprintf15g(benchmark::State& state, const std::vector<double>& (*values)()) {
  char buffer[64];
  for (auto _ : state) {
    for (double x : values()) {
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15g", x));
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values().size()));
}

using TTextSet = const std::vector<std::string_view>& (*)();

void BM_TextToFloat(benchmark::State& state, TTextSet texts) {
  for (auto _ : state) {
    for (const auto& t : texts()) benchmark::DoNotOptimize(MyFunc::TextToFloat(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts().size()));
}

void BM_FromCharsDouble(benchmark::State& state, TTextSet texts) {
  for (auto _ : state) {
    for (const auto& t : texts()) {
      double v = 0;
      benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts().size()));
}

void BM_TextToInt(benchmark::State& state, TTextSet texts) {
  for (auto _ : state) {
    for (const auto& t : texts()) benchmark::DoNotOptimize(MyFunc::TextToInt(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts().size()));
}

void BM_FromCharsInt(benchmark::State& state, TTextSet texts) {
  for (auto _ : state) {
    for (const auto& t : texts()) {
      int v = 0;
      benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts().size()));
}

BENCHMARK_CAPTURE(BM_FloatText, mixed, Values);
BENCHMARK_CAPTURE(BM_AppendFloatText, mixed, Values);
BENCHMARK_CAPTURE(BM_ToCharsGeneral15, mixed, Values);
BENCHMARK_CAPTURE(BM_Snprintf15g, mixed, Values);
BENCHMARK_CAPTURE(BM_FloatText, full, Full);
BENCHMARK_CAPTURE(BM_ToCharsGeneral15, full, Full);
BENCHMARK_CAPTURE(BM_TextToFloat, mixed, FloatTexts);
BENCHMARK_CAPTURE(BM_FromCharsDouble, mixed, FloatTexts);
BENCHMARK_CAPTURE(BM_TextToInt, mixed, IntTexts);
BENCHMARK_CAPTURE(BM_FromCharsInt, mixed, IntTexts);
BENCHMARK_CAPTURE(BM_FloatText, mixed_1M, LargeValues)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToCharsGeneral15, mixed_1M, LargeValues)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloatText, full_1M, LargeFull)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToCharsGeneral15, full_1M, LargeFull)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextToFloat, mixed_1M, LargeFloatTexts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromCharsDouble, mixed_1M, LargeFloatTexts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextToInt, mixed_1M, LargeIntTexts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FromCharsInt, mixed_1M, LargeIntTexts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {
          {"BM_FloatText/mixed", "BM_ToCharsGeneral15/mixed", "at most 0.3"},
          {"BM_FloatText/full", "BM_ToCharsGeneral15/full", "at most 0.3"},
          {"BM_FloatText/mixed", "BM_Snprintf15g/mixed", "at most 0.33"},
          {"BM_TextToFloat/mixed", "BM_FromCharsDouble/mixed", "at most 1.2"},
          {"BM_TextToInt/mixed", "BM_FromCharsInt/mixed", "at most 1.2"},
          {"BM_FloatText/mixed_1M", "BM_ToCharsGeneral15/mixed_1M", "at most 0.3"},
          {"BM_FloatText/full_1M", "BM_ToCharsGeneral15/full_1M", "at most 0.3"},
          {"BM_TextToFloat/mixed_1M", "BM_FromCharsDouble/mixed_1M", "at most 0.7"},
          {"BM_TextToInt/mixed_1M", "BM_FromCharsInt/mixed_1M", "at most 1.2"},
      });
}
