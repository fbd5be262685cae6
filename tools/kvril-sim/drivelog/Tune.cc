/*
 * Replays drive logs through the library under different signalSmooth settings and turns the
 * reported levels into figures. PrepareJob has to run first: it builds each log's basis and the
 * figures that do not depend on the setting, which Evaluate then copies and completes with the
 * library's own. Evaluator feeds settings to Evaluate, in this process or in forked workers, and
 * passes outcomes back by candidate number. The configuration reaches the library through a file
 * and an environment variable, so a process evaluates one setting at a time.
 */
#include "Tune.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

#include "ConfigEdit.h"
#include "DriveLogPlay.h"
#include "Error.h"
#include "LogFigures.h"
#include "Report.h"
#include "Text.h"
#include "WorkerPool.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {

// A key's position here is its index in Setting, so the order has to agree with whatever else is
// indexed by key.
const char* const kTunedKeys[kTunedCount] = {"smoothQueueSize",    "quickAscendCriteria",   "quickDescendCriteria",
                                             "quickDescendMaxNum", "descendReportCriteria", "ascendReportCriteria",
                                             "GoodSignalThresh"};

const char kUntunedHelp[] =
    "Not searched: signalSmoothSwitch (0 passes the raw values on: the raw series shows that);\n"
    "slowSmoothCycle and fastSmoothCycle (they only tell the daemon when to measure next, and a log\n"
    "holds the measurements the modem made, so they change nothing reported from it); PoorSignalThresh\n"
    "(the library does not read it).";

namespace {

// The variable is process-wide and has to be set before decode(), so that the configuration is
// read from under `cloud`.
void Decode(const TuneJob& job, const std::string& cloud) {
  setenv("KVRIL_CUST_ROOT", cloud.c_str(), 1);
  job.config.decode();
}

const std::vector<DriveLog>& LogsOf(const TuneJob& job, int set) {
  return set == kChoosing ? job.choice : job.holdout;
}

// The streams of a set whose figures count, those of the RATs asked for, in
// the order their sums are taken.
template <typename Each>
void ForEachStream(const TuneJob& job, int set, Each each) {
  // Logs form the outer loop so that the streams of one log come together; Evaluate relies on this
  // to replay a log once.
  for (size_t log = 0; log < job.bases[set].size(); ++log) {
    for (int slot = 0; slot < kSlots; ++slot) {
      for (int rat : {kRatLte, kRatNr}) {
        if (job.bases[set][log].has[slot][rat] && ((job.rats >> rat) & 1)) each(log, slot, rat);
      }
    }
  }
}

// What a process keeps from one candidate to the next: the buffers of the
// library's levels, and a cloud root of its own, made at its first
// candidate, whose feature file each candidate overwrites.
struct Scratch {
  LibrarySeries series;
  std::string cloud;
};

// A candidate's outcome: `setting` null for the current settings.
Outcome Evaluate(const TuneJob& job, const Setting* setting, uint64_t index, Scratch& scratch) {
  // job.config may still hold the previous candidate's values, so the base is decoded again before
  // the candidate's file.
  if (!job.baseCloud.empty()) Decode(job, job.baseCloud);
  if (setting != nullptr) {
    if (scratch.cloud.empty()) {
      // The process id keeps workers from overwriting each other's file. It has to be taken after
      // the fork, hence here and not when the Scratch is made.
      scratch.cloud = job.candidateDir + "/" + std::to_string(getpid());
      std::filesystem::create_directories(
          std::filesystem::path(scratch.cloud + "/" + kvril::kFeatureConfigPath).parent_path());
    }
    OverwriteText(scratch.cloud + "/" + kvril::kFeatureConfigPath,
                  SettingXml(*setting, "candidate " + std::to_string(index)));
    Decode(job, scratch.cloud);
  }
  // Starts from what PrepareJob worked out, drops and hours included; the loops below fill in the
  // library series alone.
  Outcome outcome = job.fixed;
  // Reads the values back from the decoded configuration, so the outcome shows what was in force,
  // for the current settings too.
  for (int k = 0; k < kTunedCount; ++k) job.config.signalInt(kTunedKeys[k], &outcome.setting[k]);
  // A stream without a buffer discards what is written, so the replay's report goes nowhere.
  std::ostream none(nullptr);
  Report report(none, *job.session);
  LibrarySeries& series = scratch.series;
  for (int set = 0; set < kSetCount; ++set) {
    SeriesFigures library[kGroupCount];
    const std::vector<DriveLog>& logs = LogsOf(job, set);
    // logs.size() is no log's index, so the first stream triggers a replay. A second stream of the
    // same log finds played == log and reuses `series`; a log with no counted stream is not
    // replayed.
    size_t played = logs.size();
    ForEachStream(job, set, [&](size_t log, int slot, int rat) {
      if (played != log) PlayLibrarySeries(logs[log], job.bases[set][log], job.smooth, report, job.start, series);
      played = log;
      SeriesFigures f = SeriesOf(job.bases[set][log].streams[slot][rat], series.shown[slot][rat], &series.passed[slot][rat]);
      library[rat].Add(f);
      library[kGroupPooled].Add(f);
    });
    for (int g = 0; g < kGroupCount; ++g) {
      // Figures come from the summed streams, so the pooled group is not an average of the RATs'
      // figures.
      for (int f = 0; f < kFigureCount; ++f) outcome.figures[set][g][kSeriesLibrary][f] = FigureOf(library[g], f);
    }
  }
  // The switch is read when a replay initialises the processor, as the
  // daemon's start does, so it tells only after one (the logs that choose
  // are never empty).
  outcome.enabled = job.smooth.enabled();
  return outcome;
}

}  // namespace

std::string SettingXml(const Setting& setting, const std::string& comment) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + XmlComment(comment) + "\n<rilFeatureConfig>\n";
  xml += "  <signalSmooth signalSmoothSwitch=\"1\">\n";
  for (int k = 0; k < kTunedCount; ++k) xml += Format("    <item %s=\"%d\"/>\n", kTunedKeys[k], setting[k]);
  return xml + "  </signalSmooth>\n</rilFeatureConfig>\n";
}

// Fills job.bases and job.fixed, which Evaluate reads. Do this before an Evaluator forks its
// workers, and again if the logs or the RATs counted change.
void PrepareJob(TuneJob& job) {
  std::ostream none(nullptr);
  Report report(none, *job.session);
  job.fixed = Outcome{};
  for (int set = 0; set < kSetCount; ++set) {
    job.bases[set].clear();
    for (const DriveLog& log : LogsOf(job, set))
      job.bases[set].push_back(BasisOfLog(log.samples, StartLevels(log, job.smooth, report, job.start)));
    StreamFigures fixed[kGroupCount];
    ForEachStream(job, set, [&](size_t log, int slot, int rat) {
      const StreamBasis& basis = job.bases[set][log].streams[slot][rat];
      // The series numbered below kSeriesLibrary do not depend on the candidate, so they are
      // summed once here.
      for (int s = 0; s < kSeriesLibrary; ++s) {
        SeriesFigures f = SeriesOf(basis, basis.fixed[s], nullptr);
        fixed[rat].series[s].Add(f);
        fixed[kGroupPooled].series[s].Add(f);
      }
    });
    for (int g = 0; g < kGroupCount; ++g) {
      for (int s = 0; s < kSeriesLibrary; ++s) {
        for (int f = 0; f < kFigureCount; ++f) job.fixed.figures[set][g][s][f] = FigureOf(fixed[g].series[s], f);
      }
      // Drops and hours are taken from the raw series, which no setting alters.
      job.fixed.drops[set][g] = static_cast<double>(fixed[g].series[kSeriesRaw].drops);
      job.fixed.hours[set][g] = fixed[g].series[kSeriesRaw].Hours();
    }
  }
}

Outcome EvaluateCurrent(const TuneJob& job) {
  Scratch scratch;
  return Evaluate(job, nullptr, 0, scratch);
}

// One job means no pool, and Run() evaluates in this process. Otherwise the workers' function
// refers to the caller's `job`, which has to outlive the pool.
Evaluator::Evaluator(const TuneJob& job, int jobs) : job_(job) {
  if (jobs == 1) return;
  static_assert(sizeof(Outcome) <= kMaxResultBytes, "an outcome goes back in one piece");
  auto scratch = std::make_shared<Scratch>();  // each worker's own after the fork
  WorkerPool::Work work = [&job, scratch](uint64_t candidate, const std::string& data) {
    Setting setting;
    // Settings and outcomes travel as raw bytes, which works because both ends are the same
    // program with the same layout.
    std::memcpy(setting.data(), data.data(), sizeof(setting));
    Outcome outcome = Evaluate(job, &setting, candidate, *scratch);
    return std::string(reinterpret_cast<const char*>(&outcome), sizeof(outcome));
  };
  pool_ = std::make_unique<WorkerPool>(jobs, work, "candidate");
}

// Defined here, where WorkerPool is a complete type, as unique_ptr needs that to delete it.
Evaluator::~Evaluator() = default;

// `next` gives a number and a setting until it returns false; `done` gets the outcome with that
// number. Callers should go by the number, not by the order of the calls.
void Evaluator::Run(const std::function<bool(uint64_t*, Setting*)>& next,
                    const std::function<void(uint64_t, const Outcome&)>& done) {
  Setting setting{};
  if (!pool_) {
    Scratch scratch;
    for (uint64_t candidate = 0; next(&candidate, &setting);) done(candidate, Evaluate(job_, &setting, candidate, scratch));
    return;
  }
  pool_->Run(
      [&](uint64_t* candidate, std::string* data) {
        // One `setting` buffer serves all calls, since its bytes are copied into `data` at once.
        if (!next(candidate, &setting)) return false;
        data->assign(reinterpret_cast<const char*>(setting.data()), sizeof(setting));
        return true;
      },
      [&](uint64_t candidate, const std::string& result) {
        Outcome outcome;
        std::memcpy(&outcome, result.data(), sizeof(outcome));
        done(candidate, outcome);
      });
}

// Uses positions in `settings` as candidate numbers, so each outcome lands in its own place in
// whatever order they finish. An empty batch gives an empty result.
std::vector<Outcome> Evaluator::Batch(const std::vector<Setting>& settings) {
  std::vector<Outcome> outcomes(settings.size());
  uint64_t at = 0;
  Run(
      [&](uint64_t* candidate, Setting* setting) {
        if (at == settings.size()) return false;
        *setting = settings[at];
        *candidate = at++;
        return true;
      },
      [&](uint64_t candidate, const Outcome& outcome) { outcomes[candidate] = outcome; });
  return outcomes;
}

void Evaluator::Close() {
  // Without a pool there is nothing to close.
  if (pool_) pool_->Close();
}

}  // namespace kvsim
