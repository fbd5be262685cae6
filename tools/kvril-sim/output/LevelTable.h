// The row per measurement of a drive-log replay: what the modem gave, what
// the library made of it, and the levels the figures are taken from (the
// level shown, that of the last report passed on, and the reference).
// Columns are separated by blanks, so that another program can read them.
#ifndef KVRIL_TOOLS_SIM_LEVELTABLE_H
#define KVRIL_TOOLS_SIM_LEVELTABLE_H

#include <string>
#include <vector>

#include "LogFigures.h"
#include "Transcript.h"

namespace kvsim {

// The table's header lines.
std::vector<std::string> LevelTableHeader();
// The line of one measurement with its levels.
std::string LevelRow(const LogMeter::Row& row);
// The header, then one line per measurement.
std::vector<std::string> LevelTable(const Transcript& transcript);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_LEVELTABLE_H
