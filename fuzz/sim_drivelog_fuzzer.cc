// kvril-sim's drive-log reader on arbitrary text: every separator, header,
// time form (seconds, ISO 8601 with or without a zone, the dotted form),
// network mode and dBm text it accepts, and the report of the modes it read.
// A log it reads has its samples in time order, each of slot 0 or 1.
#include <cstdint>
#include <cstdlib>

#include "DriveLog.h"
#include "SimFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::ReadAsFile("drive.csv", data, size, [](const std::string& path) {
    kvsim::DriveLog log = kvsim::ReadDriveLog(path, {});
    for (size_t i = 1; i < log.samples.size(); ++i) {
      if (log.samples[i].timeMs < log.samples[i - 1].timeMs) std::abort();
    }
    for (const kvsim::Sample& sample : log.samples) {
      if (sample.slot < 0 || sample.slot >= kvsim::kSlots) std::abort();
    }
    (void)kvsim::ModeLines(log.modes);
    (void)kvsim::ModeDroppedLines(log);
    if (log.clockStartMs) (void)kvsim::FormatClock(*log.clockStartMs);
  });
  return 0;
}
