/*
 * Loads a cloud XML file in one bounded read, counts its markup and gives the same bytes to
 * tinyxml2. The count has to pass first, so that a document over the limits never gets as far as
 * building nodes.
 */
#include "base/KvrCloudXml.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "base/KvrLog.h"
#include "base/RegularFile.h"

namespace kvril {

namespace {

struct FreeDeleter {
  void operator()(char* bytes) const { std::free(bytes); }
};

}  // namespace

bool MarkupWithinLimits(const char* caller, const char* path, const char* bytes, size_t size) {
  const Markup verdict = PassMarkup(bytes, size);
  if (verdict == Markup::kWithinLimits) return true;
  char words[kRefusalWordsSize];
  MarkupRefusalWords(verdict, words, sizeof words);
  KVR_LOGE("%s: %s %s", caller, path, words);
  return false;
}

bool LoadCloudXml(const char* caller, const char* path, tinyxml2::XMLDocument& doc) {
  WholeFile file = ReadRegularFileAtMost(caller, path, kMaxCloudXmlSize);
  // Freed on every path, also when tinyxml2 runs out of memory.
  std::unique_ptr<char, FreeDeleter> bytes(file.data);
  switch (file.status) {
    case WholeFileStatus::kRead:
      // The && keeps the order: Parse runs only after the check has passed. The document keeps its
      // own copy of the text, so the buffer can be freed on return.
      return MarkupWithinLimits(caller, path, bytes.get(), file.length) &&
             doc.Parse(bytes.get(), file.length) == tinyxml2::XML_SUCCESS;
    case WholeFileStatus::kTooLarge:
      LogFileTooLarge(caller, path, file.fileSize, kMaxCloudXmlSize);
      return false;
    // Thrown rather than returned as false, so that callers can tell lack of memory from a bad
    // file.
    case WholeFileStatus::kNoMemory:
      throw std::bad_alloc();
    default:  // missing, not regular, empty or unreadable: nothing to parse
      return false;
  }
}

}  // namespace kvril
