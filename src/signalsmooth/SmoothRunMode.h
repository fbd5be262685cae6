// The run mode as signal smoothing sees it: read once per measurement by the
// processor, and afresh at every call of a cache outside a measurement.
// Not exported.
//
// Ownership: a MeasurementRunMode lives on the stack of the processor for one
// measurement; the mode it holds is process-wide.
// Thread safety: none; the daemon makes the calls of signal smoothing one at
// a time.
#ifndef KVRIL_SRC_SIGNALSMOOTH_SMOOTHRUNMODE_H
#define KVRIL_SRC_SIGNALSMOOTH_SMOOTHRUNMODE_H

namespace kvril {

// Reads the run mode once and holds it for the caches until destroyed.
class MeasurementRunMode {
 public:
  MeasurementRunMode();
  ~MeasurementRunMode();
  MeasurementRunMode(const MeasurementRunMode&) = delete;
  MeasurementRunMode& operator=(const MeasurementRunMode&) = delete;

  bool IsBeta() const;
};

// The held mode during a measurement, else KvrIsBetaVersion().
bool SmoothingIsBeta();

}  // namespace kvril

#endif  // KVRIL_SRC_SIGNALSMOOTH_SMOOTHRUNMODE_H
