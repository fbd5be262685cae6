// Signal smoothing: per-slot, per-RAT caches of recent signal strengths, the
// processor that the daemon calls per measurement, and the thresholds,
// clearing and exceptional operations.
//
// Values: RSRP as the dBm value times -1 (100 is -100 dBm, larger is weaker);
// INT_MAX marks an invalid or absent value.
// Ownership: the processor owns the caches of slots 0 and 1 for the life of
// the process.
// Thread safety: none. The daemon makes all calls of this header one at a time.
#ifndef KVRIL_SIGNALSMOOTH_H
#define KVRIL_SIGNALSMOOTH_H

#include <cstdint>
#include <vector>

#include "KvrExport.h"

// One measurement, shared in layout with the daemon.
struct KvrRilSignalStrength {
  int32_t lteRsrp;      // in: raw LTE RSRP; out: the value to report
  int32_t nrSsRsrp;     // in: raw NR SS-RSRP; out: the value to report
  bool needReport;      // out: pass the report on
  int32_t smoothCycle;  // out: smoothing cycle for the next period
};

// The smoothing state of one RAT (0 = LTE, 1 = NR) of one SIM slot.
class KVR_EXPORT KvSignalSmoothCache {
 public:
  KvSignalSmoothCache(int slotId, unsigned int sigRat) noexcept;
  virtual ~KvSignalSmoothCache() noexcept;

  // Turns a raw value into the value to report.
  int SignalSmoothProcess(int newStrength) noexcept;
  // Appends to the window, dropping the oldest values beyond its length.
  void AddToSigQueue(int value) noexcept;
  // Truncated average of the window; INT_MAX when it is empty.
  int GetAvgStrength() const noexcept;
  // Limits a fall of the reported level to one level once thresholds are set.
  int SignalLevelSmooth(int value) noexcept;
  // Overwrites every window entry with value; the size is unchanged.
  void FillSigQueue(int value) noexcept;
  // Traces the window on beta builds.
  void PrintfSigQueue() const noexcept;
  unsigned int GetSigRat() const noexcept;
  std::vector<int>& GetSigQueue() noexcept;
  void UpdateLastReportStrength(int value) noexcept;
  int GetLastReportStrength() const noexcept;
  // Accepts 4 or 5 thresholds, strongest-signal threshold last.
  void SetStrengthThresholds(std::vector<int> thresholds) noexcept;
  // Index of the first threshold below value; the count when none is.
  int GetLevel(int value) const noexcept;
  bool IsMaxDescendCountReached() const noexcept;
  // Reloads the window and descend settings from the feature store.
  void UpdateConfigValue() noexcept;

 private:
  std::vector<int> mSigQueue;
  uint32_t mSigRat;
  int32_t mSlotId;
  int32_t mDescendCount;
  bool mMaxDescendCountReached;
  bool mLevelSmoothApplied;
  bool mThresholdsSet;
  int32_t mDescendSigSum;
  int32_t mLastReportValue;
  int32_t mSmoothQueueSize;
  int32_t mQuickAscendCriteria;
  int32_t mQuickDescendCriteria;
  int32_t mQuickDescendMaxNum;
  std::vector<int> mStrengthThresholds;
};

// Creates (or recreates) the two caches of slotId, then refreshes settings.
KVR_EXPORT void KvrInitSignalSmoothProcessor(int slotId) noexcept;
// Re-reads the smoothing settings into the process and every cache.
KVR_EXPORT void OnSignalSmoothConfigLoaded() noexcept;
// The on/off switch computed at the last configuration load.
KVR_EXPORT bool KvrIsSignalSmoothPropEnabled() noexcept;
// Computes the switch from run mode, store and "persist.radio.signal_smooth".
KVR_EXPORT bool IsSignalSmoothPropEnabled() noexcept;
// Smooths one measurement of slotId in place.
KVR_EXPORT void KvrProcessSignalSmooth(KvrRilSignalStrength& signal, int slotId) noexcept;
// Seeds one RAT's window from the other RAT's last good report.
KVR_EXPORT void ProcessSignalCrossRat(const KvrRilSignalStrength& signal, int slotId) noexcept;
// Decides signal.needReport from the smoothed values.
KVR_EXPORT void CheckIfNeedReport(KvrRilSignalStrength& signal, int slotId) noexcept;

// Hands over groups of (RAT type 3 or 6, count n, n thresholds).
KVR_EXPORT void KvrSetSignalStrengthThresholds(std::vector<int> thresholds, int slotId) noexcept;
// Forgets the slot's smoothing history (thresholds and settings stay).
KVR_EXPORT void KvrClearSignalSmoothCache(int slotId) noexcept;
// Marks the slot's signal-strength properties invalid and clears its caches.
KVR_EXPORT void KvrExceptionalProc(int slotId) noexcept;

#endif  // KVRIL_SIGNALSMOOTH_H
