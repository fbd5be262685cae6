// Physical command file "phycomcfg.bin" and its ignore list, read once into
// the command table. The command file is read into memory whole, up to
// kMaxFileSize bytes, and decoded from there; its layout is in
// PhyComCfgFormat.h.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KvrPhyComCfg.h"
#include "base/AllocationGuard.h"
#include "base/DevicePath.h"
#include "base/KvrLog.h"
#include "base/KvrProperty.h"
#include "base/RegularFile.h"
#include "formats/PhyComCfgFormat.h"
#include "phycomcfg/PhyComCfgTable.h"

uint8_t g_phyComCfgVersion = 0;
std::string g_ignorePhyComCfg;

namespace {

using namespace kvril::phyformat;

constexpr size_t kIgnoreLineSize = 128;
// Decimal text of a 16-bit bitmap: at most 5 digits.
constexpr size_t kBitmapKeySize = 5;

// Made at load and never destroyed, so that a daemon thread still inside the
// library while another thread calls exit() finds it intact.
kvril::PhyComCfgTable& g_phyComCfgTable = *new kvril::PhyComCfgTable();

// Reads fields from a bounded byte range; a read that would pass its end
// fails and takes nothing.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size, size_t start) : mData(data), mSize(size), mPos(start) {}

  size_t Offset() const { return mPos; }
  bool ReadU8(uint8_t* value) {
    if (mSize - mPos < 1) return false;
    *value = mData[mPos++];
    return true;
  }
  bool ReadU16(uint16_t* value) {
    if (mSize - mPos < 2) return false;
    *value = Le16(mData + mPos);
    mPos += 2;
    return true;
  }
  bool ReadBytes(size_t count, const uint8_t** bytes) {
    if (mSize - mPos < count) return false;
    *bytes = mData + mPos;
    mPos += count;
    return true;
  }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos;
};

enum class Decode { kOk, kOverLimit, kTruncated };

// The commands of one device state record, pointing into the file's bytes.
// A record is read whole before anything of it is stored.
struct RecordCmds {
  struct Cmd {
    const uint8_t* bytes;
    uint16_t len;
  };
  Cmd cmds[kMaxCmdNum];
  uint8_t count = 0;
};

// Reads cmdNum item slots; *lastTag is the tag of the last slot.
Decode ReadItemSlots(ByteReader& in, uint8_t cmdNum, bool logEach, RecordCmds* record, uint8_t* lastTag) {
  for (uint8_t i = 0; i < cmdNum; ++i) {
    uint8_t tag = 0;
    if (!in.ReadU8(&tag)) return Decode::kTruncated;
    *lastTag = tag;
    if (tag != kTagDiagCmd) continue;
    uint16_t len = 0;
    if (!in.ReadU16(&len)) return Decode::kTruncated;
    if (len > kMaxCmdLen) return Decode::kOverLimit;
    const uint8_t* bytes = nullptr;
    if (!in.ReadBytes(len, &bytes)) return Decode::kTruncated;
    if (logEach) KVR_LOGD(" diag cmd tlv tag is %d, len %d", kTagDiagCmd, len);
    record->cmds[record->count++] = {bytes, len};
  }
  return Decode::kOk;
}

// Sets the list of key to the record's commands, inserting the key or
// replacing an earlier list. The list is built aside and moved in, so running
// out of memory leaves the table as it was: no key without its commands.
void StoreRecord(std::string_view key, const RecordCmds& record) {
  std::vector<std::string> list;
  list.reserve(record.count);
  for (uint8_t i = 0; i < record.count; ++i) {
    list.emplace_back(reinterpret_cast<const char*>(record.cmds[i].bytes), record.cmds[i].len);
  }
  auto it = g_phyComCfgTable.lower_bound(key);
  if (it != g_phyComCfgTable.end() && it->first == key) {
    it->second.swap(list);
  } else {
    g_phyComCfgTable.emplace_hint(it, std::string(key), std::move(list));
  }
}

Decode ReadBitmapRecord(ByteReader& in, uint8_t* lastTag) {
  uint16_t len = 0;
  if (!in.ReadU16(&len)) return Decode::kTruncated;
  if (len > kMaxBitmapTlvLen) return Decode::kOverLimit;
  uint8_t cmdNum = 0;
  uint16_t bitmap = 0;
  if (!in.ReadU8(&cmdNum) || !in.ReadU16(&bitmap)) return Decode::kTruncated;
  KVR_LOGD("device state tlv tag is %d, tlv len %d, cmdNum:%d, devStatesBitmap:%d", kTagDevStateBitmap, len, cmdNum,
           bitmap);
  if (cmdNum > kMaxCmdNum) return Decode::kOverLimit;
  RecordCmds record;
  Decode rc = ReadItemSlots(in, cmdNum, false, &record, lastTag);
  if (rc != Decode::kOk) return rc;
  char key[kBitmapKeySize];
  std::to_chars_result end = std::to_chars(key, key + sizeof(key), bitmap);
  StoreRecord(std::string_view(key, static_cast<size_t>(end.ptr - key)), record);
  return Decode::kOk;
}

Decode ReadNameRecord(ByteReader& in, uint8_t* lastTag) {
  uint16_t len = 0;
  if (!in.ReadU16(&len)) return Decode::kTruncated;
  if (len > kMaxNameTlvLen) return Decode::kOverLimit;
  const uint8_t* bytes = nullptr;
  if (!in.ReadBytes(len, &bytes)) return Decode::kTruncated;
  // The value in a zeroed buffer with room for a terminator after its longest
  // name: an empty value reads as cmdNum 0 and an empty name.
  char value[kMaxNameTlvLen + 1] = {};
  std::memcpy(value, bytes, len);
  uint8_t cmdNum = static_cast<uint8_t>(value[0]);
  const char* name = value + 1;
  KVR_LOGD(" device state tlv tag is %d, tlv len %d, cmdNum:%d dev_stat:%s", kTagDevStateName, len, cmdNum, name);
  if (cmdNum > kMaxCmdNum) return Decode::kOverLimit;
  RecordCmds record;
  Decode rc = ReadItemSlots(in, cmdNum, true, &record, lastTag);
  if (rc != Decode::kOk) return rc;
  StoreRecord(std::string_view(name), record);
  return Decode::kOk;
}

// Decodes the records after the header. A record cut short by the end of the
// file is refused like one over its limits: nothing of it is stored.
int DecodeRecords(const char* filePath, ByteReader& in) {
  uint8_t lastTag = 0;
  do {
    size_t recordStart = in.Offset();
    uint8_t tag = 0;
    (void)in.ReadU8(&tag);  // at end of file the tag stays 0 and ends decoding
    lastTag = tag;
    Decode rc = Decode::kOk;
    if (tag == kTagDevStateBitmap) {
      rc = ReadBitmapRecord(in, &lastTag);
    } else if (tag == kTagDevStateName) {
      rc = ReadNameRecord(in, &lastTag);
    }
    if (rc == Decode::kOverLimit) {
      KVR_LOGD("The len over standard exception");
      return -1;
    }
    if (rc == Decode::kTruncated) {
      KVR_LOGD("%s: record at byte %zu ends with the file", filePath, recordStart);
      return -1;
    }
  } while (lastTag == kTagDevStateName || lastTag == kTagDiagCmd || lastTag == kTagDevStateBitmap);
  return 0;
}

// KvrInitPhycomcfgTable on an empty table; may throw std::bad_alloc, but only
// while composing the paths, before either file is read.
void InitPhycomcfgTable() {
  std::string dir = std::string("/odm/etc/protocolconfig/") + kvril::ReadProperty("msc.sys.oemName", "").text;
  std::string cfgPath = dir + "/phycomcfg.bin";
  std::string ignorePath = dir + "/ignorePhyComCfg";
  KVR_LOGD("phycomcfg file path:%s, ignorePhyComCfg path:%s", cfgPath.c_str(), ignorePath.c_str());
  const std::string ignoreFile = kvril::DevicePath(ignorePath.c_str());
  const std::string cfgFile = kvril::DevicePath(cfgPath.c_str());
  (void)GetIgnorePhyCfgFileData(ignoreFile.c_str());
  if (GetFileData(cfgFile.c_str()) == 0) {
    KVR_LOGD("InitPhycomcfgTable success.");
  } else {
    KVR_LOGD("InitPhycomcfgTable fail");
  }
}

}  // namespace

kvril::PhyComCfgTable& kvril::CommandTable() { return g_phyComCfgTable; }

void KvrInitPhycomcfgTable() noexcept {
  if (!g_phyComCfgTable.empty()) return;
  kvril::GuardAllocation("KvrInitPhycomcfgTable", InitPhycomcfgTable);
}

int GetFileData(const char* filePath) noexcept {
  if (filePath == nullptr) {
    KVR_LOGD(" filePath is  NULL");
    return -1;
  }
  kvril::WholeFile file = kvril::ReadRegularFileAtMost("GetFileData", filePath, kMaxFileSize);
  switch (file.status) {
    case kvril::WholeFileStatus::kRead:
      break;
    case kvril::WholeFileStatus::kOpenFailed:
      KVR_LOGD("filePath is open fail!! %s", std::strerror(errno));
      return -1;
    case kvril::WholeFileStatus::kTooLarge:
      kvril::LogFileTooLarge("GetFileData", filePath, file.fileSize, kMaxFileSize);
      return -1;
    case kvril::WholeFileStatus::kNoMemory:
      KVR_LOGD("%s: no memory for %zu bytes", filePath, file.fileSize);
      return -1;
    default:  // empty, or nothing could be read
      return -1;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(file.data);
  const size_t size = file.length;

  // Header fields the file does not hold read as 0; they are only logged.
  size_t headerSize = size < kHeaderSize ? size : kHeaderSize;
  ByteReader header(data, headerSize, 0);
  uint8_t headerTag = 0;
  uint16_t headerLen = 0;
  (void)header.ReadU8(&g_phyComCfgVersion);
  (void)header.ReadU8(&headerTag);
  (void)header.ReadU16(&headerLen);
  KVR_LOGD("%s version is %d, tag is %d, len is %d", filePath, g_phyComCfgVersion, headerTag, headerLen);
  ByteReader records(data, size, headerSize);
  int rc = -1;
  try {
    rc = DecodeRecords(filePath, records);
  } catch (const std::bad_alloc&) {
    // As a record over its limits: the records stored before it stay.
    kvril::LogOutOfMemory("GetFileData", filePath);
  }
  std::free(file.data);
  return rc;
}

int GetIgnorePhyCfgFileData(const char* filePath) noexcept {
  FILE* fp = filePath != nullptr ? kvril::OpenRegularFile("GetIgnorePhyCfgFileData", filePath) : nullptr;
  if (fp == nullptr) return 0;
  char line[kIgnoreLineSize] = {};
  (void)std::fgets(line, sizeof(line), fp);
  if (std::ferror(fp) != 0) {
    // A read that failed, or would have waited: the list stays as it was.
    kvril::LogReadFailed("GetIgnorePhyCfgFileData", filePath);
    return std::fclose(fp);
  }
  // The line is copied before it replaces the list: running out of memory
  // leaves the list as it was.
  try {
    std::string text(line);
    g_ignorePhyComCfg.swap(text);
    KVR_LOGD("GetIgnorePhyCfgFileData g_ignorePhyComCfg is %s", g_ignorePhyComCfg.c_str());
  } catch (const std::bad_alloc&) {
    kvril::LogOutOfMemory("GetIgnorePhyCfgFileData", filePath);
  }
  return std::fclose(fp);
}
