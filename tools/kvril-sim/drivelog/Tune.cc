#include "Tune.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "DriveLogPlay.h"
#include "Error.h"
#include "LogFigures.h"
#include "Report.h"
#include "Text.h"
#include "WorkerPool.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {

const char* const kTunedKeys[kTunedCount] = {"smoothQueueSize",    "quickAscendCriteria",   "quickDescendCriteria",
                                             "quickDescendMaxNum", "descendReportCriteria", "ascendReportCriteria",
                                             "GoodSignalThresh"};

const std::vector<int> kDefaultGrid[kTunedCount] = {
    {1, 4, 8, 12}, {1, 3, 6}, {-3, -5, -8}, {1, 3, 6, 10}, {-2, -5, -8}, {0, 2}, {100, 105, 110},
};

const char kUntunedHelp[] =
    "Not searched: signalSmoothSwitch (0 passes the raw values on: the raw series shows that);\n"
    "slowSmoothCycle and fastSmoothCycle (they only tell the daemon when to measure next, and a log\n"
    "holds the measurements the modem made, so they change nothing reported from it); PoorSignalThresh\n"
    "(the library does not read it).";

namespace {

void Decode(const TuneJob& job, const std::string& cloud) {
  setenv("KVRIL_CUST_ROOT", cloud.c_str(), 1);
  job.config.decode();
}

// The streams of a set whose figures count: those of the RATs asked for.
template <typename Each>
void ForEachStream(const TuneJob& job, int set, Each each) {
  for (size_t log = 0; log < job.bases[set].size(); ++log) {
    for (int slot = 0; slot < kSlots; ++slot) {
      for (int rat : {kRatLte, kRatNr}) {
        if (job.bases[set][log].has[slot][rat] && ((job.rats >> rat) & 1)) each(log, slot, rat);
      }
    }
  }
}

const std::vector<DriveLog>& LogsOf(const TuneJob& job, int set) { return set == 0 ? job.choice : job.holdout; }

// What a process keeps from one candidate to the next: the buffer of the
// library's levels, and a cloud root of its own, made at its first
// candidate, whose feature file each candidate overwrites.
struct Scratch {
  LibrarySeries series;
  std::string cloud;
};

// A candidate's outcome: `setting` null for the current settings.
Outcome Evaluate(const TuneJob& job, const Setting* setting, uint64_t index, Scratch& scratch) {
  if (!job.baseCloud.empty()) Decode(job, job.baseCloud);
  if (setting != nullptr) {
    if (scratch.cloud.empty()) {
      scratch.cloud = job.candidateDir + "/" + std::to_string(getpid());
      std::filesystem::create_directories(
          std::filesystem::path(scratch.cloud + "/" + kvril::kFeatureConfigPath).parent_path());
    }
    OverwriteText(scratch.cloud + "/" + kvril::kFeatureConfigPath,
              SettingXml(*setting, "candidate " + std::to_string(index)));
    Decode(job, scratch.cloud);
  }
  LibrarySeries& series = scratch.series;
  Outcome outcome{};
  outcome.enabled = job.smooth.enabled();
  for (int k = 0; k < kTunedCount; ++k) job.config.signalInt(kTunedKeys[k], &outcome.setting[k]);
  std::ostream none(nullptr);
  Report report(none, *job.session);
  for (int set = 0; set < 2; ++set) {
    SeriesFigures library;
    const std::vector<DriveLog>& logs = LogsOf(job, set);
    size_t played = logs.size();
    ForEachStream(job, set, [&](size_t log, int slot, int rat) {
      if (played != log) PlayLibrarySeries(logs[log], job.bases[set][log], job.smooth, report, job.start, series);
      played = log;
      library.Add(SeriesOf(job.bases[set][log].streams[slot][rat], series.shown[slot][rat], series.passed[slot][rat]));
    });
    for (int s = 0; s < kSeriesLibrary; ++s) {
      for (int f = 0; f < kFigureCount; ++f) outcome.figures[set][s][f] = job.fixedFigures[set][s][f];
    }
    for (int f = 0; f < kFigureCount; ++f) outcome.figures[set][kSeriesLibrary][f] = FigureOf(library, kFigureNames[f]);
    outcome.drops[set] = job.drops[set];
  }
  return outcome;
}

}  // namespace

std::string SettingXml(const Setting& setting, const std::string& comment) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- " + comment + " -->\n<rilFeatureConfig>\n";
  xml += "  <signalSmooth signalSmoothSwitch=\"1\">\n";
  for (int k = 0; k < kTunedCount; ++k) xml += Format("    <item %s=\"%d\"/>\n", kTunedKeys[k], setting[k]);
  return xml + "  </signalSmooth>\n</rilFeatureConfig>\n";
}

Grid::Grid(const std::vector<std::vector<int>>& values) : values_(values), count_(1) {
  long double exact = 1;
  for (const std::vector<int>& v : values_) exact *= static_cast<long double>(v.size());
  if (exact > static_cast<long double>(UINT64_MAX)) {
    throw UsageError(Format("--grid: %.3Lg settings, more than can be counted: narrow the grid", exact));
  }
  for (const std::vector<int>& v : values_) count_ *= v.size();
}

Setting Grid::At(uint64_t candidate) const {
  Setting s{};
  uint64_t rest = candidate - 1;
  for (int k = kTunedCount - 1; k >= 0; --k) {
    const std::vector<int>& v = values_[static_cast<size_t>(k)];
    s[static_cast<size_t>(k)] = v[rest % v.size()];
    rest /= v.size();
  }
  return s;
}

void PrepareJob(TuneJob& job) {
  std::ostream none(nullptr);
  Report report(none, *job.session);
  Transcript start = PlayDriveLog(DriveLog{"", {}, -1}, job.smooth, report, job.start, false);
  for (int set = 0; set < 2; ++set) {
    job.bases[set].clear();
    for (const DriveLog& log : LogsOf(job, set)) job.bases[set].push_back(BasisOfLog(log.samples, start));
    StreamFigures fixed;
    ForEachStream(job, set, [&](size_t log, int slot, int rat) {
      for (int s = 0; s < kSeriesLibrary; ++s) fixed.series[s].Add(job.bases[set][log].streams[slot][rat].fixed[s]);
    });
    for (int s = 0; s < kSeriesLibrary; ++s) {
      for (int f = 0; f < kFigureCount; ++f) job.fixedFigures[set][s][f] = FigureOf(fixed.series[s], kFigureNames[f]);
    }
    job.drops[set] = static_cast<double>(fixed.series[kSeriesRaw].drops);
  }
}

Outcome EvaluateCurrent(const TuneJob& job) {
  Scratch scratch;
  return Evaluate(job, nullptr, 0, scratch);
}

void RunCandidates(const TuneJob& job, const Grid& grid, int jobs, const std::function<bool(uint64_t*)>& next,
                   const std::function<void(uint64_t, const Outcome&)>& done) {
  Scratch scratch;  // each worker's own after the fork
  auto evaluate = [&](uint64_t candidate) {
    Setting setting = grid.At(candidate);
    return Evaluate(job, &setting, candidate, scratch);
  };
  if (jobs == 1) {
    for (uint64_t candidate = 0; next(&candidate);) done(candidate, evaluate(candidate));
    return;
  }
  PoolWork work;
  work.next = next;
  work.run = [&](uint64_t candidate) {
    Outcome outcome = evaluate(candidate);
    return std::string(reinterpret_cast<const char*>(&outcome), sizeof(outcome));
  };
  work.done = [&](uint64_t candidate, const std::string& result) {
    Outcome outcome;
    std::memcpy(&outcome, result.data(), sizeof(outcome));
    done(candidate, outcome);
  };
  work.noun = "candidate";
  RunWorkers(jobs, work);
}

}  // namespace kvsim
