// JSON text read into a tree, for files the tool writes and reads back
// (tune's shard outcomes). Numbers are kept as doubles: what the tool
// writes with 17 significant digits reads back to the same double.
//
// Ownership: a JsonValue owns its members.
#ifndef KVRIL_TOOLS_SIM_JSONTEXT_H
#define KVRIL_TOOLS_SIM_JSONTEXT_H

#include <string>
#include <utility>
#include <vector>

namespace kvsim {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool flag = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;                             // of an array
  std::vector<std::pair<std::string, JsonValue>> members;  // of an object, in order

  // The member `key` of an object; a ToolError naming `where` when there is
  // none or this is not an object.
  const JsonValue& At(const std::string& key, const std::string& where) const;
};

// One JSON document; a ToolError naming `where` and the byte for bad text.
JsonValue ParseJson(const std::string& text, const std::string& where);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_JSONTEXT_H
