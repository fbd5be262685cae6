#include "Options.h"

#include "Error.h"

namespace kvsim {
namespace {

const OptionSpec* Find(const CommandSpec& usage, const std::string& name) {
  for (const OptionSpec& option : usage.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string SeeHelp(const CommandSpec& usage) { return " (see: kvril-sim " + usage.name + " --help)"; }

}  // namespace

std::string Args::Get(const std::string& name, const std::string& def) const {
  auto it = values_.find(name);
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
    if (arg == "--help" || arg == "-h") {
      args.help_ = true;
      return args;
    }
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
      args.positional_.push_back(arg);
      continue;
    }
    size_t eq = arg.find('=');
    std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionSpec* option = Find(usage, name);
    if (option == nullptr) throw UsageError("unknown option --" + name + " for '" + usage.name + "'" + SeeHelp(usage));
    std::string value;
    if (option->valueName.empty()) {
      if (eq != std::string::npos) throw UsageError("option --" + name + " takes no value");
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argv.size()) {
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

std::string HelpText(const CommandSpec& usage) {
  std::string text = "usage: kvril-sim " + usage.name + " " + usage.synopsis + "\n\n" + usage.summary + "\n";
  if (!usage.details.empty()) text += "\n" + usage.details + "\n";
  bool any = false;
  for (const OptionSpec& option : usage.options) {
    if (option.help.empty()) continue;
    if (!any) text += "\noptions:\n";
    any = true;
    std::string left = "  --" + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "\n" + std::string(26, ' ');
    text += left + option.help + "\n";
  }
  return text;
}

}  // namespace kvsim
