/*
 * Checks how configuration files become the process-wide command table and ignore list. A case
 * builds bytes with TlvBuilder, writes them to a temporary directory and loads them with
 * GetFileData, then compares return code, table, version and log lines. Records are keyed by the
 * bitmap in decimal or by the name, and are stored whole or not at all. The later cases run
 * KvrInitPhycomcfgTable, which finds both files under a device root and loads them while the table
 * is empty.
 */
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HostEnv.h"
#include "KvrPhyComCfg.h"
#include "LogCapture.h"
#include "TlvBuilder.h"
#include "phycomcfg/PhyComCfgTable.h"

namespace {

using pcctest::TlvBuilder;
using Table = kvril::PhyComCfgTable;
using Cmds = std::vector<std::string>;

const char* const kOverLimit = "The len over standard exception";

// A load adds to the table without emptying it, so records of one test would show up in the next
// without this reset.
class PhyComCfgFile : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::ResetHost();
    kvril::CommandTable().clear();
    g_phyComCfgVersion = 0;
    g_ignorePhyComCfg.clear();
  }
  // The file name is the same for each load, so Path() gives the text that the decoder's log lines
  // contain.
  int Load(const std::string& content) { return GetFileData(dir_.Write("phycomcfg.bin", content).c_str()); }
  std::string Path() const { return dir_.Join("phycomcfg.bin"); }
  const Table& table() const { return kvril::CommandTable(); }

  kvtest::TempDir dir_;
};

TEST_F(PhyComCfgFile, BitmapRecord) {
  TlvBuilder file;
  file.U8(0xF2).U8(0x01).U8(0x0D).U8(0x00);  // header bytes as they lie in the file
  // Tag 4, length 3 (one byte of cmdNum and two of bitmap), cmdNum 1 and bitmap 0x0010, which
  // becomes the key "16". The command follows as tag 3, length 4 and its bytes, which must survive
  // even above 0x7F.
  file.U8(4).U8(3).U8(0).U8(1).U8(0x10).U8(0x00).U8(3).U8(4).U8(0).Raw("\x01\x02\x80\xFF");
  kvtest::LogCapture log;
  EXPECT_EQ(Load(file.str()), 0);
  EXPECT_EQ(table(), (Table{{"16", {"\x01\x02\x80\xFF"}}}));
  EXPECT_EQ(g_phyComCfgVersion, 242);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             Path() + " version is 242, tag is 1, len is 13",
                             "device state tlv tag is 4, tlv len 3, cmdNum:1, devStatesBitmap:16"}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "device state tlv tag is 4, tlv len 3, cmdNum:1, devStatesBitmap:16"));
}

TEST_F(PhyComCfgFile, NameRecord) {
  std::string file = TlvBuilder().Header(0xF1).NameRecord("HALLOPEN", {"AT+A", "AT+BB"}).str();
  // Offset 5 skips the 4 header bytes and the record's tag. The length is 9 because it counts the
  // cmdNum byte and the 8 characters of HALLOPEN.
  ASSERT_EQ(file.substr(5, 3), std::string("\x09\x00\x02", 3));  // length 9, cmdNum 2
  kvtest::LogCapture log;
  EXPECT_EQ(Load(file), 0);
  EXPECT_EQ(table(), (Table{{"HALLOPEN", {"AT+A", "AT+BB"}}}));
  // The name form logs each command with its length, while the bitmap form logs the record line
  // alone.
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{Path() + " version is 241, tag is 1, len is 13",
                                                   " device state tlv tag is 2, tlv len 9, cmdNum:2 dev_stat:HALLOPEN",
                                                   " diag cmd tlv tag is 3, len 4", " diag cmd tlv tag is 3, len 5"}));
}

TEST_F(PhyComCfgFile, KeysAndCommandsKeepTheirBytes) {
  // The explicit size keeps the NUL in the string; a command is stored by its length, so all 3
  // bytes must come back.
  std::string nul("A\0B", 3);
  std::string name(128, 'n');  // fills a value of 129 bytes, no terminator
  TlvBuilder file;
  file.Header(0xF2).BitmapRecord(0, {nul, ""}).BitmapRecord(65535, {std::string(128, 'c')});
  // The length of 6 covers cmdNum and 5 name bytes. The key is just "AB", but the bytes after the
  // NUL are still consumed, or the command "x" would not be found.
  file.U8(2).U16(6).U8(1).Raw(std::string("AB\0CD", 5)).Cmd("x");  // the name ends at its NUL
  file.NameRecord(name, {"y"});
  kvtest::LogCapture log;
  EXPECT_EQ(Load(file.str()), 0);
  EXPECT_EQ(table(), (Table{{"0", {nul, ""}}, {"65535", {std::string(128, 'c')}}, {"AB", {"x"}}, {name, {"y"}}}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, " device state tlv tag is 2, tlv len 129, cmdNum:1 dev_stat:" + name));
}

// Pairs each limit with the first value above it: bitmap length 3, name length 129, command length
// 128 and 16 commands. A bitmap length of 0 passes and the record is still stored. The rows with
// 0xFFFF show that lengths are taken as unsigned, since -1 would slip under the limit.
TEST_F(PhyComCfgFile, LimitsOfLengthsAndCounts) {
  Cmds sixteen(16, "c");
  struct Case {
    const char* what;
    std::string record;
    int rc;
  } cases[] = {
      {"bitmap length 0", TlvBuilder().U8(4).U16(0).U8(0).U16(7).str(), 0},
      {"bitmap length 4", TlvBuilder().U8(4).U16(4).U8(0).U16(7).str(), -1},
      {"bitmap length 0xFFFF", TlvBuilder().U8(4).U16(0xFFFF).U8(0).U16(7).str(), -1},
      {"bitmap cmdNum 16", TlvBuilder().BitmapRecord(7, sixteen).str(), 0},
      {"bitmap cmdNum 17", TlvBuilder().U8(4).U16(3).U8(17).U16(7).Cmds(Cmds(17, "c")).str(), -1},
      {"name length 129", TlvBuilder().NameRecord(std::string(127, 'k') + "7", {}).str(), 0},
      {"name length 130", TlvBuilder().U8(2).U16(130).U8(0).Raw(std::string(129, 'k')).str(), -1},
      {"name cmdNum 16", TlvBuilder().NameRecord("7", sixteen).str(), 0},
      {"name cmdNum 17", TlvBuilder().U8(2).U16(2).U8(17).Raw("7").Cmds(Cmds(17, "c")).str(), -1},
      {"command length 128", TlvBuilder().BitmapRecord(7, {std::string(128, 'c')}).str(), 0},
      {"command length 129", TlvBuilder().BitmapRecord(7, {std::string(129, 'c')}).str(), -1},
      {"command length 0xFFFF", TlvBuilder().U8(4).U16(3).U8(1).U16(7).U8(3).U16(0xFFFF).str(), -1},
  };
  for (const Case& c : cases) {
    // Without this, the record of an earlier row would be counted in the size check below.
    kvril::CommandTable().clear();
    std::string file = TlvBuilder().Header(0xF2).BitmapRecord(1, {"first"}).str() + c.record;
    kvtest::LogCapture log;
    EXPECT_EQ(Load(file), c.rc) << c.what;
    EXPECT_EQ(log.Has(ANDROID_LOG_DEBUG, kOverLimit), c.rc != 0) << c.what;
    EXPECT_EQ(table().count("1"), 1u) << c.what;  // records before a violation stay
    // A good row leaves "1" and its own key, so two entries. A refused record leaves nothing
    // behind, even when the violation lies in one of its commands.
    EXPECT_EQ(table().size(), c.rc == 0 ? 2u : 1u) << c.what;
    EXPECT_EQ(g_phyComCfgVersion, 0xF2) << c.what;
  }
}

// The key "5" ends with {"c"}, not {"a", "b", "c"}: a repeated key replaces its list instead of
// extending it.
TEST_F(PhyComCfgFile, RepeatedKeyTakesTheLastList) {
  std::string file = TlvBuilder().Header(0xF2).BitmapRecord(5, {"a", "b"}).BitmapRecord(5, {"c"}).str();
  EXPECT_EQ(Load(file), 0);
  EXPECT_EQ(table(), (Table{{"5", {"c"}}}));
  // A second file adds keys and replaces lists; nothing is emptied.
  EXPECT_EQ(Load(TlvBuilder().Header(0xF1).NameRecord("HALLOPEN", {"d"}).BitmapRecord(5, {}).str()), 0);
  // A record without commands also replaces, so "5" is kept with an empty list. The version is
  // that of the file loaded last.
  EXPECT_EQ(table(), (Table{{"5", {}}, {"HALLOPEN", {"d"}}}));
  EXPECT_EQ(g_phyComCfgVersion, 0xF1);
}

// Decoding goes on after a tag byte of 2, 3 or 4: the record's own tag, or the
// tag of the last item slot of a device state record.
TEST_F(PhyComCfgFile, WhatEndsDecoding) {
  // Stands after the bytes under test, so key "2" appears in the table exactly when decoding went
  // on past them.
  std::string second = TlvBuilder().BitmapRecord(2, {"z"}).str();
  // In "last slot 7 ends", cmdNum is 2: "q" fills the first slot and the lone 7 uses up the
  // second. The record is stored, but 7 was the last tag seen, so decoding stops before "2". In
  // "other slots", the 9 uses up one of three slots without adding a command, and the final tag 3
  // lets decoding go on.
  struct Case {
    const char* what;
    std::string middle;
    Table expected;
  } cases[] = {
      {"record-level 3 is skipped", TlvBuilder().U8(3).str(), {{"1", {"a"}}, {"2", {"z"}}}},
      {"record-level 0 ends", TlvBuilder().U8(0).str(), {{"1", {"a"}}}},
      {"record-level 9 ends", TlvBuilder().U8(9).str(), {{"1", {"a"}}}},
      {"no items: own tag", TlvBuilder().BitmapRecord(7, {}).str(), {{"1", {"a"}}, {"7", {}}, {"2", {"z"}}}},
      {"no items: own tag 2", TlvBuilder().NameRecord("N", {}).str(), {{"1", {"a"}}, {"N", {}}, {"2", {"z"}}}},
      {"last slot 2 goes on",
       TlvBuilder().U8(4).U16(3).U8(1).U16(7).U8(2).str(),
       {{"1", {"a"}}, {"7", {}}, {"2", {"z"}}}},
      {"last slot 7 ends",
       TlvBuilder().U8(4).U16(3).U8(2).U16(7).Cmd("q").U8(7).str(),
       {{"1", {"a"}}, {"7", {"q"}}}},
      {"last slot 4 goes on",
       TlvBuilder().U8(4).U16(3).U8(2).U16(7).Cmd("q").U8(4).str(),
       {{"1", {"a"}}, {"7", {"q"}}, {"2", {"z"}}}},
      {"other slots are skipped but counted",
       TlvBuilder().U8(2).U16(2).U8(3).Raw("N").Cmd("q").U8(9).Cmd("r").str(),
       {{"1", {"a"}}, {"N", {"q", "r"}}, {"2", {"z"}}}},
  };
  for (const Case& c : cases) {
    kvril::CommandTable().clear();
    std::string file = TlvBuilder().Header(0xF2).BitmapRecord(1, {"a"}).str() + c.middle + second;
    // Stopping at another tag is a normal end and returns 0, unlike a value above its limit.
    EXPECT_EQ(Load(file), 0) << c.what;
    EXPECT_EQ(table(), c.expected) << c.what;
  }
}

TEST_F(PhyComCfgFile, EmptyOrHeaderOnlyFiles) {
  kvtest::LogCapture log;
  // An empty file has no version byte, so it fails without a log line and leaves the version
  // alone.
  EXPECT_EQ(Load(""), -1);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(g_phyComCfgVersion, 0);

  // One byte is enough for success, with an empty table. In the last row only one of the two
  // length bytes is there, so the length is logged as 0 and not as 6.
  struct Case {
    std::string file;
    const char* line;
  } cases[] = {
      {TlvBuilder().Header(0xF2, 7, 0x1234).str(), " version is 242, tag is 7, len is 4660"},
      // Header fields that the file does not hold are logged as 0.
      {TlvBuilder().U8(0xF1).str(), " version is 241, tag is 0, len is 0"},
      {TlvBuilder().U8(0xF2).U8(5).U8(6).str(), " version is 242, tag is 5, len is 0"},
  };
  for (const Case& c : cases) {
    // One capture serves all rows, so it is emptied before each exact comparison.
    log.Clear();
    EXPECT_EQ(Load(c.file), 0);
    EXPECT_TRUE(table().empty());
    EXPECT_EQ(log.Texts(), std::vector<std::string>{Path() + c.line});
  }
}

// A record that the end of the file cuts short is refused whole, wherever the
// cut falls: the records before it stay.
TEST_F(PhyComCfgFile, RecordCutShortByTheEndOfTheFile) {
  // The header takes 4 bytes and the first record 10, so the record under test starts at byte 14.
  std::string head = TlvBuilder().Header(0xF2).BitmapRecord(1, {"a"}).str();
  std::string records[] = {
      TlvBuilder().BitmapRecord(7, {"cmd1", "cmd2"}).str(),
      TlvBuilder().NameRecord("HALLOPEN", {"cmd1", "cmd2"}).str(),
  };
  for (const std::string& record : records) {
    // Starts at 1 because a cut of 0 leaves a complete file, which would load. The uncut record is
    // checked after the loop.
    for (size_t cut = 1; cut < record.size(); ++cut) {
      kvril::CommandTable().clear();
      kvtest::LogCapture log;
      EXPECT_EQ(Load(head + record.substr(0, cut)), -1) << cut;
      EXPECT_EQ(table(), (Table{{"1", {"a"}}})) << cut;
      // The message gives the byte where the record starts, so it is the same for each cut.
      EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, Path() + ": record at byte " + std::to_string(head.size()) +
                                                 " ends with the file"))
          << cut;
    }
    kvril::CommandTable().clear();
    EXPECT_EQ(Load(head + record), 0);
    EXPECT_EQ(table().size(), 2u);
  }
}

// A file above 1 MiB is refused before any of it is read; one of 1 MiB is
// decoded (a header and a record, then zero bytes, which end decoding).
TEST_F(PhyComCfgFile, SizeLimitIsOneMebibyte) {
  const size_t limit = 1024 * 1024;
  const std::string records = TlvBuilder().Header(0xF2).BitmapRecord(16, {"c"}).str();
  // The oversized file goes first: its check expects an empty table, which the record of the other
  // file would spoil.
  for (size_t size : {limit + 1, limit}) {
    kvtest::LogCapture log;
    EXPECT_EQ(Load(records + std::string(size - records.size(), '\0')), size <= limit ? 0 : -1) << size;
    EXPECT_EQ(table().size(), size <= limit ? 1u : 0u) << size;
    std::string refusal = kvtest::Fmt("GetFileData: %s is %zu bytes, above the limit of %zu", Path().c_str(), size, limit);
    EXPECT_EQ(log.Has(ANDROID_LOG_ERROR, refusal), size > limit) << size;
  }
}

// A null path gets its own message, and a path that cannot be opened gets the system's error text.
// Both return -1.
TEST_F(PhyComCfgFile, PathErrors) {
  kvtest::LogCapture log;
  EXPECT_EQ(GetFileData(nullptr), -1);
  EXPECT_EQ(GetFileData(dir_.Join("missing.bin").c_str()), -1);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{" filePath is  NULL",
                                                   "filePath is open fail!! No such file or directory"}));
  EXPECT_EQ(log.Count(ANDROID_LOG_DEBUG, " filePath is  NULL"), 1);
}

// The list is the first line with its newline, at most 127 characters, and it ends early at a NUL.
TEST_F(PhyComCfgFile, IgnoreFileFirstLine) {
  struct Case {
    std::string content;
    std::string expected;
  } cases[] = {
      {"HALL,USB3,\n", "HALL,USB3,\n"},
      {"A,\nB,\n", "A,\n"},
      {"HALL,", "HALL,"},
      {std::string(200, 'x'), std::string(127, 'x')},
      {std::string("A,\0B,", 5), "A,"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // A value left from before shows that even an empty file overwrites the list.
    g_ignorePhyComCfg = "before";
    kvtest::LogCapture log;
    EXPECT_EQ(GetIgnorePhyCfgFileData(dir_.Write("ignorePhyComCfg", c.content).c_str()), 0);
    EXPECT_EQ(g_ignorePhyComCfg, c.expected);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"GetIgnorePhyCfgFileData g_ignorePhyComCfg is " + c.expected});
  }
  // A missing file also returns 0, but it keeps the list and logs nothing, unlike an empty one.
  g_ignorePhyComCfg = "kept";
  kvtest::LogCapture log;
  EXPECT_EQ(GetIgnorePhyCfgFileData(dir_.Join("missing").c_str()), 0);
  EXPECT_EQ(g_ignorePhyComCfg, "kept");
  EXPECT_TRUE(log.Lines().empty());
}

// Points KVRIL_DEVICE_ROOT at a temporary directory, so the absolute /odm paths are looked up
// inside it.
class PhyComCfgInit : public PhyComCfgFile {
 protected:
  void SetUp() override {
    PhyComCfgFile::SetUp();
    setenv("KVRIL_DEVICE_ROOT", device_.path().c_str(), 1);
  }
  kvtest::DeviceRoot device_;
};

TEST_F(PhyComCfgInit, LoadsBothFilesOfTheProduct) {
  kvtest::SetProp("msc.sys.oemName", "OEM7");
  device_.Write("odm/etc/protocolconfig/OEM7/phycomcfg.bin", TlvBuilder().Header(0xF1).NameRecord("HALLOPEN", {"c"}).str());
  device_.Write("odm/etc/protocolconfig/OEM7/ignorePhyComCfg", "USB3,\n");
  kvtest::LogCapture log;
  KvrInitPhycomcfgTable();
  EXPECT_EQ(table(), (Table{{"HALLOPEN", {"c"}}}));
  EXPECT_EQ(g_ignorePhyComCfg, "USB3,\n");
  // The logged paths leave out the device root. Just the first and last lines are compared, as the
  // loaders log their own lines in between.
  EXPECT_EQ(log.Texts().front(), "phycomcfg file path:/odm/etc/protocolconfig/OEM7/phycomcfg.bin, "
                                 "ignorePhyComCfg path:/odm/etc/protocolconfig/OEM7/ignorePhyComCfg");
  EXPECT_EQ(log.Texts().back(), "InitPhycomcfgTable success.");

  log.Clear();
  KvrInitPhycomcfgTable();  // loaded: nothing to do
  EXPECT_TRUE(log.Lines().empty());
}

// With the product name unset, the path has an empty part and thus a double slash, which the file
// system treats as one. That is why the file written below, directly under protocolconfig, is
// found. The missing ignore file adds no log line.
TEST_F(PhyComCfgInit, EmptyTableIsTriedAgain) {
  kvtest::LogCapture log;
  KvrInitPhycomcfgTable();
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "phycomcfg file path:/odm/etc/protocolconfig//phycomcfg.bin, "
                             "ignorePhyComCfg path:/odm/etc/protocolconfig//ignorePhyComCfg",
                             "filePath is open fail!! No such file or directory", "InitPhycomcfgTable fail"}));
  EXPECT_TRUE(log.Has(ANDROID_LOG_DEBUG, "InitPhycomcfgTable fail"));

  device_.Write("odm/etc/protocolconfig/phycomcfg.bin", TlvBuilder().Header(0xF2).BitmapRecord(16, {"c"}).str());
  log.Clear();
  // The failed attempt left the table empty, so this call loads again.
  KvrInitPhycomcfgTable();
  EXPECT_EQ(table(), (Table{{"16", {"c"}}}));
  EXPECT_EQ(log.Texts().back(), "InitPhycomcfgTable success.");
}

// The second record has length 4, above the limit of 3, so the load fails after "16" is stored.
// What counts for the next call is whether the table is empty, not whether the last load
// succeeded, so the file is not read again.
TEST_F(PhyComCfgInit, FileWithAViolationKeepsItsFirstRecords) {
  device_.Write("odm/etc/protocolconfig/phycomcfg.bin",
                TlvBuilder().Header(0xF2).BitmapRecord(16, {"c"}).U8(4).U16(4).str());
  kvtest::LogCapture log;
  KvrInitPhycomcfgTable();
  EXPECT_EQ(log.Texts().back(), "InitPhycomcfgTable fail");
  EXPECT_EQ(table(), (Table{{"16", {"c"}}}));
  log.Clear();
  KvrInitPhycomcfgTable();  // not empty any more
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
