/*
 * Parses JSON text by recursive descent into a tree of JsonValue. ParseJson runs a Reader over the
 * text once; Value looks at the next byte and calls Object, Array or String, and the first two
 * call Value again for what they hold. The methods share one cursor, at_, which each leaves just
 * behind what it has read. The first error throws a ToolError with the cursor's place, so a caller
 * gets a whole tree or none.
 */
#include "JsonText.h"

#include <cstdlib>
#include <cstring>

#include "Error.h"

namespace kvsim {
namespace {

class Reader {
 public:
  Reader(const std::string& text, const std::string& where) : text_(text), where_(where) {}

  JsonValue Document() {
    JsonValue value = Value();
    Space();
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ToolError(where_ + ": not valid JSON at byte " + std::to_string(at_ + 1) + ": " + what);
  }

  void Space() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr) ++at_;
  }

  // Blanks are skipped even when c does not follow, so a failed Take may still move the cursor,
  // but only up to the next token.
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }

  // The byte behind the word is not looked at: in "nullx" the x is left over and fails in the
  // caller, as text after the value or a missing separator.
  bool Word(const char* word) {
    size_t n = std::strlen(word);
    if (text_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }

  JsonValue Value() {
    Space();
    if (at_ == text_.size()) Fail("expected a value");
    JsonValue v;
    char c = text_[at_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      v.kind = JsonValue::Kind::kString;
      v.text = String();
    } else if (Word("null")) {
      v.kind = JsonValue::Kind::kNull;
    } else if (Word("true")) {
      v.kind = JsonValue::Kind::kBool;
      v.flag = true;
    } else if (Word("false")) {
      // The flag keeps its default, false.
      v.kind = JsonValue::Kind::kBool;
    } else {
      const char* start = text_.c_str() + at_;
      char* end = nullptr;
      v.number = std::strtod(start, &end);
      // strtod leaves end at start when it finds no number, so a stray byte such as ']' in "[1,]"
      // ends here.
      if (end == start) Fail("expected a value");
      v.kind = JsonValue::Kind::kNumber;
      at_ += static_cast<size_t>(end - start);
    }
    return v;
  }

  JsonValue Object() {
    JsonValue v;
    v.kind = JsonValue::Kind::kObject;
    Expect('{');
    if (Take('}')) return v;
    do {
      Space();
      // Checked again after each comma, so "{"a":1,}" fails for want of a key.
      if (at_ == text_.size() || text_[at_] != '"') Fail("expected a key");
      std::string key = String();
      Expect(':');
      v.members.emplace_back(key, Value());
    } while (Take(','));
    Expect('}');
    return v;
  }

  JsonValue Array() {
    JsonValue v;
    v.kind = JsonValue::Kind::kArray;
    Expect('[');
    if (Take(']')) return v;
    do {
      v.items.push_back(Value());
    } while (Take(','));
    Expect(']');
    return v;
  }

  // A string; \u escapes of code points up to U+00FF only, as the tool
  // writes bytes.
  std::string String() {
    std::string out;
    // Steps over the opening quote, which both callers have already seen at the cursor.
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte leaves the loop with the cursor at the end, so the check
      // below reports an unended string.
      if (at_ == text_.size()) break;
      char e = text_[at_++];
      const char* simple = std::strchr("\"\\/bfnrt", e);
      if (e == 'u' && at_ + 4 <= text_.size()) {
        long code = std::strtol(text_.substr(at_, 4).c_str(), nullptr, 16);
        if (code > 0xff) Fail("a \\u escape beyond U+00FF");
        out += static_cast<char>(code);
        at_ += 4;
      } else if (simple != nullptr && e != '\0') {
        out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
      } else {
        Fail("a bad escape");
      }
    }
    if (at_ == text_.size()) Fail("the string does not end");
    ++at_;
    return out;
  }

  const std::string& text_;
  const std::string& where_;
  size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::At(const std::string& key, const std::string& where) const {
  // Where a key occurs twice, the first member is returned; Object keeps both.
  for (const auto& member : members) {
    if (member.first == key) return member.second;
  }
  throw ToolError(where + ": no \"" + key + "\"");
}

JsonValue ParseJson(const std::string& text, const std::string& where) { return Reader(text, where).Document(); }

}  // namespace kvsim
