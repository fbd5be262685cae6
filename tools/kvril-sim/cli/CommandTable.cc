#include "CommandTable.h"

namespace kvsim {

const std::vector<Command>& AllCommands() {
  // Made at the first call, after every command's usage is.
  static const std::vector<Command> commands{
      kRunCommand,      kSmoothCommand,  kCheckCommand,     kTuneCommand,    kConfigCommand,
      kChipsetCommand,  kBandCommand,    kOnsBuildCommand,  kOnsDumpCommand, kOnsLookupCommand,
      kPhyBuildCommand, kPhyDumpCommand, kPhyLookupCommand,
  };
  return commands;
}

}  // namespace kvsim
