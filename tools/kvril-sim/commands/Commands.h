// The commands, one source file each with its usage and help beside it.
// Each takes the arguments after its name, prints its result on stdout and
// returns the exit code; bad input throws.
#ifndef KVRIL_TOOLS_SIM_COMMANDS_H
#define KVRIL_TOOLS_SIM_COMMANDS_H

#include "Options.h"

namespace kvsim {

struct Command {
  const CommandSpec* usage;
  int (*run)(const Args& args);
};

extern const Command kRunCommand;
extern const Command kSmoothCommand;
extern const Command kCheckCommand;
extern const Command kTuneCommand;
extern const Command kConfigCommand;
extern const Command kChipsetCommand;
extern const Command kBandCommand;
extern const Command kOnsBuildCommand;
extern const Command kOnsDumpCommand;
extern const Command kOnsLookupCommand;
extern const Command kPhyBuildCommand;
extern const Command kPhyDumpCommand;
extern const Command kPhyLookupCommand;

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_COMMANDS_H
