// Options that several commands take, stated once. Functions rather than
// objects, since the commands' usage records are made at load in other
// source units.
#ifndef KVRIL_TOOLS_SIM_COMMONOPTIONS_H
#define KVRIL_TOOLS_SIM_COMMONOPTIONS_H

#include <vector>

#include "Options.h"

namespace kvsim {

// `options` followed by those of every command that loads the library.
std::vector<OptionSpec> WithLibrary(std::vector<OptionSpec> options);

OptionSpec JsonOption();
OptionSpec StrictOption();
OptionSpec SvgOption();
// Of the commands that read drive logs.
OptionSpec ColumnsOption();
OptionSpec ModesOption();
OptionSpec ThresholdsOption();

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_COMMONOPTIONS_H
