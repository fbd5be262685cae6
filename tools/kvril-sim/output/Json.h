// A JSON value as kvril-sim's --json output writes it: objects keep their
// keys in insertion order, so the output reads in a stable, documented order.
// Strings are byte strings; bytes that are not valid UTF-8 are written as
// \u00XX escapes of each byte, so that the output is always valid JSON.
#ifndef KVRIL_TOOLS_SIM_JSON_H
#define KVRIL_TOOLS_SIM_JSON_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvsim {

class Json {
 public:
  Json() : kind_(Kind::kNull) {}
  // Implicit, so that Set and Push take plain values.
  Json(const char* text) : kind_(Kind::kString), text_(text) {}
  Json(std::string text) : kind_(Kind::kString), text_(std::move(text)) {}
  Json(long long number) : kind_(Kind::kNumber), text_(std::to_string(number)) {}
  Json(int number) : Json(static_cast<long long>(number)) {}
  Json(size_t number) : kind_(Kind::kNumber), text_(std::to_string(number)) {}
  Json(unsigned number) : kind_(Kind::kNumber), text_(std::to_string(number)) {}
  Json(bool flag) : kind_(Kind::kBool), text_(flag ? "true" : "false") {}

  // A number as "%.6g", null where it is not finite (a figure with nothing
  // to measure).
  static Json Number(double number);
  // A number with 17 significant digits, which read back to the same
  // double; null where it is not finite.
  static Json Exact(double number);
  static Json Object() { return Json(Kind::kObject); }
  static Json Array() { return Json(Kind::kArray); }

  // For an object: sets `key` (appended on first use). Returns *this.
  Json& Set(const std::string& key, Json value);
  // For an array: appends. Returns *this.
  Json& Push(Json value);
  bool Empty() const { return members_.empty(); }

  // The text, indented by two spaces a level, ending in a newline.
  std::string Dump() const;
  // The text on one line ("{"a": [1, 2]}"), ending in a newline.
  std::string Line() const;

 private:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  explicit Json(Kind kind) : kind_(kind) {}
  // `depth` < 0: on one line.
  void Write(std::string& out, int depth) const;

  Kind kind_;
  std::string text_;
  std::vector<std::pair<std::string, Json>> members_;  // keys empty in an array
};

// The version of every --json document's shape ("version" at its top).
inline constexpr int kJsonVersion = 2;

// An object {"version": kJsonVersion, "command": name} to which a command adds its data.
Json JsonDocument(const std::string& command);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_JSON_H
