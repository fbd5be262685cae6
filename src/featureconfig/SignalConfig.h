// The signal-smoothing settings of the feature store as signal smoothing
// reads them. Not exported.
//
// Thread safety: as KvrGetSignalConfigInt; a decode must not run at the same
// time.
#ifndef KVRIL_SRC_FEATURECONFIG_SIGNALCONFIG_H
#define KVRIL_SRC_FEATURECONFIG_SIGNALCONFIG_H

#include <string_view>

namespace kvril {

// KvrGetSignalConfigInt without its by-value std::string: a key longer than
// the string's own buffer would be copied to the heap, and the smoothing
// reload must not be able to run out of memory half-way through.
void GetSignalConfigInt(std::string_view key, int* value);

}  // namespace kvril

#endif  // KVRIL_SRC_FEATURECONFIG_SIGNALCONFIG_H
