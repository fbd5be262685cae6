// The command table: every command, in the order --help lists them.
#ifndef KVRIL_TOOLS_SIM_COMMANDTABLE_H
#define KVRIL_TOOLS_SIM_COMMANDTABLE_H

#include <vector>

#include "Commands.h"

namespace kvsim {

const std::vector<Command>& AllCommands();

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_COMMANDTABLE_H
