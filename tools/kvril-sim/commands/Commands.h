// The subcommands. Each takes the arguments after its name, prints its
// result on stdout and returns the exit code; bad input throws.
#ifndef KVRIL_TOOLS_SIM_COMMANDS_H
#define KVRIL_TOOLS_SIM_COMMANDS_H

#include <string>
#include <vector>

#include "Options.h"

namespace kvsim {

struct Command {
  const CommandSpec* usage;
  int (*run)(const Args& args);
};

// Every subcommand, in the order --help lists them.
const std::vector<Command>& AllCommands();

// A builder's warnings, to stderr; with --strict they fail the build and
// `target` is not written.
void StopOnWarnings(std::vector<std::string> warnings, const Args& args, const std::string& target);

int RunDevice(const Args& args);
int RunSmooth(const Args& args);
int RunCheck(const Args& args);
int RunTune(const Args& args);
int RunConfig(const Args& args);
int RunChipset(const Args& args);
int RunBand(const Args& args);
int RunOnsBuild(const Args& args);
int RunOnsDump(const Args& args);
int RunOnsLookup(const Args& args);
int RunPhyBuild(const Args& args);
int RunPhyDump(const Args& args);
int RunPhyLookup(const Args& args);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_COMMANDS_H
