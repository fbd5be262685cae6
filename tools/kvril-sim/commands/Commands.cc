/*
 * Describes the simulator's commands as constant specs, each with its name, usage, help text,
 * options and limits on the positional arguments, and joins every spec to the function that
 * carries it out. The specs are private to this translation unit, so AllCommands is the way the
 * rest of the program reaches them. Options common to several commands are defined once and copied
 * into the lists, and WithLibrary appends the ones that concern loading the library.
 * StopOnWarnings stands apart from the table: it prints collected warnings in line order and turns
 * them into an error under --strict.
 */
#include "Commands.h"

#include <algorithm>
#include <iostream>

#include "DriveLog.h"
#include "Error.h"
#include "FiguresText.h"
#include "Tune.h"

namespace kvsim {
namespace {

// Returns the command's own options followed by those of LibraryOptions(), so the specific ones
// stay first in the list. An empty list gives just the library options, which is what 'ons lookup'
// relies on. The specs below call this while namespace-scope objects are being initialised, so
// LibraryOptions() must not depend on such an object of another translation unit being constructed
// already.
std::vector<OptionSpec> WithLibrary(std::vector<OptionSpec> options) {
  std::vector<OptionSpec> library = LibraryOptions();
  options.insert(options.end(), library.begin(), library.end());
  return options;
}

// Options used by more than one spec. Each use copies the entry into that spec's list, so the
// wording stays the same across commands. They stand above the specs because objects in one
// translation unit are initialised from top to bottom.
const OptionSpec kJson{"json", "", "print JSON instead of text (its shape: README, \"JSON output\")"};
// StopOnWarnings asks for this option by the literal name "strict", so renaming it here means
// renaming it there too. The two build commands carry it; 'check' has its own --werror, which
// StopOnWarnings does not look at.
const OptionSpec kStrict{"strict", "", "warnings fail the build (exit 2): nothing is written"};
const OptionSpec kSvg{"svg", "FILE", "also write the plot of raw against reported RSRP as SVG"};

// The two numbers that close a spec are the least and the most positional arguments, and they have
// to agree with the usage string: a single DEVICE_DIR here gives 1 and 1, while a usage ending in
// "..." goes up to 1000.
const CommandSpec kRun{
    "run",
    "DEVICE_DIR",
    "Runs an example device the way the RIL daemon drives the library.",
    "Builds the device's binary files from their text sources into a work directory, points the\n"
    "library's host variables at it, loads the library and calls it in the daemon's order: both\n"
    "slots initialised, the feature configuration and the chipset parameters decoded, the physical\n"
    "command table read, then the scenario played: measurement by measurement, with the device-state\n"
    "events and look-ups in between. The layout of a device directory is described in\n"
    "examples/device/README.md.",
    WithLibrary({kSvg, {"work", "DIR", "build the device into DIR and keep it (default: a temporary directory)"}}),
    1,
    1};

// Shared by 'smooth' and 'tune', so that a log replayed under one can be given to the other with
// the same column mapping and threshold lists.
const OptionSpec kColumns{"columns", "ROLE=NAME,...",
                          "the log's columns, e.g. time=Timestamp,lte=RSRP,nr=NRxRSRP,mode=NetworkMode"};
const OptionSpec kThresholds{"thresholds", "SLOT:LIST",
                             "hand the slot this list instead of Android's, e.g. 0:3,4,128,118,108,98 (repeatable)"};

// The help starts from std::string(kLogFormatHelp) so that every + after it joins strings; two
// character arrays cannot be added. The json entry is written out instead of using kJson because
// here it replaces a report of figures, and 'tune' does the same for its outcome.
const CommandSpec kSmooth{"smooth",
                          "LOG...",
                          "Replays drive-test logs through signal smoothing; measures what the user would have seen.",
                          std::string(kLogFormatHelp) + "\n\n" + kFigureDefinitions +
                              "\nExit status: 0 done, 2 bad input or usage (as tune).",
                          WithLibrary({kSvg,
                                       {"config", "FILE", "decode this feature configuration file first"},
                                       kThresholds,
                                       kColumns,
                                       {"table", "", "print a row per measurement"},
                                       {"json", "", "print the figures as JSON instead of the report"},
                                       {"from", "TIME", "plot from this time (seconds, hh:mm[:ss] or a date)"},
                                       {"to", "TIME", "plot up to this time"},
                                       {"levels", "", "add a panel of the levels over time to the plot"}}),
                          1,
                          1000};

// Adjacent literals merge before any + is applied, so the long text is one operand, and the
// std::string around kUntunedHelp makes the first + a string concatenation. The default grid is
// spelled out as plain text, so a change to the defaults has to be repeated here. Its lists hold
// 4, 3, 3, 4, 3, 2 and 3 values, which multiply to 2592 combinations; one more value for
// smoothQueueSize would add 648, which is why the worker count matters.
const CommandSpec kTune{
    "tune",
    "LOG... [-j N]",
    "Searches the signalSmooth settings for the best trade-off on drive-test logs.",
    "Every setting of the grid is written to a feature file of its own, decoded through the library\n"
    "and the logs replayed under it, in worker processes (the library's state is process-wide), one\n"
    "per CPU this process may run on unless -j N says otherwise (-j 1: one after another in this\n"
    "process, each from both slots started afresh under its own file). Prints the current settings\n"
    "against the raw value, the 2 dB hysteresis and the 5-sample average, the best setting that meets\n"
    "the limits, and the trade-off table: the settings that no other beats on every figure of the\n"
    "objective and limits.\n"
    "Exit status: 0 a setting meets the limits, 1 none does, 2 bad input or usage.\n\n"
    "FIGURE is changes, error, over (or overstatement), lag-median, lag-p95, missed or passed (see\n"
    "kvril-sim smooth --help); LIMIT a number (missed and passed in percent), or raw, hysteresis,\n"
    "average or current: that series' own figure. The default grid, changed key by key with --grid:\n"
    "  smoothQueueSize 1,4,8,12  quickAscendCriteria 1,3,6  quickDescendCriteria -3,-5,-8\n"
    "  quickDescendMaxNum 1,3,6,10  descendReportCriteria -2,-5,-8  ascendReportCriteria 0,2\n"
    "  GoodSignalThresh 100,105,110\n" +
        std::string(kUntunedHelp) + "\n\n" + kLogFormatHelp,
    WithLibrary({{"config", "FILE", "the feature configuration the settings start from"},
                 kThresholds,
                 kColumns,
                 {"jobs", "N", "worker processes at a time (also -j N; default: the CPUs this process may run on)"},
                 {"grid", "KEY=LIST", "the values tried for one setting, e.g. quickDescendMaxNum=1,2,3 (repeatable)"},
                 {"minimise", "FIGURE", "the figure of the library to make least (default: over)"},
                 {"max-changes", "LIMIT", "at most this many level changes per hour"},
                 {"max-error", "LIMIT", "at most this mean level error"},
                 {"max-over", "LIMIT", "at most this many level-seconds per hour over the reference"},
                 {"max-lag-median", "LIMIT", "at most this median drop lag, in seconds"},
                 {"max-lag-p95", "LIMIT", "at most this 95th-percentile drop lag, in seconds"},
                 {"max-missed", "LIMIT", "at most this share of drops not shown, in percent"},
                 {"max-passed", "LIMIT", "at most this share of measurements passed on, in percent"},
                 {"rat", "lte|nr|both", "the RATs whose figures count (default: both)"},
                 {"holdout", "FRACTION|FILE", "keep the last FRACTION of each log, or FILE, out of the choice"},
                 {"write", "FILE", "write the best setting as a ril_feature_config.xml with its signalSmooth section"},
                 {"json", "", "print the outcome as JSON"}}),
    1,
    1000};

// The prism, model, vendor and country options carry the same names as in the 'chipset' command
// but are separate entries, since their help has to say that they matter for chipset files only.
// Keep the names in step, so that a device is described the same way to both commands.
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
    WithLibrary({kJson,
                 {"kind", "KIND", "read every FILE as feature, band or chipset"},
                 {"werror", "", "warnings fail too (exit 2)"},
                 {"prism", "RELEASE", "chipset: the device's OS release line version"},
                 {"model", "MODEL", "chipset: the device's product model"},
                 {"vendor", "VENDOR", "chipset: the device's vendor"},
                 {"country", "COUNTRY", "chipset: the device's country"}}),
    1,
    1000};

// Takes exactly one file, unlike 'check', which accepts many: this command prints the resulting
// store, where 'check' reports findings about the files.
const CommandSpec kConfig{"config",
                          "FILE",
                          "Decodes a feature configuration file and prints the store.",
                          "FILE is read as cellular_cloud/brook/ril_feature_config.xml. Each value says where it\n"
                          "comes from: built in, the file (with its line), or bounded by the library.",
                          WithLibrary({kJson, {"key", "NAME", "also print this signal setting (repeatable)"}}),
                          1,
                          1};

// The option help names the system property each option stands in for, so the two lists of
// properties, in the help text and in the options, have to change together.
const CommandSpec kChipset{"chipset",
                           "FILE",
                           "Decodes a chipset parameter file for one device and prints the selected parameters.",
                           "FILE is read as cellular_cloud/quarry/chipset_prop.xml; the device is given by its system\n"
                           "properties ro.build.version.prism, ro.product.model, msc.sys.vendor and msc.sys.country.\n"
                           "Each value says where it comes from: the file (with the line of the winning\n"
                           "alternative) or the system property of the parameter's name, and why.",
                           WithLibrary({kJson,
                                        {"prism", "RELEASE", "the OS release line version (ro.build.version.prism)"},
                                        {"model", "MODEL", "the product model (ro.product.model)"},
                                        {"vendor", "VENDOR", "the vendor (msc.sys.vendor)"},
                                        {"country", "COUNTRY", "the country (msc.sys.country)"}}),
                           1,
                           1};

// The positional arguments are channel numbers, so the band file comes in through --file and can
// be left out.
const CommandSpec kBand{"band",
                        "ARFCN...",
                        "Prints the bands of downlink channel numbers (EARFCN or NR-ARFCN).",
                        "Without --file the library's built-in band table is used.",
                        WithLibrary({kJson, {"file", "FILE", "decode this BandInfo.xml first"}}),
                        1,
                        1000};

// Needs both CSV and BIN, hence 2 and 2. It lists no library options, only --strict.
const CommandSpec kOnsBuild{
    "ons build",
    "CSV BIN",
    "Builds an operator-name database ons.bin from CSV.",
    "CSV has the header mcc,mnc,mnc_digits,short_name,long_name: a 3-digit MCC, a 2- or 3-digit MNC,\n"
    "its digit count, and the names (at most 127 bytes each). Lines starting with # are comments.\n"
    "Warns of rows the library will not find (a code that collides with an earlier one: 310,01 and\n"
    "310,001 are one record; duplicates), a UTF-8 byte-order mark, names empty or not UTF-8.",
    {kStrict},
    2,
    2};

// The output is promised to be valid input for 'ons build', so a change to the CSV columns or
// their order has to be made on both sides. The same promise ties 'phycomcfg dump' to 'phycomcfg
// build'.
const CommandSpec kOnsDump{"ons dump",
                           "BIN",
                           "Prints an ons.bin as CSV (the input of 'ons build').",
                           "A damaged file (not whole 264-byte records, a name without its end) is an error.",
                           {kJson},
                           1,
                           1};

// The minimum of 2 is BIN plus at least one network code. The maximum counts BIN as well, which
// leaves room for 999 codes.
const CommandSpec kOnsLookup{"ons lookup", "BIN MCCMNC...", "Looks network codes up in an ons.bin through the library.",
                             "",           WithLibrary({}), 2,
                             1000};

// Backslashes in the help are doubled so that the user sees the escapes themselves: the four
// before the first space print as two. For \xHH this is required, because C++ would read a single
// backslash and x as a hexadecimal escape and H is not a hexadecimal digit.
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
    {kStrict},
    2,
    2};

const CommandSpec kPhyDump{"phycomcfg dump",
                           "BIN",
                           "Prints a phycomcfg.bin in its text form (the input of 'phycomcfg build').",
                           "Reads as the library does; a record it would refuse or one cut short is an error.",
                           {kJson},
                           1,
                           1};

// As with 'ons lookup', the minimum of 2 covers BIN and one event. The order of the events on the
// command line is significant, so they must not be sorted or merged on the way.
const CommandSpec kPhyLookup{"phycomcfg lookup",
                             "BIN DEVICE=STATE...",
                             "Reads a phycomcfg.bin through the library and prints the key and commands of each event.",
                             "Events are applied in order, as the daemon reports them (e.g. HALL=OPEN USB3=in).",
                             WithLibrary({{"ignore", "FILE", "read this ignore list (ignorePhyComCfg) first"}}),
                             2,
                             1000};

// The LINE of "FILE:LINE: warning: ...", 0 without one.
long WarningLine(const std::string& warning) {
  // The first ": warning: " counts, so the same words later in the message do no harm. In
  // "a.csv:12: warning: x" end is 8 and the search backwards from 7 finds the colon at 5, which
  // leaves "12". Searching backwards also copes with colons in the path. The number must stand
  // directly before the marker: with FILE:LINE:COL the column would be taken.
  size_t end = warning.find(": warning: ");
  size_t begin = end == std::string::npos ? std::string::npos : warning.rfind(':', end - 1);
  // Covers a missing marker, no colon before it, and nothing between the two colons. It also
  // catches a marker at position 0, where end - 1 wraps round and rfind searches the whole text,
  // finding a colon behind end.
  if (begin == std::string::npos || begin + 1 >= end) return 0;
  std::string digits = warning.substr(begin + 1, end - begin - 1);
  // Nine digits at most keep the value within a 32-bit long, and digits alone rule out signs,
  // blanks and words. With the empty case gone already, std::stol cannot throw here.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stol(digits);
}

}  // namespace

// Must be called before the target is written, because its exception is what keeps the file from
// being produced. The list is taken by value so that sorting leaves the caller's alone. The sort
// is stable: warnings about the same line keep the order in which they were found, and those
// without a line number count as 0 and come first.
void StopOnWarnings(std::vector<std::string> warnings, const Args& args, const std::string& target) {
  // In line order, as compilers list them; checks that run after the whole
  // file is read add theirs last.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const std::string& a, const std::string& b) { return WarningLine(a) < WarningLine(b); });
  for (const std::string& warning : warnings) std::cerr << warning << "\n";
  // Tested after the printing, so the user sees all the warnings even when the build then fails.
  // Without --strict the function returns normally and the caller goes on to write; with no
  // warnings --strict changes nothing.
  if (!warnings.empty() && args.Has("strict")) {
    // Two warnings for ons.bin give "2 warning(s) with --strict: ons.bin not written".
    throw ToolError(std::to_string(warnings.size()) + " warning(s) with --strict: " + target + " not written");
  }
}

// A new command needs a spec above and an entry here; a spec without an entry is unreachable. The
// table is built on the first call and lives until the program ends, so callers may keep the
// reference. The entries hold addresses of the specs, which have static lifetime as well, but the
// specs' contents are ready only once this translation unit has been initialised, so do not read
// them from another unit's static initialisers.
const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands{
      {&kRun, RunDevice},          {&kSmooth, RunSmooth},     {&kCheck, RunCheck},       {&kTune, RunTune},
      {&kConfig, RunConfig},       {&kChipset, RunChipset},   {&kBand, RunBand},         {&kOnsBuild, RunOnsBuild},
      {&kOnsDump, RunOnsDump},     {&kOnsLookup, RunOnsLookup}, {&kPhyBuild, RunPhyBuild}, {&kPhyDump, RunPhyDump},
      {&kPhyLookup, RunPhyLookup},
  };
  return commands;
}

}  // namespace kvsim
