// A cloud XML file that grows while it is decoded, as one that a download
// agent writes in place does: the decode parses the bytes it read, once, and
// nothing that came after. This program puts its own fread() in front of the
// C library's, so that the file grows right after the library's first read
// from it.
#include <android/log.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HeapCounter.h"
#include "HostEnv.h"
#include "KvrFeatureConfig.h"

namespace {

// The file to grow (its real path) and the size it grows to, once.
std::string g_growPath;
off_t g_growTo = 0;
bool g_grown = false;

bool IsFileToGrow(FILE* stream) {
  char link[32];
  char path[PATH_MAX];
  std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fileno(stream));
  ssize_t len = readlink(link, path, sizeof(path) - 1);
  return len > 0 && g_growPath.compare(0, std::string::npos, path, static_cast<size_t>(len)) == 0;
}

}  // namespace

extern "C" size_t fread(void* ptr, size_t size, size_t count, FILE* stream) {
  using FreadFn = size_t (*)(void*, size_t, size_t, FILE*);
  static const auto realFread = reinterpret_cast<FreadFn>(dlsym(RTLD_NEXT, "fread"));
  size_t got = realFread(ptr, size, count, stream);
  if (!g_grown && !g_growPath.empty() && IsFileToGrow(stream)) {
    g_grown = true;
    if (truncate(g_growPath.c_str(), g_growTo) != 0) std::abort();
  }
  return got;
}

namespace {

TEST(GrowingCloudXml, IsParsedAsItWasReadOnce) {
  __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
  __android_log_set_logger([](const struct __android_logger_data*, const char*) {});
  kvtest::ResetHost();
  kvtest::CloudRoot cloud;
  const std::string xml = "<b><bandInfoList><item band=\"3\" minDownlink=\"1\" maxDownlink=\"2\"/></bandInfoList></b>";
  std::string path = cloud.WriteCloud("quarry/BandInfo.xml", xml);
  char real[PATH_MAX];
  ASSERT_NE(realpath(path.c_str(), real), nullptr);
  g_growPath = real;
  g_growTo = 48 * 1024 * 1024;  // far above the size limit

  size_t before = kvheap::LiveBytes();
  kvheap::ResetPeak();
  KvrDecodeBandInfoXml();
  size_t peak = kvheap::PeakBytes() - before;
  ASSERT_TRUE(g_grown) << "the file did not grow";
  // The bytes of the file as it was, tinyxml2's copy and its small
  // document; any read of the grown file would take megabytes.
  EXPECT_LT(peak, 64 * 1024u);
  std::vector<int> bands;
  KvrGetBandInfoByArfcn(2, bands);
  EXPECT_EQ(bands, std::vector<int>{3});
}

}  // namespace
