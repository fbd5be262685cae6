/*
 * Generates the roff manual page and the bash completion script of kvril-sim as strings. Both walk
 * the same command table, so a command added there turns up in both, in table order except for the
 * groups of the completion. Text from the table passes through Roff before it joins the page,
 * while the page's own roff requests are written raw. The completion script splits command names
 * at the first space to offer a group first and then its subcommands.
 */
#include "Manual.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "CommandTable.h"
#include "Text.h"

namespace kvsim {
namespace {

// Text as roff prints it: backslashes and hyphens escaped, no line read
// as a request.
std::string Roff(const std::string& text) {
  // Works one character at a time, so the backslashes it adds are not escaped again. It must be
  // applied once to plain text, not to finished roff.
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // The \& prints nothing but keeps a leading dot or quote from opening a request: ".nf" becomes
    // "\&.nf".
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

// Text kept as it is laid out, lines and columns.
std::string Verbatim(const std::string& text) { return ".nf\n" + Roff(text) + "\n.fi\n"; }

std::string OptionsOf(const CommandSpec& usage) {
  std::string out;
  for (const OptionSpec& option : usage.options) {
    // An option without help text is left out of the page.
    if (option.help.empty()) continue;
    // A letter of 0 means there is no short form. An option with letter s and name strict gives a
    // bold -s, a comma, then a bold --strict.
    std::string head = option.letter != 0 ? "\\fB\\-" + std::string(1, option.letter) + "\\fR, " : "";
    head += "\\fB\\-\\-" + Roff(option.name) + "\\fR";
    if (!option.valueName.empty()) {
      // An optional value is shown as [=VALUE], a required one as a separate word.
      head += option.optionalValue ? "[=\\fI" + Roff(option.valueName) + "\\fR]"
                                   : " \\fI" + Roff(option.valueName) + "\\fR";
    }
    out += ".TP\n" + head + "\n" + Roff(option.help) + "\n";
  }
  return out;
}

// The words must hold no single quote, which would end the shell string early.
std::string Quote(const std::string& words) { return "'" + words + "'"; }

}  // namespace

std::string ManualPage(const std::string& overview, const std::string& version) {
  std::string page = ".TH KVRIL\\-SIM 1 \"\" \"kvril\\-sim " + Roff(version) + "\" \"User Commands\"\n";
  page +=
      ".SH NAME\nkvril\\-sim \\- runs libkvril.so on a host as the RIL daemon does, and builds and checks its files\n";
  page += ".SH SYNOPSIS\n\\fBkvril\\-sim\\fR \\fICOMMAND\\fR [\\fIARGS\\fR] [\\fB\\-\\-help\\fR]\n";
  page += ".SH DESCRIPTION\n" + Verbatim(overview);
  page += ".SH COMMANDS\n";
  std::string environment;
  for (const Command& command : AllCommands()) {
    const CommandSpec& usage = *command.usage;
    page += ".SS \"kvril\\-sim " + Roff(usage.name) + " " + Roff(usage.synopsis) + "\"\n";
    page += Roff(usage.summary) + "\n";
    if (!usage.details.empty()) page += ".PP\n" + Verbatim(usage.details);
    std::string options = OptionsOf(usage);
    if (!options.empty()) page += ".PP\nOptions:\n.RS\n" + options + ".RE\n";
    if (!usage.examples.empty()) {
      std::string lines;
      for (const std::string& example : usage.examples) lines += "kvril-sim " + usage.name + " " + example + "\n";
      // Verbatim adds its own line end, so the last one is taken off to avoid a blank line. The
      // list is not empty here, so there is a character to remove.
      lines.pop_back();
      page += ".PP\nExamples:\n.RS\n" + Verbatim(lines) + ".RE\n";
    }
    // One text serves for all commands: the first that is not empty, in table order.
    if (environment.empty()) environment = EnvironmentText(usage);
  }
  page += ".SH ENVIRONMENT\nEvery command that loads the library:\n.PP\n" + Roff(environment) + "\n";
  page +=
      ".SH EXIT STATUS\n0 success; 1 warnings (of \\fBcheck\\fR, of a look-up word the library does not know, of a "
      "band file it reads nothing from) or no setting of \\fBtune\\fR meets the limits; 2 errors: bad input (named by "
      "file and line), a file that cannot be read or written, a bad command line, a library that does not load, or "
      "warnings made errors by \\fB\\-\\-strict\\fR or \\fB\\-\\-werror\\fR.\n";
  page += ".SH SEE ALSO\n\\fBxmllint\\fR(1); the README of libkvril.\n";
  return page;
}

std::string BashCompletion() {
  std::vector<std::string> firsts;
  std::map<std::string, std::vector<std::string>> groups;  // "ons" -> build dump lookup
  std::string cases;
  for (const Command& command : AllCommands()) {
    const std::string& name = command.usage->name;
    // "ons build" gives first "ons" and the word "build" in its group. Without a space, substr
    // takes the whole name and no group is made.
    size_t space = name.find(' ');
    std::string first = name.substr(0, space);
    // A group's name is offered once, at the place of its first command.
    if (std::find(firsts.begin(), firsts.end(), first) == firsts.end()) firsts.push_back(first);
    if (space != std::string::npos) groups[first].push_back(name.substr(space + 1));
    cases += "    " + Quote(name) + ") opts=" + Quote(Joined(ShownOptionNames(*command.usage))) + " ;;\n";
  }
  std::string groupCases;
  for (const auto& [group, words] : groups) {
    // At the second word the script offers the subcommands and returns. Later words set key to the
    // full name, such as "ons build", which is what the option cases are matched against.
    groupCases += "    " + group + ")\n" +
                  "      if [[ $COMP_CWORD -eq 2 ]]; then\n"
                  "        COMPREPLY=($(compgen -W " +
                  Quote(Joined(words) + " --help") +
                  " -- \"$cur\"))\n"
                  "        return\n"
                  "      fi\n"
                  "      key=\"$first ${COMP_WORDS[2]}\" ;;\n";
  }
  // In the script, a word that begins with a hyphen is completed from the command's options, and
  // any other from file names.
  std::ostringstream out;
  out << "# bash completion of kvril-sim, made by kvril-sim itself from its command table.\n"
      << "_kvril_sim() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} first=${COMP_WORDS[1]} key opts\n"
      << "  if [[ $COMP_CWORD -eq 1 ]]; then\n"
      << "    COMPREPLY=($(compgen -W " << Quote(Joined(firsts) + " help --help --version") << " -- \"$cur\"))\n"
      << "    return\n"
      << "  fi\n"
      << "  key=$first\n"
      << "  case $first in\n"
      << groupCases << "    help)\n"
      << "      COMPREPLY=($(compgen -W " << Quote(Joined(firsts)) << " -- \"$cur\"))\n"
      << "      return ;;\n"
      << "  esac\n"
      << "  case $key in\n"
      << cases << "    *) opts='--help' ;;\n"
      << "  esac\n"
      << "  if [[ $cur == -* ]]; then\n"
      << "    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
      << "  else\n"
      << "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      << "  fi\n"
      << "}\n"
      << "complete -o filenames -F _kvril_sim kvril-sim\n";
  return out.str();
}

}  // namespace kvsim
