// kvril-sim check: says what a phone will do with cloud XML files, as
// compilers and linters report: FILE:LINE:COL: error|warning: message.
#include <android/log.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "Check.h"
#include "Commands.h"
#include "CommonOptions.h"
#include "Error.h"
#include "Json.h"
#include "RadioLog.h"
#include "Text.h"
#include "XmlScan.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {
namespace {

// The rules, as --help lists them.
std::string RuleList() {
  // Called while kCheck is initialised, before main, so Rules() must already work then. Both
  // severity words are padded to nine characters to keep the last column straight.
  std::string text = "rules (--werror=NAME makes a warning an error, --no-warn=NAME drops it):";
  for (const Rule& rule : Rules()) {
    text +=
        "\n  " + Padded(rule.name, 20) + (rule.severity == Severity::kError ? "error    " : "warning  ") + rule.finds;
  }
  return text;
}

// The functions below ask for these options by name through args.Has, Get and All, so an option
// renamed here has to be renamed there too.
const CommandSpec kCheck{
    "check",
    "FILE...",
    "Says what the library will do with cloud XML files, as a linter does.",
    "FILE is a ril_feature_config.xml, BandInfo.xml or chipset_prop.xml (told apart by the root's\n"
    "children, else by the file name, or --kind). Each file is decoded by the library; check prints\n"
    "its findings, one a line, with the rule that found it:\n"
    "  FILE:LINE:COL: error|warning: message [-Wrule]\n"
    "for XML errors (line only), names it ignores (with the nearest known one), duplicated sections,\n"
    "list members it skips, values that do not read as numbers, and settings with no effect; each\n"
    "says what the phone does. --list adds every setting the library reads with the value it holds\n"
    "afterwards; for a band file the table; for a chipset file the winning alternative of each\n"
    "parameter for the device given, or for every device the file names.\n"
    "Exit status: 0 clean, 1 warnings, 2 errors (or warnings with --werror, or the check could not\n"
    "run: library not loaded, out of memory). '-' reads standard input.\n\n" +
        RuleList(),
    WithLibrary({JsonOption(),
                 {"list", "", "also list every setting read, the band table, the chipset winners", 'v'},
                 {"kind", "KIND", "read every FILE as feature, band or chipset"},
                 {"werror", "NAME", "warnings fail too (exit 2); =NAME: those of that rule (repeatable)", 0, true},
                 {"no-warn", "NAME", "drop the warnings of that rule (repeatable)"},
                 {"prism", "RELEASE", "chipset: the device's OS release line version"},
                 {"model", "MODEL", "chipset: the device's product model"},
                 {"vendor", "VENDOR", "chipset: the device's vendor"},
                 {"country", "COUNTRY", "chipset: the device's country"}}),
    1,
    1000,
    {"cloud/ril_feature_config.xml            # the findings; exit 1 on warnings",
     "--list cloud/BandInfo.xml                # the band table the phone builds, and the findings",
     "--werror --no-warn=unknown-key *.xml     # in CI: any warning but stray keys fails",
     "chipset_prop.xml --prism 4.2.0 --model RIDGE-N29 --vendor kv --country cn   # one device",
     "--json --kind feature - < pushed.xml     # standard input, as JSON"}};

// The values --kind accepts. Describe, Refusal and CheckOne test for feature and band and take
// anything else as chipset, so a new kind needs a branch in each of them.
const char* const kKinds[] = {"feature", "band", "chipset"};

std::string Describe(const std::string& kind) {
  if (kind == "feature") return std::string("feature configuration, read as ") + kvril::kFeatureConfigPath;
  if (kind == "band") return std::string("band table, read as ") + kvril::kBandInfoPath;
  return std::string("chipset parameters, read as ") + kvril::kChipsetPropPath;
}

std::string Where(const FileReport& r, const Finding& f) {
  std::string where = r.file;
  if (f.line > 0) where += ":" + std::to_string(f.line);
  if (f.line > 0 && f.column > 0) where += ":" + std::to_string(f.column);
  return where;
}

// The library's own refusal of the whole file (too large, too many
// attributes, out of memory), from the error line it writes naming the
// file; "" when it reads the file.
std::string Refusal(const CheckContext& context, const std::string& kind, const CheckedFile& file, FileReport& report) {
  const char* rel = kind == "feature" ? kvril::kFeatureConfigPath
                    : kind == "band"  ? kvril::kBandInfoPath
                                      : kvril::kChipsetPropPath;
  std::string target = context.cloudRoot + "/" + rel;
  WriteText(target, file.Text());
  // The result is dropped on purpose: it clears out older lines, so that the loop below sees only
  // what this decoding logs.
  context.session.TakeLog();
  const Library& lib = context.session.Lib();
  if (kind == "feature") {
    BindConfig(lib).decode();
  } else if (kind == "band") {
    BindBand(lib).decode();
  } else {
    BindChipset(lib).decode();
  }
  // All files share one session and one tree, so the copy must not be left for a later decoding to
  // find.
  std::remove(target.c_str());
  // The log is searched for the path in this form, with <work> in place of the real directory. The
  // space added in the search keeps a longer path that starts the same from matching.
  std::string shown = std::string("<work>/cloud/") + rel;
  std::string refusal;
  for (LogLine& line : context.session.TakeLog()) {
    report.log.push_back(line);
    size_t at = line.text.find(shown + " ");
    // Every line has been kept in the report by now; only the first error line that names the file
    // becomes the refusal.
    if (line.priority != ANDROID_LOG_ERROR || at == std::string::npos || !refusal.empty()) continue;
    refusal = line.text;
    // The user never typed the work path, so "A <work>/cloud/P B" is reported as "A the file B".
    refusal.replace(at, shown.size(), "the file");
  }
  return refusal;
}

// The phone opens each kind under one name: a slip of it is never read.
void FileName(const std::string& path, FileReport& report) {
  std::vector<std::string> opened;
  for (const char* rel : {kvril::kFeatureConfigPath, kvril::kBandInfoPath, kvril::kChipsetPropPath}) {
    opened.push_back(std::filesystem::path(rel).filename().string());
  }
  // Only the last part of the path is compared, so the directory a file lies in does not matter.
  std::string base = std::filesystem::path(path).filename().string();
  std::string meant = Nearest(base, opened);
  // A slip of a letter or two ("conifg"); a name of its own ("tuned.xml",
  // "ril_feature_config_1.xml") is a draft.
  size_t longer = std::max(base.size(), meant.size()) - std::min(base.size(), meant.size());
  // Both limits must hold for a warning. "ril_feature_config_1.xml" is two edits from the real
  // name but also two characters longer, so it passes as a draft; "conifg" for "config" keeps the
  // length and is warned of. Standard input has no name to judge.
  if (path == kStdio || meant.empty() || EditDistance(base, meant) > 2 || longer > 1) return;
  report.findings.push_back(Finding{Severity::kWarning, "file-name", 0, 0,
                                    "the phone opens no file named '" + base + "' (did you mean '" + meant +
                                        "'?): pushed under this name it is never read"});
}

void Encoding(const CheckedFile& file, FileReport& report) {
  // Skipped for a file that did not parse, since CheckOne reports that as an error of its own.
  std::string encoding = file.Parsed() ? OtherEncoding(file.Text()) : "";
  if (encoding.empty()) return;
  // "not UTF-8" is a fixed answer of OtherEncoding, compared word for word; any other text is put
  // into the message as the name of an encoding.
  std::string what = encoding == "not UTF-8" ? "holds bytes that are not UTF-8" : "is in " + encoding;
  report.findings.push_back(Finding{Severity::kWarning, "encoding", 0, 0,
                                    "the file " + what +
                                        ": the library reads UTF-8 and takes every byte as it stands: save it as "
                                        "UTF-8"});
}

// The library's refusal of the whole file. It names no element: where the
// pass refused it for attributes, the element with the most is named.
void AddRefusal(const CheckedFile& file, const std::string& why, FileReport& report) {
  CrowdedElement crowded;
  if (file.Verdict() == kvril::Markup::kTooManyAttributes) crowded = MostAttributes(file.Text());
  std::string which = crowded.line == 0 ? ""
                                        : ": <" + crowded.name + "> at line " + std::to_string(crowded.line) +
                                              " carries " + std::to_string(crowded.attributes);
  report.findings.push_back(Finding{Severity::kError, "refused", crowded.line, 0,
                                    "the library refuses the file and keeps its values (" + why + ")" + which});
}

// Takes one file through its stages: name, encoding, the checks made on reading it, the library's
// own decoding, then the check for its kind. A stage that fails adds an error and returns, because
// the later ones need its result; findings made before that stay in the report.
void CheckOne(const std::string& path, const Args& args, const CheckContext& context, FileReport& report) {
  // Set before the file is opened: if CheckedFile throws, CheckFiles still prints this report and
  // needs a name for it.
  report.file = path == "-" ? "<stdin>" : path;
  FileName(path, report);
  CheckedFile file(path);
  Encoding(file, report);
  // Asked before Parsed(), so that a file refused as a whole is reported as refused even when it
  // has no parsed document either.
  if (!file.Refusal().empty()) {
    AddRefusal(file, file.Refusal(), report);
    return;
  }
  if (!file.Parsed()) {
    report.findings.push_back(
        Finding{Severity::kError, "not-well-formed", file.ErrorLine(), 0,
                file.ErrorText() + "; the library reads nothing from this file and keeps its values"});
    return;
  }
  // --kind wins over what the file looks like; an empty answer from KindOf means it cannot be
  // told.
  std::string kind = args.Has("kind") ? args.Get("kind") : KindOf(file);
  if (kind.empty()) {
    report.findings.push_back(Finding{Severity::kError, "unknown-kind", file.Doc().FirstChildElement()->GetLineNum(), 0,
                                      "cannot tell which file this is from its root element or name: use --kind "
                                      "feature|band|chipset"});
    return;
  }
  std::string refusal = Refusal(context, kind, file, report);
  if (!refusal.empty()) {
    // This path returns before the kind's own check, so the kind is recorded here; PrintText
    // leaves out the --list heading and ReportJson writes null when it is empty.
    report.kind = kind;
    AddRefusal(file, refusal, report);
    return;
  }
  if (kind == "feature") {
    CheckFeature(file, context, report);
  } else if (kind == "band") {
    CheckBand(file, context, report);
  } else {
    // Left empty when no device is given, which CheckChipset has to tell apart from a device with
    // some fields blank.
    std::vector<DeviceIdentity> devices;
    if (DeviceGiven(args)) {
      devices.push_back(DeviceIdentity{args.Get("prism"), args.Get("model"), args.Get("vendor"), args.Get("country")});
    }
    CheckChipset(file, context, devices, report);
  }
  std::stable_sort(report.used.begin(), report.used.end(),
                   [](const UsedValue& a, const UsedValue& b) { return a.line < b.line; });
  std::stable_sort(report.findings.begin(), report.findings.end(), [](const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
}

// Counts severities as they stand, so it has to run after ApplyRuleOptions for promoted warnings
// to count as errors.
size_t Count(const std::vector<FileReport>& reports, Severity severity) {
  size_t n = 0;
  for (const FileReport& r : reports) {
    n += static_cast<size_t>(
        std::count_if(r.findings.begin(), r.findings.end(), [&](const Finding& f) { return f.severity == severity; }));
  }
  return n;
}

const char* SeverityName(Severity s) { return s == Severity::kError ? "error" : "warning"; }

// The findings as the options make them: --no-warn drops a rule's warnings,
// --werror makes warnings errors, and records which were made so.
void ApplyRuleOptions(const Args& args, std::vector<FileReport>& reports) {
  // Dropping comes before promoting: with --werror and --no-warn=unknown-key together, an
  // unknown-key warning is gone and cannot fail the run.
  std::vector<std::string> dropped = args.All("no-warn");
  std::vector<std::string> failing = args.All("werror");
  // A bare --werror is stored as an empty name and means every rule.
  bool all = std::find(failing.begin(), failing.end(), "") != failing.end();
  for (FileReport& r : reports) {
    auto drop = [&](const Finding& f) {
      return f.severity == Severity::kWarning && std::find(dropped.begin(), dropped.end(), f.rule) != dropped.end();
    };
    // Only warnings can be dropped; a finding that is an error from the start stays, whatever its
    // rule.
    r.findings.erase(std::remove_if(r.findings.begin(), r.findings.end(), drop), r.findings.end());
    for (Finding& f : r.findings) {
      if (f.severity != Severity::kWarning) continue;
      if (!all && std::find(failing.begin(), failing.end(), f.rule) == failing.end()) continue;
      f.severity = Severity::kError;
      f.promoted = true;
    }
  }
}

// The rule names given to --werror= and --no-warn=: each a warning's rule.
void CheckRuleNames(const Args& args) {
  // Kept in the order of Rules(), because the position found in names is used below as an index
  // into Rules().
  std::vector<std::string> names;
  for (const Rule& rule : Rules()) names.push_back(rule.name);
  for (const char* option : {"werror", "no-warn"}) {
    for (const std::string& name : args.All(option)) {
      // Only --werror may come without a name; an empty --no-warn goes on and is rejected as no
      // such rule.
      if (name.empty() && std::string(option) == "werror") continue;
      auto rule = std::find(names.begin(), names.end(), name);
      if (rule == names.end()) {
        throw UsageError("--" + std::string(option) + "=" + name + ": no such rule" + NearestName(name, names) +
                         " (see: kvril-sim check --help)");
      }
      // A rule that finds errors has no warnings to drop or promote, so naming it would have no
      // effect; it is rejected instead of being ignored.
      if (Rules()[static_cast<size_t>(rule - names.begin())].severity == Severity::kError) {
        throw UsageError("--" + std::string(option) + "=" + name + ": " + name + " finds errors, not warnings");
      }
    }
  }
}

std::string RuleTag(const Finding& f) {
  // Tested first, since a promoted finding already has severity kError. For the rule unknown-key
  // the tag is [-Wunknown-key], or [-Werror=unknown-key] once promoted; an error such as refused
  // shows [refused].
  if (f.promoted) return " [-Werror=" + f.rule + "]";
  return f.severity == Severity::kWarning ? " [-W" + f.rule + "]" : " [" + f.rule + "]";
}

void PrintUsed(const FileReport& r) {
  // The band table shows its rows whole.
  if (r.used.empty() || r.kind == "band") return;
  std::cout << "  read by the library (line:column  setting  file text -> value held):\n";
  // The longest name sets the column width, so a first pass over all the values is needed before
  // any is printed.
  size_t width = 0;
  for (const UsedValue& u : r.used) width = std::max(width, u.name.size());
  for (const UsedValue& u : r.used) {
    std::string at = std::to_string(u.line) + ":" + std::to_string(u.column);
    // "12:5" is padded to 8 characters; a longer position is kept whole.
    at.resize(std::max<size_t>(at.size(), 8), ' ');
    std::string name = u.name;
    name.resize(width, ' ');
    // A value with control characters, such as a line break, is printed quoted so that it cannot
    // break up the listing. The cast matters where char is signed: UTF-8 bytes would be negative
    // there and count as control characters.
    bool plain =
        std::none_of(u.value.begin(), u.value.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
    std::cout << "    " << at << name << "  " << Quoted(u.text, true) << " -> "
              << (plain ? u.value : Quoted(u.value, true)) << (u.note.empty() ? "" : "  (" + u.note + ")") << "\n";
  }
}

// Findings are printed whatever the options; the settings and result lines need --list, and the
// library's log, kept in each report anyway, needs --log.
void PrintText(const std::vector<FileReport>& reports, bool list, bool log) {
  for (const FileReport& r : reports) {
    if (list && !r.kind.empty()) std::cout << r.file << ": " << Describe(r.kind) << "\n";
    if (list) PrintUsed(r);
    if (list) {
      for (const std::string& line : r.lines) std::cout << line << "\n";
    }
    for (const LogLine& line : r.log) {
      if (log) std::cout << r.file << ": library: " << PriorityLetter(line.priority) << " " << line.text << "\n";
    }
    for (const Finding& f : r.findings)
      std::cout << Where(r, f) << ": " << SeverityName(f.severity) << ": " << f.message << RuleTag(f) << "\n";
  }
}

Json ReportJson(const FileReport& r) {
  Json file = Json::Object().Set("file", r.file).Set("kind", r.kind.empty() ? Json() : Json(r.kind));
  Json used = Json::Array();
  for (const UsedValue& u : r.used) {
    // The value is null when the setting is absent or its role is not "value", while text still
    // holds what the file says.
    Json entry = Json::Object()
                     .Set("line", u.line)
                     .Set("column", u.column)
                     .Set("name", u.name)
                     .Set("text", u.text)
                     .Set("value", u.absent || u.role != "value" ? Json() : Json(u.value))
                     .Set("role", u.role);
    // The key is missing, not null, when there is no note, so a reader of the JSON must allow for
    // that.
    if (!u.note.empty()) entry.Set("note", u.note);
    used.Push(entry);
  }
  Json findings = Json::Array();
  for (const Finding& f : r.findings) {
    findings.Push(Json::Object()
                      .Set("severity", SeverityName(f.severity))
                      .Set("rule", f.rule)
                      .Set("line", f.line)
                      .Set("column", f.column)
                      .Set("message", f.message));
  }
  file.Set("used", used).Set("findings", findings);
  file.Set("result", r.data);
  return file;
}

int CheckFiles(const Args& args) {
  if (args.Has("kind")) {
    std::string kind = args.Get("kind");
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) {
      throw UsageError("--kind takes feature, band or chipset, not '" + kind + "'");
    }
  }
  // Checked before the session exists, so a mistyped rule name is reported without loading the
  // library.
  CheckRuleNames(args);
  DeviceGiven(args);
  // Declared before the session and so destroyed after it: the tree is there for as long as the
  // library may use it.
  WorkDir work;
  HostSetup host = HostIn(work);
  for (const char* rel : {kvril::kFeatureConfigPath, kvril::kBandInfoPath}) {
    work.MakeDir("cloud/" + std::filesystem::path(rel).parent_path().string());
  }
  Session session(args, host, work.Path());
  // Needed before the first CheckOne, because Refusal finds the library's reason in the log it
  // takes from the session.
  AttachRadioLog(session.Lib(), RadioLogMode::kKeep);
  CheckContext context{session, host.custRoot};
  std::vector<FileReport> reports;
  for (const std::string& path : args.Positional()) {
    // Added before the check, so that when CheckOne throws there is a report to hold the error,
    // along with the findings made up to then.
    reports.emplace_back();
    try {
      CheckOne(path, args, context, reports.back());
    } catch (const UsageError&) {
      // A usage error is about the command line and ends the whole run; the handler below turns
      // other tool errors into a finding on this file and goes on to the next.
      throw;
    } catch (const ToolError& e) {
      std::string message = e.what();
      // The printed line starts with the file name already. For the path "a.xml" the message
      // "a.xml: cannot open" loses its first 7 characters and leaves "cannot open".
      if (message.compare(0, path.size() + 2, path + ": ") == 0) message.erase(0, path.size() + 2);
      reports.back().findings.push_back(Finding{Severity::kError, "unreadable", 0, 0, message});
    }
    // Refusal took the log of its own decoding; this adds what was logged after that, and it also
    // runs when the check failed.
    std::vector<LogLine> rest = session.TakeLog();
    reports.back().log.insert(reports.back().log.end(), rest.begin(), rest.end());
  }
  // Has to come before the counts, which decide the exit status.
  ApplyRuleOptions(args, reports);
  size_t errors = Count(reports, Severity::kError);
  size_t warnings = Count(reports, Severity::kWarning);
  // Three warnings and no error give 1; with a bare --werror the same three count as errors and
  // give 2.
  int rc = errors > 0 ? 2 : warnings > 0 ? 1 : 0;
  if (args.Has("json")) {
    Json doc = JsonDocument("check");
    Json files = Json::Array();
    for (const FileReport& r : reports) files.Push(ReportJson(r));
    doc.Set("files", files).Set("errors", errors).Set("warnings", warnings).Set("exit", rc);
    std::cout << doc.Dump();
  } else {
    PrintText(reports, args.Has("list"), args.Has("log"));
    std::cout << errors << " error(s), " << warnings << " warning(s)\n";
  }
  return rc;
}

}  // namespace

const Command kCheckCommand{&kCheck, CheckFiles};

}  // namespace kvsim
