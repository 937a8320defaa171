// What the benchmark programs share: their anchor "numbers with snprintf("%.15g"),
// one fwrite", and a main that prints each subject's ratio to its anchor, both
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct TRatio {
  const char* Subject;
  const char* Anchor;
  const char* Goal;
};

// Formats the numbers four to a line, as the exchange file's line elements are, and
// writes them with one fwrite. False when the file cannot be written.
inline bool SnprintfOneFwrite(const std::vector<double>& numbers, const std::filesystem::path& path,
                              std::string& text) {
  text.clear();
  char num[32];
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = std::snprintf(num, sizeof num, "%.15g", numbers[i]);
    text.append(num, static_cast<std::size_t>(n));
    text += i % 4 == 3 ? "\r\n" : " ";
  }
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  const bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f != nullptr && std::fclose(f) != 0) return false;
  return ok;
}

// Keeps each benchmark's time per iteration beside the normal console output.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// Runs the registered benchmarks, then prints "ratio: subject / anchor = x (goal)".
inline int RunWithRatios(int argc, char** argv, std::initializer_list<TRatio> ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const TRatio& r : ratios) {
    const auto s = reporter.times.find(r.Subject);
    const auto a = reporter.times.find(r.Anchor);
    if (s == reporter.times.end() || a == reporter.times.end() || a->second <= 0) continue;
    std::printf("ratio: %s / %s = %.3f (%s)\n", r.Subject, r.Anchor, s->second / a->second, r.Goal);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
