// The run mode as signal smoothing sees it: read once per measurement by the
// processor, and afresh at every call of a cache outside a measurement.
// Not exported.
//
// Ownership: a ScopedHeldRunMode lives on the stack of the processor for one
// measurement and holds the mode held before it; the held mode is
// process-wide.
// Thread safety: none; the daemon makes the calls of signal smoothing one at
// a time.
#ifndef KVRIL_SRC_SIGNALSMOOTH_SMOOTHRUNMODE_H
#define KVRIL_SRC_SIGNALSMOOTH_SMOOTHRUNMODE_H

namespace kvril {

// The run mode held for the caches; kNoMeasurement outside a measurement.
enum HeldRunMode { kNoMeasurement, kHeldCommercial, kHeldBeta };

// Reads the run mode once and holds it for the caches until destroyed, then
// gives back the mode held before, so that a hold inside another ends as
// the outer one began.
class ScopedHeldRunMode {
 public:
  ScopedHeldRunMode();
  ~ScopedHeldRunMode();
  ScopedHeldRunMode(const ScopedHeldRunMode&) = delete;
  ScopedHeldRunMode& operator=(const ScopedHeldRunMode&) = delete;

  bool IsBeta() const;

 private:
  HeldRunMode previous_;
};

// The held mode during a measurement, else KvrIsBetaVersion().
bool SmoothingIsBeta();

}  // namespace kvril

#endif  // KVRIL_SRC_SIGNALSMOOTH_SMOOTHRUNMODE_H
