/*
 * Turns a tree of values into JSON text. Numbers and booleans already hold their final text from
 * construction, so Write copies them out, while strings are escaped only when written. Dump and
 * Line both run the same recursive Write, which tells the two layouts apart by the sign of its
 * depth.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

#include "Text.h"

namespace kvsim {
namespace {

void WriteString(std::string& out, const std::string& text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = Utf8Length(text, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || n == 0) {
      // Six characters and the terminating zero fit in the 8 bytes.
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
      // Utf8Length may have given 0 here, and the loop would then stay on this byte for good.
      n = 1;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  out += '"';
}

}  // namespace

Json Json::Number(double number) {
  if (!std::isfinite(number)) return Json();
  Json json(Kind::kNumber);
  json.text_ = Format("%.6g", number);
  return json;
}

Json Json::Exact(double number) {
  if (!std::isfinite(number)) return Json();
  Json json(Kind::kNumber);
  json.text_ = Format("%.17g", number);
  return json;
}

// A key set again gets its new value at its old place, so the order of the output does not change.
Json& Json::Set(const std::string& key, Json value) {
  for (auto& member : members_) {
    if (member.first == key) {
      member.second = std::move(value);
      return *this;
    }
  }
  members_.emplace_back(key, std::move(value));
  return *this;
}

Json& Json::Push(Json value) {
  members_.emplace_back("", std::move(value));
  return *this;
}

std::string Json::Dump() const {
  std::string out;
  Write(out, 0);
  return out + "\n";
}

std::string Json::Line() const {
  std::string out;
  Write(out, -1);
  return out + "\n";
}

void Json::Write(std::string& out, int depth) const {
  switch (kind_) {
    case Kind::kNull:
      out += "null";
      return;
    case Kind::kString:
      WriteString(out, text_);
      return;
    case Kind::kBool:
    case Kind::kNumber:
      out += text_;
      return;
    case Kind::kArray:
    case Kind::kObject:
      break;
  }
  bool object = kind_ == Kind::kObject;
  if (members_.empty()) {
    out += object ? "{}" : "[]";
    return;
  }
  bool lines = depth >= 0;
  out += object ? "{" : "[";
  std::string indent = lines ? "\n" + std::string(static_cast<size_t>(depth + 1) * 2, ' ') : "";
  for (size_t i = 0; i < members_.size(); ++i) {
    // On one line the indent is empty and a blank parts the members, giving "[1, 2]"; over several
    // lines the indent brings the line break itself.
    out += (i == 0 || lines ? "" : " ") + indent;
    if (object) {
      WriteString(out, members_[i].first);
      out += ": ";
    }
    members_[i].second.Write(out, lines ? depth + 1 : -1);
    out += i + 1 < members_.size() ? "," : "";
  }
  if (lines) out += "\n" + std::string(static_cast<size_t>(depth) * 2, ' ');
  out += object ? "}" : "]";
}

// Members are written in the order they are set, so what a command adds later comes after these
// two.
Json JsonDocument(const std::string& command) {
  Json doc = Json::Object();
  doc.Set("version", kJsonVersion);
  doc.Set("command", command);
  return doc;
}

}  // namespace kvsim
