// A daemon's threads may still be inside the library when another thread
// calls exit(): what they use must outlive the exit handlers. The threads
// keep running until exit() has finalised every library; the sanitizer
// build turns a use after free into a non-zero exit, and a thread that
// stops there fails the exit too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "Workload.h"

extern "C" int __cxa_atexit(void (*handler)(void*), void* arg, void* dso);
// Present in the sanitizer build only.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

std::atomic<bool> g_exitCalled{false};

void LetTheThreadsRunOn(void*) {
  if (!conctest::WaitForMoreRounds(200)) _exit(3);
}

// The program is finalised before the libraries it uses. A handler that
// exit() is given while it finalises, owned by no library (atexit would make
// it the program's, run with the program's finalisers), runs once every
// library is finalised.
__attribute__((destructor)) void RunOnAfterTheLibraries() {
  if (g_exitCalled.load()) __cxa_atexit(LetTheThreadsRunOn, nullptr, nullptr);
}

[[noreturn]] void ExitWhileEverySubsystemIsBusy() {
  conctest::LoadEverything();
  if (!::testing::Test::HasFailure()) conctest::StartForever(conctest::SubsystemRounds(), 200);
  if (::testing::Test::HasFailure()) _exit(2);
  // The leak check runs now instead of at exit, where it would stop the
  // threads and wait forever on one that is reporting a use after free.
  if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
  g_exitCalled = true;
  std::exit(0);
}

// The default death-test style forks: this process has no thread of its own
// yet, the child starts them.
TEST(ExitWhileBusy, ThreadsInsideTheLibrarySurviveExit) {
  for (int run = 0; run < 3; ++run) {
    EXPECT_EXIT(ExitWhileEverySubsystemIsBusy(), ::testing::ExitedWithCode(0), "") << "run " << run;
  }
}

}  // namespace
