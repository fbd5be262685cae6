// kvril-sim phycomcfg: build, dump and read the physical command file.
#include <iostream>

#include "BuilderDiagnostics.h"
#include "Commands.h"
#include "CommonOptions.h"
#include "Error.h"
#include "Json.h"
#include "Lookups.h"
#include "PhyComCfgFile.h"
#include "PhyComCfgJson.h"
#include "Report.h"
#include "Session.h"
#include "Text.h"
#include "WorkDir.h"

namespace kvsim {
namespace {

const CommandSpec kPhyBuild{
    "phycomcfg build",
    "TEXT BIN",
    "Builds a physical command file phycomcfg.bin from its text form.",
    "The text form, one statement a line (# starts a comment; a word is bare or a quoted string\n"
    "with the escapes \\\\ \\\" \\n \\r \\t \\0 \\xHH):\n"
    "  version 0xF2          first: the version byte (0xF1 name keys, 0xF2 bitmap keys)\n"
    "  bitmap HALL USB3      a record keyed by the device-state bitmap: device names (TestSIM ANA\n"
    "                        headset POWER HALL DP USB3 SD IndepBt FingerPrint) or numbers, or'ed\n"
    "  name HALLOPEN         a record keyed by a name: the device name then its state word\n"
    "  cmd AT^ANTLOCK=1      a command of the record above (at most 16, 128 bytes each)\n"
    "Warns of what the library never looks up: an unknown version, records of the form the version\n"
    "does not use, name keys that are not a device name and state word, keys given twice.",
    {StrictOption()},
    2,
    2,
    {"ridge.txt ridge.bin", "ridge.txt - | kvril-sim phycomcfg dump -   # built to standard output, read back"}};

const CommandSpec kPhyDump{"phycomcfg dump",
                           "BIN",
                           "Prints a phycomcfg.bin in its text form (the input of 'phycomcfg build').",
                           "Reads as the library does; a record it would refuse or one cut short is an error.",
                           {JsonOption()},
                           1,
                           1,
                           {"ridge.bin", "--json ridge.bin"}};

const CommandSpec kPhyLookup{
    "phycomcfg lookup",
    "BIN DEVICE=STATE...",
    "Reads a phycomcfg.bin through the library and prints the key and commands of each event.",
    "Events are applied in order, as the daemon reports them (e.g. HALL=OPEN USB3=in).\n"
    "DEVICE is one of TestSIM ANA headset POWER HALL DP USB3 SD IndepBt FingerPrint; STATE is\n"
    "in or OPEN (the device's bit set) or out or FOLDED (cleared). A word the library does not\n"
    "know gives no key: it is warned of (exit 1). A file the library refuses is an error (exit 2),\n"
    "with the reason.",
    WithLibrary({JsonOption(), {"ignore", "FILE", "read this ignore list (ignorePhyComCfg) first"}}),
    2,
    1000,
    {"ridge.bin HALL=OPEN USB3=in             # two events, in order",
     "--ignore ignorePhyComCfg ridge.bin headset=in   # with the ignore list"}};

// Follows the order read, report, encode, write, so a text that fails to parse or encode leaves
// the target untouched. The summary casts the version to int to print it as a decimal number: 0xF2
// appears as 242.
int RunPhyBuild(const Args& args) {
  const std::string& source = args.Positional()[0];
  const std::string& target = args.Positional()[1];
  std::vector<std::string> diagnostics;
  PhyComCfg config = ReadPhyText(source, &diagnostics);
  // Runs ahead of the write so that, under --strict, a warning ends the build before the target is
  // replaced.
  ReportDiagnostics(diagnostics, args, target);
  Bytes file = EncodePhy(config, source);
  WriteBytes(target, file);
  // With the file on standard output, the summary goes to stderr.
  (target == kStdio ? std::cerr : std::cout)
      << "wrote " << target << ": version " << static_cast<int>(config.version) << ", " << config.records.size()
      << " records, " << file.size() << " bytes\n";
  return 0;
}

// The file is fully decoded before the first character is printed, so a record that is cut short
// ends in an error and not in a partial text that could be fed back to the build command.
int RunPhyDump(const Args& args) {
  const std::string& path = args.Positional()[0];
  PhyComCfg config = DecodePhy(ReadBytes(path), path);
  if (args.Has("json")) {
    std::cout << PhyJson(config, path).Dump();
    return 0;
  }
  std::cout << PhyText(config);
  return 0;
}

// What the library would refuse of the command file, in words; the
// library itself says only -1.
void RefuseUnreadable(const std::string& shown, const std::string& path) {
  // The bytes are read from path, but messages use shown, the word the user typed. They differ for
  // standard input, where path is the copy in the work directory.
  Bytes bytes = ReadBytes(path);
  // Size is tested before anything is decoded, and a file of exactly the limit passes.
  if (bytes.size() > kvril::phyformat::kMaxFileSize) {
    throw ToolError(shown + ": " + std::to_string(bytes.size()) + " bytes, above the library's limit of " +
                    std::to_string(kvril::phyformat::kMaxFileSize) + ": the library refuses the file");
  }
  if (bytes.empty()) throw ToolError(shown + ": empty: the library refuses the file");
  // Called for its exceptions only; the decoded result is dropped. A malformed record ends the
  // command here, with the decoder's reason.
  DecodePhy(bytes, shown);
}

// Splits the events, puts the files where the library can open them, checks the command file with
// the tool's own decoder, then has the library read the ignore list and the command file, in that
// order. Unknown words are warned of before the events are played, and they change the exit code
// without stopping the output.
int RunPhyLookup(const Args& args) {
  const std::vector<std::string>& words = args.Positional();
  std::vector<std::pair<std::string, std::string>> events;
  for (size_t i = 1; i < words.size(); ++i) {
    // Splits at the first equals sign: HALL=OPEN gives HALL and OPEN, and A=B=C gives A and B=C. A
    // missing sign is a usage error, but an empty state such as HALL= gets through to the word
    // check further down.
    size_t eq = words[i].find('=');
    if (eq == std::string::npos) throw UsageError("expected DEVICE=STATE, not '" + words[i] + "'");
    events.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
  }
  // Outlives the session, which is declared later and so destroyed first; copied input files stay
  // available to the library throughout.
  WorkDir work;
  // The library reads the files by path: standard input is copied in first.
  auto pathOf = [&](const std::string& file, const char* name) {
    // Only standard input is copied; a named file is used where it lies.
    return file == kStdio ? work.CopyIn(file, name) : file;
  };
  std::string file = pathOf(words[0], "phycomcfg.bin");
  // Must run before the library's own read, whose bare result code would otherwise be the only
  // explanation.
  RefuseUnreadable(words[0], file);
  // An empty string means no list was asked for, and both uses below test for that.
  std::string ignore = args.Has("ignore") ? pathOf(args.Get("ignore"), "ignorePhyComCfg") : "";
  if (!ignore.empty()) ReadBytes(ignore);  // a list that cannot be read is an error, not an empty list
  Session session(args, HostIn(work), work.Path());
  PhyApi phy = BindPhy(session.Lib());
  // Read ahead of the command file, as the option's help promises, so the list is already known
  // when the file and the events are processed.
  if (!ignore.empty()) phy.readIgnoreFile(ignore.c_str());
  // Still checked although the tool's decoder accepted the file, since the library has the last
  // word; any result other than 0 ends the command.
  int result = phy.readFile(file.c_str());
  if (result != 0)
    throw ToolError(words[0] + ": the library refuses the file (GetFileData " + std::to_string(result) + ")");
  int rc = 0;
  // A separate pass over all events, so every warning is out before the first result. Warnings go
  // to stderr, which keeps the JSON on standard output parseable.
  for (const auto& [device, state] : events) {
    std::string unknown = UnknownDeviceWords(device, state);
    if (unknown.empty()) continue;
    std::cerr << "kvril-sim: warning: " << device << "=" << state << ": " << unknown
              << ": the library gives no key for it\n";
    // Remembered and returned at the end: the events are still played and printed, and the exit
    // code is 1.
    rc = 1;
  }
  if (args.Has("json")) {
    Json list = Json::Array();
    // The order of the events matters because device bits carry over. After HALL=OPEN, the event
    // USB3=in is looked up with both bits set, so sorting or skipping events would change later
    // keys.
    for (const auto& [device, state] : events) list.Push(DeviceEventJson(phy, device, state));
    Json doc = JsonDocument("phycomcfg lookup").Set("file", words[0]);
    doc.Set("fileVersion", static_cast<int>(*phy.version)).Set("ignoreList", *phy.ignoreList).Set("events", list);
    std::cout << doc.Dump();
    return rc;
  }
  Report report(std::cout, session);
  report.Step({"read " + words[0] + ": accepted (GetFileData 0)", PhyTableLine(phy)});
  // Plays the events in the order given, for the same reason as in the JSON branch; only one of
  // the two branches runs, so each event is applied once.
  for (const auto& [device, state] : events) report.Step(DeviceEventLines(phy, device, state));
  return rc;
}

}  // namespace

// Build and dump work on the file format alone; of these three, only lookup starts a session with
// the library.
const Command kPhyBuildCommand{&kPhyBuild, RunPhyBuild};
const Command kPhyDumpCommand{&kPhyDump, RunPhyDump};
const Command kPhyLookupCommand{&kPhyLookup, RunPhyLookup};

}  // namespace kvsim
