// A link swapped into a cloud path between resolving it and opening it does
// not lead a read or a count outside the cloud directory. This program puts
// its own open() in front of the C library's, so that the swap happens right
// at the library's open of the resolved path.
#include <android/log.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "HostEnv.h"
#include "KvrFrame.h"
#include "LogCapture.h"

namespace {

// Runs once, at the next open of this path, before the file is opened.
std::string g_swapPath;
std::function<void()> g_beforeOpen;
// Runs right after that open.
std::function<void()> g_afterOpen;

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  using OpenFn = int (*)(const char*, int, ...);
  static const auto realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
  if (g_swapPath.empty() || g_swapPath != path) return realOpen(path, flags, mode);
  g_swapPath.clear();
  g_beforeOpen();
  int fd = realOpen(path, flags, mode);
  g_afterOpen();
  return fd;
}

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) != nullptr ? real : "";
}

// The cloud tree holds the directory mcc/set with one piece; outside it a
// directory of the same shape holds a secret.
class CloudRace : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.WriteCloud("mcc/set/set_0", "inside");
    root_.Write("outside/set_0", "secret");
    root_.Write("outside/set_1", "secret");
    set_ = root_.Join("cellular_cloud/mcc/set");
  }
  void TearDown() override {
    g_swapPath.clear();
    g_beforeOpen = nullptr;
    g_afterOpen = nullptr;
  }
  // mcc/set becomes a link to the outside directory...
  void LinkOut() {
    ASSERT_EQ(rename(set_.c_str(), (set_ + ".moved").c_str()), 0);
    ASSERT_EQ(symlink(root_.Join("outside").c_str(), set_.c_str()), 0);
  }
  // ...and back into the directory it was.
  void LinkBack() {
    ASSERT_EQ(unlink(set_.c_str()), 0);
    ASSERT_EQ(rename((set_ + ".moved").c_str(), set_.c_str()), 0);
  }
  // Arms the swap at the open of `path`: the link is out while it opens,
  // and, when `back`, in again right after.
  void SwapAtOpen(const std::string& path, bool back) {
    g_swapPath = path;
    g_beforeOpen = [this] { LinkOut(); };
    g_afterOpen = [this, back] {
      if (back) LinkBack();
    };
  }

  kvtest::CloudRoot root_;
  std::string set_;
};

TEST_F(CloudRace, SwappedLinkDoesNotLeadOutside) {
  for (bool back : {false, true}) {
    // A read of the piece.
    SwapAtOpen(RealPath(set_ + "/set_0"), back);
    {
      kvtest::LogCapture log;
      std::unique_ptr<char, FreeDeleter> data(KvrGetMccData("set", 0));
      EXPECT_EQ(data, nullptr) << (data ? data.get() : "") << (back ? " (linked back)" : "");
      EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetFileContent, name leaves the cloud directory: mcc/set/set_0\n"));
      EXPECT_TRUE(g_swapPath.empty()) << "the swap did not happen";
    }
    if (!back) LinkBack();
    // A count of the pieces.
    SwapAtOpen(RealPath(set_), back);
    {
      kvtest::LogCapture log;
      EXPECT_EQ(KvrGetCloudDataCount("set", "mcc"), 0) << (back ? " (linked back)" : "");
      EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetCloudDataCount, name leaves the cloud directory: mcc/set\n"));
      EXPECT_TRUE(g_swapPath.empty()) << "the swap did not happen";
    }
    if (!back) LinkBack();
  }
  // Without a swap both read inside.
  std::unique_ptr<char, FreeDeleter> data(KvrGetMccData("set", 0));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data.get(), "inside");
  EXPECT_EQ(KvrGetCloudDataCount("set", "mcc"), 1);
}

}  // namespace
