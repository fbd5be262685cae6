// The exported search paths are the daemon's to change: a lookup reads them
// at each use.
#include <gtest/gtest.h>

#include <string>

#include "HostEnv.h"
#include "KvrOperatorName.h"
#include "OnsBuilder.h"

namespace {

using onstest::OnsBin;

std::string LongName(const char* mccMnc) {
  char longOns[512] = {};
  char shortOns[512] = {};
  KvrLookupUECustomizedOns(mccMnc, longOns, shortOns);
  return longOns;
}

// Puts a path back for the next case.
class SavedPath {
 public:
  explicit SavedPath(const char*& path) : mPath(path), mSaved(path) {}
  ~SavedPath() { mPath = mSaved; }

 private:
  const char*& mPath;
  const char* mSaved;
};

TEST(OnsPaths, ChangedPathsChangeTheSearch) {
  struct Case {
    const char* name;
    const char** path;
    const char* newText;
    bool underDevice;  // the file lies under the device root, else in the listed directory
    bool gcf;
  } cases[] = {
      {"g_suffixPath[0]", &g_suffixPath[0], "moved/names.bin", false, false},
      {"g_suffixPath[2]", &g_suffixPath[2], "last/names.bin", false, false},
      {"GCF_SUFFIX_PATH", &GCF_SUFFIX_PATH, "gcf/names.bin", false, true},
      {"ONS_BIN_LIST_PATH", &ONS_BIN_LIST_PATH, "/vendor/names.bin", true, false},
  };
  int32_t mnc = 10;
  for (const Case& c : cases) {
    kvtest::ResetHost();
    kvtest::TempDir cfg;
    kvtest::DeviceRoot device;
    kvtest::SetCfgDirs({cfg.path()});
    if (c.gcf) kvtest::SetProp("ro.odm.enable.gcf_ons", "true");
    const std::string code = "460" + std::to_string(++mnc);  // not in the buffer of finds
    const std::string rel = c.newText[0] == '/' ? c.newText + 1 : c.newText;
    kvtest::TempDir& home = c.underDevice ? device : cfg;
    home.Write(rel, OnsBin({{460, mnc, "s", "moved"}}));

    EXPECT_EQ(LongName(code.c_str()), "") << c.name << ": found before the change";
    SavedPath saved(*c.path);
    *c.path = c.newText;
    EXPECT_EQ(LongName(code.c_str()), "moved") << c.name;
  }
}

}  // namespace
