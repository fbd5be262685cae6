// Whether a smoothing cache was made whole. Not exported.
//
// A cache's constructor cannot fail, so when memory runs out there it makes
// a cache without its default thresholds or without the room its window
// keeps; the processor then keeps the caches it had.
// Thread safety: none; the daemon makes the calls of signal smoothing one at
// a time.
#ifndef KVRIL_SRC_SIGNALSMOOTH_CACHEMEMORY_H
#define KVRIL_SRC_SIGNALSMOOTH_CACHEMEMORY_H

#include "KvrSignalSmooth.h"

namespace kvril {

// True when the constructor of cache got all the memory it asked for.
bool IsWholeCache(KvSignalSmoothCache& cache);

}  // namespace kvril

#endif  // KVRIL_SRC_SIGNALSMOOTH_CACHEMEMORY_H
