// A download agent replacing files of the cloud tree while the daemon reads
// them: a thread exchanges a piece, or the directory of its set, with a link
// to an outside one (renameat2 with RENAME_EXCHANGE, as fast as it can)
// while the library reads and counts. Whatever the moment of a swap, nothing
// outside the cloud directory is returned or counted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "HostEnv.h"
#include "KvrFrame.h"
#include "LogCapture.h"

namespace {

constexpr int kCalls = 20000;

// Calls `call` kCalls times while a thread exchanges the paths a and b
// (each path is always there, as one or the other).
void WhileSwapping(const std::string& a, const std::string& b, const std::function<void()>& call) {
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        ADD_FAILURE() << "renameat2: " << std::strerror(errno);
        return;
      }
    }
  });
  for (int i = 0; i < kCalls; ++i) call();
  stop.store(true);
  swapper.join();
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// The cloud tree holds mcc/set with one piece, "inside"; beside it a link
// to an outside piece and one to an outside directory of two, "secret".
TEST(CloudSwap, LinkSwappedInAndOutIsNeverFollowedOutside) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  const std::string set = root.Join("cellular_cloud/mcc/set");
  const std::string pieceLink = root.Join("cellular_cloud/mcc/piece.link");
  const std::string setLink = root.Join("cellular_cloud/mcc/set.link");
  root.WriteCloud("mcc/set/set_0", "inside");
  root.Write("outside/set_0", "secret");
  root.Write("outside/set_1", "secret");
  ASSERT_EQ(symlink(root.Join("outside/set_0").c_str(), pieceLink.c_str()), 0);
  ASSERT_EQ(symlink(root.Join("outside").c_str(), setLink.c_str()), 0);
  kvtest::LogCapture log;  // keeps the refusals off stderr

  int inside = 0;
  int outside = 0;
  auto read = [&] {
    std::unique_ptr<char, FreeDeleter> data(KvrGetMccData("set", 0));
    if (data == nullptr) return;
    ++(std::strcmp(data.get(), "inside") == 0 ? inside : outside);
  };
  WhileSwapping(set + "/set_0", pieceLink, read);
  EXPECT_EQ(outside, 0) << "the piece swapped: " << inside << " read inside";
  EXPECT_GT(inside, 0);
  WhileSwapping(set, setLink, read);
  EXPECT_EQ(outside, 0) << "the set's directory swapped: " << inside << " read inside";

  int counted[3] = {};
  WhileSwapping(set, setLink, [&] {
    int count = KvrGetCloudDataCount("set", "mcc");
    ++counted[count >= 0 && count <= 2 ? count : 2];
  });
  EXPECT_EQ(counted[2], 0) << "the set's directory swapped: counted inside " << counted[1] << " times";
  EXPECT_GT(counted[1], 0);
}

}  // namespace
