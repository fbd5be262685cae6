/*
 * Checks the host's property store: defaults, refused values, the length limit and loading from a
 * file. The store is shared, so each case resets it first.
 */
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HostEnv.h"

namespace {

// Also checks that the returned length matches the text written to the buffer.
std::string Get(const char* name, const char* def) {
  char value[PROPERTY_VALUE_MAX];
  int len = property_get(name, value, def);
  EXPECT_EQ(static_cast<size_t>(len), std::string(value).size());
  return value;
}

TEST(HostProperties, DefaultAppliesWhenUnsetOrEmpty) {
  kvtest::ResetHost();
  EXPECT_EQ(Get("ro.runmode", "normal"), "normal");
  EXPECT_EQ(Get("ro.runmode", nullptr), "");
  ASSERT_EQ(property_set("ro.runmode", ""), 0);
  EXPECT_EQ(Get("ro.runmode", "normal"), "normal");
  ASSERT_EQ(property_set("ro.runmode", "factory"), 0);
  EXPECT_EQ(Get("ro.runmode", "normal"), "factory");
}

TEST(HostProperties, SetRejectsBadArguments) {
  kvtest::ResetHost();
  // 91 characters and the terminator fill a value buffer of 92 bytes. One more is refused, and the
  // earlier value stays.
  std::string longest(91, 'x');
  EXPECT_EQ(property_set("p", longest.c_str()), 0);
  EXPECT_EQ(Get("p", ""), longest);
  EXPECT_LT(property_set("p", (longest + "y").c_str()), 0);
  EXPECT_EQ(Get("p", ""), longest);
  EXPECT_LT(property_set(nullptr, "v"), 0);
  EXPECT_LT(property_set("", "v"), 0);
  EXPECT_LT(property_set("p", nullptr), 0);
}

TEST(HostProperties, LongDefaultIsCutToTheValueLimit) {
  kvtest::ResetHost();
  std::string def(200, 'd');
  EXPECT_EQ(Get("unset", def.c_str()), std::string(91, 'd'));
}

TEST(HostProperties, StartsFromThePropertyFile) {
  kvtest::TempDir dir;
  // Spaces around name and value are dropped, and a line without "=" defines nothing.
  std::string file = dir.Write("props", "# device\nro.runmode=factory\n  msc.sys.country = cn \nbroken line\n");
  kvtest::ResetHost();
  // The variable must be set before the reset that loads the file.
  setenv("KVRIL_PROPERTY_FILE", file.c_str(), 1);
  kvhost_property_reset();
  EXPECT_EQ(Get("ro.runmode", ""), "factory");
  EXPECT_EQ(Get("msc.sys.country", ""), "cn");
  EXPECT_EQ(Get("broken line", "none"), "none");
}

}  // namespace
