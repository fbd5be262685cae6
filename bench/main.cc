// Runs the benchmarks, then prints each ratio of a measured benchmark to its
// baseline from the same run, against its bound.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

#include "Inputs.h"

namespace {

// A measured benchmark against a baseline doing the same unavoidable work.
struct Ratio {
  const char* what;
  const char* measured;  // benchmark name
  const char* baseline;  // benchmark name
  double bound;          // measured / baseline must not exceed this
};

const Ratio kRatios[] = {
    {"ons.bin look-up missing the buffer / plain read", "BM_OnsLookupMiss", "BM_OnsPlainRead", 1.3},
    {"ons.bin look-up hitting the buffer / ten code compares", "BM_OnsLookupHit", "BM_CompareTenCodes", 2.0},
    {"  the same, info lines filtered / ten code compares", "BM_OnsLookupHitQuiet", "BM_CompareTenCodes", 2.0},
    {"  the same / clear, compare and copy (the floor of a hit)", "BM_OnsLookupHitQuiet", "BM_OnsHitFloor", 2.0},
    {"KvrCloudPropXmlDecode / tinyxml2 parse", "BM_ChipsetDecode", "BM_ChipsetParseOnly", 1.25},
    {"  the same / parse and read every value (its floor)", "BM_ChipsetDecode", "BM_ChipsetParseAndRead", 1.25},
    {"KvrDecodeConfigXml / tinyxml2 parse", "BM_FeatureDecode", "BM_FeatureParseOnly", 1.25},
    {"  the same / parse and read every value (its floor)", "BM_FeatureDecode", "BM_FeatureParseAndRead", 1.25},
    {"KvrDecodeBandInfoXml / tinyxml2 parse", "BM_BandDecode", "BM_BandParseOnly", 1.25},
    {"  the same / parse and read every value (its floor)", "BM_BandDecode", "BM_BandParseAndRead", 1.25},
    {"GetFileData / plain read", "BM_PhyComCfgRead", "BM_PhyComCfgPlainRead", 1.5},
    {"  GetFileData / plain read and table update (its floor)", "BM_PhyComCfgRead", "BM_PhyComCfgFloor", 1.5},
    {"smoothing per measurement, 1,000,000 / 1,000", "BM_Smooth/1000000", "BM_Smooth/1000", 1.1},
};

// Remembers every run's time per iteration in nanoseconds (per item where
// the benchmark counts items); with repetitions, the median's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                  benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto items = run.counters.find("items_per_second");
      if (items != run.counters.end() && items->second.value > 0) ns = 1e9 / items->second.value;
      times_[run.run_name.str()] = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints the table; returns false when a ratio misses its bound.
  bool PrintRatios() const {
    bool ok = true;
    std::printf("\n| ratio | measured | baseline | ratio | bound |\n|---|---|---|---|---|\n");
    for (const Ratio& r : kRatios) {
      auto m = times_.find(r.measured);
      auto b = times_.find(r.baseline);
      if (m == times_.end() || b == times_.end()) continue;
      double ratio = m->second / b->second;
      ok = ok && ratio <= r.bound;
      std::printf("| %s | %s | %s | %.2f | %.2f%s |\n", r.what, Format(m->second).c_str(),
                  Format(b->second).c_str(), ratio, r.bound, ratio <= r.bound ? "" : " MISSED");
    }
    return ok;
  }

 private:
  static std::string Format(double ns) {
    char text[32];
    if (ns >= 1e6) {
      std::snprintf(text, sizeof(text), "%.2f ms", ns / 1e6);
    } else if (ns >= 1e3) {
      std::snprintf(text, sizeof(text), "%.2f us", ns / 1e3);
    } else {
      std::snprintf(text, sizeof(text), "%.1f ns", ns);
    }
    return text;
  }

  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Fixed thresholds keep freed memory in the process: otherwise glibc tunes
  // them as it goes, and whichever side of a ratio runs after the other finds
  // a different heap (fresh pages to fault in, or none).
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  kvbench::DiscardLogLines();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.PrintRatios() ? 0 : 1;
}
