/*
 * Converts the table of commands per device state between its text source and the binary form the
 * library reads. ReadPhyText builds a PhyComCfg from statements and EncodePhy writes it with tags
 * and lengths; DecodePhy follows the library's reading rules and PhyText prints what it found as
 * source again. Records keep their order throughout, because a later record with the same key
 * replaces the commands of an earlier one. Malformed input is an error, while PhyWarnings reports
 * well-formed records that no look-up reaches or that repeat a key.
 */
#include "PhyComCfgFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Error.h"
#include "Text.h"

namespace kvsim {
namespace {

using namespace kvril::phyformat;

// A name's index in kDeviceNames is its bit number, so the third name gives 1 << 2 = 4. Names are
// tried before numbers, and only a word starting with a digit is read as a number; others get the
// error with the nearest name.
uint16_t BitOf(const std::string& word, const std::string& where) {
  for (size_t bit = 0; bit < kDeviceCount; ++bit) {
    if (word == kDeviceNames[bit]) return static_cast<uint16_t>(1u << bit);
  }
  if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
    return static_cast<uint16_t>(ParseInt(word, 0, 0xFFFF, "bitmap", where));
  }
  std::string known;
  for (const char* name : kDeviceNames) known += std::string(" ") + name;
  std::vector<std::string> names(std::begin(kDeviceNames), std::end(kDeviceNames));
  throw ToolError(where + ": unknown device '" + word + "'" + NearestName(word, names) + " (known:" + known +
                  ", or a number)");
}

// digits is a least width, filled with zeros: Hex(5, 4) gives "0x0005".
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%0*X", digits, value);
  return text;
}

// Counts bytes, not characters, as the length fields of the file do.
std::string CheckedBytes(const Word& word, size_t max, const char* what, const std::string& where) {
  if (word.text.size() > max) {
    throw ToolError(where + ": " + what + " has " + std::to_string(word.text.size()) + " bytes (at most " +
                    std::to_string(max) + ")");
  }
  return word.text;
}

// Reads the file with the library's rules, checking every read.
class Reader {
 public:
  // Keeps references only, so the file and the path must outlive the reader.
  Reader(const Bytes& file, const std::string& path) : file_(file), path_(path) {}

  bool AtEnd() const { return pos_ >= file_.size(); }
  size_t Pos() const { return pos_; }
  // recordStart serves the error message alone: a read past the end is reported at the start of
  // the record it belongs to, not at the byte where the data ran out.
  uint8_t U8(size_t recordStart) {
    Need(1, recordStart);
    return file_[pos_++];
  }
  uint16_t U16(size_t recordStart) {
    Need(2, recordStart);
    uint16_t v = Le16(file_.data() + pos_);
    pos_ += 2;
    return v;
  }
  // Copies n bytes as they are, zero bytes included; cutting a name at a zero is left to the
  // caller.
  std::string Take(size_t n, size_t recordStart) {
    Need(n, recordStart);
    std::string bytes(reinterpret_cast<const char*>(file_.data() + pos_), n);
    pos_ += n;
    return bytes;
  }
  [[noreturn]] void Fail(size_t at, const std::string& what) const {
    throw ToolError(path_ + ": damaged: " + what + " at byte " + std::to_string(at));
  }

 private:
  void Need(size_t n, size_t recordStart) const {
    // Written as a subtraction so that a large n cannot overflow a sum. It cannot wrap, since pos_
    // moves forward only after this check has passed and so never exceeds the size.
    if (file_.size() - pos_ < n) {
      Fail(recordStart, "the record is cut short by the end of the file (" + std::to_string(file_.size()) + " bytes)");
    }
  }
  const Bytes& file_;
  const std::string& path_;
  size_t pos_ = 0;
};

// Reads the command items of a record; returns the tag byte read last.
uint8_t ReadItems(Reader& in, size_t start, uint8_t cmdNum, uint8_t lastTag, PhyRecord& record) {
  // cmdNum counts item slots, not commands. With cmdNum 0 the loop does not run and the record's
  // own tag is returned, which lets DecodePhy go on to the next record.
  for (unsigned i = 0; i < cmdNum; ++i) {
    size_t itemStart = in.Pos();
    lastTag = in.U8(start);
    // A slot with another tag takes up just that one byte, with no length or value behind it. Of
    // two slots, a 0 byte followed by a command gives skippedSlots 1 and one command.
    if (lastTag != kTagDiagCmd) {
      ++record.skippedSlots;
      continue;
    }
    uint16_t length = in.U16(start);
    if (length > kMaxCmdLen) {
      in.Fail(itemStart, "a command of " + std::to_string(length) + " bytes (the library accepts at most " +
                             std::to_string(kMaxCmdLen) + ")");
    }
    record.commands.push_back(in.Take(length, start));
  }
  return lastTag;
}

// Called before ReadItems, so that a count over the limit is reported as such and not as whatever
// its items run into.
void CheckCmdNum(Reader& in, size_t start, uint8_t cmdNum) {
  if (cmdNum > kMaxCmdNum) {
    in.Fail(start, "a record of " + std::to_string(cmdNum) + " commands (the library accepts at most " +
                       std::to_string(kMaxCmdNum) + ")");
  }
}

void PutRecord(Bytes& out, const PhyRecord& r) {
  // The count has one byte in the file; ReadPhyText and CheckCmdNum both hold it to kMaxCmdNum.
  uint8_t cmdNum = static_cast<uint8_t>(r.commands.size());
  if (r.bitmapForm) {
    out.push_back(kTagDevStateBitmap);
    // The length covers the count byte and the two bytes of the bitmap, 3 in all. The commands are
    // not part of it; they follow as items with their own tags and lengths.
    PutLe16(out, kMaxBitmapTlvLen);
    out.push_back(cmdNum);
    PutLe16(out, r.bitmap);
  } else {
    out.push_back(kTagDevStateName);
    // One more than the name for the count byte in front of it: a key of 7 bytes gets length 8. No
    // terminator is written, as the length ends the name.
    PutLe16(out, static_cast<uint16_t>(1 + r.name.size()));
    out.push_back(cmdNum);
    out.insert(out.end(), r.name.begin(), r.name.end());
  }
  for (const std::string& cmd : r.commands) {
    out.push_back(kTagDiagCmd);
    PutLe16(out, static_cast<uint16_t>(cmd.size()));
    out.insert(out.end(), cmd.begin(), cmd.end());
  }
}

// True when `key` is a device name of the state table followed by a state word.
bool IsDeviceStateKey(const std::string& key) {
  for (const char* device : kDeviceNames) {
    size_t n = std::strlen(device);
    // A device that matches without a fitting state word does not end the search, since another
    // device name may begin with the same letters.
    if (key.compare(0, n, device) != 0) continue;
    for (const char* state : kStateWords) {
      if (key.compare(n, std::string::npos, state) == 0) return true;
    }
  }
  return false;
}

// The full set of keys IsDeviceStateKey accepts, used to suggest the nearest one for a misspelt
// key.
std::vector<std::string> DeviceStateKeys() {
  std::vector<std::string> keys;
  for (const char* device : kDeviceNames) {
    for (const char* state : kStateWords) keys.push_back(std::string(device) + state);
  }
  return keys;
}

void PhyWarnings(const PhyComCfg& config, const std::string& path, int versionLine, std::vector<std::string>& warn) {
  bool names = config.version == kVersionNameKeys;
  bool bitmaps = config.version == kVersionBitmapKeys;
  // For such a version both flags are false, so the tests for the wrong sort of key below stay
  // silent and the records are still checked for their form.
  if (!names && !bitmaps) {
    warn.push_back(At(path, versionLine) + ": warning: version " + Hex(config.version, 2) +
                   ": the library gives no command key for it (0xF1 name keys, 0xF2 bitmap keys), so no command is "
                   "ever sent");
  }
  std::map<std::string, int> seen;
  for (const PhyRecord& r : config.records) {
    std::string head = At(path, r.line) + ": warning: ";
    // The chain gives a record at most one warning about its key, the sort of key before its
    // content. The check for a repeated key stands apart and can add a second.
    if (r.bitmapForm && names) {
      warn.push_back(head +
                     "a bitmap record in a version 0xF1 file: keys are device name and state, it is never "
                     "looked up");
    } else if (!r.bitmapForm && bitmaps) {
      warn.push_back(head +
                     "a name record in a version 0xF2 file: keys are the device-state bitmap, it is never "
                     "looked up");
    } else if (!r.bitmapForm && !IsDeviceStateKey(r.name)) {
      warn.push_back(head + "the key " + Quoted(r.name) +
                     " is not a device name followed by a state word (in, OPEN, out, FOLDED)" +
                     NearestName(r.name, DeviceStateKeys()));
    } else if (r.bitmapForm && (r.bitmap >> kDeviceCount) != 0) {
      // Shifting out the bits that have a device leaves only those without one.
      warn.push_back(head + "the key " + Hex(r.bitmap, 4) + " sets bits of unused device slots (" +
                     std::to_string(kDeviceCount) + "-15): no device state produces it, it is never looked up");
    }
    // The map keeps the line of the first record with a key, so a third one also names that line.
    auto [it, fresh] = seen.emplace(r.Key(), r.line);
    if (!fresh) {
      warn.push_back(head + "the key " + Quoted(r.Key()) + " repeats line " + std::to_string(it->second) +
                     ": the library keeps only this record's commands");
    }
  }
}

}  // namespace

// The bitmap in decimal, so 0x0010 gives "16". PhyWarnings and PhyText find repeated keys by
// comparing this text.
std::string PhyRecord::Key() const { return bitmapForm ? std::to_string(bitmap) : name; }

std::string BitmapWords(uint16_t bitmap) {
  // Without this, no bit would give an empty text, and 'bitmap' needs at least one word after it.
  if (bitmap == 0) return "0";
  std::string words;
  for (size_t bit = 0; bit < kDeviceCount; ++bit) {
    if (bitmap & (1u << bit)) words += std::string(words.empty() ? "" : " ") + kDeviceNames[bit];
  }
  // The bits above the named devices are gathered in one number, so that a decoded bitmap is
  // printed without losing them.
  unsigned unnamed = bitmap & ~((1u << kDeviceCount) - 1);
  if (unnamed != 0) words += (words.empty() ? "" : " ") + Hex(unnamed, 4);
  return words;
}

PhyComCfg ReadPhyText(const std::string& path, std::vector<std::string>* diagnostics) {
  std::vector<std::string> lines = ReadLines(path);
  // The header tag is fixed here, as no statement sets it. The header length stays 0, since
  // EncodePhy works it out from the records.
  PhyComCfg config{0, kPhyHeaderTag, 0, {}, 0, 0};
  // Two marks, as they differ after an error: versionSeen also stops the complaint about a missing
  // first 'version' from being repeated, while versionLine is set only by a real 'version'
  // statement. One that comes late is therefore still read and not taken for a second.
  bool versionSeen = false;
  int versionLine = 0;
  auto readLine = [&](size_t i, const std::string& where) {
    std::vector<Word> words = SplitWords(lines[i], where);
    if (words.empty()) return;
    const std::string& keyword = words[0].text;
    if (!versionSeen && keyword != "version") {
      versionSeen = true;  // said once, not again for every line after
      throw ToolError(where + ": the first statement must be 'version'");
    }
    if (keyword == "version") {
      if (versionLine != 0) throw ToolError(where + ": a second 'version'");
      versionSeen = true;
      // Set before the value is checked, so a 'version' with a bad value still counts as the one
      // allowed, and later warnings can point to its line.
      versionLine = static_cast<int>(i + 1);
      if (words.size() != 2) throw ToolError(where + ": 'version' takes one byte value");
      config.version = static_cast<uint8_t>(ParseInt(words[1].text, 0, 255, "version", where));
    } else if (keyword == "bitmap") {
      if (words.size() < 2) throw ToolError(where + ": 'bitmap' needs device names or a number");
      // In place before its words are read: an unknown word leaves a record
      // for the commands after it, not an error on each of them.
      config.records.push_back(PhyRecord{true, 0, "", {}, 0, static_cast<int>(i + 1)});
      // The words are combined with OR, so their order does not matter and a device named twice
      // changes nothing.
      for (size_t w = 1; w < words.size(); ++w) config.records.back().bitmap |= BitOf(words[w].text, where);
    } else if (keyword == "name") {
      if (words.size() != 2) throw ToolError(where + ": 'name' takes one word, the key");
      std::string name = CheckedBytes(words[1], kPhyMaxNameBytes, "the name", where);
      // DecodePhy ends a name at its first zero byte, so such a key would not come back as
      // written.
      if (name.empty() || name.find('\0') != std::string::npos) {
        throw ToolError(where + ": a name must be non-empty and hold no zero byte");
      }
      config.records.push_back(PhyRecord{false, 0, name, {}, 0, static_cast<int>(i + 1)});
    } else if (keyword == "cmd") {
      if (config.records.empty()) throw ToolError(where + ": 'cmd' before any 'bitmap' or 'name' record");
      if (words.size() != 2) throw ToolError(where + ": 'cmd' takes one word (quote a command with blanks)");
      std::vector<std::string>& commands = config.records.back().commands;
      // Testing for equality is enough, as commands are added one at a time.
      if (commands.size() == kMaxCmdNum) {
        throw ToolError(where + ": more than " + std::to_string(kMaxCmdNum) + " commands in one record");
      }
      commands.push_back(CheckedBytes(words[1], kMaxCmdLen, "the command", where));
    } else {
      throw ToolError(where + ": unknown statement '" + keyword + "' (version, bitmap, name, cmd)" +
                      NearestName(keyword, {"version", "bitmap", "name", "cmd"}));
    }
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string where = At(path, static_cast<int>(i + 1));
    // With diagnostics an error costs only its own line, and what earlier lines put into config
    // stays, so one run can report errors on several lines.
    try {
      readLine(i, where);
    } catch (const ToolError& e) {
      if (diagnostics == nullptr) throw;
      diagnostics->push_back(ErrorDiagnostic(e, where));
    }
  }
  if (!versionSeen) {
    ToolError none(path + ": no 'version' statement");
    if (diagnostics == nullptr) throw none;
    diagnostics->push_back(path + ": error: no 'version' statement");
  }
  // Needs the finished list of records, as repeated keys show only across lines. Without
  // diagnostics no warnings are worked out.
  if (diagnostics != nullptr) PhyWarnings(config, path, versionLine, *diagnostics);
  return config;
}

Bytes EncodePhy(const PhyComCfg& config, const std::string& source) {
  // The two zeros hold the place of the length, which is known only once the records have been
  // written.
  Bytes out{config.version, config.headerTag, 0, 0};
  for (const PhyRecord& record : config.records) PutRecord(out, record);
  // The header's own 4 bytes are not counted.
  size_t length = out.size() - kHeaderSize;
  if (length > 0xFFFF) {
    throw ToolError(source + ": the records take " + std::to_string(length) +
                    " bytes, more than the header length field holds (65535)");
  }
  // Low byte first: a length of 300 (0x012C) is stored as 2C 01.
  out[2] = static_cast<uint8_t>(length & 0xFF);
  out[3] = static_cast<uint8_t>(length >> 8);
  return out;
}

PhyComCfg DecodePhy(const Bytes& file, const std::string& path) {
  Reader in(file, path);
  if (file.size() < kHeaderSize) {
    in.Fail(0, "a file of " + std::to_string(file.size()) + " bytes, shorter than the 4-byte header");
  }
  // Braces evaluate their elements from left to right, so the reads follow the file: version, tag,
  // length. The length read is only kept for PhyText; the loop below runs to the end of the data
  // whatever it says.
  PhyComCfg config{in.U8(0), in.U8(0), in.U16(0), {}, 0, file.size()};
  while (!in.AtEnd()) {
    size_t start = in.Pos();
    uint8_t tag = in.U8(start);
    // For a tag that starts no record this stays the tag itself, and the test at the end of the
    // loop decides whether reading goes on.
    uint8_t lastTag = tag;
    if (tag == kTagDevStateBitmap) {
      // Only the upper limit is checked. The count and the bitmap are read as three bytes even
      // when the length says fewer.
      uint16_t length = in.U16(start);
      if (length > kMaxBitmapTlvLen) {
        in.Fail(start, "a bitmap record of length " + std::to_string(length) + " (the library accepts at most 3)");
      }
      uint8_t cmdNum = in.U8(start);
      PhyRecord record{true, in.U16(start), "", {}, 0, 0};
      CheckCmdNum(in, start, cmdNum);
      lastTag = ReadItems(in, start, cmdNum, lastTag, record);
      config.records.push_back(record);
    } else if (tag == kTagDevStateName) {
      uint16_t length = in.U16(start);
      if (length > kPhyMaxNameBytes + 1) {
        in.Fail(start, "a name record of length " + std::to_string(length) + " (the library accepts at most 129)");
      }
      // Here the length does decide how much is read: the count byte and the name together.
      std::string value = in.Take(length, start);
      // A record of length 0 has not even a count byte; it becomes an empty name without commands.
      uint8_t cmdNum = value.empty() ? 0 : static_cast<uint8_t>(value[0]);
      std::string name = value.empty() ? "" : value.substr(1);
      // Without a zero byte find gives npos, and substr then takes the whole name.
      PhyRecord record{false, 0, name.substr(0, name.find('\0')), {}, 0, 0};
      CheckCmdNum(in, start, cmdNum);
      lastTag = ReadItems(in, start, cmdNum, lastTag, record);
      config.records.push_back(record);
    }
    // The library goes on only while the tag byte it read last is 2, 3 or 4
    // (a command tag at record level is a single byte it skips).
    if (lastTag != kTagDevStateName && lastTag != kTagDiagCmd && lastTag != kTagDevStateBitmap) {
      // Points just behind the tag that ended the reading. It stays 0 when that tag is the last
      // byte, as nothing is then left unread.
      if (!in.AtEnd()) config.stopOffset = in.Pos();
      break;
    }
  }
  return config;
}

std::string PhyText(const PhyComCfg& config) {
  std::string kind = config.version == kVersionNameKeys     ? "name keys"
                     : config.version == kVersionBitmapKeys ? "bitmap keys"
                                                            : "a version the library gives no keys for";
  // The header's tag and length appear only in the note, so they are not carried over when the
  // text is read again.
  std::string text = "version " + Hex(config.version, 2) + "  # " + kind + "; header tag " +
                     std::to_string(config.headerTag) + ", header length " + std::to_string(config.headerLength) + "\n";
  std::map<std::string, bool> seen;
  for (const PhyRecord& r : config.records) {
    std::string comment = r.bitmapForm ? "key \"" + r.Key() + "\"" : "";
    // The look-up adds a missing key with false, so the first record of a key gets no note.
    if (seen[r.Key()]) comment += std::string(comment.empty() ? "" : "; ") + "replaces an earlier record's commands";
    seen[r.Key()] = true;
    text += (r.bitmapForm ? "bitmap " + BitmapWords(r.bitmap) : "name " + AsWord(r.name)) +
            (comment.empty() ? "" : "  # " + comment) + "\n";
    for (const std::string& cmd : r.commands) text += "  cmd " + AsWord(cmd) + "\n";
    if (r.skippedSlots > 0) {
      text += "  # " + std::to_string(r.skippedSlots) + " item slot(s) without the command tag, skipped\n";
    }
  }
  // With the ending tag at byte 10 of a 20-byte file, stopOffset is 11: the note names byte 10 and
  // counts 20 - 11 = 9 bytes as not read.
  if (config.stopOffset != 0) {
    text += "# the library stops at the tag at byte " + std::to_string(config.stopOffset - 1) +
            " (not 2, 3 or 4): the " + std::to_string(config.fileSize - config.stopOffset) +
            " byte(s) after it are not read\n";
  }
  return text;
}

}  // namespace kvsim
