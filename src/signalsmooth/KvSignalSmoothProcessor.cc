// The per-measurement face of signal smoothing: the table of caches of slots 0
// and 1, the process-wide settings, the report decision and the operations
// the daemon applies to a slot outside the flow of measurements.
//
// Slots other than 0 and 1 never index the table: every entry point checks
// the slot first.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <cutils/properties.h>
#include <securec.h>

#include "KvrConfigKeys.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "KvrSignalSmooth.h"
#include "featureconfig/SignalConfig.h"
#include "base/AllocationGuard.h"
#include "formats/AtoiText.h"
#include "base/KvrLog.h"
#include "base/KvrProperty.h"
#include "signalsmooth/CacheMemory.h"
#include "signalsmooth/SmoothRunMode.h"

namespace {

constexpr int kInvalidStrength = INT_MAX;
constexpr int kSlotCount = 2;
constexpr unsigned int kRatLte = 0;
constexpr unsigned int kRatNr = 1;
// Access network types of the threshold list.
constexpr int kAccessNetworkEutran = 3;
constexpr int kAccessNetworkNgran = 6;
constexpr char kInvalidSignalProp[] = "2147483647;2147483647;2147483647";

// [slot][RAT index]; owned here for the life of the process. The table is
// made at load and never destroyed, so that a daemon thread still smoothing
// while another thread calls exit() finds its caches intact.
using CacheTable = std::array<std::array<std::unique_ptr<KvSignalSmoothCache>, 2>, kSlotCount>;
CacheTable& g_signalSmoothCaches = *new CacheTable();

bool g_signalSmoothEnabled = true;
int g_goodSignalThresh = 105;
int g_descendReportCriteria = -5;
int g_fastSmoothCycle = 3;
int g_slowSmoothCycle = 6;
int g_ascendReportCriteria = 0;

bool IsValidSlot(int slotId) { return slotId >= 0 && slotId < kSlotCount; }

bool IsValid(int strength) { return strength != kInvalidStrength; }

// The slot's LTE and NR caches, or false (with the log line) when the slot
// has none.
bool FindCaches(int slotId, KvSignalSmoothCache** lte, KvSignalSmoothCache** nr) {
  if (!IsValidSlot(slotId) || !g_signalSmoothCaches[slotId][kRatLte] || !g_signalSmoothCaches[slotId][kRatNr]) {
    KVR_LOGI("SignalSmoothCache not initialized slotId:%d", slotId);
    return false;
  }
  *lte = g_signalSmoothCaches[slotId][kRatLte].get();
  *nr = g_signalSmoothCaches[slotId][kRatNr].get();
  return true;
}

// Seeds `to`'s window with copies of `from`'s last report when a measurement
// only of `to`'s RAT comes in weaker than `from`'s last good report.
void SeedFromOtherRat(KvSignalSmoothCache& from, KvSignalSmoothCache& to, int fromRaw, int toRaw) {
  const int fromLast = from.GetLastReportStrength();
  if (!IsValid(toRaw) || IsValid(fromRaw) || fromLast > g_goodSignalThresh ||
      static_cast<int64_t>(toRaw) - fromLast < 1) {
    return;
  }
  to.GetSigQueue().assign(from.GetSigQueue().size(), fromLast);
  to.PrintfSigQueue();
}

// True when the change from last to value of one RAT calls for a report.
bool RatNeedsReport(int last, int value) {
  if (IsValid(last) != IsValid(value)) return true;
  const int64_t d = static_cast<int64_t>(last) - value;
  return d > g_ascendReportCriteria || d < g_descendReportCriteria;
}

void ResetCache(KvSignalSmoothCache* cache) {
  if (cache == nullptr) return;
  cache->UpdateLastReportStrength(kInvalidStrength);
  cache->GetSigQueue().clear();
}

void ResetCaches(int slotId) {
  ResetCache(g_signalSmoothCaches[slotId][kRatLte].get());
  ResetCache(g_signalSmoothCaches[slotId][kRatNr].get());
}

// Sets `prefix` + slot to the all-invalid signal value.
bool InvalidateSignalProp(const char* prefix, int slotId) {
  char name[64] = {};
  if (snprintf_s(name, sizeof(name), sizeof(name) - 1, "%s%d", prefix, slotId) < 0) return false;
  return property_set(name, kInvalidSignalProp) == 0;
}

}  // namespace

void KvrInitSignalSmoothProcessor(int slotId) noexcept {
  KVR_LOGI("InitSignalSmoothProcessor slotId:%d", slotId);
  if (!IsValidSlot(slotId)) {
    KVR_LOGE("RILH[%d] InitSignalSmoothProcessor: Invalid slotId info!", slotId);
    return;
  }
  // Both caches are made before either replaces the slot's, so running out of
  // memory leaves the slot as it was. Replacing an entry releases its cache.
  std::array<std::unique_ptr<KvSignalSmoothCache>, 2> made;
  bool whole = kvril::GuardAllocation("KvrInitSignalSmoothProcessor", false, [&] {
    made[kRatLte] = std::make_unique<KvSignalSmoothCache>(slotId, kRatLte);
    made[kRatNr] = std::make_unique<KvSignalSmoothCache>(slotId, kRatNr);
    return true;
  });
  if (!whole || !kvril::IsWholeCache(*made[kRatLte]) || !kvril::IsWholeCache(*made[kRatNr])) {
    KVR_LOGE("RILH[%d] InitSignalSmoothProcessor: out of memory, caches kept", slotId);
    return;
  }
  g_signalSmoothCaches[slotId].swap(made);
  OnSignalSmoothConfigLoaded();
}

void OnSignalSmoothConfigLoaded() noexcept {
  // Nothing here allocates, so a reload is never left half-way.
  kvril::GetSignalConfigInt(kvril::kKeySlowSmoothCycle, &g_slowSmoothCycle);
  kvril::GetSignalConfigInt(kvril::kKeyFastSmoothCycle, &g_fastSmoothCycle);
  kvril::GetSignalConfigInt(kvril::kKeyGoodSignalThresh, &g_goodSignalThresh);
  kvril::GetSignalConfigInt(kvril::kKeyDescendReportCriteria, &g_descendReportCriteria);
  kvril::GetSignalConfigInt(kvril::kKeyAscendReportCriteria, &g_ascendReportCriteria);
  for (auto& slot : g_signalSmoothCaches) {
    for (auto& cache : slot) {
      if (cache) cache->UpdateConfigValue();
    }
  }
  g_signalSmoothEnabled = IsSignalSmoothPropEnabled();
}

bool KvrIsSignalSmoothPropEnabled() noexcept { return g_signalSmoothEnabled; }

bool IsSignalSmoothPropEnabled() noexcept {
  if (KvrIsFactoryMode()) return false;
  int smoothSwitch = 1;
  kvril::GetSignalConfigInt(kvril::kKeySignalSmoothSwitch, &smoothSwitch);
  if (smoothSwitch != 1) return false;
  return kvril::AtoiText(kvril::ReadProperty("persist.radio.signal_smooth", "1").text) != 0;
}

void KvrProcessSignalSmooth(KvrRilSignalStrength& signal, int slotId) noexcept {
  // One read of the run mode serves the whole measurement, caches included.
  const kvril::ScopedHeldRunMode runMode;
  const bool beta = runMode.IsBeta();
  if (beta) {
    KVR_LOGI("RILH[%d] KvProcessSignalSmooth: real signal LteRsrp:%d, NrSsRsrp:%d ", slotId, signal.lteRsrp,
             signal.nrSsRsrp);
  }
  KvSignalSmoothCache* lte = nullptr;
  KvSignalSmoothCache* nr = nullptr;
  if (!FindCaches(slotId, &lte, &nr)) return;

  ProcessSignalCrossRat(signal, slotId);
  signal.lteRsrp = lte->SignalSmoothProcess(signal.lteRsrp);
  signal.nrSsRsrp = nr->SignalSmoothProcess(signal.nrSsRsrp);
  CheckIfNeedReport(signal, slotId);
  if (signal.needReport) {
    lte->UpdateLastReportStrength(signal.lteRsrp);
    nr->UpdateLastReportStrength(signal.nrSsRsrp);
  }
  if (beta) {
    KVR_LOGI("RILH[%d] KvProcessSignalSmooth: processed signal LteRsrp:%d, NrSsRsrp:%d, needReport:%d", slotId,
             signal.lteRsrp, signal.nrSsRsrp, signal.needReport ? 1 : 0);
  }
  const bool good = (IsValid(signal.lteRsrp) && signal.lteRsrp < g_goodSignalThresh) ||
                    (IsValid(signal.nrSsRsrp) && signal.nrSsRsrp < g_goodSignalThresh);
  signal.smoothCycle = good ? g_slowSmoothCycle : g_fastSmoothCycle;
}

void ProcessSignalCrossRat(const KvrRilSignalStrength& signal, int slotId) noexcept {
  KvSignalSmoothCache* lte = nullptr;
  KvSignalSmoothCache* nr = nullptr;
  if (!FindCaches(slotId, &lte, &nr)) return;
  // Seeding fits the room the caches are made with; a window without it that
  // cannot grow is left unseeded.
  kvril::GuardAllocation("ProcessSignalCrossRat", [&] {
    if (IsValid(nr->GetLastReportStrength())) {
      SeedFromOtherRat(*nr, *lte, signal.nrSsRsrp, signal.lteRsrp);
    } else if (IsValid(lte->GetLastReportStrength())) {
      SeedFromOtherRat(*lte, *nr, signal.lteRsrp, signal.nrSsRsrp);
    }
  });
}

void CheckIfNeedReport(KvrRilSignalStrength& signal, int slotId) noexcept {
  KvSignalSmoothCache* lte = nullptr;
  KvSignalSmoothCache* nr = nullptr;
  if (!FindCaches(slotId, &lte, &nr)) return;
  signal.needReport = lte->IsMaxDescendCountReached() || nr->IsMaxDescendCountReached() ||
                      RatNeedsReport(lte->GetLastReportStrength(), signal.lteRsrp) ||
                      RatNeedsReport(nr->GetLastReportStrength(), signal.nrSsRsrp);
}

void KvrSetSignalStrengthThresholds(std::vector<int> thresholds, int slotId) noexcept {
  if (!IsValidSlot(slotId)) {
    KVR_LOGE("RILH[%d] SetSignalStrengthThresholds: Invalid slotId info!", slotId);
    return;
  }
  const size_t size = thresholds.size();
  size_t pos = 0;
  // A group needs its type and count; a lone trailing entry is ignored.
  while (size - pos >= 2) {
    const int type = thresholds[pos];
    const int count = thresholds[pos + 1];
    const size_t first = pos + 2;
    // Compared as sizes, so a huge count cannot wrap the index arithmetic.
    if (count < 0 || static_cast<size_t>(count) > size - first) {
      KVR_LOGE("RILH[%d] SetSignalStrengthThresholds: Invalid threshold length!", slotId);
      return;
    }
    pos = first + static_cast<size_t>(count);
    KvSignalSmoothCache* cache;
    if (type == kAccessNetworkEutran) {
      cache = g_signalSmoothCaches[slotId][kRatLte].get();
    } else if (type == kAccessNetworkNgran) {
      cache = g_signalSmoothCaches[slotId][kRatNr].get();
    } else {
      KVR_LOGE("RILH[%d] SetSignalStrengthThresholds: Invalid rat info!", slotId);
      continue;
    }
    if (cache == nullptr) continue;
    const auto begin = thresholds.begin() + static_cast<std::ptrdiff_t>(first);
    // A group that cannot be copied ends the walk, as a bad length does; the
    // groups before it stay applied.
    bool copied = kvril::GuardAllocation("KvrSetSignalStrengthThresholds", false, [&] {
      cache->SetStrengthThresholds(std::vector<int>(begin, begin + count));
      return true;
    });
    if (!copied) return;
  }
}

void KvrClearSignalSmoothCache(int slotId) noexcept {
  if (!IsValidSlot(slotId)) {
    KVR_LOGE("RILH[%d] ClearSignalSmoothCache: Invalid slotId info!", slotId);
    return;
  }
  ResetCaches(slotId);
}

void KvrExceptionalProc(int slotId) noexcept {
  if (!IsValidSlot(slotId)) {
    KVR_LOGE("RILH[%d] ExceptionalProc: Invalid slotId info!", slotId);
    return;
  }
  if (!InvalidateSignalProp("persist.radio.nr.signalstrength", slotId)) {
    KVR_LOGE("RILH[%d] set nr signal prop fail", slotId);
  }
  if (!InvalidateSignalProp("persist.radio.lte.signalstrength", slotId)) {
    KVR_LOGE("RILH[%d] set lte signal prop fail", slotId);
  }
  ResetCaches(slotId);
}
