/*
 * Sorts the lines a builder collected by the source line named in their text, prints them all to
 * stderr, then decides whether the build goes on. The decision is a throw or a plain return, so a
 * builder has to call it before it writes its target. A line that contains kError counts as an
 * error, any other as a warning.
 */
#include "BuilderDiagnostics.h"

#include <algorithm>
#include <iostream>

#include "Error.h"

namespace kvsim {
namespace {

constexpr char kError[] = ": error: ";

// The LINE of "FILE:LINE: error|warning: ...", 0 without one.
long DiagnosticLine(const std::string& diagnostic) {
  size_t end = diagnostic.find(kError);
  if (end == std::string::npos) end = diagnostic.find(": warning: ");
  // In "a.txt:12: error: x" the marker starts at 8, the colon before it is at 5, and "12" lies
  // between.
  size_t begin = end == std::string::npos || end == 0 ? std::string::npos : diagnostic.rfind(':', end - 1);
  if (begin == std::string::npos || begin + 1 >= end) return 0;
  std::string digits = diagnostic.substr(begin + 1, end - begin - 1);
  // Nine digits fit even a 32-bit long, so stol cannot throw.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stol(digits);
}

std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what + "(s)"; }

}  // namespace

void ReportDiagnostics(std::vector<std::string> diagnostics, const Args& args, const std::string& target) {
  // In line order, as compilers list them; checks that run after the whole
  // file is read add theirs last.
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const std::string& a, const std::string& b) { return DiagnosticLine(a) < DiagnosticLine(b); });
  for (const std::string& diagnostic : diagnostics) std::cerr << diagnostic << "\n";
  size_t errors = static_cast<size_t>(std::count_if(diagnostics.begin(), diagnostics.end(), [](const std::string& d) {
    return d.find(kError) != std::string::npos;
  }));
  size_t warnings = diagnostics.size() - errors;
  if (errors > 0) {
    throw ToolError(Count(errors, "error") + (warnings > 0 ? ", " + Count(warnings, "warning") : "") + ": " + target +
                    " not written");
  }
  if (warnings > 0 && args.Has("strict"))
    throw ToolError(Count(warnings, "warning") + " with --strict: " + target + " not written");
}

}  // namespace kvsim
