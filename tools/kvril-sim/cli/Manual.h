// The manual page and the bash completion of kvril-sim, made from the same
// command table and help texts as --help, so that the three never differ.
#ifndef KVRIL_TOOLS_SIM_MANUAL_H
#define KVRIL_TOOLS_SIM_MANUAL_H

#include <string>

namespace kvsim {

// kvril-sim.1 in roff (man -l kvril-sim.1); `overview` is the text of
// kvril-sim --help.
std::string ManualPage(const std::string& overview, const std::string& version);
// A bash completion script for commands, group commands and the options of
// each (installed as share/bash-completion/completions/kvril-sim).
std::string BashCompletion();

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_MANUAL_H
