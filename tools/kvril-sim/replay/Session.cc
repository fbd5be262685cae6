/*
 * Sets up one run: exports the host directories as environment variables, loads the library, hooks
 * its log, then applies the bind and property options in that order. HostIn prepares a host layout
 * for the constructor to export. Afterwards the session passes property access through to the
 * library and hands out captured log lines with the work directory masked.
 */
#include "Session.h"

#include <cstdlib>

#include "Error.h"

namespace kvsim {
namespace {

void SetVariable(const char* name, const std::string& value) {
  // An empty value removes the variable, so one inherited from the caller's environment does not
  // reach the library.
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is never scanned again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

HostSetup HostIn(const WorkDir& work) {
  HostSetup host;
  host.custRoot = work.MakeDir("cloud");
  host.cfgDirs = work.MakeDir("cfg/0");
  host.deviceRoot = work.MakeDir("root");
  return host;
}

Session::Session(const Args& args, const HostSetup& host, const std::string& work) : work_(work) {
  SetVariable("KVRIL_PROPERTY_FILE", host.propertyFile);
  SetVariable("KVRIL_CUST_ROOT", host.custRoot);
  SetVariable("KVRIL_CFG_DIRS", host.cfgDirs);
  SetVariable("KVRIL_DEVICE_ROOT", host.deviceRoot);
  library_ = std::make_unique<Library>(args.Has("lib") ? args.Get("lib") : Library::DefaultPath());
  AttachRadioLog(*library_, args.Has("log") ? RadioLogMode::kKeep : RadioLogMode::kSilent);
  properties_ = BindProperties(*library_);
  for (const std::string& symbol : args.All("bind")) library_->Symbol(symbol.c_str());
  for (const std::string& assignment : args.All("prop")) {
    // Splits at the first '=', so A=B=C sets A to B=C and A= sets an empty value; =B is refused
    // for lack of a name.
    size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("--prop needs NAME=VALUE, not '" + assignment + "'");
    SetProperty(assignment.substr(0, eq), assignment.substr(eq + 1));
  }
}

std::string Session::GetProperty(const std::string& name) const {
  // Room for 91 characters and the terminating zero.
  char value[92] = {};
  properties_.get(name.c_str(), value, "");
  return value;
}

void Session::SetProperty(const std::string& name, const std::string& value) const {
  if (properties_.set(name.c_str(), value.c_str()) != 0) {
    throw ToolError("cannot set property " + name + " to '" + value + "' (at most 91 characters)");
  }
}

std::vector<LogLine> Session::TakeLog() const {
  std::vector<LogLine> lines = TakeRadioLog();
  for (LogLine& line : lines) ReplaceAll(line.text, work_, "<work>");
  return lines;
}

std::vector<OptionSpec> LibraryOptions() {
  return {
      {"lib", "PATH", "the library to load (default: <kvril-sim dir>/../lib/libkvril.so)"},
      {"log", "", "show the library's radio log lines where they are written"},
      {"prop", "NAME=VALUE", "set a system property before the run (repeatable)"},
      // Binds one more symbol as the daemon would; lets tests see a missing
      // signature fail.
      {"bind", "SYMBOL", ""},
  };
}

}  // namespace kvsim
