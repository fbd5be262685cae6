// The evaluation of signalSmooth settings (the search that picks them:
// Search.h): each candidate is decoded through the library from a feature
// file of its own and the logs are replayed under it; what does not depend
// on the settings is taken from the logs once (PrepareJob).
//
// The current settings are evaluated in this process. With more than one
// job a pool of worker processes is forked once (sharing the logs read and
// the library loaded, copy-on-write) and takes candidates as they are handed
// out, batch after batch; with one job they run one after another here.
// Each candidate's file sets every searched key and each replay starts both
// slots afresh, so no candidate sees another's state, whichever process ran
// what before it (and no fork is needed where there is none to be had, as
// under a user-mode emulator).
//
// Ownership: the job's logs, events and bound functions belong to the
// caller and must outlive every call that takes the job, and an Evaluator.
#ifndef KVRIL_TOOLS_SIM_TUNE_H
#define KVRIL_TOOLS_SIM_TUNE_H

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Api.h"
#include "DriveLog.h"
#include "Events.h"
#include "LogFigures.h"
#include "Metrics.h"
#include "Session.h"

namespace kvsim {

class WorkerPool;

// The settings that change what is reported from a log, in the order the
// table shows them.
inline constexpr int kTunedCount = 7;
extern const char* const kTunedKeys[kTunedCount];
// The signalSmooth settings that are not searched, and why.
extern const char kUntunedHelp[];

using Setting = std::array<int, kTunedCount>;

// The figures are kept per RAT and for the RATs asked for pooled.
enum RatGroup { kGroupLte, kGroupNr, kGroupPooled, kGroupCount };
// The sets of logs: those that choose and those held out.
enum LogSet { kChoosing, kHeldOut, kSetCount };

// A candidate's figures on each set of logs: per RAT group and series, the
// figures in kFigureNames order; and the sustained drops and hours of raw
// values of each (0 hours: the group has no measurement there).
struct Outcome {
  bool enabled;     // the smoothing switch after the decode and a replay
  Setting setting;  // as the store holds it after the decode
  double figures[kSetCount][kGroupCount][kSeriesCount][kFigureCount];
  double drops[kSetCount][kGroupCount];
  double hours[kSetCount][kGroupCount];
};

struct TuneJob {
  std::vector<DriveLog> choice;
  std::vector<DriveLog> holdout;
  std::vector<Event> start;  // threshold events of each replay
  std::string baseCloud;     // a cloud root holding the --config file, or empty
  std::string candidateDir;  // where the workers write their files
  int rats;                  // bit 0 LTE, bit 1 NR
  const Session* session;
  SmoothApi smooth;
  ConfigApi config;
  // Filled by PrepareJob: per set, what the figures of every candidate are
  // judged against, and the outcome's part that does not depend on the
  // settings (the raw, hysteresis and average figures, drops and hours).
  std::vector<LogBasis> bases[kSetCount];
  Outcome fixed;
};

// Takes what does not depend on the settings from the logs, once.
void PrepareJob(TuneJob& job);

// The feature file of one setting: a ril_feature_config.xml with the
// signalSmooth section alone (a decode of it leaves every other setting as
// it was).
std::string SettingXml(const Setting& setting, const std::string& comment);

// The current settings' outcome (those of --config or the built-in ones: no
// candidate file is decoded), in this process.
Outcome EvaluateCurrent(const TuneJob& job);

// Evaluates settings, in `jobs` worker processes forked by the constructor
// (in this process for 1).
class Evaluator {
 public:
  Evaluator(const TuneJob& job, int jobs);
  ~Evaluator();
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // The settings `next` hands out, each numbered by it, each outcome to
  // `done` as soon as it is done: in no set order with workers. A failure
  // of any stops every worker before it is thrown.
  void Run(const std::function<bool(uint64_t*, Setting*)>& next,
           const std::function<void(uint64_t, const Outcome&)>& done);
  // The outcomes of `settings`, in their order.
  std::vector<Outcome> Batch(const std::vector<Setting>& settings);
  // Ends the workers; a ToolError for one that did not end well.
  void Close();

 private:
  const TuneJob& job_;
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_TUNE_H
