/*
 * Parses the arguments of one subcommand and renders its help text, both driven by the same
 * CommandSpec, so an option in the spec is accepted and listed without further code. ParseArgs
 * walks the arguments once from left to right, files each under its option or with the
 * positionals, and throws a UsageError at the first that does not fit. An option with an empty
 * help text still parses but is left out of the help, the name list and the suggestions. The
 * environment section appears for commands that have a "lib" option.
 */
#include "Options.h"

#include "Error.h"
#include "Text.h"

namespace kvsim {
namespace {

// The result points into usage.options, so it is good only while the spec lives unchanged; null
// means no such option.
const OptionSpec* Find(const CommandSpec& usage, const std::string& name) {
  for (const OptionSpec& option : usage.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const OptionSpec* FindLetter(const CommandSpec& usage, char letter) {
  for (const OptionSpec& option : usage.options) {
    if (option.letter != 0 && option.letter == letter) return &option;
  }
  return nullptr;
}

std::string SeeHelp(const CommandSpec& usage) { return " (see: kvril-sim " + usage.name + " --help)"; }

// " (did you mean '--x'?)" for the shown option nearest to `name`.
std::string NearestOption(const CommandSpec& usage, const std::string& name) {
  std::vector<std::string> known;
  for (const OptionSpec& option : usage.options) {
    if (!option.help.empty()) known.push_back(option.name);
  }
  std::string hint = NearestName(name, known);
  // NearestName works on names without dashes, so the dashes go in after its opening quote: 'json'
  // becomes '--json'.
  if (!hint.empty()) hint.insert(hint.find('\'') + 1, "--");
  return hint;
}

// The library's own variables are set by every run to its work directory.
bool LoadsLibrary(const CommandSpec& usage) { return Find(usage, "lib") != nullptr; }

std::string Indented(const std::string& text, const std::string& by) {
  std::string out = by;
  for (char c : text) {
    out += c;
    if (c == '\n') out += by;
  }
  return out;
}

}  // namespace

std::string Args::Get(const std::string& name, const std::string& def) const {
  auto it = values_.find(name);
  // back() needs a non-empty list, which holds because ParseArgs creates an entry only by pushing
  // a value into it.
  return it == values_.end() ? def : it->second.back();
}

std::vector<std::string> Args::All(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

Args ParseArgs(const CommandSpec& usage, const std::vector<std::string>& argv) {
  Args args;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // Help ends parsing at once, before the argument count is checked, so it works without the
    // required arguments. A bad option ahead of it still throws.
    if (arg == "--help" || arg == "-h") {
      args.help_ = true;
      return args;
    }
    // The letter form is stored under the long name, so Has() answers for both. A dash with a
    // letter no option has falls through to the positionals.
    const OptionSpec* letter = arg.size() == 2 && arg[0] == '-' ? FindLetter(usage, arg[1]) : nullptr;
    if (letter != nullptr) {
      args.values_[letter->name].push_back("");
      continue;
    }
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
      args.positional_.push_back(arg);
      continue;
    }
    size_t eq = arg.find('=');
    // For "--out=a=b" the first '=' is at 5, so the name is the 3 characters "out" and the value
    // keeps the rest, "a=b".
    std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionSpec* option = Find(usage, name);
    if (option == nullptr) {
      throw UsageError("unknown option --" + name + " for '" + usage.name + "'" + NearestOption(usage, name) +
                       SeeHelp(usage));
    }
    std::string value;
    // Tested before the other kinds because such an option must not take the next argument: in
    // "--name x", x stays positional.
    if (option->optionalValue) {
      if (eq != std::string::npos) value = arg.substr(eq + 1);
    } else if (option->valueName.empty()) {
      if (eq != std::string::npos) throw UsageError("option --" + name + " takes no value");
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argv.size()) {
      // Advancing i consumes the next argument as the value whatever it looks like, even if it
      // starts with "--".
      value = argv[++i];
    } else {
      throw UsageError("option --" + name + " needs a value " + option->valueName);
    }
    args.values_[name].push_back(value);
  }
  size_t n = args.positional_.size();
  if (n < usage.minArgs || n > usage.maxArgs) {
    throw UsageError("wrong number of arguments for '" + usage.name + "'; usage: kvril-sim " + usage.name + " " +
                     usage.synopsis + SeeHelp(usage));
  }
  return args;
}

const char kLibraryEnvironment[] =
    "KVRIL_PROPERTY_FILE, KVRIL_CUST_ROOT, KVRIL_CFG_DIRS and KVRIL_DEVICE_ROOT are set by the run\n"
    "itself, to a work directory of its own, before the library is loaded: values in the\n"
    "environment are not used, so a run reads only the files it is given. TMPDIR is where that\n"
    "directory is made (default /tmp).";

std::vector<std::string> ShownOptionNames(const CommandSpec& usage) {
  std::vector<std::string> names;
  for (const OptionSpec& option : usage.options) {
    if (option.help.empty()) continue;
    names.push_back("--" + option.name);
    if (option.letter != 0) names.push_back(std::string("-") + option.letter);
  }
  // Added by hand because ParseArgs handles --help itself and needs no entry for it in the spec.
  names.push_back("--help");
  return names;
}

std::string EnvironmentText(const CommandSpec& usage) { return LoadsLibrary(usage) ? kLibraryEnvironment : ""; }

std::string HelpText(const CommandSpec& usage) {
  std::string text = "usage: kvril-sim " + usage.name + " " + usage.synopsis + "\n\n" + usage.summary + "\n";
  if (!usage.details.empty()) text += "\n" + usage.details + "\n";
  bool any = false;
  for (const OptionSpec& option : usage.options) {
    if (option.help.empty()) continue;
    if (!any) text += "\noptions:\n";
    any = true;
    std::string left = std::string("  ") + (option.letter != 0 ? std::string("-") + option.letter + ", " : "") + "--" +
                       option.name +
                       (option.valueName.empty() ? "" : (option.optionalValue ? "[=" : " ") + option.valueName) +
                       (option.optionalValue ? "]" : "");
    // Help texts start at column 26. "  -v, --verbose" has 15 characters and gets 11 spaces; a
    // left part of 26 or more keeps its own line and the help goes below it.
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "\n" + std::string(26, ' ');
    text += left + option.help + "\n";
  }
  if (!usage.examples.empty()) text += "\nexamples:\n";
  for (const std::string& example : usage.examples) text += "  kvril-sim " + usage.name + " " + example + "\n";
  std::string environment = EnvironmentText(usage);
  if (!environment.empty()) text += "\nenvironment:\n" + Indented(environment, "  ") + "\n";
  return text;
}

}  // namespace kvsim
