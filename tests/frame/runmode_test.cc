/*
 * Runs the mode queries against tables of property values. ExpectQuery resets the host before each
 * row and sets at most one property, so rows do not depend on their order. The last test keeps one
 * host across its calls instead, so an answer cached from the first call would fail it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrFrame.h"
#include "LogCapture.h"

namespace {

struct Case {
  const char* value;  // nullptr: property unset
  bool expected;
};

void ExpectQuery(bool (*query)(), const char* property, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    kvtest::ResetHost();
    if (c.value != nullptr) kvtest::SetProp(property, c.value);
    EXPECT_EQ(query(), c.expected) << property << "=" << (c.value ? c.value : "(unset)");
  }
}

TEST(RunMode, FactoryModeNeedsTheExactWord) {
  ExpectQuery(KvrIsFactoryMode, "ro.runmode",
              {{"factory", true}, {"factory1", false}, {"Factory", false}, {"normal", false}, {nullptr, false}});
}

TEST(RunMode, RdModeComparesTwoCharacters) {
  ExpectQuery(KvrIsRdMode, "ro.boot.oemmode",
              {{"rd", true}, {"rdtest", true}, {"r", false}, {"RD", false}, {nullptr, false}});
}

TEST(RunMode, UserTypeDecidesBetaAndCommercial) {
  // "31" is expected to count as beta just as "3" does, so a query that compared the whole value
  // would fail here.
  std::vector<Case> beta = {{"3", true}, {"5", true}, {"31", true}, {"6", false}, {"1", false},
                            {"2", false}, {"", false}, {nullptr, false}};
  // "2" is neither beta nor commercial, so the two queries are not opposites; an empty or unset
  // value counts as commercial.
  std::vector<Case> commercial = {{"3", false}, {"5", false}, {"6", true}, {"1", true},
                                  {"2", false}, {"", true}, {nullptr, true}};
  ExpectQuery(KvrIsBetaVersion, "ro.logsystem.usertype", beta);
  ExpectQuery(KvrIsCommercialVersion, "ro.logsystem.usertype", commercial);
}

TEST(RunMode, ChinaProductComparesTwoCharacters) {
  ExpectQuery(KvrIsChinaProduct, "msc.sys.country",
              {{"cn", true}, {"cn_east", true}, {"CN", false}, {"c", false}, {nullptr, false}});
}

TEST(RunMode, QueriesSeePropertyChangesAndLogNothing) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  EXPECT_FALSE(KvrIsFactoryMode());
  kvtest::SetProp("ro.runmode", "factory");
  EXPECT_TRUE(KvrIsFactoryMode());
  // The user type was not set after the reset, and unset counts as commercial.
  EXPECT_TRUE(KvrIsCommercialVersion());
  EXPECT_FALSE(KvrIsBetaVersion());
  EXPECT_FALSE(KvrIsRdMode());
  EXPECT_FALSE(KvrIsChinaProduct());
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
