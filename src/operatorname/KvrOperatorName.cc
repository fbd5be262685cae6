// Operator-name database: finds the customised long and short operator name
// of a network code in "ons.bin", a plain sequence of 264-byte records, and
// remembers the last ten finds so that a repeated query reads no file.
#include <securec.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KvrCustLib.h"
#include "KvrOperatorName.h"
#include "base/AllocationGuard.h"
#include "base/DevicePath.h"
#include "base/KvrLog.h"
#include "base/KvrProperty.h"
#include "base/RegularFile.h"
#include "formats/OnsFormat.h"
#include "operatorname/OnsLookup.h"

const char* g_suffixPath[3] = {"ons/ons.bin", "carrier/network/ons/ons.bin", "global/ons.bin"};
const char* GCF_SUFFIX_PATH = "ons/ons-gcf.bin";
const char* ONS_BIN_LIST_PATH = "/system/ons.bin";

// Records are searched in place as read from the file, so the host must share
// the file's little-endian byte order and its record layout.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "ons.bin integers are little-endian");

namespace {

constexpr unsigned int kBufferSlots = 10;
constexpr long kMaxFileSize = kvril::onsformat::kOnsMaxFileSize;
constexpr size_t kRecordSize = sizeof(OnsBinEntryType);
constexpr size_t kNameSize = sizeof(OnsBinEntryType::longOns);
constexpr size_t kOutputSize = 512;
constexpr size_t kPathSize = 128;
// A record's code is composed into 8 bytes: at most 7 characters.
constexpr unsigned int kMaxCodeLen = 7;
constexpr unsigned int kMccWidth = 3;

OnsBinEntryType g_onsBuffer[kBufferSlots];
uint32_t g_onsBufferIndex = 0;

// The search below gives the answers of composing each record's code with
// "%03d%0Nd" and comparing it with the query as text, without composing it.
// "%0Wd" spells every int in its own way, never shorter than W, so a query of
// 3 + N characters can only be spelt by fields that spell exactly its first 3
// and its last N characters. The query is decoded once into those two values;
// a record then matches when both fields are equal to them.

// Decodes the width characters at text as a "%0<width>d" output: `width`
// digits, or "-" and width - 1 digits of a non-zero magnitude (0 is never
// written with a sign). False when no int is written that way.
bool DecodeField(const char* text, unsigned int width, int32_t* value) {
  bool negative = text[0] == '-';
  int32_t magnitude = 0;
  for (unsigned int i = negative ? 1 : 0; i < width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (negative && magnitude == 0) return false;
  *value = negative ? -magnitude : magnitude;
  return true;
}

// Number of characters that "%0<width>d" writes for v.
unsigned int FieldLen(int32_t v, unsigned int width) {
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  unsigned int len = v < 0 ? 2 : 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++len;
  }
  return len > width ? len : width;
}

// Whether a record's code fits in kMaxCodeLen characters. Fields within
// [-99, 999] and [-999, 9999] always do (3 + at most 4 characters).
bool CodeFits(int32_t mcc, int32_t mnc, unsigned int mncWidth) {
  if (static_cast<uint32_t>(mcc) + 99u <= 1098u && static_cast<uint32_t>(mnc) + 999u <= 10998u) return true;
  return FieldLen(mcc, kMccWidth) + FieldLen(mnc, mncWidth) <= kMaxCodeLen;
}

// A query decoded once for the search: the fields a record must hold, and
// the width its MNC is spelt with.
struct CodeQuery {
  bool searchable;  // 5 or 6 characters: a record may be compared at all
  bool spellable;   // some record fields spell it
  unsigned int mncWidth;
  int32_t mcc;
  int32_t mnc;
};

CodeQuery DecodeQuery(const char* mccMnc) {
  CodeQuery q = {};
  size_t len = strnlen(mccMnc, kMaxCodeLen);
  if (len != 5 && len != 6) return q;
  q.searchable = true;
  q.mncWidth = static_cast<unsigned int>(len) - kMccWidth;
  q.spellable = DecodeField(mccMnc, kMccWidth, &q.mcc) && DecodeField(mccMnc + kMccWidth, q.mncWidth, &q.mnc);
  return q;
}

bool Matches(const CodeQuery& q, const OnsBinEntryType& e) { return q.spellable && e.mcc == q.mcc && e.mnc == q.mnc; }

// Index of the first record of count that matches, or count. Each record
// before it whose code is too long to compose is logged, as composing it
// would fail.
size_t FindRecord(const CodeQuery& q, const OnsBinEntryType* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (Matches(q, entries[i])) return i;
    if (!CodeFits(entries[i].mcc, entries[i].mnc, q.mncWidth)) {
      KVR_LOGE("%s, %s\n", "LookupOperatorByMccMnc", "snprintf_s fail");
    }
  }
  return count;
}

void CopyName(char* out, const char (&field)[kNameSize]) {
  if (strncpy_s(out, kNameSize, field, sizeof(field)) != EOK) {
    KVR_LOGE("%s, %s\n", "LookupOperatorByMccMnc", "strncpy_s fail!");
  }
}

void AddToBuffer(const OnsBinEntryType& entry) {
  KVR_LOGD("lookup operator success, Add to buffer..");
  uint32_t slot = g_onsBufferIndex;
  if (slot >= kBufferSlots) {
    slot %= kBufferSlots;
    g_onsBufferIndex = slot;
  }
  if (memcpy_s(&g_onsBuffer[slot], sizeof(g_onsBuffer[slot]), &entry, sizeof(entry)) != EOK) {
    KVR_LOGE("%s, %s\n", "LookupOperatorByMccMnc", "Add to buffer Failed.");
  }
  g_onsBufferIndex = slot + 1;
}

// Opens the GCF variant in dir when "ro.odm.enable.gcf_ons" is "true".
FILE* GetGcfOnsCfgFile(const char* dir) {
  if (std::strcmp(kvril::ReadProperty("ro.odm.enable.gcf_ons", "false").text, "true") != 0) return nullptr;
  char path[kPathSize] = {};
  if (snprintf_s(path, sizeof(path), sizeof(path) - 1, "%s/%s", dir, GCF_SUFFIX_PATH) < 0) {
    KVR_LOGE("GetGcfOnsCfgFile, snprintf_s fail!!");
    return nullptr;
  }
  FILE* fp = kvril::OpenRegularFile("GetGcfOnsCfgFile", path);
  if (fp != nullptr) KVR_LOGI("Success get gcf ONS bin: %s", path);
  return fp;
}

// Tries every directory with one suffix before the next suffix, the highest
// list slot first.
FILE* OpenFromDirList(const CfgDirList& list) {
  for (const char* suffix : g_suffixPath) {
    for (int slot = CFG_DIR_LIST_SLOTS - 1; slot >= 0; --slot) {
      const char* dir = list.paths[slot];
      if (dir == nullptr) continue;
      FILE* fp = GetGcfOnsCfgFile(dir);
      if (fp != nullptr) return fp;
      char path[kPathSize] = {};
      if (snprintf_s(path, sizeof(path), sizeof(path) - 1, "%s/%s", dir, suffix) < 0) {
        KVR_LOGE("GetFileFpFromCfgDirList, snprintf_s fail!!");
        break;
      }
      fp = kvril::OpenRegularFile("GetFileFpFromCfgDirList", path);
      if (fp != nullptr) {
        KVR_LOGI("ons.bin file path is %s", path);
        return fp;
      }
    }
  }
  return nullptr;
}

// Opens the database of the configuration directories, else the system one.
FILE* GetFileFpFromCfgDirList() {
  CfgDirList* list = get_cfg_dir_list();
  if (list != nullptr) {
    FILE* fp = OpenFromDirList(*list);
    free_cfg_dir_list(list);
    if (fp != nullptr) return fp;
  }
  KVR_LOGE("fopen ons.bin failed! Try system path.");
  FILE* fp = kvril::OpenRegularFile("GetFileFpFromCfgDirList", kvril::DevicePath(ONS_BIN_LIST_PATH).c_str());
  if (fp == nullptr) KVR_LOGE("fopen ons.bin failed in all paths!!");
  return fp;
}

// Stores the size of fp in *size, keeping its position. False, silently, when
// the position is unknown.
bool GetMccMncNumFromBinList(FILE* fp, long* size) {
  long savedPos = std::ftell(fp);
  if (savedPos < 0) return false;
  if (std::fseek(fp, 0L, SEEK_END) != 0) KVR_LOGE("%s, %s\n", "GetMccMncNumFromBinList", "fseek 0L failed");
  *size = std::ftell(fp);
  if (std::fseek(fp, savedPos, SEEK_SET) != 0) {
    KVR_LOGE("%s, %s\n", "GetMccMncNumFromBinList", "fseek save_pos failed.");
  }
  return true;
}

// Reads every whole record of fp into one buffer, searches it and frees it.
bool LookupInFile(FILE* fp, const char* mccMnc, char* longOns, char* shortOns) {
  long size = 0;
  if (!GetMccMncNumFromBinList(fp, &size)) return false;
  // An unknown size (negative) is refused like an empty file.
  if (size <= 0 || size > kMaxFileSize) {
    KVR_LOGE("file size exceed max size!!");
    return false;
  }
  kvril::WholeFile file = kvril::ReadOpenFileAtMost(fp, static_cast<size_t>(kMaxFileSize));
  if (file.status == kvril::WholeFileStatus::kNoMemory) return false;
  const size_t count = static_cast<size_t>(size) / kRecordSize;
  if (file.status != kvril::WholeFileStatus::kRead || file.length < count * kRecordSize) {
    KVR_LOGE("read ons.bin failed!!");
    std::free(file.data);
    return false;
  }
  // malloc's alignment suits the record, which holds ints and bytes only.
  const auto* records = reinterpret_cast<const OnsBinEntryType*>(file.data);
  int rc = LookupOperatorByMccMnc(mccMnc, static_cast<unsigned int>(count), records, longOns, shortOns);
  std::free(file.data);
  return rc == 0;
}

// name is a local 128-byte buffer, terminated within it: the copy takes its
// whole length.
void CopyOutput(char* out, const char (&name)[kNameSize]) {
  if (strncpy_s(out, kOutputSize, name, sizeof(name) - 1) != EOK) {
    KVR_LOGE("%s, %s\n", "KvrLookupUECustomizedOns", "strncpy_s fail!");
  }
}

}  // namespace

int LookupOperatorByMccMnc(const char* mccMnc, unsigned int count, const OnsBinEntryType* entries, char* longOnsPtr,
                           char* shortOnsPtr) {
  if (count == 0) return -1;
  const CodeQuery query = DecodeQuery(mccMnc);
  if (!query.searchable) return -1;

  const size_t index = FindRecord(query, entries, count);
  if (index == count) return -1;
  const OnsBinEntryType* found = &entries[index];

  CopyName(longOnsPtr, found->longOns);
  CopyName(shortOnsPtr, found->shortOns);
  KVR_LOGD("lookup operator success, longOnsPtr is: %s", longOnsPtr);
  if (entries != g_onsBuffer) AddToBuffer(*found);
  return 0;
}

void KvrLookupUECustomizedOns(const char* mccMnc, char* longOnsPtr, char* shortOnsPtr) noexcept {
  if (mccMnc == nullptr || longOnsPtr == nullptr || shortOnsPtr == nullptr) {
    KVR_LOGE("Invalid input, retrun");
    return;
  }
  (void)memset_s(longOnsPtr, kOutputSize, 0, kOutputSize);
  (void)memset_s(shortOnsPtr, kOutputSize, 0, kOutputSize);
  char longOns[kNameSize] = {};
  char shortOns[kNameSize] = {};

  // Only composing the system path allocates, before any file is open; the
  // outputs then stay empty, as when nothing is found.
  bool found = kvril::GuardAllocation("KvrLookupUECustomizedOns", false, [&] {
    if (LookupOperatorByMccMnc(mccMnc, kBufferSlots, g_onsBuffer, longOns, shortOns) == 0) return true;
    FILE* fp = GetFileFpFromCfgDirList();
    if (fp == nullptr) return false;
    bool inFile = LookupInFile(fp, mccMnc, longOns, shortOns);
    std::fclose(fp);
    return inFile;
  });
  if (!found) return;
  KVR_LOGI("custom ons has been found in ons.bin");
  CopyOutput(longOnsPtr, longOns);
  CopyOutput(shortOnsPtr, shortOns);
}
