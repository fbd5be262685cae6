// Signal smoothing per measurement, over a short and a long history.
#include <benchmark/benchmark.h>

#include <climits>
#include <random>
#include <vector>

#include "KvrSignalSmooth.h"

namespace {

// A drive: a slow random walk of LTE RSRP with fades, NR present two thirds
// of the time, and short dropouts.
std::vector<KvrRilSignalStrength> Drive(size_t count) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> step(-3, 3);
  std::uniform_int_distribution<int> event(0, 99);
  std::vector<KvrRilSignalStrength> out(count);
  int lte = 95;
  int nr = 100;
  for (size_t i = 0; i < count; ++i) {
    int e = event(rng);
    lte = std::min(140, std::max(60, lte + step(rng) + (e == 0 ? 12 : 0) - (e == 1 ? 12 : 0)));
    nr = std::min(140, std::max(60, nr + step(rng)));
    bool nrPresent = (i / 200) % 3 != 2;
    bool dropout = e == 2;
    out[i] = {dropout ? INT_MAX : lte, nrPresent && !dropout ? nr : INT_MAX, false, 0};
  }
  return out;
}

void BM_Smooth(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::vector<KvrRilSignalStrength> drive = Drive(count);
  KvrInitSignalSmoothProcessor(0);
  KvrSetSignalStrengthThresholds({3, 5, 120, 115, 110, 105, 97, 6, 5, 120, 115, 110, 105, 97}, 0);
  for (auto _ : state) {
    for (const KvrRilSignalStrength& raw : drive) {
      KvrRilSignalStrength signal = raw;
      KvrProcessSignalSmooth(signal, 0);
      benchmark::DoNotOptimize(signal);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_Smooth)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
