// The measured rows that can also time another build of the library (see
// Library.h); each registers itself for the linked build, and main registers
// it once more with "@compare" appended for a build given on the command
// line.
#ifndef KVRIL_BENCH_ROWS_H
#define KVRIL_BENCH_ROWS_H

#include <benchmark/benchmark.h>

#include "Library.h"

namespace kvbench {

// The counter of a row that times a call in the same iterations as its own
// work: the call's seconds per iteration, the baseline of the row's time
// repetition by repetition.
inline constexpr char kCallCounter[] = "call";

void ChipsetDecode(benchmark::State& state, const Api& api);
void FeatureDecode(benchmark::State& state, const Api& api);
void BandDecode(benchmark::State& state, const Api& api);
void OnsLookupMiss(benchmark::State& state, const Api& api);
// GetFileData on an empty table (see Child.h).
void PhyComCfgRead(benchmark::State& state, const Api& api);
// Arguments: "ro.logsystem.usertype", window length.
void Smooth(benchmark::State& state, const Api& api);
void SmoothArgs(benchmark::internal::Benchmark* b);

}  // namespace kvbench

#endif  // KVRIL_BENCH_ROWS_H
