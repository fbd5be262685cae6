// The smoothing state of one RAT of one slot: a short window of recent
// values, the last reported value and a held-back descend.
//
// Arithmetic on strengths is done in 64 bits: values outside the usual range
// (negative ones, or near INT_MAX) must not overflow a delta or a sum.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KvrConfigKeys.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "KvrSignalSmooth.h"
#include "featureconfig/SignalConfig.h"
#include "base/AllocationGuard.h"
#include "base/KvrLog.h"
#include "signalsmooth/CacheMemory.h"
#include "signalsmooth/SmoothRunMode.h"

namespace {

constexpr int kInvalidStrength = INT_MAX;
constexpr int kDefaultSmoothQueueSize = 8;
constexpr int kDefaultQuickAscendCriteria = 3;
constexpr int kDefaultQuickDescendCriteria = -5;
constexpr int kDefaultQuickDescendMaxNum = 6;
// Bounds of a configured window length: a window must hold a value to give an
// average, and its length bounds the work per measurement.
constexpr int kMinSmoothQueueSize = 1;
constexpr int kMaxSmoothQueueSize = 64;
constexpr const char* kProcessName = "SignalSmoothProcess";

// The run mode of the measurement in progress; kNoMeasurement outside one.
kvril::HeldRunMode g_heldRunMode = kvril::kNoMeasurement;

// Brings a 64-bit result back into int, saturating at the ends.
int SaturateToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

kvril::ScopedHeldRunMode::ScopedHeldRunMode() : previous_(g_heldRunMode) {
  g_heldRunMode = KvrIsBetaVersion() ? kHeldBeta : kHeldCommercial;
}

kvril::ScopedHeldRunMode::~ScopedHeldRunMode() { g_heldRunMode = previous_; }

bool kvril::ScopedHeldRunMode::IsBeta() const { return g_heldRunMode == kHeldBeta; }

bool kvril::SmoothingIsBeta() {
  return g_heldRunMode == kNoMeasurement ? KvrIsBetaVersion() : g_heldRunMode == kHeldBeta;
}

KvSignalSmoothCache::KvSignalSmoothCache(int slotId, unsigned int sigRat) noexcept
    : mSigQueue(),
      mSigRat(sigRat),
      mSlotId(slotId),
      mDescendCount(0),
      mMaxDescendCountReached(false),
      mLevelSmoothApplied(false),
      mThresholdsSet(false),
      mDescendSigSum(0),
      mLastReportValue(kInvalidStrength),
      mSmoothQueueSize(kDefaultSmoothQueueSize),
      mQuickAscendCriteria(kDefaultQuickAscendCriteria),
      mQuickDescendCriteria(kDefaultQuickDescendCriteria),
      mQuickDescendMaxNum(kDefaultQuickDescendMaxNum),
      mStrengthThresholds() {
  // The window gets room for its longest length now, so that adding to it,
  // filling it and seeding it from the other RAT never allocate later.
  kvril::GuardAllocation("KvSignalSmoothCache", [this] {
    mStrengthThresholds = {120, 115, 110, 105, 97};
    mSigQueue.reserve(kMaxSmoothQueueSize);
  });
}

bool kvril::IsWholeCache(KvSignalSmoothCache& cache) {
  return cache.GetSigQueue().capacity() >= static_cast<size_t>(kMaxSmoothQueueSize);
}

KvSignalSmoothCache::~KvSignalSmoothCache() noexcept = default;

int KvSignalSmoothCache::SignalSmoothProcess(int newStrength) noexcept {
  const bool beta = kvril::SmoothingIsBeta();
  const int64_t delta = static_cast<int64_t>(mLastReportValue) - newStrength;
  if (beta) {
    KVR_LOGD("mQuickAscendCriteria = %d, mQuickDescendCriteria = %d, mQuickDescendMaxNum = %d", mQuickAscendCriteria,
             mQuickDescendCriteria, mQuickDescendMaxNum);
    KVR_LOGD("[%d]: %s enter rat[%d] newStrength = %d, delta = %d, mLastReportValue = %d", mSlotId, kProcessName,
             static_cast<int>(mSigRat), newStrength, SaturateToInt(delta), mLastReportValue);
  }

  int result;
  if (newStrength == kInvalidStrength) {
    mSigQueue.clear();
    mLevelSmoothApplied = false;
    result = kInvalidStrength;
  } else if (mLastReportValue == kInvalidStrength) {
    mLevelSmoothApplied = false;
    AddToSigQueue(newStrength);
    result = GetAvgStrength();
  } else if (delta <= mQuickDescendCriteria) {
    // A markedly weaker sample: held back until the drop has persisted.
    // The count never passes max(1, mQuickDescendMaxNum), so it cannot wrap.
    mDescendCount++;
    mDescendSigSum = SaturateToInt(static_cast<int64_t>(mDescendSigSum) + newStrength);
    if (beta) {
      KVR_LOGI("[%d]: %s rat[%d] mDescendCount = %d, mDescendSigSum = %d", mSlotId, kProcessName,
               static_cast<int>(mSigRat), mDescendCount, mDescendSigSum);
    }
    if (mDescendCount < mQuickDescendMaxNum && !mLevelSmoothApplied) {
      return mLastReportValue;
    }
    mMaxDescendCountReached = true;
    result = SignalLevelSmooth(mDescendSigSum / mDescendCount);
    FillSigQueue(result);
  } else {
    mLevelSmoothApplied = false;
    if (delta > mQuickAscendCriteria) {
      FillSigQueue(newStrength);
      result = newStrength;
    } else {
      AddToSigQueue(newStrength);
      result = GetAvgStrength();
    }
  }

  // Descend samples count only while they follow each other.
  mDescendCount = 0;
  mDescendSigSum = 0;
  // The run mode was read on entry; the window trace is beta-only too.
  if (beta) {
    PrintfSigQueue();
    KVR_LOGI("[%d]: %s rat[%d] ret = %d", mSlotId, kProcessName, static_cast<int>(mSigRat), result);
  }
  return result;
}

// Only a window whose room the daemon took away can need to grow; then the
// value is not added. Erasing leaves room for it, so the window is never cut
// without the value going in.
void KvSignalSmoothCache::AddToSigQueue(int value) noexcept {
  kvril::GuardAllocation("AddToSigQueue", [&] {
    const size_t length = static_cast<size_t>(mSmoothQueueSize);
    if (mSigQueue.size() >= length) {
      mSigQueue.erase(mSigQueue.begin(), mSigQueue.end() - static_cast<std::ptrdiff_t>(length - 1));
    }
    mSigQueue.push_back(value);
  });
}

int KvSignalSmoothCache::GetAvgStrength() const noexcept {
  int avg = kInvalidStrength;
  if (!mSigQueue.empty()) {
    int64_t sum = 0;
    for (int value : mSigQueue) sum += value;
    // The mean of int values lies between them, so it fits an int.
    avg = static_cast<int>(sum / static_cast<int64_t>(mSigQueue.size()));
  }
  KVR_LOGD("[%d]: rat[%d] AvgStrength = %d", mSlotId, static_cast<int>(mSigRat), avg);
  return avg;
}

int KvSignalSmoothCache::SignalLevelSmooth(int value) noexcept {
  mLevelSmoothApplied = false;
  if (!mThresholdsSet) return value;
  const int lastLevel = GetLevel(mLastReportValue);
  const int newLevel = GetLevel(value);
  if (lastLevel - newLevel < 2) return value;
  // Fall by one level only: the strongest value of the level below the last.
  // A threshold at INT_MAX must not turn the result into the invalid value.
  const int64_t limited = static_cast<int64_t>(mStrengthThresholds[lastLevel - 1]) + 1;
  const int result = static_cast<int>(std::min<int64_t>(limited, kInvalidStrength - 1));
  mLevelSmoothApplied = true;
  KVR_LOGI("RILH[%d] Handle signal level smooth, result is: %d", mSlotId, result);
  return result;
}

void KvSignalSmoothCache::FillSigQueue(int value) noexcept { std::fill(mSigQueue.begin(), mSigQueue.end(), value); }

void KvSignalSmoothCache::PrintfSigQueue() const noexcept {
  if (!kvril::SmoothingIsBeta()) return;
  kvril::GuardAllocation("PrintfSigQueue", [this] {
    std::string text = "[";
    for (size_t i = 0; i < mSigQueue.size(); ++i) {
      if (i > 0) text += ",";
      text += std::to_string(mSigQueue[i]);
    }
    text += "]";
    KVR_LOGI("RILH[%d]: rat[%d] mSigQueue = %s ", mSlotId, static_cast<int>(mSigRat), text.c_str());
  });
}

unsigned int KvSignalSmoothCache::GetSigRat() const noexcept { return mSigRat; }

std::vector<int>& KvSignalSmoothCache::GetSigQueue() noexcept { return mSigQueue; }

void KvSignalSmoothCache::UpdateLastReportStrength(int value) noexcept {
  mLastReportValue = value;
  mMaxDescendCountReached = false;
}

int KvSignalSmoothCache::GetLastReportStrength() const noexcept { return mLastReportValue; }

void KvSignalSmoothCache::SetStrengthThresholds(std::vector<int> thresholds) noexcept {
  if (thresholds.size() != 4 && thresholds.size() != 5) {
    KVR_LOGE("RILH[%d] Invalid strength thresholds", mSlotId);
    return;
  }
  mThresholdsSet = true;
  mStrengthThresholds = std::move(thresholds);
  for (size_t i = 0; i < mStrengthThresholds.size(); ++i) {
    KVR_LOGI("RILH[%d] RAT:%d, Signal Thresholds[%d]: %d", mSlotId, static_cast<int>(mSigRat), static_cast<int>(i),
             mStrengthThresholds[i]);
  }
}

int KvSignalSmoothCache::GetLevel(int value) const noexcept {
  const auto first = std::find_if(mStrengthThresholds.begin(), mStrengthThresholds.end(),
                                  [value](int threshold) { return threshold < value; });
  return static_cast<int>(first - mStrengthThresholds.begin());
}

bool KvSignalSmoothCache::IsMaxDescendCountReached() const noexcept { return mMaxDescendCountReached; }

void KvSignalSmoothCache::UpdateConfigValue() noexcept {
  kvril::GetSignalConfigInt(kvril::kKeySmoothQueueSize, &mSmoothQueueSize);
  kvril::GetSignalConfigInt(kvril::kKeyQuickAscendCriteria, &mQuickAscendCriteria);
  kvril::GetSignalConfigInt(kvril::kKeyQuickDescendCriteria, &mQuickDescendCriteria);
  kvril::GetSignalConfigInt(kvril::kKeyQuickDescendMaxNum, &mQuickDescendMaxNum);
  const int length = std::clamp(mSmoothQueueSize, kMinSmoothQueueSize, kMaxSmoothQueueSize);
  if (length != mSmoothQueueSize) {
    KVR_LOGE("RILH[%d] rat[%d] smoothQueueSize %d out of range, using %d", mSlotId, static_cast<int>(mSigRat),
             mSmoothQueueSize, length);
    mSmoothQueueSize = length;
  }
}
