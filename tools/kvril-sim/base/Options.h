// Command-line options of one subcommand: "--name value", "--name=value" or
// a flag "--name", plus positional arguments. Unknown options, missing
// values and a wrong number of arguments are UsageErrors.
#ifndef KVRIL_TOOLS_SIM_OPTIONS_H
#define KVRIL_TOOLS_SIM_OPTIONS_H

#include <map>
#include <string>
#include <vector>

namespace kvsim {

struct OptionSpec {
  std::string name;       // without the leading "--"
  std::string valueName;  // empty for a flag
  std::string help;       // empty for an option that --help does not show
  char letter = 0;        // a flag's one-letter form ("-v"), 0 for none
  // The value only as "--name=VALUE"; "--name" alone is given with "".
  bool optionalValue = false;
};

struct CommandSpec {
  std::string name;      // "run", "ons build", ...
  std::string synopsis;  // the arguments, as --help shows them
  std::string summary;   // one line
  std::string details;   // further paragraphs, may be empty
  std::vector<OptionSpec> options;
  size_t minArgs;
  size_t maxArgs;
  // Command lines with what each does, one pair a line: "ARGS  # what".
  std::vector<std::string> examples = {};
};

// What every command that loads the library says of the environment.
extern const char kLibraryEnvironment[];

class Args {
 public:
  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  // The last value given for the option, or `def`.
  std::string Get(const std::string& name, const std::string& def = "") const;
  // Every value given for the option, in order.
  std::vector<std::string> All(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return positional_; }
  bool Help() const { return help_; }

 private:
  friend Args ParseArgs(const CommandSpec& usage, const std::vector<std::string>& argv);
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> positional_;
  bool help_ = false;
};

Args ParseArgs(const CommandSpec& usage, const std::vector<std::string>& argv);
// The names of the options --help shows ("--json", "-v"), for completion.
std::vector<std::string> ShownOptionNames(const CommandSpec& usage);
// The environment the command's runs depend on, "" for none.
std::string EnvironmentText(const CommandSpec& usage);
std::string HelpText(const CommandSpec& usage);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_OPTIONS_H
