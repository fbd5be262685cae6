// Failures of the tool. Every bad input throws a ToolError whose text names
// the file (and line or byte offset) at fault; main() prints it and exits
// non-zero. A UsageError is a bad command line.
#ifndef KVRIL_TOOLS_SIM_ERROR_H
#define KVRIL_TOOLS_SIM_ERROR_H

#include <stdexcept>
#include <string>

namespace kvsim {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& what) : std::runtime_error(what) {}
};

class UsageError : public ToolError {
 public:
  explicit UsageError(const std::string& what) : ToolError(what) {}
};

// "file:line" for messages about a text file.
inline std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line); }

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_ERROR_H
