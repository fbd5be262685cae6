// The evaluation of signalSmooth settings (the search that picks them:
// Search.h): every candidate is decoded through
// the library from a feature file of its own and the logs are replayed under
// it, each candidate in a worker process forked from a parent that has
// loaded the library but not called it, so each starts from the library's
// state right after load. With one job the candidates run one after another
// in this process, the current settings first: each candidate's file sets
// every searched key and each replay starts both slots afresh, so none sees
// another's state (and no fork is needed where there is none to be had, as
// under a user-mode emulator).
//
// Ownership: the job's logs, events and bound functions belong to the
// caller and must outlive RunCandidates.
#ifndef KVRIL_TOOLS_SIM_TUNE_H
#define KVRIL_TOOLS_SIM_TUNE_H

#include <array>
#include <string>
#include <vector>

#include "Api.h"
#include "DriveLog.h"
#include "Events.h"
#include "Metrics.h"
#include "Session.h"

namespace kvsim {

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
};

// The feature file of one setting: a ril_feature_config.xml with the
// signalSmooth section alone (a decode of it leaves every other setting as
// it was).
std::string SettingXml(const Setting& setting, const std::string& comment);

// A setting to try, or the current settings (those of --config or the
// built-in ones: no candidate file is decoded).
struct Candidate {
  bool current;
  Setting setting;
};
// Evaluates each candidate, `jobs` worker processes at a time (in this
// process for 1); with `progress`, a bar on stderr. Outcomes come back in the
// candidates' order.
std::vector<Outcome> RunCandidates(const TuneJob& job, const std::vector<Candidate>& candidates, int jobs,
                                   bool progress);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_TUNE_H
