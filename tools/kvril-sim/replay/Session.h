// One run against the library: sets the four host variables, loads the
// library, routes its radio log, and applies the --prop and --bind options.
//
// The host variables are set before dlopen. Each is pointed at a directory
// of the run (empty when the run supplies nothing), so that nothing outside
// the run is read.
// Ownership: the Session owns the loaded library; the bound functions are
// valid while it lives.
#ifndef KVRIL_TOOLS_SIM_SESSION_H
#define KVRIL_TOOLS_SIM_SESSION_H

#include <memory>
#include <string>
#include <vector>

#include "Api.h"
#include "Library.h"
#include "Options.h"
#include "RadioLog.h"
#include "WorkDir.h"

namespace kvsim {

struct HostSetup {
  std::string propertyFile;  // KVRIL_PROPERTY_FILE; empty leaves it unset
  std::string custRoot;      // KVRIL_CUST_ROOT
  std::string cfgDirs;       // KVRIL_CFG_DIRS, field i is slot i
  std::string deviceRoot;    // KVRIL_DEVICE_ROOT
};

// A host laid out in `work`: cloud root "cloud", configuration directory
// "cfg/0", device root "root", no property file. The directories exist.
HostSetup HostIn(const WorkDir& work);

// The options of every subcommand that loads the library, which a Session
// applies.
std::vector<OptionSpec> LibraryOptions();

class Session : public LogSource {
 public:
  // `work` is the directory that log lines show as "<work>".
  Session(const Args& args, const HostSetup& host, const std::string& work);

  const Library& Lib() const { return *library_; }
  std::string GetProperty(const std::string& name) const;
  void SetProperty(const std::string& name, const std::string& value) const;
  // The log lines written since the last call, the work directory shown as
  // "<work>"; empty unless --log was given (without it liblog's threshold
  // stands above every line, so none is even formatted).
  std::vector<LogLine> TakeLog() const override;

 private:
  std::unique_ptr<Library> library_;
  PropertyApi properties_;
  std::string work_;
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_SESSION_H
