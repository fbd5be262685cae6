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

// Routes every line of the library to the capture; lines are kept only when
// `keep` is true (otherwise they are dropped rather than printed to stderr).
void AttachRadioLog(const Library& library, bool keep);
// The lines captured since the last call.
std::vector<LogLine> TakeRadioLog();

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_RADIOLOG_H
