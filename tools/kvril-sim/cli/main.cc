// kvril-sim: runs libkvril.so on a host the way the RIL daemon does, and
// builds and inspects the library's binary product files.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "Error.h"
#include "Manual.h"
#include "Text.h"

namespace {

using kvsim::AllCommands;
using kvsim::Command;

// The text main prints for --help, and which it passes to ManualPage as well, so wording changed
// here also changes the manual page.
std::string Overview() {
  std::string text =
      "usage: kvril-sim COMMAND [ARGS] [--help]\n\n"
      "Loads libkvril.so as the RIL daemon does (dlopen, every function bound by its mangled name)\n"
      "and drives it from files; builds and inspects the library's binary files.\n\ncommands:\n";
  for (const Command& command : AllCommands()) {
    std::string name = "  " + command.usage->name;
    // resize cuts as well as pads: indent and name share 20 columns, so a name must stay under 18
    // characters to be shown whole with a space before its summary.
    name.resize(20, ' ');
    text += name + command.usage->summary + "\n";
  }
  return text +
         "\nkvril-sim help COMMAND (or COMMAND --help) tells more of each. Where a file is read or\n"
         "written, - stands for standard input or output.\n"
         "Exit status, in every command: 0 success; 1 warnings (of check, of a look-up word the library\n"
         "does not know, of a band file it reads nothing from) or no setting of tune meets the limits;\n"
         "2 errors, said in words (bad input, usage, a library that does not load, --strict or --werror).\n"
         "Start with: kvril-sim run examples/device\n";
}

// The help of a group of commands ("ons"), or "" when `group` names none.
std::string GroupHelp(const std::string& group) {
  std::string list;
  for (const Command& command : AllCommands()) {
    const std::string& name = command.usage->name;
    // The space after the group is part of the comparison, so "on" does not match "ons build", and
    // a one-word command never counts as a group.
    if (name.compare(0, group.size() + 1, group + " ") != 0) continue;
    std::string left = "  " + name.substr(group.size() + 1) + " " + command.usage->synopsis;
    // At least 28 columns, and always two spaces after the synopsis, so a long one pushes its
    // summary right and is not cut.
    left.resize(std::max<size_t>(left.size() + 2, 28), ' ');
    list += left + command.usage->summary + "\n";
  }
  // Main takes "" as "not a group" and goes on to look the word up as a command.
  if (list.empty()) return "";
  return "usage: kvril-sim " + group + " COMMAND [ARGS] [--help]\n\ncommands:\n" + list + "\nkvril-sim " + group +
         " COMMAND --help tells more of each.\n";
}

// The command named by the first one or two words.
const Command& FindCommand(const std::vector<std::string>& words, size_t* used) {
  // Gathered during the search for the error messages only: choices and secondWords hold the
  // commands of the group words[0] names, firstWords the first word of every command. `words` must
  // not be empty; Main sees to that.
  std::string choices;
  std::vector<std::string> firstWords;
  std::vector<std::string> secondWords;
  for (const Command& command : AllCommands()) {
    const std::string& name = command.usage->name;
    size_t space = name.find(' ');
    firstWords.push_back(name.substr(0, space));
    if (space == std::string::npos) {
      if (words[0] == name) {
        *used = 1;
        return command;
      }
      continue;
    }
    if (words[0] != name.substr(0, space)) continue;
    // "ons build x" matches here with *used = 2, which leaves "x" as the argument.
    if (words.size() > 1 && words[1] == name.substr(space + 1)) {
      *used = 2;
      return command;
    }
    choices += (choices.empty() ? "" : ", ") + name.substr(space + 1);
    secondWords.push_back(name.substr(space + 1));
  }
  // There are choices only if words[0] names a group, so the fault lies in the second word: a
  // wrong one or none.
  if (!choices.empty()) {
    std::string given = words.size() > 1 ? "unknown '" + words[0] + "' command '" + words[1] + "'" +
                                               kvsim::NearestName(words[1], secondWords)
                                         : "'" + words[0] + "' needs a command";
    throw kvsim::UsageError(given + " (" + choices + ")");
  }
  throw kvsim::UsageError("unknown command '" + words[0] + "'" + kvsim::NearestName(words[0], firstWords) +
                          " (see: kvril-sim --help)");
}

int RunCommand(const std::vector<std::string>& words);

int Main(const std::vector<std::string>& words) {
  if (words.empty()) {
    std::cerr << Overview();
    // A call without words is a usage error, so the text goes to stderr with status 2; asked for,
    // it goes to stdout with 0.
    return 2;
  }
  bool help = words[0] == "help";
  // Without this case "help help" would be looked up as a command named help.
  bool helpOfHelp = help && words.size() == 2 && words[1] == "help";
  if (words[0] == "--help" || words[0] == "-h" || (help && words.size() == 1) || helpOfHelp) {
    std::cout << Overview();
    return 0;
  }
  if (words[0] == "--version") {
    // The literals are joined by the compiler, so KVRIL_VERSION must be defined as a quoted
    // string.
    std::cout << "kvril-sim " KVRIL_VERSION "\n";
    return 0;
  }
  // The build writes the manual page and the completion with these.
  if (words[0] == "--man" && words.size() == 2) {
    kvsim::WriteText(words[1], kvsim::ManualPage(Overview(), KVRIL_VERSION));
    return 0;
  }
  if (words[0] == "--bash-completion" && words.size() == 2) {
    kvsim::WriteText(words[1], kvsim::BashCompletion());
    return 0;
  }
  // "help CMD..." is "CMD... --help".
  std::vector<std::string> rest(words.begin() + (help ? 1 : 0), words.end());
  // True for "help ons" and "ons --help". A lone "ons" gives false, so FindCommand can report that
  // it needs a command; "help ons build" gives false too and becomes "ons build --help".
  bool groupHelp = rest.size() == 1 ? help : rest.size() > 1 && (rest[1] == "--help" || rest[1] == "-h");
  std::string group = groupHelp ? GroupHelp(rest[0]) : "";
  if (!group.empty()) {
    std::cout << group;
    return 0;
  }
  if (help) rest.push_back("--help");
  return RunCommand(rest);
}

int RunCommand(const std::vector<std::string>& words) {
  size_t used = 0;
  const Command& command = FindCommand(words, &used);
  // Drops the one or two words that named the command; the rest are its arguments.
  kvsim::Args args = kvsim::ParseArgs(*command.usage, {words.begin() + static_cast<long>(used), words.end()});
  if (args.Help()) {
    std::cout << kvsim::HelpText(*command.usage);
    return 0;
  }
  return command.run(args);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const kvsim::UsageError& e) {
    // stdout is buffered and stderr is not: the flush keeps earlier output ahead of the message
    // when both go to one terminal.
    std::cout.flush();
    std::cerr << "kvril-sim: " << e.what() << "\n";
    return 2;
  } catch (const kvsim::ToolError& e) {
    std::cout.flush();
    std::cerr << "kvril-sim: error: " << e.what() << "\n";
    return e.Status();
  } catch (const std::exception& e) {
    // Last, since handlers are tried in order: it takes what the two above do not, such as
    // std::bad_alloc, which would otherwise end the process without a message.
    std::cout.flush();
    std::cerr << "kvril-sim: error: " << e.what() << "\n";
    return 2;
  }
}
