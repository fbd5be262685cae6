// A loaded library and one busy loop per subsystem, for the tests that run
// the library on several threads at once.
//
// Ownership: the files are removed once loaded; the threads that
// StartForever launches run until the process ends.
#ifndef KVRIL_TESTS_CONCURRENCY_WORKLOAD_H
#define KVRIL_TESTS_CONCURRENCY_WORKLOAD_H

#include <functional>
#include <vector>

namespace conctest {

// Loads every subsystem from small files (chipset parameters, command table,
// both smoothing slots, a found operator in the buffer of finds), next to the
// built-in store and band table.
void LoadEverything();

// One round per subsystem, each touching only its own subsystem's state, as
// the daemon's serialisation allows: smoothing of both slots, store and band
// look-ups, chipset look-ups, an operator look-up, command keys.
std::vector<std::function<void()>> SubsystemRounds();

// Runs each round in a loop on a thread of its own (at most 8) until the
// process ends, and returns once every thread has run `rounds` rounds.
void StartForever(const std::vector<std::function<void()>>& work, int rounds);

// Returns true once every thread of StartForever has run `rounds` more
// rounds, false after 10 s when one has not.
bool WaitForMoreRounds(int rounds);

}  // namespace conctest

#endif  // KVRIL_TESTS_CONCURRENCY_WORKLOAD_H
