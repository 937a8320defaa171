// What the benchmark programs share: the anchors "numbers through to_chars (or
// snprintf) into one buffer, one fwrite", and a main that prints each subject's ratio
// to its anchor as the median of rounds in which the two run one after the other.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace bench {

// A name in the temporary folder of this run's own: runs side by side on one machine
// must not read, write or remove each other's files.
inline std::filesystem::path RunTempPath(const std::string& name) {
  static const std::string run = std::to_string(std::random_device{}());
  return std::filesystem::temp_directory_path() / ("vt_bench_" + run + "_" + name);
}

struct TRatio {
  const char* Subject;
  const char* Anchor;
  const char* Goal;
};

// Formats the numbers four to a line, as the exchange file's line elements are, into
// one buffer with format(p, x) -> end, and writes it with one fwrite. False when the
// file cannot be written. text keeps its size between calls, so only the first call
// allocates.
template <class Format>
bool FormatOneFwrite(const std::vector<double>& numbers, const std::filesystem::path& path,
                     std::string& text, Format format) {
  constexpr std::size_t kMaxNumber = 32;  // the longest %.15g text is 23 bytes
  text.resize(numbers.size() * (kMaxNumber + 2));
  char* const begin = text.data();
  char* p = begin;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    p = format(p, kMaxNumber, numbers[i]);
    if (i % 4 == 3) {
      *p++ = '\r';
      *p++ = '\n';
    } else {
      *p++ = ' ';
    }
  }
  const auto size = static_cast<std::size_t>(p - begin);
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  const bool ok = f != nullptr && std::fwrite(begin, 1, size, f) == size;
  if (f != nullptr && std::fclose(f) != 0) return false;
  return ok;
}

// The strongest standard writer: <charconv>'s general form at 15 digits.
inline bool ToCharsOneFwrite(const std::vector<double>& numbers, const std::filesystem::path& path,
                             std::string& text) {
  return FormatOneFwrite(numbers, path, text, [](char* p, std::size_t room, double x) {
    return std::to_chars(p, p + room, x, std::chars_format::general, 15).ptr;
  });
}

// The classic one: snprintf("%.15g").
inline bool SnprintfOneFwrite(const std::vector<double>& numbers, const std::filesystem::path& path,
                              std::string& text) {
  return FormatOneFwrite(numbers, path, text, [](char* p, std::size_t room, double x) {
    return p + std::snprintf(p, room, "%.15g", x);
  });
}

namespace detail {

// Times per iteration of every run it is shown, by benchmark name.
struct TTimes {
  void Take(const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
    for (const auto& run : runs) {
      if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration && run.iterations > 0 &&
          !run.error_occurred) {
        seconds[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
      }
    }
  }
  std::map<std::string, std::vector<double>> seconds;
};

// The first, full pass: the usual console table, and the names that ran.
class TConsoleTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    times.Take(runs);
    ConsoleReporter::ReportRuns(runs);
  }
  TTimes times;
};

// The rounds: nothing shown.
class TQuietTimes : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override { times.Take(runs); }
  TTimes times;
};

inline std::string ExactFilter(const std::string& name) {
  std::string f = "^";
  for (char c : name) {
    if (std::strchr(".^$|()[]{}*+?\\", c) != nullptr) f += '\\';
    f += c;
  }
  return f + "$";
}

// One time of the latest pass of a name (the median when --benchmark_repetitions
// gave several), or 0 when it did not run.
inline double Latest(TQuietTimes& quiet, const std::string& name) {
  std::vector<double>& v = quiet.times.seconds[name];
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double t = v[v.size() / 2];
  v.clear();
  return t;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Takes "--ratio_rounds=N" out of argv; the rest is Google Benchmark's.
inline int TakeRounds(int& argc, char** argv, int rounds) {
  constexpr const char* kFlag = "--ratio_rounds=";
  const std::size_t len = std::strlen(kFlag);
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, len) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + len));
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  return rounds;
}

}  // namespace detail

// Runs the registered benchmarks once with the usual table, then, for each ratio, R
// rounds (7, or --ratio_rounds=N) of the subject's benchmark followed at once by the
// anchor's, so drift on a shared machine falls on both alike. Prints
// "ratio: subject / anchor = median (min to max, R rounds; goal)".
inline int RunWithRatios(int argc, char** argv, const std::vector<TRatio>& ratios) {
  const int rounds = detail::TakeRounds(argc, argv, 7);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  detail::TConsoleTimes console;
  benchmark::RunSpecifiedBenchmarks(&console);
  std::fflush(stdout);

  detail::TQuietTimes quiet;
  for (const TRatio& r : ratios) {
    // Only pairs the command line's filter let through.
    if (console.times.seconds.count(r.Subject) == 0 || console.times.seconds.count(r.Anchor) == 0) {
      continue;
    }
    std::vector<double> each;
    for (int round = 0; round < rounds; ++round) {
      benchmark::RunSpecifiedBenchmarks(&quiet, detail::ExactFilter(r.Subject));
      benchmark::RunSpecifiedBenchmarks(&quiet, detail::ExactFilter(r.Anchor));
      const double s = detail::Latest(quiet, r.Subject);
      const double a = detail::Latest(quiet, r.Anchor);
      if (s > 0 && a > 0) each.push_back(s / a);
    }
    if (each.empty()) continue;
    std::printf("ratio: %s / %s = %.3f (%.3f to %.3f, %zu rounds; goal %s)\n", r.Subject, r.Anchor,
                detail::Median(each), *std::min_element(each.begin(), each.end()),
                *std::max_element(each.begin(), each.end()), each.size(), r.Goal);
    std::fflush(stdout);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
