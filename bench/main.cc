// Runs the benchmarks, then prints each ratio of a measured benchmark to its
// baseline with its spread across the repetitions, against its bound.
//
// Noise: run with random interleaving (scripts/bench.sh does), the
// repetitions of both sides of a ratio are spread over the same minutes, so
// a slow spell of the shared machine falls on both. A ratio is summarised
// over every pair of one measured and one baseline repetition: its median,
// and the 25th to 75th percentile of those pairwise ratios as its spread. A
// row holds only when the upper end of the spread is within the bound.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Inputs.h"
#include "Library.h"
#include "Rows.h"

namespace {

// What a ratio's baseline stands for. A row whose bound is missed does not
// fail when the row after it holds and stands for one of the last two.
enum class Baseline {
  kWork,       // unavoidable work of the call, or a comparison without a bound
  kFloor,      // the floor of any implementation of the call
  kStructure,  // the call's own data structure filled directly: not a floor
};

// How the repetitions of a ratio's two sides are paired: every one of one
// side with every one of the other, or a row's time with the call it timed
// in the same repetition (its kCallCounter).
enum class Pairs { kEvery, kSameRepetition };

// A measured benchmark against a baseline.
struct Ratio {
  const char* what;
  const char* measured;  // benchmark name
  const char* baseline;  // benchmark name, or the measured one's name + kCallSuffix
  double bound;          // measured / baseline must not exceed this; 0 for a comparison without one
  Baseline kind = Baseline::kWork;
  Pairs pairs = Pairs::kEvery;
};

constexpr char kCompareSuffix[] = "@compare";
constexpr char kCompareFlag[] = "--compare_lib=";
// Follows a row's name to name the times of its kCallCounter.
constexpr char kCallSuffix[] = " call";

const Ratio kRatios[] = {
    {"ons.bin look-up missing the buffer / plain read", "BM_OnsLookupMiss", "BM_OnsPlainRead", 1.3},
    {"  the same / its floor: read whole, then compare each record's code", "BM_OnsLookupMiss", "BM_OnsScanWhole",
     1.3, Baseline::kFloor},
    {"ons.bin 5 MiB search: read in chunks / read whole, then scan", "BM_OnsScanChunked", "BM_OnsScanWhole", 0},
    {"ons.bin look-up hitting the buffer / ten code compares", "BM_OnsLookupHit", "BM_CompareTenCodes", 2.0},
    {"  the same / its floor: clear, compare, copy, its two lines", "BM_OnsLookupHit", "BM_OnsHitFloor", 2.0,
     Baseline::kFloor},
    {"KvrCloudPropXmlDecode / read once, least pass, tinyxml2 parse, its lines", "BM_ChipsetDecode", "BM_ChipsetParse",
     1.25},
    {"  the same / its floor: read, pass, parse, the values it must read, the map it fills, its lines",
     "BM_ChipsetDecode", "BM_ChipsetFloor/pass", 1.25, Baseline::kFloor},
    {"  the same / that floor with tinyxml2 loading the file, no pass", "BM_ChipsetDecode", "BM_ChipsetFloor/no_pass",
     0},
    {"  the library's pass over the bytes read / the call, timed in turn", "BM_ChipsetPassShare/manual_time",
     "BM_ChipsetPassShare/manual_time call", 0.05, Baseline::kWork, Pairs::kSameRepetition},
    {"KvrDecodeConfigXml, band file present / both files read once, least pass, parse, every value read, the lines",
     "BM_FeatureDecode", "BM_FeatureFloor/pass", 1.25},
    {"  the same / that baseline with tinyxml2 loading the files, no pass", "BM_FeatureDecode",
     "BM_FeatureFloor/no_pass", 0},
    {"  the library's pass over the bytes read / the call, timed in turn", "BM_FeaturePassShare/manual_time",
     "BM_FeaturePassShare/manual_time call", 0.05, Baseline::kWork, Pairs::kSameRepetition},
    {"KvrDecodeBandInfoXml / read once, least pass, tinyxml2 parse, every value read, the lines", "BM_BandDecode",
     "BM_BandFloor/pass", 1.25},
    {"  the same / that baseline with tinyxml2 loading the file, no pass", "BM_BandDecode", "BM_BandFloor/no_pass", 0},
    {"  the library's pass over the bytes read / the call, timed in turn", "BM_BandPassShare/manual_time",
     "BM_BandPassShare/manual_time call", 0.05, Baseline::kWork, Pairs::kSameRepetition},
    {"GetFileData, empty table / plain read", "BM_PhyComCfgRead/manual_time", "BM_PhyComCfgPlainRead", 1.5},
    {"  the same / the same data structure: plain read, the table's map filled directly, its lines",
     "BM_PhyComCfgRead/manual_time", "BM_PhyComCfgSameStructure/manual_time", 1.5, Baseline::kStructure},
    {"smoothing, commercial, window 1 / run-mode read and its lines", "BM_Smooth/1/1", "BM_SmoothFloor/1/1", 2.0},
    {"smoothing, commercial, window 6 / run-mode read and its lines", "BM_Smooth/1/6", "BM_SmoothFloor/1/6", 2.0},
    {"smoothing, commercial, window 64 / run-mode read and its lines", "BM_Smooth/1/64", "BM_SmoothFloor/1/64", 2.0},
    {"smoothing, beta, window 1 / run-mode read and its lines", "BM_Smooth/3/1", "BM_SmoothFloor/3/1", 2.0},
    {"smoothing, beta, window 6 / run-mode read and its lines", "BM_Smooth/3/6", "BM_SmoothFloor/3/6", 2.0},
    {"smoothing, beta, window 64 / run-mode read and its lines", "BM_Smooth/3/64", "BM_SmoothFloor/3/64", 2.0},
    {"kvril-sim tune, per candidate and measurement / the library per measurement, lines formatted as on a device",
     "BM_TunePerCandidateMeasurement/iterations:1/manual_time", "BM_LibraryPerMeasurement/formatted:1", 1.2},
    {"  the same / the library with its lines not formatted, as tune replays it",
     "BM_TunePerCandidateMeasurement/iterations:1/manual_time", "BM_LibraryPerMeasurement/formatted:0", 0},
    {"kvril-sim smooth, per measurement / the library per measurement, lines formatted as on a device",
     "BM_SmoothPerMeasurement/iterations:1/manual_time", "BM_LibraryPerMeasurement/formatted:1", 2.0},
    {"kvril-sim tune, a grid of 2,592 settings on 10 h: wall on all cores x cores / wall on one (1 / parallel "
     "efficiency)",
     "BM_TuneWall/one:0/iterations:1/repeats:5/manual_time", "BM_TuneWall/one:1/iterations:1/repeats:5/manual_time",
     1 / 0.85},
};

// Value at fraction q (0 to 1) of sorted values, interpolating between ranks.
double Quantile(const std::vector<double>& sorted, double q) {
  double rank = q * static_cast<double>(sorted.size() - 1);
  size_t low = static_cast<size_t>(rank);
  size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (rank - static_cast<double>(low));
}

std::vector<double> Sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

std::string FormatTime(double ns) {
  char text[32];
  if (ns >= 1e6) {
    std::snprintf(text, sizeof(text), "%.2f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(text, sizeof(text), "%.1f us", ns / 1e3);
  } else {
    std::snprintf(text, sizeof(text), "%.1f ns", ns);
  }
  return text;
}

// Keeps every repetition's time per iteration in nanoseconds (per item where
// the benchmark counts items); shows only the aggregates on the console.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.error_occurred) {
        shown.push_back(run);
        continue;
      }
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median" || run.aggregate_name == "cv") shown.push_back(run);
        continue;
      }
      double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                  benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto items = run.counters.find("items_per_second");
      if (items != run.counters.end() && items->second.value > 0) ns = 1e9 / items->second.value;
      times_[run.run_name.str()].push_back(ns);
      auto call = run.counters.find(kvbench::kCallCounter);
      if (call != run.counters.end()) times_[run.run_name.str() + kCallSuffix].push_back(call->second.value * 1e9);
      if (run.repetitions <= 1) shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // Prints, for every row also timed on the build under comparison, this
  // build's time over that build's.
  void PrintComparison() const {
    std::printf(
        "\n| this build / compared build | this build | compared build | ratio | spread (p25..p75) |\n"
        "|---|---|---|---|---|\n");
    for (const auto& [name, times] : times_) {
      // The suffix follows the function name, before any arguments.
      std::string otherName = name;
      otherName.insert(std::min(name.find('/'), name.size()), kCompareSuffix);
      auto other = times_.find(otherName);
      if (other == times_.end()) continue;
      std::vector<double> pairs;
      for (double mine : times) {
        for (double theirs : other->second) pairs.push_back(mine / theirs);
      }
      pairs = Sorted(pairs);
      std::printf("| %s | %s | %s | %.2f | %.2f..%.2f |\n", name.c_str(),
                  FormatTime(Quantile(Sorted(times), 0.5)).c_str(),
                  FormatTime(Quantile(Sorted(other->second), 0.5)).c_str(), Quantile(pairs, 0.5),
                  Quantile(pairs, 0.25), Quantile(pairs, 0.75));
    }
  }

  // Prints the table; returns false when a ratio misses its bound. A row
  // whose next row holds against a floor of any implementation is at that
  // floor; one whose next row holds against its own data structure filled
  // directly costs what that structure does. Neither fails.
  bool PrintRatios() const {
    struct Row {
      const Ratio* ratio;
      double median, low, high, measured, baseline;
      bool holds;
    };
    std::vector<Row> rows;
    for (const Ratio& r : kRatios) {
      auto m = times_.find(r.measured);
      auto b = times_.find(r.baseline);
      if (m == times_.end() || b == times_.end()) continue;
      std::vector<double> pairs;
      if (r.pairs == Pairs::kSameRepetition) {
        for (size_t i = 0; i < std::min(m->second.size(), b->second.size()); ++i) {
          pairs.push_back(m->second[i] / b->second[i]);
        }
      } else {
        for (double measured : m->second) {
          for (double baseline : b->second) pairs.push_back(measured / baseline);
        }
      }
      pairs = Sorted(pairs);
      Row row = {&r, Quantile(pairs, 0.5), Quantile(pairs, 0.25), Quantile(pairs, 0.75),
                 Quantile(Sorted(m->second), 0.5), Quantile(Sorted(b->second), 0.5), false};
      row.holds = r.bound <= 0 || row.high <= r.bound;
      rows.push_back(row);
    }
    bool ok = true;
    std::printf(
        "\n| ratio | measured | baseline | ratio | spread (p25..p75) | bound | |\n"
        "|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& row = rows[i];
      const Baseline next = i + 1 < rows.size() && rows[i + 1].holds ? rows[i + 1].ratio->kind : Baseline::kWork;
      char bound[16] = "-";
      const char* verdict = "";
      if (row.ratio->bound > 0) {
        std::snprintf(bound, sizeof(bound), "%.2f", row.ratio->bound);
        verdict = row.holds                      ? "holds"
                  : next == Baseline::kFloor     ? "at its floor (next row)"
                  : next == Baseline::kStructure ? "at its data structure's cost (next row)"
                                                 : "MISSED";
        ok = ok && (row.holds || next != Baseline::kWork);
      }
      std::printf("| %s | %s | %s | %.2f | %.2f..%.2f | %s | %s |\n", row.ratio->what,
                  FormatTime(row.measured).c_str(), FormatTime(row.baseline).c_str(), row.median, row.low, row.high,
                  bound, verdict);
    }
    return ok;
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

// Registers the rows of Rows.h once more for the build at path.
void RegisterComparison(const std::string& path) {
  static const kvbench::Library* other = new kvbench::Library(path);  // loaded for the whole run
  const kvbench::Api* api = &other->api();
  auto name = [](const char* row) { return std::string(row) + kCompareSuffix; };
  benchmark::RegisterBenchmark(name("BM_ChipsetDecode").c_str(), kvbench::ChipsetDecode, *api)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(name("BM_FeatureDecode").c_str(), kvbench::FeatureDecode, *api)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(name("BM_BandDecode").c_str(), kvbench::BandDecode, *api)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(name("BM_OnsLookupMiss").c_str(), kvbench::OnsLookupMiss, *api)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(name("BM_PhyComCfgRead").c_str(), kvbench::PhyComCfgRead, *api)
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
  benchmark::RegisterBenchmark(name("BM_Smooth").c_str(), kvbench::Smooth, *api)
      ->Apply(kvbench::SmoothArgs)
      ->Unit(benchmark::kMicrosecond);
}

// Takes --compare_lib=PATH out of the arguments; empty when not given.
std::string TakeCompareFlag(int* argc, char** argv) {
  std::string path;
  int kept = 0;
  for (int i = 0; i < *argc; ++i) {
    if (std::strncmp(argv[i], kCompareFlag, sizeof(kCompareFlag) - 1) == 0) {
      path = argv[i] + sizeof(kCompareFlag) - 1;
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return path;
}

}  // namespace

// --compare_lib=PATH also times the rows of Rows.h on the libkvril.so at
// PATH (another build), interleaved with this build's, and prints this
// build's time over that one's.
int main(int argc, char** argv) {
  // Fixed thresholds keep freed memory in the process: otherwise glibc tunes
  // them as it goes, and whichever side of a ratio runs after the other finds
  // a different heap (fresh pages to fault in, or none).
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  kvbench::UseDeviceLogging();
  const std::string comparePath = TakeCompareFlag(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!comparePath.empty()) RegisterComparison(comparePath);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool ok = reporter.PrintRatios();
  if (!comparePath.empty()) reporter.PrintComparison();
  return ok ? 0 : 1;
}
