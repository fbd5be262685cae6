#include "base/KvrCloudXml.h"

#include <cstdio>
#include <memory>

#include "base/KvrLog.h"
#include "base/RegularFile.h"

namespace kvril {

namespace {

// Where the scan of a file's bytes stands. It follows tinyxml2's reading of
// markup: comments, CDATA sections, declarations and other "<!" markup are
// passed over to their ends; in a start or end tag (tinyxml2 reads
// attributes on both) every '=' outside a quoted value begins one attribute
// (tinyxml2 accepts no attribute without one), so their count is at least
// the number of attributes tinyxml2 builds.
enum class Scan {
  kText,
  kLess,          // "<"
  kBang,          // "<!"
  kBangDash,      // "<!-"
  kComment,       // inside "<!--", until "-->"
  kCommentDash,   // "-" inside a comment
  kCommentDash2,  // "--" inside a comment
  kCdataOpen,     // part of "<![CDATA[" matched
  kCdata,         // until "]]>"
  kCdataBracket,
  kCdataBracket2,
  kPi,  // "<?", until "?>"
  kPiQuestion,
  kMarkup,  // other "<!" markup (a declaration), until ">"
  kStartTag,
  kQuoted,  // a quoted value inside a start tag
};

constexpr char kCdataOpenText[] = "[CDATA[";
constexpr size_t kScanChunk = 4096;

class AttributeScan {
 public:
  // Takes the next byte; false once an element has too many attributes.
  bool Take(unsigned char c) {
    switch (mState) {
      case Scan::kText:
        if (c == '<') mState = Scan::kLess;
        break;
      case Scan::kLess:
        if (c == '!') {
          mState = Scan::kBang;
        } else if (c == '?') {
          mState = Scan::kPi;
        } else if (c == '/') {
          // tinyxml2 reads attributes on an end tag too (and checks them
          // for duplicates): count and quote-track it as a start tag.
          mState = Scan::kStartTag;
          mAttributes = 0;
        } else {
          mState = c == '>' ? Scan::kText : Scan::kStartTag;
          mAttributes = 0;
          return TakeInStartTag(c);
        }
        break;
      case Scan::kBang:
        mMatched = 0;
        mState = c == '-' ? Scan::kBangDash : Scan::kCdataOpen;
        if (c != '-') return Take(c);
        break;
      case Scan::kBangDash:
        mState = c == '-' ? Scan::kComment : Scan::kMarkup;
        if (c == '>') mState = Scan::kText;
        break;
      case Scan::kComment:
        if (c == '-') mState = Scan::kCommentDash;
        break;
      case Scan::kCommentDash:
        mState = c == '-' ? Scan::kCommentDash2 : Scan::kComment;
        break;
      case Scan::kCommentDash2:
        if (c == '>') mState = Scan::kText;
        if (c != '-' && c != '>') mState = Scan::kComment;
        break;
      case Scan::kCdataOpen:
        if (c == static_cast<unsigned char>(kCdataOpenText[mMatched])) {
          if (++mMatched == sizeof(kCdataOpenText) - 1) mState = Scan::kCdata;
        } else {
          mState = c == '>' ? Scan::kText : Scan::kMarkup;
        }
        break;
      case Scan::kCdata:
        if (c == ']') mState = Scan::kCdataBracket;
        break;
      case Scan::kCdataBracket:
        mState = c == ']' ? Scan::kCdataBracket2 : Scan::kCdata;
        break;
      case Scan::kCdataBracket2:
        if (c == '>') mState = Scan::kText;
        if (c != ']' && c != '>') mState = Scan::kCdata;
        break;
      case Scan::kPi:
        if (c == '?') mState = Scan::kPiQuestion;
        break;
      case Scan::kPiQuestion:
        if (c == '>') mState = Scan::kText;
        if (c != '?' && c != '>') mState = Scan::kPi;
        break;
      case Scan::kMarkup:
        if (c == '>') mState = Scan::kText;
        break;
      case Scan::kStartTag:
        return TakeInStartTag(c);
      case Scan::kQuoted:
        if (c == mQuote) mState = Scan::kStartTag;
        break;
    }
    return true;
  }

 private:
  bool TakeInStartTag(unsigned char c) {
    if (c == '"' || c == '\'') {
      mQuote = c;
      mState = Scan::kQuoted;
    } else if (c == '>') {
      mState = Scan::kText;
    } else if (c == '=') {
      return ++mAttributes <= kMaxXmlAttributes;
    }
    return true;
  }

  Scan mState = Scan::kText;
  size_t mAttributes = 0;
  size_t mMatched = 0;
  unsigned char mQuote = 0;
};

// True when no element of the file fp carries more than kMaxXmlAttributes
// attributes; reads it to its end.
bool AttributesWithinLimit(FILE* fp) {
  AttributeScan scan;
  unsigned char chunk[kScanChunk];
  for (size_t got = std::fread(chunk, 1, sizeof(chunk), fp); got > 0; got = std::fread(chunk, 1, sizeof(chunk), fp)) {
    for (size_t i = 0; i < got; ++i) {
      if (!scan.Take(chunk[i])) return false;
    }
  }
  return true;
}

// Checks the opened file fp against the limits, logging a refusal.
bool WithinLimits(const char* owner, const char* path, FILE* fp) {
  long size = std::fseek(fp, 0L, SEEK_END) == 0 ? std::ftell(fp) : -1L;
  if (size < 0 || std::fseek(fp, 0L, SEEK_SET) != 0) return false;
  if (static_cast<unsigned long>(size) > kMaxCloudXmlSize) {
    LogFileTooLarge(owner, path, static_cast<size_t>(size), kMaxCloudXmlSize);
    return false;
  }
  if (!AttributesWithinLimit(fp)) {
    KVR_LOGE("%s: %s has an element with more than %zu attributes", owner, path, kMaxXmlAttributes);
    return false;
  }
  return std::fseek(fp, 0L, SEEK_SET) == 0;
}

}  // namespace

bool LoadCloudXml(const char* owner, const char* path, tinyxml2::XMLDocument& doc) {
  // Closed on every path, also when tinyxml2 runs out of memory.
  std::unique_ptr<FILE, int (*)(FILE*)> fp(OpenRegularFile(owner, path), &std::fclose);
  if (fp == nullptr) return false;
  return WithinLimits(owner, path, fp.get()) && doc.LoadFile(fp.get()) == tinyxml2::XML_SUCCESS;
}

}  // namespace kvril
