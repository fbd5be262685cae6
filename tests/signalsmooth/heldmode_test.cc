// The run mode held for a measurement: read once when the hold begins, and
// at its end the mode held before it is back, also when one hold lies
// inside another.
#include <gtest/gtest.h>

#include "HostEnv.h"
#include "signalsmooth/SmoothRunMode.h"

namespace {

TEST(ScopedHeldRunMode, InnerHoldGivesBackTheOuterOne) {
  kvtest::ResetHost();
  kvtest::SetProp("ro.logsystem.usertype", "3");  // beta
  {
    const kvril::ScopedHeldRunMode outer;
    EXPECT_TRUE(outer.IsBeta());
    kvtest::SetProp("ro.logsystem.usertype", "1");  // commercial from now on
    EXPECT_TRUE(kvril::SmoothingIsBeta());          // the hold, not the property
    {
      const kvril::ScopedHeldRunMode inner;
      EXPECT_FALSE(inner.IsBeta());
      EXPECT_FALSE(kvril::SmoothingIsBeta());
    }
    EXPECT_TRUE(kvril::SmoothingIsBeta());  // the outer hold again
  }
  EXPECT_FALSE(kvril::SmoothingIsBeta());  // no hold: the property, read afresh
}

}  // namespace
