/*
 * Both tests seed the two slot properties, call KvrUpdateNitzProp once per table row, then compare
 * both properties and the captured log. The first table holds calls that must write silently, the
 * second calls that must be refused with one error line.
 */
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrOperatorName.h"
#include "LogCapture.h"

namespace {

constexpr const char* kSlot0 = "persist.radio.nitz_kv_name";
constexpr const char* kSlot1 = "persist.radio.nitz_kv_name1";

TEST(NitzProp, FlagIsWrittenToTheSlotsProperty) {
  struct Case {
    bool flag;
    int isNetworkScan;
    int slotId;
    const char* slot0;
    const char* slot1;
  } cases[] = {
      {true, 0, 0, "true", "old1"},
      {true, 2, 1, "old0", "true"},  // only exactly 1 counts as a scan
      {false, 0, 1, "old0", ""},
      {false, -1, 0, "", "old1"},
  };
  for (const Case& c : cases) {
    kvtest::ResetHost();
    // Seeded again for each row with a different value per slot, so a write to the wrong slot
    // shows up in the comparison.
    kvtest::SetProp(kSlot0, "old0");
    kvtest::SetProp(kSlot1, "old1");
    kvtest::LogCapture log;
    KvrUpdateNitzProp(c.flag, c.isNetworkScan, c.slotId);
    EXPECT_EQ(kvtest::GetProp(kSlot0), c.slot0) << c.slotId;
    EXPECT_EQ(kvtest::GetProp(kSlot1), c.slot1) << c.slotId;
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(NitzProp, ScanOrInvalidSlotChangesNothing) {
  struct Case {
    int isNetworkScan;
    int slotId;
    const char* message;
  } cases[] = {
      {1, 0, "is network scan, directly return."},
      {1, 5, "is network scan, directly return."},  // the scan is tested first
      {0, 2, "Invalid slotId"},
      {0, -1, "Invalid slotId"},
  };
  for (const Case& c : cases) {
    kvtest::ResetHost();
    kvtest::SetProp(kSlot0, "old0");
    kvtest::SetProp(kSlot1, "old1");
    kvtest::LogCapture log;
    KvrUpdateNitzProp(true, c.isNetworkScan, c.slotId);
    EXPECT_EQ(kvtest::GetProp(kSlot0), "old0");
    EXPECT_EQ(kvtest::GetProp(kSlot1), "old1");
    // Comparing the whole list also rules out a second message: for {1, 5} the scan line must
    // stand alone, without "Invalid slotId" after it.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, c.message));
  }
}

}  // namespace
