#include "Tune.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "DriveLogPlay.h"
#include "Error.h"
#include "LogFigures.h"
#include "Report.h"
#include "Text.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {

const char* const kTunedKeys[kTunedCount] = {"smoothQueueSize",    "quickAscendCriteria",   "quickDescendCriteria",
                                             "quickDescendMaxNum", "descendReportCriteria", "ascendReportCriteria",
                                             "GoodSignalThresh"};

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

Outcome Evaluate(const TuneJob& job, const Candidate& candidate, size_t index) {
  if (!job.baseCloud.empty()) Decode(job, job.baseCloud);
  if (!candidate.current) {
    std::string cloud = job.candidateDir + "/" + std::to_string(index);
    std::filesystem::create_directories(std::filesystem::path(cloud + "/" + kvril::kFeatureConfigPath).parent_path());
    WriteText(cloud + "/" + kvril::kFeatureConfigPath, SettingXml(candidate.setting, "candidate " + std::to_string(index)));
    Decode(job, cloud);
    std::filesystem::remove_all(cloud);
  }
  Outcome outcome{};
  for (int k = 0; k < kTunedCount; ++k) job.config.signalInt(kTunedKeys[k], &outcome.setting[k]);
  std::ostream none(nullptr);
  Report report(none, *job.session);
  const std::vector<DriveLog>* sets[kSetCount] = {&job.choice, &job.holdout};
  for (int set = 0; set < kSetCount; ++set) {
    StreamFigures sum[kGroupCount];
    for (const DriveLog& log : *sets[set]) {
      LogFigures figures = FiguresOf(log.path, PlayDriveLog(log, job.smooth, report, job.start, false));
      for (int slot = 0; slot < kSlots; ++slot) {
        for (int rat : {kRatLte, kRatNr}) {
          if (!figures.has[slot][rat] || ((job.rats >> rat) & 1) == 0) continue;
          sum[rat].Add(figures.streams[slot][rat]);
          sum[kGroupPooled].Add(figures.streams[slot][rat]);
        }
      }
    }
    for (int g = 0; g < kGroupCount; ++g) {
      for (int s = 0; s < kSeriesCount; ++s) {
        for (int f = 0; f < kFigureCount; ++f) outcome.figures[set][g][s][f] = FigureOf(sum[g].series[s], f);
      }
      outcome.drops[set][g] = static_cast<double>(sum[g].series[kSeriesRaw].drops);
      outcome.hours[set][g] = sum[g].series[kSeriesRaw].Hours();
    }
  }
  // The switch is read when a replay initialises the processor, as the
  // daemon's start does, so it tells only after one (the logs that choose
  // are never empty).
  outcome.enabled = job.smooth.enabled();
  return outcome;
}

// The worker: one candidate, its outcome written whole to `fd` (it fits
// in one atomic pipe write), then gone without running the parent's exit
// handlers or flushing its buffers.
[[noreturn]] void Worker(const TuneJob& job, const Candidate& candidate, size_t index, int fd) {
  static_assert(sizeof(Outcome) <= PIPE_BUF, "an outcome is written in one piece");
  int status = 0;
  try {
    Outcome outcome = Evaluate(job, candidate, index);
    if (write(fd, &outcome, sizeof(outcome)) != static_cast<ssize_t>(sizeof(outcome))) status = 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvril-sim: error: candidate %zu: %s\n", index, e.what());
    status = 2;
  }
  _exit(status);
}

void Progress(size_t done, size_t total) {
  constexpr size_t kBar = 40;
  size_t filled = total == 0 ? kBar : done * kBar / total;
  std::string bar(filled, '#');
  bar.resize(kBar, '.');
  std::fprintf(stderr, "\rtune [%s] %zu/%zu candidates%s", bar.c_str(), done, total, done == total ? "\n" : "");
  std::fflush(stderr);
}

struct Running {
  pid_t pid;
  int fd;
  size_t index;
};

}  // namespace

std::string SettingXml(const Setting& setting, const std::string& comment) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- " + comment + " -->\n<rilFeatureConfig>\n";
  xml += "  <signalSmooth signalSmoothSwitch=\"1\">\n";
  for (int k = 0; k < kTunedCount; ++k) xml += Format("    <item %s=\"%d\"/>\n", kTunedKeys[k], setting[k]);
  return xml + "  </signalSmooth>\n</rilFeatureConfig>\n";
}

std::vector<Outcome> RunCandidates(const TuneJob& job, const std::vector<Candidate>& candidates, int jobs,
                                   bool progress) {
  std::vector<Outcome> outcomes(candidates.size());
  if (jobs == 1) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      outcomes[i] = Evaluate(job, candidates[i], i);
      if (progress) Progress(i + 1, candidates.size());
    }
    return outcomes;
  }
  std::vector<Running> running;
  std::string failure;
  size_t next = 0, done = 0;
  std::cout.flush();
  while (done < candidates.size()) {
    while (failure.empty() && next < candidates.size() && running.size() < static_cast<size_t>(jobs)) {
      int fds[2];
      if (pipe(fds) != 0) throw ToolError(std::string("cannot make a pipe: ") + std::strerror(errno));
      pid_t pid = fork();
      if (pid < 0) throw ToolError(std::string("cannot start a worker: ") + std::strerror(errno));
      if (pid == 0) {
        close(fds[0]);
        Worker(job, candidates[next], next, fds[1]);
      }
      close(fds[1]);
      running.push_back(Running{pid, fds[0], next++});
    }
    if (running.empty()) break;
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) throw ToolError(std::string("waiting for a worker: ") + std::strerror(errno));
    for (size_t i = 0; i < running.size(); ++i) {
      if (running[i].pid != pid) continue;
      Running r = running[i];
      running.erase(running.begin() + static_cast<long>(i));
      ssize_t got = read(r.fd, &outcomes[r.index], sizeof(Outcome));
      close(r.fd);
      bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == static_cast<ssize_t>(sizeof(Outcome));
      if (!ok && failure.empty()) failure = "candidate " + std::to_string(r.index) + ": its worker failed";
      ++done;
      if (progress) Progress(done, candidates.size());
      break;
    }
  }
  if (!failure.empty()) throw ToolError(failure);
  return outcomes;
}

}  // namespace kvsim
