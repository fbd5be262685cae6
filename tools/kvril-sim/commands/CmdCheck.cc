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
#include "formats/KvrCloudPaths.h"

namespace kvsim {
namespace {

const CommandSpec kCheck{
    "check",
    "FILE...",
    "Says what the library will do with cloud XML files, as a linter does.",
    "FILE is a ril_feature_config.xml, BandInfo.xml or chipset_prop.xml (told apart by the root's\n"
    "children, else by the file name, or --kind). Each file is decoded by the library; check prints\n"
    "every setting it reads with the value it holds afterwards, then the findings, one a line:\n"
    "  FILE:LINE:COL: error|warning: message\n"
    "for XML errors (line only), names it ignores (with the nearest known one), duplicated sections,\n"
    "list members it skips, values that do not read as numbers, and settings with no effect. For a\n"
    "band file it prints the table and rows that never match or overlap; for a chipset file the\n"
    "winning alternative of each parameter for the device given, or for every device the file names.\n"
    "Exit status: 0 clean, 1 warnings, 2 errors (or warnings with --werror, or the check could not\n"
    "run: library not loaded, out of memory). '-' reads standard input.",
    WithLibrary({JsonOption(),
                 {"kind", "KIND", "read every FILE as feature, band or chipset"},
                 {"werror", "", "warnings fail too (exit 2)"},
                 {"prism", "RELEASE", "chipset: the device's OS release line version"},
                 {"model", "MODEL", "chipset: the device's product model"},
                 {"vendor", "VENDOR", "chipset: the device's vendor"},
                 {"country", "COUNTRY", "chipset: the device's country"}}),
    1,
    1000};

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
std::string Refusal(const CheckContext& context, const std::string& kind, const CheckedFile& file) {
  const char* rel = kind == "feature" ? kvril::kFeatureConfigPath
                    : kind == "band"  ? kvril::kBandInfoPath
                                      : kvril::kChipsetPropPath;
  std::string target = context.cloudRoot + "/" + rel;
  WriteText(target, file.Text());
  context.session.TakeLog();
  const Library& lib = context.session.Lib();
  if (kind == "feature") {
    BindConfig(lib).decode();
  } else if (kind == "band") {
    BindBand(lib).decode();
  } else {
    BindChipset(lib).decode();
  }
  std::remove(target.c_str());
  std::string shown = std::string("<work>/cloud/") + rel;
  for (LogLine& line : context.session.TakeLog()) {
    size_t at = line.text.find(shown + " ");
    if (line.priority != ANDROID_LOG_ERROR || at == std::string::npos) continue;
    return line.text.replace(at, shown.size(), "the file");
  }
  return "";
}

std::string RefusedText(const std::string& why) {
  return "the library refuses the file and keeps its values (" + why + ")";
}

void CheckOne(const std::string& path, const Args& args, const CheckContext& context, FileReport& report) {
  report.file = path == "-" ? "<stdin>" : path;
  CheckedFile file(path);
  if (!file.Refusal().empty()) {
    report.findings.push_back(Finding{Severity::kError, 0, 0, RefusedText(file.Refusal())});
    return;
  }
  if (!file.Parsed()) {
    report.findings.push_back(Finding{Severity::kError, file.ErrorLine(), 0,
                                      file.ErrorText() +
                                          "; the library reads nothing from this file and keeps its values"});
    return;
  }
  std::string kind = args.Has("kind") ? args.Get("kind") : KindOf(file);
  if (kind.empty()) {
    report.findings.push_back(Finding{Severity::kError, file.Doc().FirstChildElement()->GetLineNum(), 0,
                                      "cannot tell which file this is from its root element or name: use --kind "
                                      "feature|band|chipset"});
    return;
  }
  std::string refusal = Refusal(context, kind, file);
  if (!refusal.empty()) {
    report.kind = kind;
    report.findings.push_back(Finding{Severity::kError, 0, 0, RefusedText(refusal)});
    return;
  }
  if (kind == "feature") {
    CheckFeature(file, context, report);
  } else if (kind == "band") {
    CheckBand(file, context, report);
  } else {
    std::vector<DeviceIdentity> devices;
    if (args.Has("prism") || args.Has("model") || args.Has("vendor") || args.Has("country")) {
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

size_t Count(const std::vector<FileReport>& reports, Severity severity) {
  size_t n = 0;
  for (const FileReport& r : reports) {
    n += static_cast<size_t>(
        std::count_if(r.findings.begin(), r.findings.end(), [&](const Finding& f) { return f.severity == severity; }));
  }
  return n;
}

const char* SeverityName(Severity s) { return s == Severity::kError ? "error" : "warning"; }

void PrintText(const std::vector<FileReport>& reports) {
  for (const FileReport& r : reports) {
    if (!r.kind.empty()) std::cout << r.file << ": " << Describe(r.kind) << "\n";
    // The band table shows its rows whole.
    bool listUsed = !r.used.empty() && r.kind != "band";
    if (listUsed) std::cout << "  read by the library (line:column  setting  file text -> value held):\n";
    size_t width = 0;
    for (const UsedValue& u : r.used) width = std::max(width, u.name.size());
    for (const UsedValue& u : r.used) {
      if (!listUsed) break;
      std::string at = std::to_string(u.line) + ":" + std::to_string(u.column);
      at.resize(std::max<size_t>(at.size(), 8), ' ');
      std::string name = u.name;
      name.resize(width, ' ');
      bool plain =
          std::none_of(u.value.begin(), u.value.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
      std::cout << "    " << at << name << "  " << Quoted(u.text, true) << " -> "
                << (plain ? u.value : Quoted(u.value, true)) << (u.note.empty() ? "" : "  (" + u.note + ")") << "\n";
    }
    for (const std::string& line : r.lines) std::cout << line << "\n";
    for (const Finding& f : r.findings)
      std::cout << Where(r, f) << ": " << SeverityName(f.severity) << ": " << f.message << "\n";
  }
}

Json ReportJson(const FileReport& r) {
  Json file = Json::Object().Set("file", r.file).Set("kind", r.kind.empty() ? Json() : Json(r.kind));
  Json used = Json::Array();
  for (const UsedValue& u : r.used) {
    Json entry = Json::Object()
                     .Set("line", u.line)
                     .Set("column", u.column)
                     .Set("name", u.name)
                     .Set("text", u.text)
                     .Set("value", u.absent || u.role != "value" ? Json() : Json(u.value))
                     .Set("role", u.role);
    if (!u.note.empty()) entry.Set("note", u.note);
    used.Push(entry);
  }
  Json findings = Json::Array();
  for (const Finding& f : r.findings) {
    findings.Push(Json::Object()
                      .Set("severity", SeverityName(f.severity))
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
  WorkDir work;
  HostSetup host = HostIn(work);
  for (const char* rel : {kvril::kFeatureConfigPath, kvril::kBandInfoPath}) {
    work.MakeDir("cloud/" + std::filesystem::path(rel).parent_path().string());
  }
  Session session(args, host, work.Path());
  AttachRadioLog(session.Lib(), true);
  CheckContext context{session, host.custRoot};
  std::vector<FileReport> reports;
  for (const std::string& path : args.Positional()) {
    reports.emplace_back();
    try {
      CheckOne(path, args, context, reports.back());
    } catch (const UsageError&) {
      throw;
    } catch (const ToolError& e) {
      std::string message = e.what();
      if (message.compare(0, path.size() + 2, path + ": ") == 0) message.erase(0, path.size() + 2);
      reports.back().findings.push_back(Finding{Severity::kError, 0, 0, message});
    }
  }
  size_t errors = Count(reports, Severity::kError);
  size_t warnings = Count(reports, Severity::kWarning);
  int rc = errors > 0 || (warnings > 0 && args.Has("werror")) ? 2 : warnings > 0 ? 1 : 0;
  if (args.Has("json")) {
    Json doc = JsonDocument("check");
    Json files = Json::Array();
    for (const FileReport& r : reports) files.Push(ReportJson(r));
    doc.Set("files", files).Set("errors", errors).Set("warnings", warnings).Set("exit", rc);
    std::cout << doc.Dump();
  } else {
    PrintText(reports);
    std::cout << errors << " error(s), " << warnings << " warning(s)\n";
  }
  return rc;
}

}  // namespace

const Command kCheckCommand{&kCheck, CheckFiles};

}  // namespace kvsim
