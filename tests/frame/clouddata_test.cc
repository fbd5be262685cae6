// Configuration files and cloud data: located files, whole-file reads, the
// pieces of the "mcc" and "dplmn" sets and their counts.
#include <android/log.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrFeatureConfig.h"
#include "KvrFrame.h"
#include "LogCapture.h"

namespace {

using kvtest::Fmt;
using Strings = std::vector<std::string>;

// Takes ownership of a returned buffer.
struct FreeDeleter {
  // The returned buffers are released with free, so a plain unique_ptr, which uses delete, must
  // not hold them.
  void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

// Lines logged while the cloud directory is being located. Callers further up add their own lines
// after these, so several tests compare whole sequences that contain them.
const std::string kCotaNull = "KvGetCfgFile: cota == nullptr";
const std::string kCotaNotFound = "KvGetCfgFile: cota->found != 1";

// Directory that the cloud-data calls report: the cloud root's tree.
std::string CloudDir(const kvtest::CloudRoot& root) { return root.Join("cellular_cloud"); }

// Goes through three states in order: no cloud root, a root without the file, and a root with it.
// The first two both return null and differ in the line they log, so the log is cleared between
// the steps.
TEST(CfgFile, ReturnsTheRecordOnlyWhenFound) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  EXPECT_EQ(KvGetCfgFile("cellular_cloud/", "cellular_cloud/a.xml"), nullptr);
  EXPECT_EQ(log.Texts(), Strings{kCotaNull});

  kvtest::CloudRoot root;
  log.Clear();
  EXPECT_EQ(KvGetCfgFile("cellular_cloud/", "cellular_cloud/a.xml"), nullptr);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, kCotaNotFound));

  root.WriteCloud("a.xml", "<a/>");
  log.Clear();
  CotaFileInfo* info = KvGetCfgFile("cellular_cloud/", "cellular_cloud/a.xml");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::string(info->path), CloudDir(root) + "/a.xml");
  EXPECT_TRUE(log.Texts().empty());
  // The caller owns the record and releases it with free, as it does the data buffers.
  std::free(info);
}

TEST(CloudData, ReadsWholeFileTerminatedAndOneByteLonger) {
  kvtest::ResetHost();
  kvtest::TempDir dir;
  // The length is passed because the inner zero would otherwise end the string after "ab". The
  // literal is split after \xff because a hex escape takes in every hex digit that follows, and
  // "c" and "d" are hex digits.
  const std::string bytes(
      "ab\0\xff"
      "cd",
      6);  // no final line break, an inner zero
  std::string path = dir.Write("piece", bytes);
  kvtest::LogCapture log;
  Buffer data(KvGetCloudData(path.c_str()));
  ASSERT_NE(data, nullptr);
  // Compared with memcmp, since a string comparison would stop at the zero at index 2 and miss the
  // last three bytes.
  EXPECT_EQ(std::memcmp(data.get(), bytes.data(), bytes.size()), 0);
  // Index 6 is one past the file's bytes, so the buffer must hold seven for a file of six. The
  // logged length leaves the terminator out.
  EXPECT_EQ(data.get()[bytes.size()], '\0');
  EXPECT_EQ(log.Texts(), Strings{"KvGetCloudData: read cloudData success, length = 6"});
  EXPECT_EQ(log.Lines()[0].priority, ANDROID_LOG_DEBUG);
}

TEST(CloudData, SizeLimitIsBelowFiveMebibytes) {
  kvtest::ResetHost();
  kvtest::TempDir dir;
  // 5 * 1024 * 1024 is 5242880. A file of 5242879 bytes is read, and one of exactly 5242880 is
  // refused with that size in its error line.
  const size_t limit = 5 * 1024 * 1024;
  std::string largest = dir.Write("largest", std::string(limit - 1, 'x'));
  std::string tooLarge = dir.Write("tooLarge", std::string(limit, 'x'));
  kvtest::LogCapture log;
  Buffer data(KvGetCloudData(largest.c_str()));
  ASSERT_NE(data, nullptr);
  // The content has no zero byte, so strlen reaches the terminator and shows that the largest file
  // came back uncut.
  EXPECT_EQ(std::strlen(data.get()), limit - 1);
  log.Clear();
  EXPECT_EQ(KvGetCloudData(tooLarge.c_str()), nullptr);
  EXPECT_EQ(log.Texts(), Strings{"KvGetCloudData: Error, so large a file, dataLen: 5242880\n"});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, log.Texts()[0]));
}

// An empty file also gives null but logs nothing, so a caller can't tell it from a failure by the
// result alone. A null or unresolvable path logs one error line each.
TEST(CloudData, FailuresGiveNull) {
  kvtest::ResetHost();
  kvtest::TempDir dir;
  std::string empty = dir.Write("empty", "");
  struct Case {
    const char* path;
    Strings lines;
  } cases[] = {
      {empty.c_str(), {}},
      {nullptr, {"KvGetCloudData, filePath is nullptr. \n"}},
      {"/nonexistent/piece", {Fmt("KvGetCloudData, realpath failed, errno =  %s\n", std::strerror(ENOENT))}},
  };
  for (const Case& c : cases) {
    kvtest::LogCapture log;
    EXPECT_EQ(KvGetCloudData(c.path), nullptr) << (c.path ? c.path : "(null)");
    EXPECT_EQ(log.Texts(), c.lines);
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, line));
  }
}

TEST(FileContent, ReadsUnderTheCloudDirectory) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  root.WriteCloud("mcc/list/list_0", "460,461");
  Buffer data(KvrGetFileContent("mcc/list/list_0"));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data.get(), "460,461");
}

// The lines come innermost first: the lookup reports that it has no record, then the reader
// reports that it has no directory.
TEST(FileContent, NoCloudDirectoryLogsBothLines) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetFileContent("mcc/list/list_0"), nullptr);
  EXPECT_EQ(log.Texts(), (Strings{kCotaNull, "KvrGetFileContent, get config file failed \n"}));
}

TEST(FileContent, FullPathOfMoreThan127CharactersIsNotShortened) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  // The 1 is for the slash between the directory and the name. With a directory of 40 characters,
  // room is 86 and 40 + 1 + 86 = 127, the longest path accepted; the longer name makes 128.
  const size_t room = 127 - CloudDir(root).size() - 1;  // characters left for relPath
  std::string fits(room, 'f');
  std::string longer(room + 1, 'g');
  root.WriteCloud(fits, "fits");
  root.WriteCloud(longer, "longer");
  // This file sits at exactly the path that cutting the long one to 127 characters would give. A
  // silent cut would therefore return "shortened" rather than null.
  root.WriteCloud(longer.substr(0, room), "shortened");
  kvtest::LogCapture log;
  Buffer data(KvrGetFileContent(fits.c_str()));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data.get(), "fits");
  log.Clear();
  EXPECT_EQ(KvrGetFileContent(longer.c_str()), nullptr);
  EXPECT_EQ(log.Texts(), Strings{"KvrGetFileContent snprintf_s filePath fail"});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetFileContent snprintf_s filePath fail"));
}

// A cloud root whose tree holds links out of it and within it, beside an
// outside directory and a sibling whose name extends the tree's.
class CloudLinks : public ::testing::Test {
 protected:
  // The targets hold real content, so a read that followed a link outside would return text and
  // not fail merely because a file is missing.
  void SetUp() override {
    root_.Write("outside/secret", "outside");
    // The sibling's path starts with the cloud directory's own path, so a prefix comparison that
    // ignores the separator after "cellular_cloud" would let it through.
    root_.Write("cellular_cloud2/x", "sibling");
    root_.WriteCloud("dplmn/x", "inside");
    root_.WriteCloud("dplmn/y", "inside too");
    Link(root_.Join("outside"), "mcc/evil");
    Link(root_.Join("outside/secret"), "mcc/leak");
    Link(CloudDir(root_) + "/dplmn", "mcc/same");
    // A relative target is resolved from the directory that holds the link, so from mcc this leads
    // to dplmn/x within the tree.
    Link("../dplmn/x", "mcc/rel");
  }
  // The assertion leaves only this helper when symlink fails; the calling SetUp or test goes on,
  // with the failure recorded.
  void Link(const std::string& target, const std::string& rel) {
    root_.MakeDir("cellular_cloud/mcc");
    ASSERT_EQ(symlink(target.c_str(), (CloudDir(root_) + "/" + rel).c_str()), 0) << rel;
  }
  // gtest builds a new fixture object for each test, so the links one test adds to its root are
  // not there for the next.
  kvtest::CloudRoot root_;
};

// What counts is where the name ends up once links and ".." are resolved, not how it is spelled.
// Names with ".." or a leading slash are therefore read as long as they stay in the tree.
TEST_F(CloudLinks, FileContentReadsOnlyWhatResolvesInsideTheCloudDirectory) {
  struct Case {
    const char* rel;
    const char* content;  // null: refused
  } cases[] = {
      {"mcc/evil/secret", nullptr},     // a link to a directory outside
      {"mcc/leak", nullptr},            // a link to a file outside
      {"../outside/secret", nullptr},   // ".." out of the tree
      {"../cellular_cloud2/x", nullptr},  // a sibling that only begins like it
      {"mcc/same/x", "inside"},         // a link that stays inside
      {"mcc/rel", "inside"},            // a relative link that stays inside
      {"mcc/../dplmn/y", "inside too"},  // ".." that stays inside
      {"/dplmn/x", "inside"},           // composes "<cloud>//dplmn/x"
  };
  for (const Case& c : cases) {
    kvtest::LogCapture log;
    Buffer data(KvrGetFileContent(c.rel));
    if (c.content == nullptr) {
      EXPECT_EQ(data, nullptr) << c.rel;
      // The line quotes the name as the caller gave it, not the path it resolved to, and it is the
      // sole line logged.
      EXPECT_EQ(log.Texts(), Strings{Fmt("KvrGetFileContent, name leaves the cloud directory: %s\n", c.rel)});
      EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, log.Texts()[0]));
    } else {
      ASSERT_NE(data, nullptr) << c.rel;
      EXPECT_STREQ(data.get(), c.content) << c.rel;
    }
  }
}

TEST_F(CloudLinks, PiecesAndCountsFollowTheSameRule) {
  // Puts a real piece where the link made below will lead, so the null after linking comes from
  // the refusal and not from a missing file.
  root_.Write("outside/secret_0", "outside");
  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetMccData("secret", 0), nullptr);  // mcc/secret is not there
  // With this link, mcc/secret/secret_0 resolves to outside/secret_0. The reader refuses it, and
  // the piece call then logs its own "is empty" line on top.
  Link(root_.Join("outside"), "mcc/secret");
  log.Clear();
  EXPECT_EQ(KvrGetMccData("secret", 0), nullptr);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetFileContent, name leaves the cloud directory: mcc/secret/secret_0\n"));
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetMccData: mccData secret_0 is empty."));

  struct Case {
    const char* name;
    const char* kind;
    int count;
  } cases[] = {
      {"evil", "mcc", 0},            // links out: refused
      {"outside", "..", 0},          // ".." out: refused
      {"cellular_cloud2", "..", 0},  // the sibling: refused
      {"same", "mcc", 2},            // a link that stays inside
      {"dplmn", "mcc/..", 2},        // ".." that stays inside
      {"dplmn", "/", 2},             // composes "<cloud>///dplmn"
  };
  // The path is composed as cloud directory, kind, name. The refused directories are not empty:
  // outside holds two files and the sibling one, so a count of 0 shows they were not read.
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(KvrGetCloudDataCount(c.name, c.kind), c.count) << c.kind << " " << c.name;
    // A result of 0 could also mean an empty directory, so the error line is what proves the
    // refusal.
    if (c.count == 0) {
      EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR,
                          Fmt("KvrGetCloudDataCount, name leaves the cloud directory: %s/%s\n", c.kind, c.name)))
          << c.kind << " " << c.name;
    }
  }
}

// The cloud XML files are read where the customisation library locates
// them, links followed: a band file that is a link out of the tree is
// decoded, while the same name is refused as cloud content.
TEST_F(CloudLinks, XmlFilesAreReadWhereTheirLinksLead) {
  root_.Write("outside/BandInfo.xml",
              "<b><bandInfoList><item band=\"9\" minDownlink=\"0\" maxDownlink=\"9\"/></bandInfoList></b>");
  root_.MakeDir("cellular_cloud/quarry");
  ASSERT_EQ(symlink(root_.Join("outside/BandInfo.xml").c_str(), (CloudDir(root_) + "/quarry/BandInfo.xml").c_str()), 0);
  kvtest::LogCapture log;
  KvrDecodeBandInfoXml();
  std::vector<int> bands;
  // 5 lies within the row's range of 0 to 9, so band 9 is found only if the linked file was
  // decoded.
  KvrGetBandInfoByArfcn(5, bands);
  EXPECT_EQ(bands, std::vector<int>{9});
  // Wrapped in a Buffer so that memory returned by mistake is still freed when the expectation
  // fails.
  EXPECT_EQ(Buffer(KvrGetFileContent("quarry/BandInfo.xml")), nullptr);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetFileContent, name leaves the cloud directory: quarry/BandInfo.xml\n"));
}

// A piece lives at kind/name/name_number. The number is printed as a signed decimal and not
// checked for range, so -1 gives "eu_-1".
TEST(PieceData, ReadsNumberedPiecesOfEachKind) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  root.WriteCloud("mcc/eu/eu_2", "mcc piece");
  root.WriteCloud("dplmn/eu/eu_-1", "dplmn piece");
  kvtest::LogCapture log;
  Buffer mcc(KvrGetMccData("eu", 2));
  ASSERT_NE(mcc, nullptr);
  EXPECT_STREQ(mcc.get(), "mcc piece");
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "KvrGetMccData filePath is: mcc/eu/eu_2"));
  Buffer dplmn(KvrGetDplmnData("eu", -1));
  ASSERT_NE(dplmn, nullptr);
  EXPECT_STREQ(dplmn.get(), "dplmn piece");
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "KvrGetDplmnData filePath is: dplmn/eu/eu_-1"));
}

TEST(PieceData, MissingCloudDirectoryLogsThreeLines) {
  kvtest::ResetHost();
  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetMccData("eu", 0), nullptr);
  // The composed path is logged before anything is looked up, and the failures follow from the
  // innermost call outwards.
  EXPECT_EQ(log.Texts(),
            (Strings{"KvrGetMccData filePath is: mcc/eu/eu_0", kCotaNull,
                     "KvrGetFileContent, get config file failed \n", "KvrGetMccData: mccData eu_0 is empty."}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetMccData: mccData eu_0 is empty."));
  log.Clear();
  // From here the directory exists and just the piece is missing, yet the closing error line has
  // the same form.
  kvtest::CloudRoot root;
  EXPECT_EQ(KvrGetDplmnData("eu", 7), nullptr);
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetDplmnData: dplmnData eu_7 is empty."));
}

TEST(PieceData, RelativePathOfMoreThan127CharactersIsNotRead) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  // "mcc/" + name + "/" + name + "_0": 127 characters with a 60-character name.
  std::string name(60, 'n');
  // One more character in the name adds two to the path, because the name appears twice: 4 + 60 +
  // 1 + 60 + 2 = 127 becomes 129.
  std::string longer(61, 'n');
  root.WriteCloud("mcc/" + name + "/" + name + "_0", "x");
  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetMccData(longer.c_str(), 0), nullptr);
  // As the sole line, it shows that the call stops before logging a path or trying to read one.
  EXPECT_EQ(log.Texts(), Strings{"KvrGetMccData, snprintf_s filePath fail \n"});
  log.Clear();
  EXPECT_EQ(KvrGetDplmnData(longer.c_str(), 0), nullptr);
  EXPECT_EQ(log.Texts(), Strings{"KvrGetDplmnData, snprintf_s filePath fail \n"});
  log.Clear();
  // The relative path fits, the full path does not.
  EXPECT_EQ(KvrGetMccData(name.c_str(), 0), nullptr);
  // The 127 characters pass the first check, but the cloud directory in front of them exceeds the
  // same limit in the full path. The piece exists, so length is what stops the read.
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetFileContent snprintf_s filePath fail"));
}

TEST(PieceData, NullNameIsRefused) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetDplmnData(nullptr, 0), nullptr);
  // A null name is caught before it is formatted into a path, so no path line appears.
  EXPECT_EQ(log.Texts(), Strings{"KvrGetDplmnData, name is nullptr. \n"});
}

TEST(DataCount, CountsEntriesThatAreNotDirectories) {
  kvtest::ResetHost();
  kvtest::TempDir dir;
  dir.Write("set/a_0", "a");
  dir.Write("set/a_1", "b");
  dir.MakeDir("set/sub");
  ASSERT_EQ(symlink(dir.Join("set/sub").c_str(), dir.Join("set/link").c_str()), 0);
  dir.MakeDir("empty");
  // The three are a_0, a_1 and the link. The link counts although it leads to a directory, because
  // the entry itself is examined and not its target; sub is left out.
  EXPECT_EQ(KvrGetDataCount(dir.Join("set").c_str()), 3);
  EXPECT_EQ(KvrGetDataCount(dir.Join("empty").c_str()), 0);

  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetDataCount(dir.Join("none").c_str()), 0);
  // An unopenable directory gives 0 just as an empty one does, and this line is what tells them
  // apart.
  EXPECT_EQ(log.Texts(), Strings{Fmt("KvrGetDataCount, Cannot open directory: %s\n", dir.Join("none").c_str())});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, log.Texts()[0]));
}

TEST(DataCount, EntryPathOver511CharactersDropsTheCount) {
  kvtest::ResetHost();
  kvtest::TempDir dir;
  std::string deep = dir.path();
  while (deep.size() < 490) deep += "/" + std::string(60, 'd');
  // The loop adds 61 characters at a time and may overshoot, so the path is cut to exactly 490 to
  // make the sums below hold.
  deep.resize(490);
  std::filesystem::create_directories(deep);
  // This entry's path has 490 + 1 + 1 = 492 characters and fits. Alone it would count as 1.
  std::ofstream(deep + "/a").put('a');
  std::ofstream(deep + "/" + std::string(30, 'e')).put('e');  // 490 + 1 + 30 > 511
  kvtest::LogCapture log;
  // The result is 0 and not 1: one entry that is too long discards the whole count, in whichever
  // order the directory lists the two.
  EXPECT_EQ(KvrGetDataCount(deep.c_str()), 0);
  EXPECT_EQ(log.Texts(), Strings{"KvrGetDataCount: snprintf_s fail."});
  EXPECT_TRUE(log.Has(ANDROID_LOG_ERROR, "KvrGetDataCount: snprintf_s fail."));
}

TEST(CloudDataCount, CountsThePiecesOfASet) {
  kvtest::ResetHost();
  kvtest::CloudRoot root;
  root.WriteCloud("mcc/eu/eu_0", "a");
  root.WriteCloud("mcc/eu/eu_1", "b");
  // A set of the same name under the other kind, which would make the count 3 if the kinds were
  // mixed.
  root.WriteCloud("dplmn/eu/eu_0", "c");
  kvtest::LogCapture log;
  EXPECT_EQ(KvrGetCloudDataCount("eu", "mcc"), 2);
  EXPECT_EQ(log.Texts(), Strings{"KvrGetCloudDataCount: count = 2"});
  EXPECT_EQ(log.Lines()[0].priority, ANDROID_LOG_DEBUG);
}

TEST(CloudDataCount, FailuresCountZeroAndStillLogTheCount) {
  kvtest::ResetHost();
  {
    // The capture is confined to this block, so it ends before the cloud root is created and the
    // later cases capture afresh.
    kvtest::LogCapture log;  // no cloud directory: no error line
    EXPECT_EQ(KvrGetCloudDataCount("eu", "mcc"), 0);
    EXPECT_EQ(log.Texts(), Strings{"KvrGetCloudDataCount: count = 0"});
  }
  kvtest::CloudRoot root;
  // The 5 stands for "/mcc/" and the final 1 goes one past the limit. With a directory of 40
  // characters the name gets 83, and 40 + 5 + 83 = 128.
  std::string name(127 - CloudDir(root).size() - 5 + 1, 'n');  // "<dir>/mcc/<name>" is 128
  struct Case {
    const char* name;
    const char* kind;
    Strings lines;
  } cases[] = {
      {"eu",
       "mcc",
       {"KvrGetDataCount, Cannot open directory: " + CloudDir(root) + "/mcc/eu\n", "KvrGetCloudDataCount: count = 0"}},
      {name.c_str(), "mcc", {"KvrGetCloudDataCount: get filePath failed.", "KvrGetCloudDataCount: count = 0"}},
      {nullptr, "mcc", {"KvrGetCloudDataCount, name is nullptr. \n", "KvrGetCloudDataCount: count = 0"}},
  };
  for (const Case& c : cases) {
    kvtest::LogCapture log;
    // The failure message shows the kind because the name is null in one of the cases.
    EXPECT_EQ(KvrGetCloudDataCount(c.name, c.kind), 0) << c.kind;
    EXPECT_EQ(log.Texts(), c.lines);
  }
}

}  // namespace
