#include "BuilderWarnings.h"

#include <algorithm>
#include <iostream>

#include "Error.h"

namespace kvsim {
namespace {

// The LINE of "FILE:LINE: warning: ...", 0 without one.
long WarningLine(const std::string& warning) {
  size_t end = warning.find(": warning: ");
  size_t begin = end == std::string::npos ? std::string::npos : warning.rfind(':', end - 1);
  if (begin == std::string::npos || begin + 1 >= end) return 0;
  std::string digits = warning.substr(begin + 1, end - begin - 1);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stol(digits);
}

}  // namespace

void StopOnWarnings(std::vector<std::string> warnings, const Args& args, const std::string& target) {
  // In line order, as compilers list them; checks that run after the whole
  // file is read add theirs last.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const std::string& a, const std::string& b) { return WarningLine(a) < WarningLine(b); });
  for (const std::string& warning : warnings) std::cerr << warning << "\n";
  if (!warnings.empty() && args.Has("strict")) {
    throw ToolError(std::to_string(warnings.size()) + " warning(s) with --strict: " + target + " not written");
  }
}

}  // namespace kvsim
