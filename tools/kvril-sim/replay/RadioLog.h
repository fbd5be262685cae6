// The library's radio log lines, captured through liblog's logger hook
// (bound from the library's dependencies, not linked by this program).
//
// Thread safety: the tool is single-threaded; the captured lines are global.
#ifndef KVRIL_TOOLS_SIM_RADIOLOG_H
#define KVRIL_TOOLS_SIM_RADIOLOG_H

#include <string>
#include <vector>

#include "Library.h"
#include "LibraryLog.h"

namespace kvsim {

enum class RadioLogMode {
  kKeep,    // every line formatted and captured
  kFormat,  // every line formatted, as on a device, then dropped
  kSilent,  // liblog's threshold above every line: none is even formatted
};

// Routes the library's lines to the capture (never to stderr), as `mode` says.
void AttachRadioLog(const Library& library, RadioLogMode mode);
// The lines captured since the last call.
std::vector<LogLine> TakeRadioLog();

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_RADIOLOG_H
