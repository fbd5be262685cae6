// kvril-sim tune: searches the signalSmooth settings for the best trade-off
// on drive-test logs, every candidate evaluated through the library.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "Commands.h"
#include "CommonOptions.h"
#include "ConfigEdit.h"
#include "DriveLog.h"
#include "DriveLogPlay.h"
#include "Error.h"
#include "FigureTable.h"
#include "Json.h"
#include "Progress.h"
#include "RadioLog.h"
#include "Search.h"
#include "ShardFile.h"
#include "Text.h"
#include "Tune.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {
namespace {

// The help repeats in words what the code takes from constants: the default grid, the default
// margin and tolerance, and the range of smoothQueueSize. Change the two together. The names of
// the max- options must also match kFigureNames, from which LimitsOf builds them.
const CommandSpec kTune{
    "tune",
    "LOG... [-j N] [--shard I/N | --merge SHARD...]",
    "Searches the signalSmooth settings for the best trade-off on drive-test logs.",
    "Every setting tried is written to a feature file of its own, decoded through the library and the\n"
    "logs replayed under it; what does not depend on the settings is taken once per log. The current\n"
    "settings run in this process, the others in a pool of worker processes forked once (the\n"
    "library's state is process-wide), one per CPU this process may run on unless -j N says otherwise\n"
    "(-j 1: one after another in this process, each from both slots started afresh under its own\n"
    "file). The search tries the grid, then, from the best setting so far, rounds of its neighbours:\n"
    "where the best sits on the edge of the values tried for a key, one further out (the step\n"
    "doubled, within the values that change what the library does), else halfway to the values\n"
    "beside it; each move alone and every two together; until a round brings nothing better.\n"
    "Prints the current settings against the raw value, the 2 dB hysteresis and the 5-sample\n"
    "average per RAT, the best setting that meets the limits, the trade-off table (the settings\n"
    "that no other beats on every figure of the objective and limits, pooled) and, with --holdout,\n"
    "the same figures on the logs held out.\n"
    "The grid's settings are generated as they are tried and only the best few, those that could\n"
    "still be chosen and the trade-off front are kept, so a grid of any size runs in their memory.\n"
    "Past one machine: --shard I/N evaluates the grid's settings I, I+N, I+2N, ... (numbered from 1)\n"
    "and writes their outcomes as JSON lines to standard output, and nothing else; the same command\n"
    "line with --merge and the N shard files in place of --shard reads the grid's outcomes from them\n"
    "(checking that they are of this run: the same logs, grid and figures of the current settings),\n"
    "runs the rounds after the grid itself and chooses exactly as one run would have.\n"
    "With --log the library's lines are formatted as on a device but not shown (a search makes\n"
    "millions); without it they are not even formatted. The outcomes are the same either way.\n"
    "Progress of the grid goes to standard error: a bar on a terminal, else a line every few seconds.\n"
    "Exit status: 0 a setting meets the limits, 1 none does, 2 bad input or usage.\n\n"
    "FIGURE is changes, error, over (or overstatement), under (or understatement), lag-median,\n"
    "lag-p95, missed or passed (see kvril-sim smooth --help). LIMIT is a number (missed and passed in\n"
    "percent); NUMx, that many times the figure of the current settings (those of --config or the\n"
    "built-in ones: --max-changes 1.4x); or raw, hysteresis, average or current, that series' own\n"
    "figure. Each limit holds for each RAT counted, on its own figure (--pool-limits: for the RATs\n"
    "pooled); the objective is the figure of the RATs counted, pooled. The choice is held to the\n"
    "limits with a margin (--margin, default 10%) on the logs that choose, as the figures of other\n"
    "logs scatter; without a setting that meets them so, the best that meets them as given.\n"
    "The default grid, changed key by key with --grid (a key given one value is held there):\n"
    "  smoothQueueSize 2,4,8  quickAscendCriteria 3,10,30  quickDescendCriteria -1,-3,-5\n"
    "  quickDescendMaxNum 1,3,6  descendReportCriteria 0,-2,-5  ascendReportCriteria 0,2,8\n"
    "  GoodSignalThresh 100,110\n"
    "The values that change what the library does, within which the search goes: smoothQueueSize\n"
    "1..64, quickAscendCriteria -125..125, quickDescendCriteria -125..0, quickDescendMaxNum 1..60,\n"
    "descendReportCriteria -126..126, ascendReportCriteria -126..125, GoodSignalThresh 31..157.\n" +
        std::string(kUntunedHelp) + "\n\n" + kLogFormatHelp,
    WithLibrary(
        {{"config", "FILE", "the feature configuration the settings start from"},
         ThresholdsOption(),
         ColumnsOption(),
         ModesOption(),
         {"jobs", "N", "worker processes at a time (also -j N; default: the CPUs this process may run on)"},
         {"grid", "KEY=LIST", "the values tried first for one setting, e.g. quickDescendMaxNum=1,2,3 (repeatable)"},
         {"minimise", "FIGURE", "the figure of the library to make least (default: over)"},
         {"max-changes", "LIMIT", "at most this many level changes per hour"},
         {"max-error", "LIMIT", "at most this mean level error"},
         {"max-over", "LIMIT", "at most this many level-seconds per hour over the reference"},
         {"max-under", "LIMIT", "at most this many level-seconds per hour under the reference"},
         {"max-lag-median", "LIMIT", "at most this median drop lag, in seconds"},
         {"max-lag-p95", "LIMIT", "at most this 95th-percentile drop lag, in seconds"},
         {"max-missed", "LIMIT", "at most this share of drops missed, in percent"},
         {"max-passed", "LIMIT", "at most this share of measurements passed on, in percent"},
         {"pool-limits", "", "the limits hold for the RATs pooled, not for each RAT"},
         {"margin", "PERCENT", "of each limit to spare on the logs that choose (default 10)"},
         {"tolerance", "PERCENT",
          "above the least objective, within which the setting with the most room under the limits is chosen "
          "(default 50)"},
         {"rat", "lte|nr|both", "the RATs whose figures count (default: both)"},
         {"holdout", "FRACTION|FILE|@LIST",
          "keep the last FRACTION of each log, or a log (repeatable), or the logs a file lists one a line, "
          "out of the choice"},
         {"write", "FILE", "write the best setting as a ril_feature_config.xml with its signalSmooth section"},
         {"json", "", "print the outcome as JSON"},
         {"shard", "I/N", "evaluate shard I of N of the grid; their outcomes as JSON lines"},
         {"merge", "SHARD|@LIST",
          "take the grid's outcomes from a shard file made by --shard, or the files a list names one a line "
          "(repeatable)"}}),
    1,
    1000,
    {"drive/*.csv --minimise over --max-changes hysteresis --max-lag-p95 10 --holdout 0.3",
     "drive/*.csv --config ril_feature_config.xml --write tuned.xml   # the file to push",
     "drive/*.csv -j 4 --json > tune.json      # four workers, figures as JSON"}};

// In the order of kTunedKeys, as one index is used for both. TableHeader gives each name five
// characters, so a longer one would push the columns out of line.
const char* const kShortKeys[kTunedCount] = {"queue", "asc", "desc", "hold", "dRep", "aRep", "good"};
// The position of a name doubles as the number of its series: LimitsOf, Comparison and JsonResult
// all use 0 to 2 for both. Reordering the names alone would put figures under the wrong heading.
const char* const kBaselines[] = {"raw", "hysteresis", "average"};
const char* const kGroupNames[kGroupCount] = {"LTE", "NR", "pooled"};
// These are keys of the JSON output, while kGroupNames holds the names shown in text. Both are
// indexed by group, LTE, NR and then pooled.
const char* const kGroupKeys[kGroupCount] = {"lte", "nr", "pooled"};
const char* const kSetKeys[kSetCount] = {"choosing", "heldOut"};
constexpr int kMinQueueSize = 1;
constexpr int kMaxQueueSize = 64;

// Accepts two long names beside those FigureIndex knows. The result is negative for an unknown
// name, which TuneCommand turns into a usage error.
int FigureOfName(const std::string& name) {
  if (name == "overstatement") return kOver;
  if (name == "understatement") return kUnder;
  return FigureIndex(name);
}

// For "2,4,8" the items start at positions 0, 2 and 4, and the missing third comma ends the loop.
// The condition is <= so that an empty list, or the gap after a trailing comma, still reaches
// ParseInt as an empty item and is not dropped in silence.
std::vector<int> ParseList(const std::string& text, const std::string& where) {
  std::vector<int> values;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    try {
      values.push_back(static_cast<int>(ParseInt(Trim(item), -100000, 100000, "value", where)));
    } catch (const ToolError& e) {
      // A bad number in an option is a mistake in the command line, so it is raised again as a
      // usage error with the same text.
      throw UsageError(e.what());
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

// Starts from the default grid and replaces the whole list of each key that is named. Keys left
// out keep their default values, and when a key is given twice the later list stands.
std::vector<std::vector<int>> GridOf(const Args& args) {
  std::vector<std::vector<int>> grid(std::begin(kDefaultGrid), std::end(kDefaultGrid));
  for (const std::string& item : args.All("grid")) {
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    int k = static_cast<int>(std::find(std::begin(kTunedKeys), std::end(kTunedKeys), key) - std::begin(kTunedKeys));
    // Both tests are needed. Without "=" the whole item is taken as the key and may well be a
    // valid one, while an unknown key leaves k at kTunedCount, the end of the search.
    if (eq == std::string::npos || k == kTunedCount) {
      throw UsageError("--grid " + item +
                       ": expected KEY=LIST with KEY one of smoothQueueSize, quickAscendCriteria, "
                       "quickDescendCriteria, quickDescendMaxNum, descendReportCriteria, ascendReportCriteria, "
                       "GoodSignalThresh");
    }
    grid[k] = ParseList(item.substr(eq + 1), "--grid " + item);
    for (int v : grid[k]) {
      // The library bounds the window: a value past it would be tried as
      // written but act as the bound.
      if (k == 0 && (v < kMinQueueSize || v > kMaxQueueSize)) {
        throw UsageError("--grid " + item + ": smoothQueueSize " + std::to_string(v) + " is outside " +
                         std::to_string(kMinQueueSize) + ".." + std::to_string(kMaxQueueSize) +
                         ", the window the library keeps");
      }
    }
  }
  return grid;
}

// The limits as given: a number, NUMx, or a series' name.
std::vector<Limit> LimitsOf(const Args& args) {
  // The limits come out in the order of the figures, whatever their order on the command line. A
  // figure has one option, so it has at most one limit.
  std::vector<Limit> limits;
  for (int f = 0; f < kFigureCount; ++f) {
    std::string option = std::string("max-") + kFigureNames[f];
    if (!args.Has(option)) continue;
    std::string text = args.Get(option);
    // A new limit starts with series -1, which marks a plain number, and with factor 1. The text
    // as typed is kept as its source for messages and reports.
    Limit limit{f, 0, -1, 1, text};
    // Sets the series to the index of the matching name and leaves it alone otherwise. "current"
    // stands for the library's series, because plan.current holds the library's figures under the
    // current settings.
    for (int s = 0; s < 3; ++s) limit.series = text == kBaselines[s] ? s : limit.series;
    if (text == "current") limit.series = kSeriesLibrary;
    if (limit.series >= 0) {
      limits.push_back(limit);
      continue;
    }
    // "1.4x" loses its last letter and becomes factor 1.4 on the library's own figure, while "1.4"
    // is the bound itself. A lone "x" leaves no number and is refused below, as are negative,
    // infinite and not-a-number values.
    bool relative = !text.empty() && text.back() == 'x';
    std::string number = relative ? text.substr(0, text.size() - 1) : text;
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0' || !std::isfinite(value) || value < 0) {
      throw UsageError("--" + option + " " + text +
                       ": expected a number, NUMx (times the current settings' figure), raw, hysteresis, average "
                       "or current");
    }
    if (relative) {
      limit.series = kSeriesLibrary;
      limit.factor = value;
    } else {
      limit.number = value;
    }
    limits.push_back(limit);
  }
  return limits;
}

// A limit taken from a series that has no such figure limits nothing.
void RequireBounds(const Plan& plan) {
  // Bound gives infinity where the series has no such figure, and a limit like that would let
  // every setting through. It reads the figures of plan.current, so the current settings must have
  // been evaluated first.
  for (const Limit& l : plan.limits) {
    for (int g : LimitGroups(plan, kChoosing)) {
      if (!std::isinf(Bound(l, plan, kChoosing, g))) continue;
      std::string series = l.factor == 1 && l.source != "1x" ? l.source : "the current settings";
      throw ToolError("--max-" + std::string(kFigureNames[l.figure]) + " " + l.source + ": " + series + " has no " +
                      kFigureNames[l.figure] + " figure" + (plan.pooled ? "" : std::string(" for ") + kGroupNames[g]) +
                      " on these logs to limit by");
    }
  }
}

// Each figure takes nine characters, a blank and eight for the value. TableHeader uses the same
// width for its titles, so a change has to be made in both.
std::string FiguresRow(const double* figures) {
  std::string row;
  for (int f = 0; f < kFigureCount; ++f) row += Format(" %8s", ValueText(figures[f], f).c_str());
  return row;
}

// Each value takes six characters, a blank and five digits. The header uses the same width, and so
// does the gap Comparison leaves on rows that have no settings.
std::string SettingRow(const Setting& s) {
  std::string row;
  for (int k = 0; k < kTunedCount; ++k) row += Format(" %5d", s[k]);
  return row;
}

std::string TableHeader(const char* first) {
  std::string row = Format("  %-11s", first);
  for (const char* k : kShortKeys) row += Format(" %5s", k);
  row += "  |";
  // The titles stand in the order of the figure indexes, since FiguresRow prints its values by
  // counting up from 0.
  for (const char* f : {"changes/h", "error", "over/h", "under/h", "lag p50", "lag p95", "missed", "passed"})
    row += Format(" %8s", f);
  return row;
}

Json JsonSetting(const Setting& s) {
  Json out = Json::Object();
  for (int k = 0; k < kTunedCount; ++k) out.Set(kTunedKeys[k], s[k]);
  return out;
}

Json JsonFiguresOf(const double* figures) {
  // In the order of the figure indexes, like the titles in TableHeader. These are key names in the
  // output, so whoever reads the JSON depends on them.
  const char* keys[kFigureCount] = {"changes", "error", "over", "under", "lagMedian", "lagP95", "missed", "passed"};
  Json out = Json::Object();
  for (int f = 0; f < kFigureCount; ++f) out.Set(keys[f], Json::Number(figures[f]));
  return out;
}

// {"lte": {...}, "nr": {...}, "pooled": {...}} of one series on one set,
// the RATs without a measurement left out.
Json JsonGroups(const Outcome& o, int set, int series) {
  Json out = Json::Object();
  for (int g = 0; g < kGroupCount; ++g) {
    if (o.hours[set][g] > 0) out.Set(kGroupKeys[g], JsonFiguresOf(o.figures[set][g][series]));
  }
  return out;
}

// The "heldOut" key appears only when logs were held out. Without them it is missing altogether,
// which sets it apart from an object without figures.
Json JsonSets(const Outcome& o, int series, bool holdout) {
  Json out = Json::Object();
  out.Set(kSetKeys[kChoosing], JsonGroups(o, kChoosing, series));
  if (holdout) out.Set(kSetKeys[kHeldOut], JsonGroups(o, kHeldOut, series));
  return out;
}

// The logs held out: the last fraction of each log, or logs of their own
// (given one by one or listed in a file), taken out of those that choose.
struct Holdout {
  double fraction = 0;  // 0: whole logs
  std::vector<std::string> files;
};

// A value is tried as @LIST first, then as an existing file, and last as a fraction. So a name
// like "0.3" counts as a log if a file of that name is there.
Holdout HoldoutOf(const Args& args) {
  Holdout holdout;
  for (const std::string& value : args.All("holdout")) {
    if (!value.empty() && value[0] == '@') {
      std::string list = value.substr(1);
      std::ifstream in(list);
      if (!in) throw UsageError("--holdout " + value + ": cannot read the list " + list);
      std::filesystem::path folder = std::filesystem::path(list).parent_path();
      for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::filesystem::path path(line);
        // A relative line is taken from the folder of the list, not from the current one: "a.csv"
        // in the list "sets/held.txt" means "sets/a.csv". Absolute paths, and lines of a list
        // named without a folder, stay as they are.
        holdout.files.push_back(path.is_absolute() || folder.empty() ? line : (folder / path).string());
      }
      continue;
    }
    if (std::filesystem::is_regular_file(value)) {
      holdout.files.push_back(value);
      continue;
    }
    char* end = nullptr;
    double fraction = std::strtod(value.c_str(), &end);
    // Written as the negation of the valid range so that a not-a-number value, for which every
    // comparison is false, is refused too. Both 0 and 1 are outside, as either would leave one
    // side without samples.
    if (value.empty() || *end != '\0' || !(fraction > 0 && fraction < 1)) {
      throw UsageError("--holdout " + value + ": expected a fraction between 0 and 1, a log file or @LIST");
    }
    if (holdout.fraction > 0) throw UsageError("--holdout " + value + ": a fraction is given once");
    holdout.fraction = fraction;
  }
  if (holdout.fraction > 0 && !holdout.files.empty())
    throw UsageError("--holdout: either a fraction of each log or logs of their own, not both");
  return holdout;
}

// Two spellings of one path, such as "a.csv" and "./a.csv", count as the same file. With the error
// code passed in, a file that does not exist gives false and no exception.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
}

// A held-out file may be among the LOGs or not. If it is, it is kept out of the logs that choose;
// in both cases it is read into the held-out set. A fraction cuts every choosing log in two
// instead.
void SplitHoldout(const Holdout& holdout, const std::vector<std::string>& paths, const ColumnNames& columns,
                  const ModeMap& modes, TuneJob& job) {
  for (const std::string& path : paths) {
    bool held = std::any_of(holdout.files.begin(), holdout.files.end(),
                            [&](const std::string& file) { return SameFile(path, file); });
    if (!held) job.choice.push_back(ReadDriveLog(path, columns, modes));
  }
  for (const std::string& file : holdout.files) {
    // A file named twice, or once directly and once through a list, is read only once. Otherwise
    // it would count double in the held-out figures.
    bool again = std::any_of(job.holdout.begin(), job.holdout.end(),
                             [&](const DriveLog& log) { return SameFile(log.path, file); });
    if (!again) job.holdout.push_back(ReadDriveLog(file, columns, modes));
  }
  if (job.choice.empty()) throw UsageError("--holdout holds out every LOG: none is left to choose by");
  if (holdout.fraction == 0) return;
  for (DriveLog& log : job.choice) {
    // With 10 samples and a fraction of 0.3 this is 10 * 0.7 = 7: the first seven samples choose
    // and the last three are held out. The cut goes by the number of samples, not by time.
    size_t keep = static_cast<size_t>(std::llround(static_cast<double>(log.samples.size()) * (1 - holdout.fraction)));
    // Its columns and modes are the whole log's, said once for it.
    DriveLog tail{log.path + " (last " + Format("%.0f%%", holdout.fraction * 100) + ")",
                  {},
                  log.clockStartMs,
                  {0, 0},
                  {},
                  {},
                  {}};
    // The tail is copied before the resize on the next line, which throws those samples away. It
    // keeps the clock start of the whole log, as its samples still carry their times from there.
    tail.samples.assign(log.samples.begin() + static_cast<long>(keep), log.samples.end());
    log.samples.resize(keep);
    job.holdout.push_back(tail);
  }
}

// Nothing to choose by when the logs that choose hold no value of the RATs
// asked for: every figure would be missing.
void RequireMeasurements(const std::vector<DriveLog>& logs, int rats) {
  // Returns at the first sample with a value for a RAT that counts. The names gathered on the way
  // are used only in the error, when every log has been searched in vain.
  std::string names;
  for (const DriveLog& log : logs) {
    for (const Sample& s : log.samples) {
      for (int rat : {kRatLte, kRatNr}) {
        // `rats` has one bit for each RAT, at the position given by the RAT's number: 1 is LTE
        // alone, 2 is NR alone and 3 is both.
        if (((rats >> rat) & 1) && s.rsrp[rat] != kAbsent) return;
      }
    }
    names += (names.empty() ? "" : ", ") + log.path;
  }
  const char* what = rats == 1 ? "LTE" : rats == 2 ? "NR" : "LTE or NR";
  throw ToolError(std::string("no ") + what + " measurements in " + names + ": nothing to tune by");
}

// Takes the -j forms out of `paths` as well as returning the number of workers, so the list must
// not be used as logs before this has run. Any -j replaces the value of --jobs, and the last -j
// counts.
int JobsOf(const Args& args, std::vector<std::string>& paths) {
  long jobs = sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t allowed;
  // The CPUs this process may run on can be fewer than those online. If the call fails, the number
  // online stays.
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) jobs = CPU_COUNT(&allowed);  // taskset, cgroups
  std::string given = args.Get("jobs");
  std::vector<std::string> logs;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == "-j" && i + 1 < paths.size()) {
      // Skips the number along with the "-j" before it, so that "-j 4" does not leave a log named
      // 4. The branch below takes the joined form, "-j4".
      given = paths[++i];
    } else if (paths[i].rfind("-j", 0) == 0 && paths[i].size() > 2) {
      given = paths[i].substr(2);
    } else {
      logs.push_back(paths[i]);
    }
  }
  paths = logs;
  if (paths.empty()) throw UsageError("tune needs at least one LOG (see: kvril-sim tune --help)");
  if (!given.empty()) {
    try {
      jobs = static_cast<long>(ParseInt(given, 1, 1024, "worker count", "-j"));
    } catch (const ToolError& e) {
      throw UsageError(e.what());
    }
  }
  // sysconf returns -1 when it has no answer, and the lower bound turns that into one worker.
  return static_cast<int>(std::max(1L, jobs));
}

// Gives the limits as the user typed them, for instance "changes <= 1.4x". BoundsText gives the
// numbers they come to.
std::string LimitText(const Plan& plan) {
  std::string text;
  for (const Limit& l : plan.limits) {
    text += (text.empty() ? "" : ", ") + std::string(kFigureNames[l.figure]) + " <= " + l.source;
  }
  return text;
}

// What each limit comes to on the logs that choose, per RAT.
std::string BoundsText(const Plan& plan) {
  std::string text;
  for (const Limit& l : plan.limits) {
    // A limit given as a plain number already shows its bound in LimitText, so it is not said
    // again here.
    if (l.series < 0) continue;
    for (int g : LimitGroups(plan, kChoosing)) {
      text += (text.empty() ? "" : ", ") + std::string(kGroupNames[g]) + " " + kFigureNames[l.figure] + " <= " +
              ValueText(Bound(l, plan, kChoosing, g), l.figure);
    }
  }
  return text;
}

// Holds references only, so the plan, the search result and the job must outlive it. In
// TuneCommand all three are locals of the same function.
struct Tuned {
  const Plan& plan;
  const SearchResult& search;
  const TuneJob& job;
};

// Tells from the measured time which RATs have anything to show in this set. The pooled group is
// left out, as the comparison is made for each RAT.
std::vector<int> GroupsShown(const Outcome& current, int set) {
  std::vector<int> groups;
  for (int g : {kGroupLte, kGroupNr}) {
    if (current.hours[set][g] > 0) groups.push_back(g);
  }
  return groups;
}

// Per RAT: the current settings, the other series and the best setting.
std::string Comparison(const Tuned& t, int set) {
  // The raw, hysteresis and average rows are taken from the outcome of the current settings as
  // well. These series do not depend on the settings, so any outcome would give the same figures.
  const Outcome& current = t.plan.current;
  std::string out;
  for (int g : GroupsShown(current, set)) {
    out += std::string(kGroupNames[g]) + " (" + DurationText(current.hours[set][g]) + ")\n" + TableHeader("") + "\n";
    out += Format("  %-11s", "current") + SettingRow(current.setting) + "  |" +
           FiguresRow(current.figures[set][g][kSeriesLibrary]) + "\n";
    for (int s = 0; s < 3; ++s) {
      // Fills the columns of the settings with blanks, six characters for each key as in
      // SettingRow, so that the figures stay under their titles.
      out += Format("  %-11s", kBaselines[s]) + std::string(6 * kTunedCount, ' ') + "  |" +
             FiguresRow(current.figures[set][g][s]) + "\n";
    }
    // Without a setting that meets the limits there is no best one, and the row is left out.
    if (t.search.best) {
      const Outcome& b = *t.search.best;
      out += Format("  %-11s", "best") + SettingRow(b.setting) + "  |" + FiguresRow(b.figures[set][g][kSeriesLibrary]) +
             "\n";
    }
  }
  return out;
}

std::string LogNames(const std::vector<DriveLog>& logs) {
  std::string names;
  for (const DriveLog& log : logs) names += (names.empty() ? "" : ", ") + log.path;
  return names;
}

std::string TextResult(const Tuned& t, const std::string& heading) {
  // Caps the rows of the trade-off table in the text only. JsonResult writes the whole front.
  constexpr size_t kMaxRows = 25;
  const Plan& plan = t.plan;
  const SearchResult& r = t.search;
  std::string out = heading + "choosing: " + LogNames(t.job.choice) + "\n";
  if (!t.job.holdout.empty()) out += "held out: " + LogNames(t.job.holdout) + "\n";
  out += "values tried:\n";
  for (int k = 0; k < kTunedCount; ++k) {
    out += Format("  %-5s %-22s", kShortKeys[k], kTunedKeys[k]);
    for (int v : r.tried[static_cast<size_t>(k)]) out += " " + std::to_string(v);
    out += "\n";
  }
  std::string limits = LimitText(plan);
  std::string bounds = BoundsText(plan);
  out += std::string(kUntunedHelp) + "\nobjective: least " + kFigureNames[plan.objective] +
         (limits.empty() ? "" : "; limits: " + limits + (plan.pooled ? " (pooled)" : " (each RAT)")) +
         (bounds.empty() ? "" : "; on these logs " + bounds) +
         (limits.empty() ? "" : Format("; chosen with a margin of %g%%", plan.marginPercent)) + "\n";
  out += Format("%llu settings tried (the grid, then %d round(s) around the best), %llu meet the limits\n",
                static_cast<unsigned long long>(r.settingsTried), r.rounds, static_cast<unsigned long long>(r.met));
  // withMargin is false when the limits are met only as given. Without limits there is no margin
  // to miss, so the warning would make no sense then.
  if (r.best && !r.withMargin && !plan.limits.empty())
    out += "warning: no setting meets the limits with the margin; the best shown meets them as given\n";
  for (const std::string& line : r.edges) out += line + "\n";
  out += "\n" + Comparison(t, kChoosing);
  std::string frontNames;
  for (int f : FrontFigures(plan)) frontNames += (frontNames.empty() ? "" : ", ") + std::string(kFigureNames[f]);
  out += "\n== Trade-off: the settings no other beats on all of " + frontNames + ", pooled (" +
         std::to_string(r.front.size()) + ")\n" + TableHeader("limits") + "\n";
  for (size_t i = 0; i < r.front.size() && i < kMaxRows; ++i) {
    const Outcome& o = r.front[i];
    // The front also holds settings that break a limit, marked "-". The row shows pooled figures,
    // while the limits hold for each RAT unless --pool-limits is given, so a row can be marked "-"
    // although its figures look low enough.
    out += Format("  %-11s", Meets(o, plan, kChoosing) ? "met" : "-") + SettingRow(o.setting) + "  |" +
           FiguresRow(o.figures[kChoosing][kGroupPooled][kSeriesLibrary]) + "\n";
  }
  if (r.front.size() > kMaxRows)
    out += "  ... " + std::to_string(r.front.size() - kMaxRows) + " more (--json lists them all)\n";
  if (!t.job.holdout.empty()) {
    out += "\n== Held out, not used in the choice: " + LogNames(t.job.holdout) + "\n" + Comparison(t, kHeldOut);
    if (r.best) {
      // The held-out logs are looked at only now that the choice is made. The answer is printed
      // and changes neither the choice nor the exit status.
      bool met = Meets(*r.best, plan, kHeldOut);
      out += std::string("the best setting ") + (met ? "meets" : "does not meet") + " the limits on the logs held out\n";
    }
  }
  return out;
}

Json JsonResult(const Tuned& t, const Args& args) {
  const Plan& plan = t.plan;
  const SearchResult& r = t.search;
  bool holdout = !t.job.holdout.empty();
  Json doc = JsonDocument("tune");
  doc.Set("toolVersion", KVRIL_VERSION);
  doc.Set("config", args.Has("config") ? Json(args.Get("config")) : Json());
  Json logs = Json::Object();
  for (int set = 0; set < kSetCount; ++set) {
    // Both lists are written even when nothing was held out, and the second one is then empty. The
    // hours and figures of the held-out set are given only if there is one.
    Json paths = Json::Array();
    for (const DriveLog& log : set == kChoosing ? t.job.choice : t.job.holdout) paths.Push(log.path);
    logs.Set(kSetKeys[set], paths);
  }
  doc.Set("logs", logs);
  Json hours = Json::Object();
  for (int set = 0; set < (holdout ? kSetCount : 1); ++set) {
    Json perRat = Json::Object();
    for (int g = 0; g < kGroupCount; ++g) perRat.Set(kGroupKeys[g], Json::Number(plan.current.hours[set][g]));
    hours.Set(kSetKeys[set], perRat);
  }
  doc.Set("hours", hours);
  doc.Set("objective", kFigureNames[plan.objective]);
  Json limits = Json::Array();
  for (const Limit& l : plan.limits) {
    Json limit = Json::Object();
    limit.Set("figure", kFigureNames[l.figure]).Set("limit", l.source);
    Json bounds = Json::Object();
    // Gives a bound for every limit, plain numbers included, so a program reading this need not
    // interpret the text of the limit. BoundsText leaves the plain ones out.
    for (int g : LimitGroups(plan, kChoosing)) bounds.Set(kGroupKeys[g], Json::Number(Bound(l, plan, kChoosing, g)));
    limits.Push(limit.Set("bounds", bounds));
  }
  doc.Set("limits", limits).Set("pooledLimits", plan.pooled).Set("marginPercent", Json::Number(plan.marginPercent));
  Json search = Json::Object();
  Json tried = Json::Object();
  for (int k = 0; k < kTunedCount; ++k) {
    Json values = Json::Array();
    for (int v : r.tried[static_cast<size_t>(k)]) values.Push(v);
    tried.Set(kTunedKeys[k], values);
  }
  search.Set("settingsTried", static_cast<size_t>(r.settingsTried)).Set("settingsMet", static_cast<size_t>(r.met)).Set("rounds", r.rounds);
  Json edges = Json::Array();
  for (const std::string& line : r.edges) edges.Push(line);
  doc.Set("search", search.Set("valuesTried", tried).Set("edges", edges));
  Json current = Json::Object();
  current.Set("settings", JsonSetting(plan.current.setting));
  doc.Set("current", current.Set("figures", JsonSets(plan.current, kSeriesLibrary, holdout)));
  Json baselines = Json::Object();
  for (int s = 0; s < 3; ++s) baselines.Set(kBaselines[s], JsonSets(plan.current, s, holdout));
  doc.Set("baselines", baselines);
  // A null here means that no setting met the limits, the case in which the command returns 1.
  if (!r.best) {
    doc.Set("best", Json());
  } else {
    const Outcome& b = *r.best;
    Json best = Json::Object();
    best.Set("settings", JsonSetting(b.setting)).Set("withMargin", r.withMargin);
    best.Set("figures", JsonSets(b, kSeriesLibrary, holdout));
    if (holdout) best.Set("metHeldOut", Meets(b, plan, kHeldOut));
    doc.Set("best", best);
  }
  Json front = Json::Array();
  for (const Outcome& o : r.front) {
    Json row = Json::Object();
    row.Set("settings", JsonSetting(o.setting)).Set("met", Meets(o, plan, kChoosing));
    // Figures of the front are given for the logs that choose, even with a holdout. Only the best
    // setting and the comparison series have figures for the held-out logs.
    front.Push(row.Set("figures", JsonGroups(o, kChoosing, kSeriesLibrary)));
  }
  return doc.Set("front", front);
}

// The chosen setting: into the --config file as it stands, or as a file
// of the signalSmooth section alone.
// The comment says what made the choice, to find it again: the tool's
// version, the logs that chose and the --holdout given, the objective and
// the limits.
void WriteChoice(const Args& args, const Plan& plan, const Setting& setting, const std::vector<DriveLog>& logs) {
  std::string limits = LimitText(plan);
  std::string bounds = BoundsText(plan);
  std::string names;
  for (const DriveLog& log : logs) names += (names.empty() ? "" : ", ") + log.path;
  std::string holdout;
  // The first value opens the bracket and later ones follow after a comma: 0.3 alone becomes "
  // (holdout 0.3)". Without --holdout the text stays empty and no bracket is closed.
  for (const std::string& given : args.All("holdout")) holdout += (holdout.empty() ? " (holdout " : ", ") + given;
  if (!holdout.empty()) holdout += ")";
  std::string chosen = "chosen by kvril-sim " KVRIL_VERSION " tune on " + names + holdout + ": least " +
                       std::string(kFigureNames[plan.objective]) + (limits.empty() ? "" : " with " + limits) +
                       (bounds.empty() ? "" : " (" + bounds + ")");
  if (!args.Has("config")) {
    WriteText(args.Get("write"),
              SettingXml(setting, "signalSmooth settings " + chosen +
                                      ". This file holds the signalSmooth section only: a decode of it keeps the "
                                      "phone's other settings as they are"));
    return;
  }
  std::string path = args.Get("config");
  std::ifstream in(path, std::ios::binary);
  // The file is read again from the path the user gave, as a whole and in binary, so that its line
  // ends reach the new file unchanged by the reading.
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set but not its end-of-file bit. It is
  // refused here, before its empty text could be taken for the configuration.
  if (!in.good() && !in.eof()) throw ToolError(path + ": cannot read");
  ItemValues items;
  for (int k = 0; k < kTunedCount; ++k) items.emplace_back(kTunedKeys[k], std::to_string(setting[k]));
  // Only the tuned keys are passed on, with the --config file's text as the base. The target is
  // named by --write, so the file given with --config stays untouched unless both name the same
  // one.
  WriteText(args.Get("write"), SetSignalSmoothItems(xml, items, "signalSmooth items " + chosen, path));
}

// The upper end is not part of the range: with `below` at 100 a margin of 99.9 is accepted and 100
// is not. The default is returned without being checked.
double PercentOf(const Args& args, const std::string& option, double def, double below) {
  if (!args.Has(option)) return def;
  char* end = nullptr;
  std::string text = args.Get(option);
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value >= 0 && value < below))
    throw UsageError("--" + option + " " + text + ": expected a percent from 0 to below " + Format("%g", below));
  return value;
}

// The shard files --merge names, each given or listed in a file.
std::vector<std::string> ShardFilesOf(const Args& args) {
  // Lines of a list are read as for --holdout: blank lines and those starting with # are skipped,
  // and relative names are taken from the folder of the list.
  std::vector<std::string> files;
  for (const std::string& value : args.All("merge")) {
    if (value.empty() || value[0] != '@') {
      files.push_back(value);
      continue;
    }
    std::ifstream in(value.substr(1));
    if (!in) throw UsageError("--merge " + value + ": cannot read the list " + value.substr(1));
    std::filesystem::path folder = std::filesystem::path(value.substr(1)).parent_path();
    for (std::string line; std::getline(in, line);) {
      line = Trim(line);
      if (line.empty() || line[0] == '#') continue;
      std::filesystem::path path(line);
      files.push_back(path.is_absolute() || folder.empty() ? line : (folder / path).string());
    }
  }
  return files;
}

// Gathers what identifies a run, for the head of a shard file and for checking shards on --merge.
// It takes the paths from the job after the split, so a log cut by a fraction appears among those
// held out with its "(last ...)" name.
RunInfo RunInfoOf(const TuneJob& job, const Grid& grid, const std::string& rat) {
  RunInfo run;
  run.candidates = grid.Count();
  run.grid = grid.Values();
  run.rat = rat;
  for (const DriveLog& log : job.choice) run.logs.push_back(log.path);
  for (const DriveLog& log : job.holdout) run.holdout.push_back(log.path);
  return run;
}

// A shard: the current settings' outcome and those of its share of the
// grid, as they are done.
int ShardCommand(const Shard& shard, const RunInfo& run, const Grid& grid, const Outcome& current, Evaluator& evaluator) {
  // The current settings go out under number 0, which the grid leaves free as its numbers start at
  // 1. A merge can compare them with its own figures to see that the runs match.
  std::cout << ShardHead(run, shard) << OutcomeLine(0, current);
  ShardCandidates candidates(shard, grid.Count());
  Progress progress("tune", "settings", ShardCandidates::Size(shard, grid.Count()), isatty(STDERR_FILENO) != 0);
  uint64_t count = 0;
  evaluator.Run(
      [&](uint64_t* number, Setting* setting) {
        if (!candidates.Next(number)) return false;
        *setting = grid.At(*number);
        return true;
      },
      [&](uint64_t number, const Outcome& outcome) {
        // Written as soon as it is done and under its own number, by which the merge can tell
        // which setting it belongs to.
        std::cout << OutcomeLine(number, outcome);
        ++count;
        progress.Step();
      });
  evaluator.Close();
  // The closing line comes after Close and carries the number of outcomes actually written, not
  // the expected size of the share. A file that breaks off early has no such line.
  std::cout << ShardEnd(count);
  return 0;
}

// The options and logs are checked first, then the library is loaded and the current settings are
// evaluated, as limits and shards are judged against them. Only then does the evaluator start. A
// shard ends after its part of the grid; any other run goes on to the search, writes the choice
// and prints the result.
int TuneCommand(const Args& args) {
  std::vector<std::string> paths = args.Positional();
  // Must come before the paths are used as logs, because it removes the -j arguments from them.
  int jobs = JobsOf(args, paths);
  std::optional<Shard> shard;
  if (args.Has("shard")) {
    shard = ParseShard(args.Get("shard"));
    for (const char* option : {"merge", "write", "json"}) {
      if (args.Has(option))
        throw UsageError(std::string("--") + option + " is not for --shard: a shard only evaluates its settings");
    }
  }
  std::vector<std::string> shardFiles = ShardFilesOf(args);
  ColumnNames columns = ParseColumns(args.Get("columns"));
  ModeMap modes = ParseModes(args.Get("modes"));
  Plan plan;
  plan.grid = GridOf(args);
  Grid grid(plan.grid);
  plan.objective = FigureOfName(args.Get("minimise", "over"));
  if (plan.objective < 0) throw UsageError("--minimise " + args.Get("minimise") + ": not a figure (see --help)");
  plan.limits = LimitsOf(args);
  plan.pooled = args.Has("pool-limits");
  plan.marginPercent = PercentOf(args, "margin", kDefaultMarginPercent, 100);
  plan.tolerancePercent = PercentOf(args, "tolerance", kDefaultTolerancePercent, 1e6);
  std::string rat = args.Get("rat", "both");
  if (rat != "lte" && rat != "nr" && rat != "both") throw UsageError("--rat " + rat + ": expected lte, nr or both");
  // One bit for each RAT, 1 for LTE and 2 for NR, as RequireMeasurements tests them.
  plan.rats = rat == "lte" ? 1 : rat == "nr" ? 2 : 3;

  TuneJob job;
  SplitHoldout(HoldoutOf(args), paths, columns, modes, job);
  job.rats = plan.rats;
  RequireMeasurements(job.choice, job.rats);
  job.start = StartThresholds(args.All("thresholds"));

  WorkDir work;
  HostSetup host = HostIn(work);
  if (args.Has("config")) {
    work.CopyIn(args.Get("config"), std::string("cloud/") + kvril::kFeatureConfigPath);
    // Set only with --config. Without it the candidates start from the built-in settings.
    job.baseCloud = host.custRoot;
  }
  job.candidateDir = work.MakeDir("candidates");
  Session session(args, host, work.Path());
  // A search would print millions of lines: with --log they are only
  // formatted, so that the replay costs what it costs on a device.
  if (args.Has("log")) AttachRadioLog(session.Lib(), RadioLogMode::kFormat);
  job.session = &session;
  job.smooth = BindSmooth(session.Lib());
  job.config = BindConfig(session.Lib());
  PrepareJob(job);
  // Evaluated once in this process after PrepareJob. RequireBounds, the check of the shards and
  // the search all read plan.current, so none of them can move above this line.
  plan.current = EvaluateCurrent(job);
  // With smoothing off, no change to the settings would show in the figures, so the search stops
  // before any worker is started.
  if (!plan.current.enabled)
    throw ToolError("signal smoothing is off (signalSmoothSwitch or the run mode): nothing to tune");
  RequireBounds(plan);
  RunInfo run = RunInfoOf(job, grid, rat);
  // The shards are read before any worker starts: a wrong one stops the
  // merge at once.
  std::optional<ShardSet> shards;
  if (!shardFiles.empty()) shards.emplace(shardFiles, run, plan.current);
  // Workers are forked from this process and see the job as it is at that moment. Everything in
  // `job` has to be set by here, since later changes would not reach them.
  Evaluator evaluator(job, jobs);
  if (shard) return ShardCommand(*shard, run, grid, plan.current, evaluator);

  // Search gets the grid's outcomes through this one function and need not know whether they were
  // evaluated now or read from shards. Either way `each` receives the number of the setting with
  // its outcome.
  EvaluateGrid evaluateGrid = [&](const Grid& g, const std::function<void(uint64_t, const Outcome&)>& each) {
    if (shards) {
      shards->Outcomes(each);
      return;
    }
    Progress progress("tune", "settings of the grid", g.Count(), isatty(STDERR_FILENO) != 0);
    // Numbers run from 1 up to and including g.Count(), the same numbering the shards use, so
    // merged and direct runs name a setting alike.
    uint64_t next = 1;
    evaluator.Run(
        [&](uint64_t* number, Setting* setting) {
          if (next > g.Count()) return false;
          *number = next++;
          *setting = g.At(*number);
          return true;
        },
        [&](uint64_t number, const Outcome& outcome) {
          each(number, outcome);
          progress.Step();
        });
  };
  // The rounds after the grid go through evaluator.Batch, also when the grid was merged. That is
  // why a merge needs the logs and the evaluator too.
  SearchResult search =
      Search(plan, evaluateGrid, [&](const std::vector<Setting>& batch) { return evaluator.Batch(batch); });
  evaluator.Close();
  Tuned tuned{plan, search, job};

  // Done before anything is printed, so that a failure to write is raised before the report could
  // claim that the file was written.
  if (args.Has("write") && search.best) WriteChoice(args, plan, search.best->setting, job.choice);
  if (args.Has("json")) {
    std::cout << JsonResult(tuned, args).Dump();
  } else {
    std::string how = jobs == 1 ? std::string("one after another in this process")
                                : std::to_string(jobs) + " worker processes";
    if (shards) how += ", the grid merged from " + std::to_string(shardFiles.size()) + " shard(s)";
    std::string heading = "kvril-sim tune: " + std::to_string(job.choice.size()) + " log(s) choose, " +
                          (rat == "both"  ? "LTE and NR"
                           : rat == "lte" ? "LTE"
                                          : "NR") +
                          ", " + how + "\n";
    for (const std::vector<DriveLog>* set : {&job.choice, &job.holdout}) {
      for (const DriveLog& log : *set) {
        for (const std::string& line : ColumnLines(log)) heading += log.path + ": " + line + "\n";
        for (const std::string& line : ModeLines(log.modes)) heading += log.path + ": " + line + "\n";
        for (const std::string& line : ModeDroppedLines(log)) heading += log.path + ": " + line + "\n";
      }
    }
    std::cout << TextResult(tuned, heading);
    if (args.Has("write") && search.best)
      std::cout << "\nsignalSmooth settings written to " << args.Get("write") << "\n";
  }
  // A best setting means success, even if it meets the limits only without the margin. That case
  // is reported by the warning in the text and by withMargin in the JSON.
  if (search.best) return 0;
  // Standard output is flushed first so that, on a terminal, the message on standard error comes
  // after the result.
  std::cout.flush();
  std::cerr << "kvril-sim: no setting meets the limits " << LimitText(plan) << "\n";
  return 1;
}

}  // namespace

const Command kTuneCommand{&kTune, TuneCommand};

}  // namespace kvsim
