#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrAntCtrl.h"
#include "LogCapture.h"

namespace {

// No case stores this value in a node, so finding it after a call proves that the output was not
// written.
constexpr unsigned int kUntouched = 0xDEADBEEF;
const char* const kSupportNode = "/proc/device-tree/fingerprint/fingerprint,lock_ant_support";

// Cells count from 1 and take four bytes each, so cell 2 of the eight bytes is 00 00 00 07, which
// gives 7. A file of 00 01 reads as 00 01 00 00, which is 65536.
TEST(ReadDtsNode, TakesTheBigEndianCell) {
  // The length is given because a plain C string would end at the first zero byte.
  const std::string two("\x00\x00\x00\x05\x00\x00\x00\x07", 8);
  struct Case {
    std::string bytes;
    unsigned int readLen;
    unsigned int cellIndex;
    unsigned int expected;
  } cases[] = {
      {two, 8, 2, 7},
      {two, 8, 1, 5},
      {two, 4, 1, 5},                                   // the file may hold more
      {std::string("\x00\x01", 2), 4, 1, 65536},        // missing bytes read as 0
      {std::string("\x01\x00\x00\x00", 4), 4, 1, 16777216},
      {"\xFF\xFF\xFF\xFE", 4, 1, 0xFFFFFFFE},
      {"", 8, 2, 0},
      {two, 8, 0, kUntouched},                          // cell 0: nothing taken
  };
  kvtest::TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.Write("node", c.bytes);
    unsigned int value = kUntouched;
    kvtest::LogCapture log;
    ReadDtsNode(path.c_str(), c.readLen, c.cellIndex, &value);
    EXPECT_EQ(value, c.expected) << c.readLen << " " << c.cellIndex;
    EXPECT_TRUE(log.Lines().empty());
  }
}

// A cell beyond the bytes asked for is never read from outside the buffer:
// nothing is taken and the request is logged.
TEST(ReadDtsNode, CellBeyondTheBytesReadIsNotTaken) {
  kvtest::TempDir dir;
  // The file holds sixteen bytes, so it is readLen that rules each cell out: cell 2 ends at byte
  // 8, past 6 or 7. 0x40000001 times 4 is 4 in 32 bits, so a wrapped product would pass for cell
  // 1.
  std::string path = dir.Write("node", std::string(16, '\x01'));
  struct Case {
    unsigned int readLen;
    unsigned int cellIndex;
  } cases[] = {{6, 2}, {7, 2}, {0, 1}, {4, 2}, {4, 0x40000001u}, {8, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    unsigned int value = kUntouched;
    kvtest::LogCapture log;
    ReadDtsNode(path.c_str(), c.readLen, c.cellIndex, &value);
    EXPECT_EQ(value, kUntouched) << c.readLen << " " << c.cellIndex;
    EXPECT_EQ(log.Texts(), std::vector<std::string>{kvtest::Fmt("ReadDtsNode: cell %u lies beyond the %u bytes read from %s",
                                                                c.cellIndex, c.readLen, path.c_str())});
    EXPECT_EQ(log.Lines().front().priority, ANDROID_LOG_ERROR);
  }
}

TEST(ReadDtsNode, MissingNodeLeavesTheValue) {
  kvtest::TempDir dir;
  std::string path = dir.Join("absent");
  unsigned int value = kUntouched;
  kvtest::LogCapture log;
  ReadDtsNode(path.c_str(), 4, 1, &value);
  EXPECT_EQ(value, kUntouched);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"ReadDtsNode: " + path + " open failed"});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "ReadDtsNode: " + path + " open failed"));
}

TEST(AntControl, SupportedOnlyWhenTheFlagReadsOne) {
  struct Case {
    std::string bytes;
    bool supported;
  } cases[] = {
      {std::string("\x00\x00\x00\x01", 4), true},
      {std::string("\x00\x00\x00\x01\x00\x00\x00\x09", 8), true},
      {std::string("\x01\x00\x00\x00", 4), false},
      {std::string("\x00\x00\x00\x02", 4), false},
      {std::string("\x00\x01", 2), false},
      {"", false},
  };
  kvtest::DeviceRoot device;
  for (const Case& c : cases) {
    // Dropping the leading slash makes the node path relative to the device root.
    device.Write(std::string(kSupportNode).substr(1), c.bytes);
    kvtest::LogCapture log;
    EXPECT_EQ(IfAntControlSupported(), c.supported) << c.bytes.size();
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(AntControl, MissingFlagIsUnsupported) {
  kvtest::DeviceRoot device;
  kvtest::LogCapture log;
  EXPECT_FALSE(IfAntControlSupported());
  std::string line = "ReadDtsNode: " + device.path() + kSupportNode + " open failed";
  EXPECT_EQ(log.Texts(), std::vector<std::string>{line});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, line));
}

}  // namespace
