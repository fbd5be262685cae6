/*
 * Calls the two lookups of the platform library and checks what they hand back: a path record for
 * a cloud file and a list of configuration directories. Each test resets the host first and then
 * sets only the root or the directories it needs, so an unset root and a missing list are the
 * starting state. The caller owns both results: the record goes back through free, the list
 * through free_cfg_dir_list, which also takes null.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "HostEnv.h"
#include "KvrCustLib.h"

namespace {

// Callers rely on the start of both records: path then found, and 32 slots.
static_assert(offsetof(CotaFileInfo, path) == 0 && sizeof(CotaFileInfo::path) == 200);
static_assert(offsetof(CotaFileInfo, found) == 200 && sizeof(CotaFileInfo::found) == 1);
static_assert(offsetof(CfgDirList, paths) == 0 && sizeof(CfgDirList::paths) == 32 * sizeof(char*));

TEST(HostVestacust, NoRootGivesNoRecord) {
  kvtest::ResetHost();
  EXPECT_EQ(vendor_get_download_cfg_file("cellular_cloud/", "cellular_cloud/x.xml"), nullptr);
  setenv("KVRIL_CUST_ROOT", "", 1);
  EXPECT_EQ(vendor_get_download_cfg_file("cellular_cloud/", "cellular_cloud/x.xml"), nullptr);
}

TEST(HostVestacust, RecordNamesThePathAndWhetherItExists) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  root.WriteCloud("quarry/BandInfo.xml", "<r/>");
  CotaFileInfo* info = vendor_get_download_cfg_file("cellular_cloud/", "cellular_cloud/quarry/BandInfo.xml");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::string(info->path), root.path() + "/cellular_cloud/quarry/BandInfo.xml");
  EXPECT_TRUE(info->found);
  free(info);
  info = vendor_get_download_cfg_file("cellular_cloud/", "cellular_cloud/none.xml");
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->found);
  free(info);
}

TEST(HostVestacust, PathThatDoesNotFitIsNotFound) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  // Even without the root in front, 200 characters leave no room for the terminator in the
  // 200-byte path field. The caller still gets a record to free, only marked as not found.
  std::string rel(200, 'a');
  CotaFileInfo* info = vendor_get_download_cfg_file("cellular_cloud/", rel.c_str());
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->found);
  free(info);
}

TEST(HostVestacust, DirListFillsSlotsByField) {
  kvtest::ResetHost();
  EXPECT_EQ(get_cfg_dir_list(), nullptr);
  kvtest::SetCfgDirs({"/a", "", "/c"});
  CfgDirList* list = get_cfg_dir_list();
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->paths[0], "/a");
  // An empty entry keeps its slot as null, so "/c" stays at index 2 and a null slot does not mark
  // the end of the list.
  EXPECT_EQ(list->paths[1], nullptr);
  EXPECT_STREQ(list->paths[2], "/c");
  for (int i = 3; i < CFG_DIR_LIST_SLOTS; ++i) EXPECT_EQ(list->paths[i], nullptr);
  free_cfg_dir_list(list);
  free_cfg_dir_list(nullptr);
}

}  // namespace
