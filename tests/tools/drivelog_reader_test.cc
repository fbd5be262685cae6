// A drive log read a measurement at a time: dBm rounded down exactly, the
// rows of one slot and second made one measurement in the order their
// seconds began, whichever slot goes quiet, and dates read across midnight.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "DriveLog.h"
#include "Error.h"

namespace kvsim {
namespace {

std::string FileOf(const std::string& text) {
  static int n = 0;
  std::string path = ::testing::TempDir() + "drivelog-" + std::to_string(getpid()) + "-" + std::to_string(n++) + ".csv";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(DriveLogReader, DbmAreRoundedDownExactly) {
  struct Case {
    const char* text;
    int32_t lte;  // the library's units
  } const cases[] = {
      {"-95.4", 96}, {"-95", 95}, {"-95.000", 95}, {"-95.0000000000000000001", 96}, {"-44.5", 45}, {"-44", 44},
      {"-43.9", 44}, {"-140", 140}, {"-140.2", kAbsent}, {"-43", kAbsent}, {"-", kAbsent}, {"", kAbsent},
      {"+0.5", kAbsent}, {"-.5", kAbsent}, {"-99999999999999999999", kAbsent}, {"-100.", 100},
  };
  std::string text = "time,RSRP\n";
  for (size_t i = 0; i < std::size(cases); ++i) text += std::to_string(i) + "," + cases[i].text + "\n";
  DriveLog log = ReadDriveLog(FileOf(text), {});
  ASSERT_EQ(log.samples.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(log.samples[i].rsrp[kRatLte], cases[i].lte) << cases[i].text;
  // With a decimal comma, and text that is no number.
  EXPECT_EQ(ReadDriveLog(FileOf("time;RSRP\n0;-95,4\n"), {}).samples[0].rsrp[kRatLte], 96);
  for (const char* bad : {"1e3", "--5", ".", "-9 5", "-95,4", "0x10"}) {
    EXPECT_THROW(ReadDriveLog(FileOf(std::string("time,RSRP\n0,\"") + bad + "\"\n"), {}), ToolError) << bad;
  }
}

TEST(DriveLogReader, OneMeasurementPerSlotAndSecondInTheOrderTheSecondsBegan) {
  // Slot 1 measures once and goes quiet; slot 0 goes on.
  std::string path = FileOf(
      "time,slot,RSRP\n"
      "0.2,0,-90\n0.5,1,-100\n0.8,0,-91\n1.1,0,-92\n1.6,0,-\n2.0,0,-93\n");
  DriveLogReader reader(path, {});
  std::vector<Sample> got;
  for (Sample s; reader.Next(&s);) got.push_back(s);
  const Sample want[] = {{200, 0, {91, kAbsent}}, {500, 1, {100, kAbsent}}, {1100, 0, {92, kAbsent}},
                         {2000, 0, {93, kAbsent}}};
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].timeMs, want[i].timeMs) << i;
    EXPECT_EQ(got[i].slot, want[i].slot) << i;
    EXPECT_EQ(got[i].rsrp[kRatLte], want[i].rsrp[kRatLte]) << i;
  }
}

TEST(DriveLogReader, DatesAcrossMidnightAndMonths) {
  std::string path = FileOf(
      "Timestamp,RSRP\n"
      "2024.02.29_23.59.59,-90\n2024.03.01_00.00.00,-91\n2024.03.01_00.00.01,-92\n2024.03.02_00.00.00,-93\n");
  DriveLog log = ReadDriveLog(path, {});
  ASSERT_EQ(log.samples.size(), 4u);
  EXPECT_EQ(log.samples[1].timeMs, 1000);
  EXPECT_EQ(log.samples[2].timeMs, 2000);
  EXPECT_EQ(log.samples[3].timeMs, 86401000);
}

}  // namespace
}  // namespace kvsim
