// The execution of tune's candidates: each is decoded through the library
// from a feature file of its own and the logs are replayed under it.
//
// The current settings are evaluated in this process first. Then, with
// more than one job, a pool of worker processes is forked once (sharing the
// logs read and the library loaded, copy-on-write) and takes candidates as
// they are handed out; with one job they run one after another here. Each
// candidate's file sets every searched key and each replay starts both
// slots afresh, so no candidate sees another's state, whichever process
// ran what before it (and no fork is needed where there is none to be had,
// as under a user-mode emulator).
//
// Ownership: the job's logs, events and bound functions belong to the
// caller and must outlive every call that takes the job.
#ifndef KVRIL_TOOLS_SIM_TUNE_H
#define KVRIL_TOOLS_SIM_TUNE_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Api.h"
#include "DriveLog.h"
#include "Events.h"
#include "LogFigures.h"
#include "Metrics.h"
#include "Session.h"

namespace kvsim {

// The settings that change what is reported from a log, in the order the
// table shows them.
inline constexpr int kTunedCount = 7;
extern const char* const kTunedKeys[kTunedCount];
// The default grid of each.
extern const std::vector<int> kDefaultGrid[kTunedCount];
// The signalSmooth settings that are not searched, and why.
extern const char kUntunedHelp[];

using Setting = std::array<int, kTunedCount>;

// The candidates of a grid by number: 0 is the current settings (those of
// --config or the built-in ones: no candidate file is decoded), 1..Count()
// the grid's settings in order, the last key changing fastest. Nothing is
// held per candidate, so a grid of any size takes the same memory.
class Grid {
 public:
  // A UsageError when the grid has more settings than 64 bits count.
  explicit Grid(const std::vector<std::vector<int>>& values);
  uint64_t Count() const { return count_; }
  Setting At(uint64_t candidate) const;
  const std::vector<int>& Values(int key) const { return values_[static_cast<size_t>(key)]; }

 private:
  std::vector<std::vector<int>> values_;
  uint64_t count_;
};

// A candidate's figures on the logs that choose (0) and those held out (1):
// per series, the figures in kFigureNames order, pooled over the RATs asked
// for; and the sustained drops each set has.
struct Outcome {
  bool enabled;     // the smoothing switch after the decode
  Setting setting;  // as the store holds it after the decode
  double figures[2][kSeriesCount][kFigureCount];
  double drops[2];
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
  // Filled by PrepareJob: per set (choosing, held out), what the figures of
  // every candidate are judged against, and the figures that do not depend
  // on the settings (raw, hysteresis, average) with the sustained drops.
  std::vector<LogBasis> bases[2];
  double fixedFigures[2][kSeriesLibrary][kFigureCount];
  double drops[2];
};

// Takes what does not depend on the settings from the logs, once.
void PrepareJob(TuneJob& job);

// The feature file of one setting: a ril_feature_config.xml with the
// signalSmooth section alone (a decode of it leaves every other setting as
// it was).
std::string SettingXml(const Setting& setting, const std::string& comment);

// The current settings' outcome, in this process.
Outcome EvaluateCurrent(const TuneJob& job);

// Evaluates the candidates `next` hands out (numbers of `grid`), in `jobs`
// worker processes (in this process for 1), each outcome to `done` as soon
// as it is done: in no set order with workers. A failure of any stops every
// worker before it is thrown.
void RunCandidates(const TuneJob& job, const Grid& grid, int jobs, const std::function<bool(uint64_t*)>& next,
                   const std::function<void(uint64_t, const Outcome&)>& done);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_TUNE_H
