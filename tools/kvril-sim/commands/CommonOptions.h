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
// The device of the chipset parameters, from --prism --model --vendor
// --country; a UsageError when some are given and not all (an empty value
// matches every pattern, so the outcome would be no phone's). False when
// none is given.
bool DeviceGiven(const Args& args);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_COMMONOPTIONS_H
