// Number text against <charconv> and snprintf on CAD-like coordinates. Each subject's
// time is printed as a ratio to its anchor measured in the same run.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "bench/BenchRatios.h"

namespace {

// Coordinates as a drawing holds them: mostly short decimals and integers, a good
// share of full-mantissa values from computed geometry, a few extreme magnitudes.
std::vector<double> CadValues() {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> coordinate(-10000.0, 10000.0);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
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
std::vector<double> FullValues() {
  std::mt19937_64 rng(43);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
    const double sign = rng() % 2 ? -1.0 : 1.0;
    values.push_back(sign * unit(rng) * std::pow(10.0, static_cast<int>(rng() % 10) - 3));
  }
  return values;
}

const std::vector<double>& Values() {
  static const std::vector<double> v = CadValues();
  return v;
}

const std::vector<double>& Full() {
  static const std::vector<double> v = FullValues();
  return v;
}

const std::vector<std::string>& FloatTexts() {
  static const std::vector<std::string> t = [] {
    std::vector<std::string> r;
    for (double x : Values()) r.push_back(MyFunc::FloatText(x));
    return r;
  }();
  return t;
}

const std::vector<std::string>& IntTexts() {
  static const std::vector<std::string> t = [] {
    std::mt19937 rng(7);
    std::vector<std::string> r;
    for (int i = 0; i < 4096; ++i) {
      const auto pick = rng() % 4;
      const auto v =
          static_cast<std::int32_t>(pick == 0 ? rng() : rng() % (pick == 1 ? 10u : 100000u));
      r.push_back(MyFunc::IntText(rng() % 2 ? v : -v));
    }
    return r;
  }();
  return t;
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

void BM_TextToFloat(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& t : FloatTexts()) benchmark::DoNotOptimize(MyFunc::TextToFloat(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(FloatTexts().size()));
}

void BM_FromCharsDouble(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& t : FloatTexts()) {
      double v = 0;
      benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(FloatTexts().size()));
}

void BM_TextToInt(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& t : IntTexts()) benchmark::DoNotOptimize(MyFunc::TextToInt(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(IntTexts().size()));
}

void BM_FromCharsInt(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& t : IntTexts()) {
      int v = 0;
      benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(IntTexts().size()));
}

BENCHMARK_CAPTURE(BM_FloatText, mixed, Values);
BENCHMARK_CAPTURE(BM_AppendFloatText, mixed, Values);
BENCHMARK_CAPTURE(BM_ToCharsGeneral15, mixed, Values);
BENCHMARK_CAPTURE(BM_Snprintf15g, mixed, Values);
BENCHMARK_CAPTURE(BM_FloatText, full, Full);
BENCHMARK_CAPTURE(BM_ToCharsGeneral15, full, Full);
BENCHMARK(BM_TextToFloat);
BENCHMARK(BM_FromCharsDouble);
BENCHMARK(BM_TextToInt);
BENCHMARK(BM_FromCharsInt);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {
          {"BM_FloatText/mixed", "BM_ToCharsGeneral15/mixed", "at most 0.3"},
          {"BM_FloatText/full", "BM_ToCharsGeneral15/full", "at most 0.3"},
          {"BM_FloatText/mixed", "BM_Snprintf15g/mixed", "at most 0.33"},
          {"BM_TextToFloat", "BM_FromCharsDouble", "at most 1.2"},
          {"BM_TextToInt", "BM_FromCharsInt", "at most 1.2"},
      });
}
