// Failures of the tool. Every bad input throws a ToolError whose text names
// the file (and line or byte offset) at fault; main() prints it and exits
// with its status (2 unless the command gives another). A UsageError is a
// bad command line and exits 2.
#ifndef KVRIL_TOOLS_SIM_ERROR_H
#define KVRIL_TOOLS_SIM_ERROR_H

#include <stdexcept>
#include <string>

namespace kvsim {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& what, int status = 2) : std::runtime_error(what), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

class UsageError : public ToolError {
 public:
  explicit UsageError(const std::string& what) : ToolError(what) {}
};

// "file:line" for messages about a text file.
inline std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// The error of one line, "WHERE: message", as a compiler prints it:
// "WHERE: error: message".
inline std::string ErrorDiagnostic(const ToolError& e, const std::string& where) {
  std::string text = e.what();
  if (text.compare(0, where.size() + 2, where + ": ") != 0) return where + ": error: " + text;
  return text.insert(where.size() + 2, "error: ");
}

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_ERROR_H
