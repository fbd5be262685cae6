/*
 * Checks how two SIM slots share one property whose value is a comma-separated list, with field N
 * belonging to slot N. SetInitial puts the host into a known state and seeds the raw value, then a
 * test calls the getter through Field or calls the setter directly. Results of a set are compared
 * with the whole stored string, so that misplaced or leftover commas show up. Log captures start
 * after seeding, so they hold the lines of the calls under test.
 */
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HostEnv.h"
#include "KvrFrame.h"
#include "LogCapture.h"

namespace {

constexpr const char* kProp = "persist.radio.msim.test";
// Tells a call that wrote nothing apart from one that wrote an empty string.
constexpr const char* kUntouched = "untouched";

// Field slotId of kProp, or kUntouched when the call leaves the buffer alone.
std::string Field(int slotId) {
  // Room for 91 characters and the terminator. The 'z' fill makes a long field copied without its
  // terminator show up as extra characters in the result.
  char value[92];
  std::memset(value, 'z', sizeof(value));
  std::strcpy(value, kUntouched);
  KvrGetMSimProperty(slotId, kProp, value);
  return value;
}

void SetInitial(const char* value) {
  kvtest::ResetHost();
  if (value != nullptr) kvtest::SetProp(kProp, value);
}

// An empty field that exists gives "", as slot 1 of "a," does, while a field past the last comma
// leaves the buffer alone, as slot 1 of "solo" does. An unset property reads as one empty field.
TEST(MSimProperty, ReadsTheFieldOfTheSlot) {
  struct Case {
    const char* value;  // nullptr: unset
    int slotId;
    const char* expected;
  } cases[] = {
      {"a,b", 0, "a"},        {"a,b", 1, "b"},          {"a,b", 2, kUntouched}, {"a,b", -1, kUntouched},
      {"a,", 1, ""},          {",b", 0, ""},            {nullptr, 0, ""},       {nullptr, 1, kUntouched},
      {"a,b,c", 2, "c"},      {"a,b,", 2, ""},          {"solo", 0, "solo"},    {"solo", 1, kUntouched},
  };
  for (const auto& c : cases) {
    SetInitial(c.value);
    kvtest::LogCapture log;
    EXPECT_EQ(Field(c.slotId), c.expected) << (c.value ? c.value : "(unset)") << " slot " << c.slotId;
    EXPECT_TRUE(log.Lines().empty());
  }
}

// 45 + 1 + 45 characters make 91, which with the terminator fills the buffer in Field exactly.
TEST(MSimProperty, ReadsAFieldOfTheLongestValue) {
  std::string field0(45, 'a');
  std::string field1(45, 'b');
  SetInitial((field0 + "," + field1).c_str());
  EXPECT_EQ(Field(0), field0);
  EXPECT_EQ(Field(1), field1);
  SetInitial(std::string(91, 'c').c_str());
  EXPECT_EQ(Field(0), std::string(91, 'c'));
}

// Slot 1 goes first on purpose: the leading comma of ",x" must stay, or x would become the field
// of slot 0.
TEST(MSimProperty, SettingBothSlotsBuildsTheValue) {
  SetInitial(nullptr);
  kvtest::LogCapture log;
  KvrSetMSimProperty(1, kProp, "x");
  EXPECT_EQ(kvtest::GetProp(kProp), ",x");
  KvrSetMSimProperty(0, kProp, "y");
  EXPECT_EQ(kvtest::GetProp(kProp), "y,x");
  EXPECT_EQ(Field(0), "y");
  EXPECT_EQ(Field(1), "x");
  EXPECT_TRUE(log.Lines().empty());
}

TEST(MSimProperty, SetKeepsTheOtherFieldAndDropsTheRest) {
  struct Case {
    const char* initial;  // nullptr: unset
    int slotId;
    const char* value;
    const char* stored;
  } cases[] = {
      {nullptr, 0, "y", "y"},          // the trailing comma is removed
      {nullptr, 0, "", ""},
      {",", 0, "", ""},                // only commas: empty
      {"a,b", 0, "", ",b"},
      {"a,b", 1, "", "a"},
      {"a,b,c", 0, "z", "z,b"},        // fields after the second disappear
      {"a,b,,", 5, "ignored", "a,b"},  // other slots rewrite the first two fields
      {"a,", -1, "ignored", "a"},
  };
  for (const auto& c : cases) {
    SetInitial(c.initial);
    KvrSetMSimProperty(c.slotId, kProp, c.value);
    EXPECT_EQ(kvtest::GetProp(kProp), c.stored) << (c.initial ? c.initial : "(unset)") << " slot " << c.slotId;
  }
}

// A comma inside a value would split into two fields and shift slot 1, so the old value must
// survive whole.
TEST(MSimProperty, CommaOrNullValueChangesNothing) {
  SetInitial("a,b");
  kvtest::LogCapture log;
  KvrSetMSimProperty(0, kProp, "c,d");
  KvrSetMSimProperty(1, kProp, nullptr);
  EXPECT_EQ(kvtest::GetProp(kProp), "a,b");
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"setMSimProperty ERROR: ',' is found in propValue",
                                                   "setMSimProperty ERROR: propValue is NULL"}));
  EXPECT_EQ(log.Count(ANDROID_LOG_ERROR, "setMSimProperty ERROR: propValue is NULL"), 1);
}

// 50 + 1 + 40 characters reach the limit of 91, so 20 of the 60 are cut. Field 0 of 89 characters
// still fits with ",x", at exactly 91.
TEST(MSimProperty, AnOverlongSecondFieldIsCutToFit) {
  std::string field0(50, 'a');
  SetInitial(field0.c_str());
  KvrSetMSimProperty(1, kProp, std::string(60, 'b').c_str());
  EXPECT_EQ(kvtest::GetProp(kProp), field0 + "," + std::string(40, 'b'));

  std::string field89(89, 'p');
  SetInitial(",x");
  KvrSetMSimProperty(0, kProp, field89.c_str());
  EXPECT_EQ(kvtest::GetProp(kProp), field89 + ",x");
}

// Field 0 of 90 or 91 characters leaves no room for a comma: the value keeps
// field 0 alone instead of gluing field 1 onto it.
TEST(MSimProperty, FieldZeroWithoutRoomForACommaIsStoredAlone) {
  // 90 characters, a comma and one character of field 1 would make 92, one over the limit.
  for (size_t len : {90u, 91u}) {
    std::string field0(len, 'a');
    SetInitial(",xy");
    kvtest::LogCapture log;
    KvrSetMSimProperty(0, kProp, field0.c_str());
    EXPECT_EQ(kvtest::GetProp(kProp), field0) << len;
    EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR,
                        kvtest::Fmt("setMSimProperty ERROR: no room for field 1, %s keeps field 0 only", kProp)));

    // Setting slot 1 afterwards must not shorten field 0 to make room.
    KvrSetMSimProperty(1, kProp, "q");
    EXPECT_EQ(kvtest::GetProp(kProp), field0) << len;
    EXPECT_EQ(Field(0), field0);
  }
  // Nothing is lost when field 1 is empty: no message.
  SetInitial(nullptr);
  kvtest::LogCapture log;
  KvrSetMSimProperty(0, kProp, std::string(91, 'a').c_str());
  EXPECT_EQ(kvtest::GetProp(kProp), std::string(91, 'a'));
  EXPECT_TRUE(log.Lines().empty());
}

// The text comparison shows that this is the only line; the second check adds its priority.
TEST(MSimProperty, FailedWriteIsLogged) {
  SetInitial(nullptr);
  kvtest::LogCapture log;
  KvrSetMSimProperty(0, "", "v");
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Failed to set "}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "Failed to set "));
}

}  // namespace
