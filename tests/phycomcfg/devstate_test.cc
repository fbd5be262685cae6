/*
 * Checks the way from a device event to its commands: the event either changes a bitmap or is
 * joined into a name, the result is the key, and the key selects a stored list that goes in front
 * of the caller's commands. The version byte decides between the two key forms. Version, bitmap,
 * ignore list and command table are process-wide, so the order of calls within a case matters.
 * Cases that do not set them count on a zero bitmap, an empty ignore list and an empty table.
 */
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrPhyComCfg.h"
#include "LogCapture.h"
#include "TlvBuilder.h"

namespace {

using Cmds = std::vector<std::string>;

// HALL is bit 4 and USB3 is bit 6, so the keys run 16, then 16 + 64 = 80, then 64 once HALL is
// cleared, then 0. The key "0" stands for an empty bitmap, while an empty key means that nothing
// changed.
TEST(DeviceState, BitmapKeysFollowTheEvents) {
  g_phyComCfgVersion = 0xF2;
  struct Step {
    const char* device;
    const char* state;
    const char* key;
  } steps[] = {
      {"HALL", "OPEN", "16"}, {"HALL", "OPEN", ""},    // no change: no key
      {"USB3", "in", "80"},   {"HALL", "FOLDED", "64"}, {"USB3", "out", "0"},
      {"Headset", "in", ""},  {"headset", "open", ""}, // names and words are exact
  };
  for (const Step& s : steps) {
    kvtest::LogCapture log;
    EXPECT_EQ(KvrGetDeviceCmdKey(s.device, s.state), s.key) << s.device << " " << s.state;
    // One log line is expected per call, even when the key is empty.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{kvtest::Fmt("phyComCfg version is 242, cmdKey = %s", s.key)});
    EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, kvtest::Fmt("phyComCfg version is 242, cmdKey = %s", s.key)));
  }
  EXPECT_EQ(g_devStateBitMapRecord, 0);
}

TEST(DeviceState, EveryDeviceOwnsItsBit) {
  const char* names[] = {"TestSIM", "ANA", "headset", "POWER", "HALL", "DP", "USB3", "SD", "IndepBt", "FingerPrint"};
  for (int bit = 0; bit < 10; ++bit) {
    EXPECT_TRUE(KvRilUpdateDeviceBitMap(names[bit], bit % 2 ? "in" : "OPEN")) << names[bit];
    // A device's index in names is its bit number. With bits 0 to 3 set the record is (2 << 3) - 1
    // = 15; the clearing loop below expects what is left of 0x3FF, which is 0x3F0 after bit 3.
    EXPECT_EQ(g_devStateBitMapRecord, (2u << bit) - 1) << names[bit];
  }
  for (int bit = 0; bit < 10; ++bit) {
    EXPECT_TRUE(KvRilUpdateDeviceBitMap(names[bit], bit % 2 ? "out" : "FOLDED")) << names[bit];
    EXPECT_EQ(g_devStateBitMapRecord, 0x3FFu & ~((2u << bit) - 1)) << names[bit];
  }
  // False means no change: HALL is clear already, "half" is no known state and "Unknown" no known
  // device.
  EXPECT_FALSE(KvRilUpdateDeviceBitMap("HALL", "out"));
  EXPECT_FALSE(KvRilUpdateDeviceBitMap("HALL", "half"));
  EXPECT_FALSE(KvRilUpdateDeviceBitMap("Unknown", "in"));
}

// Version 0xF1 joins device and state unchecked, so unknown words give a key too. HALL OPEN would
// otherwise set bit 4, yet the bitmap stays 5.
TEST(DeviceState, NameKeysIgnoreTheBitmapAndTheIgnoreList) {
  g_phyComCfgVersion = 0xF1;
  g_ignorePhyComCfg = "HALL,USB3,\n";
  g_devStateBitMapRecord = 0x0005;
  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetDeviceCmdKey("HALL", "OPEN"), "HALLOPEN");
  EXPECT_EQ(KvrGetDeviceCmdKey("Anything", "x"), "Anythingx");
  EXPECT_EQ(g_devStateBitMapRecord, 0x0005);
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "phyComCfg version is 241, cmdKey = HALLOPEN"));
}

// With these versions the event does not reach the bitmap either; 0xF0 and 0xF3 are the direct
// neighbours of the two known ones.
TEST(DeviceState, OtherVersionsGiveNoKey) {
  for (uint8_t version : {0x00, 0xF0, 0xF3, 0x42}) {
    g_phyComCfgVersion = version;
    kvtest::LogCapture log;
    EXPECT_EQ(KvrGetDeviceCmdKey("HALL", "OPEN"), "");
    EXPECT_EQ(g_devStateBitMapRecord, 0);
    EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, kvtest::Fmt("phyComCfg version is %d, cmdKey = ", version)));
  }
}

// The name followed by a comma is searched for as plain text. "HALL," does not occur in "HALL", so
// the event counts; it does occur in "XHALL,", so HALL is ignored there.
TEST(DeviceState, IgnoreListNeedsTheComma) {
  struct Case {
    const char* list;
    const char* device;
    bool changes;
  } cases[] = {
      {"HALL,USB3,\n", "HALL", false}, {"HALL,USB3,\n", "USB3", false}, {"HALL,USB3,\n", "SD", true},
      {"HALL", "HALL", true},          {"XHALL,", "HALL", false},       // a contiguous substring
      {"hall,", "HALL", true},
  };
  for (const Case& c : cases) {
    g_ignorePhyComCfg = c.list;
    // A bit left over from the row before would make "in" no change and hide the effect of the
    // list.
    g_devStateBitMapRecord = 0;
    EXPECT_EQ(KvRilUpdateDeviceBitMap(c.device, "in"), c.changes) << c.list << " " << c.device;
    EXPECT_EQ(g_devStateBitMapRecord != 0, c.changes) << c.list << " " << c.device;
  }
}

// The empty name is the name of the unused slots, whose clear mask is 0.
TEST(DeviceState, EmptyDeviceNameMatchesTheFirstUnusedSlot) {
  // Setting through an unused slot changes nothing, but clearing ANDs the record with 0: 0x0211
  // loses bits 0, 4 and 9 at once, and that counts as a change.
  g_devStateBitMapRecord = 0x0211;
  EXPECT_FALSE(KvRilUpdateDeviceBitMap("", "in"));
  EXPECT_FALSE(KvRilUpdateDeviceBitMap("", "OPEN"));
  EXPECT_EQ(g_devStateBitMapRecord, 0x0211);
  EXPECT_TRUE(KvRilUpdateDeviceBitMap("", "out"));
  EXPECT_EQ(g_devStateBitMapRecord, 0);
  g_devStateBitMapRecord = 0x0001;
  EXPECT_TRUE(KvRilUpdateDeviceBitMap("", "FOLDED"));
  EXPECT_EQ(g_devStateBitMapRecord, 0);
  g_devStateBitMapRecord = 0x0001;
  g_ignorePhyComCfg = "HALL,";  // "," is in the list: the empty name is ignored
  EXPECT_FALSE(KvRilUpdateDeviceBitMap("", "out"));
  EXPECT_EQ(g_devStateBitMapRecord, 0x0001);
}

// Fills the table through the real decoder: key "16" gets two commands and key "80" an empty list.
class AntLockCmds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string file =
        pcctest::TlvBuilder().Header(0xF2).BitmapRecord(16, {"AT^A=1", "AT^B=2"}).BitmapRecord(80, {}).str();
    ASSERT_EQ(GetFileData(dir_.Write("phycomcfg.bin", file).c_str()), 0);
  }
  kvtest::TempDir dir_;
};

// The stored commands keep their order in front of the caller's own, and the logged number is the
// total, 2 + 1 = 3.
TEST_F(AntLockCmds, StoredCommandsGoFirst) {
  std::string key = "16";
  Cmds cmds = {"mine"};
  kvtest::LogCapture log;
  KvrGetAntLockCmds(key, cmds);
  EXPECT_EQ(cmds, (Cmds{"AT^A=1", "AT^B=2", "mine"}));
  EXPECT_EQ(key, "16");
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"GetAntLockCmds, cmds num = 3"});
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "GetAntLockCmds, cmds num = 3"));
}

// A key that yields no commands leaves the caller's list alone but still logs its size; an empty
// key logs nothing.
TEST_F(AntLockCmds, UnknownOrEmptyKey) {
  struct Case {
    std::string key;
    std::vector<std::string> lines;
    Cmds after;
  } cases[] = {
      {"17", {"GetAntLockCmds, cmds num = 2"}, {"x", "y"}},
      {"80", {"GetAntLockCmds, cmds num = 2"}, {"x", "y"}},  // stored without commands
      {"", {}, {"x", "y"}},
  };
  for (Case& c : cases) {
    Cmds cmds = {"x", "y"};
    kvtest::LogCapture log;
    KvrGetAntLockCmds(c.key, cmds);
    EXPECT_EQ(cmds, c.after) << c.key;
    EXPECT_EQ(log.Texts(), c.lines) << c.key;
  }
}

// Without the fixture no file is loaded, so the table is empty and its message replaces the usual
// count.
TEST(AntLockCmdsWithoutTable, SaysSo) {
  std::string key = "16";
  Cmds cmds = {"x"};
  kvtest::LogCapture log;
  KvrGetAntLockCmds(key, cmds);
  EXPECT_EQ(cmds, Cmds{"x"});
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"phycomcfg is not existed."});
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "phycomcfg is not existed."));
}

// The daemon's sequence for one event, on a file of each version.
TEST(DeviceStateEvent, KeyThenCommands) {
  kvtest::TempDir dir;
  // substr(4) drops the second header (version, tag and two length bytes), so one file carries a
  // record of each form.
  std::string file = pcctest::TlvBuilder()
                         .Header(0xF1)
                         .NameRecord("HALLOPEN", {"open1"})
                         .Raw(pcctest::TlvBuilder().Header(0xF2).BitmapRecord(16, {"bit16"}).str().substr(4))
                         .str();
  ASSERT_EQ(GetFileData(dir.Write("a.bin", file).c_str()), 0);
  Cmds cmds;
  std::string key = KvrGetDeviceCmdKey("HALL", "OPEN");
  KvrGetAntLockCmds(key, cmds);
  EXPECT_EQ(cmds, Cmds{"open1"});
  // The name key left the bitmap at 0, so the same event still counts as a change and gives "16".
  // cmds is not emptied in between, which puts "bit16" in front of "open1".
  g_phyComCfgVersion = 0xF2;
  key = KvrGetDeviceCmdKey("HALL", "OPEN");
  KvrGetAntLockCmds(key, cmds);
  EXPECT_EQ(cmds, (Cmds{"bit16", "open1"}));
}

}  // namespace
