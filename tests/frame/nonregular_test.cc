// Every entry point that opens a file returns at once, through its failure
// path, when the file is a FIFO (with no writer, or with one that writes
// nothing), a directory or a character device, and logs a line naming it; a
// device node is refused without being opened; and a regular file whose
// reads wait (a tracing pipe) is read without waiting.
#include <android/log.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "HostEnv.h"
#include "KvrAntCtrl.h"
#include "KvrChipsetParam.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "KvrOperatorName.h"
#include "KvrPhyComCfg.h"
#include "LogCapture.h"

namespace {

// Seconds a call may take before it counts as hanging: far beyond what any
// of these calls needs, only there to end a call that would wait for ever.
constexpr unsigned int kHangSeconds = 10;

enum class Kind { kFifo, kFifoWithSilentWriter, kDirectory, kCharDevice };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kFifo:
      return "FIFO without a writer";
    case Kind::kFifoWithSilentWriter:
      return "FIFO with a silent writer";
    case Kind::kDirectory:
      return "directory";
    case Kind::kCharDevice:
      return "character device";
  }
  return "";
}

// Puts a special file of `kind` at path. Returns the descriptor of a silent
// writer that the caller keeps open, or -1.
int MakeSpecial(Kind kind, const std::string& path) {
  std::string parent = path.substr(0, path.rfind('/'));
  std::string mkdir = "mkdir -p '" + parent + "'";
  EXPECT_EQ(std::system(mkdir.c_str()), 0);
  switch (kind) {
    case Kind::kFifo:
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
      return -1;
    case Kind::kFifoWithSilentWriter:
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
      // O_RDWR on a FIFO never waits, and makes this process a writer.
      return open(path.c_str(), O_RDWR | O_NONBLOCK);
    case Kind::kDirectory:
      EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
      return -1;
    case Kind::kCharDevice:
      EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0) << path;
      return -1;
  }
  return -1;
}

volatile sig_atomic_t g_alarmed = 0;

void OnAlarm(int) { g_alarmed = 1; }

// Runs call with an alarm set kHangSeconds ahead. Its handler is installed
// without SA_RESTART, so an open or read that waits is interrupted, and the
// call returns and counts as hanging. (A forked child that the alarm kills
// would do too, but fork does not work under every emulator the suite runs
// in.)
void ExpectReturnsAtOnce(const std::function<bool()>& call, const std::string& what) {
  struct sigaction action = {};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  g_alarmed = 0;
  alarm(kHangSeconds);
  bool failed = call();
  alarm(0);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_FALSE(g_alarmed) << what << ": the call waits";
  EXPECT_TRUE(failed) << what << ": no failure, or no line naming the file";
}

struct Host {
  kvtest::CloudRoot cloud;
  kvtest::DeviceRoot device;
  kvtest::TempDir cfg;
  std::string Cloud(const std::string& rel) const { return cloud.Join("cellular_cloud/" + rel); }
};

struct EntryPoint {
  const char* name;
  // Where the file goes that the call opens.
  std::function<std::string(const Host&)> place;
  // Calls the entry point; true when it took its failure path and logged.
  std::function<bool(const std::string& path, const kvtest::LogCapture& log)> call;
};

bool NamesNotRegular(const kvtest::LogCapture& log, const std::string& path) {
  return log.HasFragment(path + " is not a regular file");
}

// The same, for a call that opens the path that `path` resolves to.
bool NamesResolvedNotRegular(const kvtest::LogCapture& log, const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) != nullptr && NamesNotRegular(log, real);
}

// A cloud name whose file is a link out of the tree (the character device)
// is refused as leaving it, before anything is opened.
bool RefusedInCloud(const kvtest::LogCapture& log, const std::string& path) {
  return NamesResolvedNotRegular(log, path) || log.HasFragment("name leaves the cloud directory:");
}

const EntryPoint kEntryPoints[] = {
    {"KvGetCloudData", [](const Host& h) { return h.cfg.Join("data"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       return KvGetCloudData(p.c_str()) == nullptr && NamesResolvedNotRegular(log, p);
     }},
    {"KvrGetFileContent", [](const Host& h) { return h.Cloud("mcc/list"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       return KvrGetFileContent("mcc/list") == nullptr && RefusedInCloud(log, p);
     }},
    {"KvrGetMccData", [](const Host& h) { return h.Cloud("mcc/eu/eu_0"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       return KvrGetMccData("eu", 0) == nullptr && RefusedInCloud(log, p);
     }},
    {"KvrGetDplmnData", [](const Host& h) { return h.Cloud("dplmn/eu/eu_1"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       return KvrGetDplmnData("eu", 1) == nullptr && RefusedInCloud(log, p);
     }},
    {"GetFileData", [](const Host& h) { return h.cfg.Join("phycomcfg.bin"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       return GetFileData(p.c_str()) == -1 && NamesNotRegular(log, p);
     }},
    {"GetIgnorePhyCfgFileData", [](const Host& h) { return h.cfg.Join("ignorePhyComCfg"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       g_ignorePhyComCfg = "kept";
       return GetIgnorePhyCfgFileData(p.c_str()) == 0 && g_ignorePhyComCfg == "kept" && NamesNotRegular(log, p);
     }},
    {"KvrInitPhycomcfgTable", [](const Host& h) { return h.device.Join("odm/etc/protocolconfig/phycomcfg.bin"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       KvrInitPhycomcfgTable();
       return log.Has(ANDROID_LOG_DEBUG, "InitPhycomcfgTable fail") &&
              NamesNotRegular(log, p.substr(0, p.rfind('/')) + "//phycomcfg.bin");
     }},
    {"KvrInitPhycomcfgTable (ignore list)",
     [](const Host& h) { return h.device.Join("odm/etc/protocolconfig/ignorePhyComCfg"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       g_ignorePhyComCfg = "kept";
       KvrInitPhycomcfgTable();
       return g_ignorePhyComCfg == "kept" && NamesNotRegular(log, p.substr(0, p.rfind('/')) + "//ignorePhyComCfg");
     }},
    {"ReadDtsNode", [](const Host& h) { return h.cfg.Join("cells"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       unsigned int value = 7;
       ReadDtsNode(p.c_str(), 4, 1, &value);
       return value == 7 && NamesNotRegular(log, p);
     }},
    {"IfAntControlSupported",
     [](const Host& h) { return h.device.Join("proc/device-tree/fingerprint/fingerprint,lock_ant_support"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       return !IfAntControlSupported() && NamesNotRegular(log, p);
     }},
    {"KvrDecodeConfigXml", [](const Host& h) { return h.Cloud("brook/ril_feature_config.xml"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       KvrDecodeConfigXml();
       return log.Has(ANDROID_LOG_ERROR, "KvrDecodeConfigXml, configInfo is NULL\n") && NamesNotRegular(log, p);
     }},
    {"KvrDecodeBandInfoXml", [](const Host& h) { return h.Cloud("quarry/BandInfo.xml"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       KvrDecodeBandInfoXml();
       return log.Has(ANDROID_LOG_ERROR, "KvrDecodeBandInfoXml, configBandInfo is NULL\n") &&
              NamesNotRegular(log, p);
     }},
    {"KvrCloudPropXmlDecode", [](const Host& h) { return h.Cloud("quarry/chipset_prop.xml"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       return KvrCloudPropXmlDecode() == 0 && NamesNotRegular(log, p);
     }},
    {"KvrLookupUECustomizedOns (configuration directory)", [](const Host& h) { return h.cfg.Join("ons/ons.bin"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       kvtest::SetCfgDirs({p.substr(0, p.size() - std::strlen("/ons/ons.bin"))});
       char longOns[512] = "x";
       char shortOns[512] = "x";
       KvrLookupUECustomizedOns("46000", longOns, shortOns);
       return longOns[0] == '\0' && shortOns[0] == '\0' && NamesNotRegular(log, p);
     }},
    {"KvrLookupUECustomizedOns (system path)", [](const Host& h) { return h.device.Join("system/ons.bin"); },
     [](const std::string& p, const kvtest::LogCapture& log) {
       char longOns[512] = "x";
       char shortOns[512] = "x";
       KvrLookupUECustomizedOns("46000", longOns, shortOns);
       return longOns[0] == '\0' && log.Has(ANDROID_LOG_ERROR, "fopen ons.bin failed in all paths!!") &&
              NamesNotRegular(log, p);
     }},
};

TEST(NonRegularFiles, EveryEntryPointReturnsAtOnceThroughItsFailurePath) {
  for (const EntryPoint& entry : kEntryPoints) {
    for (Kind kind : {Kind::kFifo, Kind::kFifoWithSilentWriter, Kind::kDirectory, Kind::kCharDevice}) {
      kvtest::ResetHost();
      Host host;
      std::string path = entry.place(host);
      int writer = MakeSpecial(kind, path);
      std::string what = std::string(entry.name) + " on a " + KindName(kind);
      ExpectReturnsAtOnce(
          [&] {
            kvtest::LogCapture log;
            return entry.call(path, log);
          },
          what);
      if (writer >= 0) close(writer);
    }
  }
}

// A character device whose major number no driver has (0): opening it
// fails with ENXIO. So an entry point that opened it before looking at it
// would take its open failure, not name it as no regular file. Making one
// takes the right to make device nodes (root).
TEST(NonRegularFiles, DeviceNodeIsRefusedWithoutBeingOpened) {
  kvtest::TempDir probe;
  if (mknod(probe.Join("dev").c_str(), S_IFCHR | 0600, makedev(0, 0)) != 0) {
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  }
  for (const EntryPoint& entry : kEntryPoints) {
    kvtest::ResetHost();
    Host host;
    std::string path = entry.place(host);
    std::string parent = path.substr(0, path.rfind('/'));
    std::filesystem::create_directories(parent);
    ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0600, makedev(0, 0)), 0) << path;
    ExpectReturnsAtOnce(
        [&] {
          kvtest::LogCapture log;
          return entry.call(path, log);
        },
        std::string(entry.name) + " on a device node without a driver");
  }
}

// A tracing pipe is a regular file (of size 0) whose reads wait for trace
// data. It is mounted in a mount namespace of this process alone, which
// takes the right to mount (root).
class TracingPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("nodev", tracing_.path().c_str(), "tracefs", 0, nullptr) != 0) {
      GTEST_SKIP() << "tracefs cannot be mounted here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  // Unmounted before the directory is removed, which would otherwise
  // reach into the tracing file system.
  void TearDown() override {
    if (mounted_) umount2(tracing_.path().c_str(), MNT_DETACH);
  }
  std::string Pipe() const { return tracing_.Join("trace_pipe"); }

  kvtest::TempDir tracing_;
  bool mounted_ = false;
};

// Each entry point that reads a file whatever its size, or read it before
// parsing, takes its failure path at once; the others find it empty.
TEST_F(TracingPipe, EntryPointsReadItWithoutWaiting) {
  const EntryPoint readers[] = {
      {"ReadDtsNode", [](const Host& h) { return h.cfg.Join("cells"); },
       [](const std::string& p, const kvtest::LogCapture& log) {
         unsigned int value = 7;
         ReadDtsNode(p.c_str(), 4, 1, &value);
         return value == 7 && log.HasFragment(p + " could not be read: ");
       }},
      {"IfAntControlSupported",
       [](const Host& h) { return h.device.Join("proc/device-tree/fingerprint/fingerprint,lock_ant_support"); },
       [](const std::string& p, const kvtest::LogCapture& log) {
         return !IfAntControlSupported() && log.HasFragment(p + " could not be read: ");
       }},
      {"GetIgnorePhyCfgFileData", [](const Host& h) { return h.cfg.Join("ignorePhyComCfg"); },
       [](const std::string& p, const kvtest::LogCapture& log) {
         g_ignorePhyComCfg = "kept";
         return GetIgnorePhyCfgFileData(p.c_str()) == 0 && g_ignorePhyComCfg == "kept" &&
                log.HasFragment(p + " could not be read: ");
       }},
      {"GetFileData", [](const Host& h) { return h.cfg.Join("phycomcfg.bin"); },
       [](const std::string& p, const kvtest::LogCapture&) { return GetFileData(p.c_str()) == -1; }},
      {"KvGetCloudData", [](const Host& h) { return h.cfg.Join("data"); },
       [](const std::string& p, const kvtest::LogCapture&) { return KvGetCloudData(p.c_str()) == nullptr; }},
      {"KvrDecodeConfigXml", [](const Host& h) { return h.Cloud("brook/ril_feature_config.xml"); },
       [](const std::string&, const kvtest::LogCapture& log) {
         KvrDecodeConfigXml();
         return log.Has(ANDROID_LOG_ERROR, "KvrDecodeConfigXml, configInfo is NULL\n");
       }},
      {"KvrDecodeBandInfoXml", [](const Host& h) { return h.Cloud("quarry/BandInfo.xml"); },
       [](const std::string&, const kvtest::LogCapture& log) {
         KvrDecodeBandInfoXml();
         return log.Has(ANDROID_LOG_ERROR, "KvrDecodeBandInfoXml, configBandInfo is NULL\n");
       }},
      {"KvrCloudPropXmlDecode", [](const Host& h) { return h.Cloud("quarry/chipset_prop.xml"); },
       [](const std::string&, const kvtest::LogCapture&) { return KvrCloudPropXmlDecode() == 0; }},
      {"KvrLookupUECustomizedOns", [](const Host& h) { return h.device.Join("system/ons.bin"); },
       [](const std::string&, const kvtest::LogCapture&) {
         char longOns[512] = "x";
         char shortOns[512] = "x";
         KvrLookupUECustomizedOns("46000", longOns, shortOns);
         return longOns[0] == '\0' && shortOns[0] == '\0';
       }},
  };
  for (const EntryPoint& entry : readers) {
    kvtest::ResetHost();
    Host host;
    std::string path = entry.place(host);
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    ASSERT_EQ(symlink(Pipe().c_str(), path.c_str()), 0) << path;
    ExpectReturnsAtOnce(
        [&] {
          kvtest::LogCapture log;
          return entry.call(path, log);
        },
        std::string(entry.name) + " on a tracing pipe");
  }
}

}  // namespace
