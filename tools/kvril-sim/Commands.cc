/*
 * Describes the subcommands to the command line, with their operands, help, options and operand
 * limits, and pairs each with the function that runs it. WithLibrary() appends the library's
 * options to a command's own; the build and dump commands of the two binary formats take no
 * options. AllCommands() joins specs and functions into one table. An option name here must agree
 * with the name its run function asks Args for.
 */
#include "Commands.h"

#include "DriveLog.h"
#include "FiguresText.h"

namespace kvsim {
namespace {

// Works on its own copy of the command's options, so they come first and the library's follow. An
// empty list gives the library's options alone, as for ons lookup.
std::vector<OptionSpec> WithLibrary(std::vector<OptionSpec> options) {
  std::vector<OptionSpec> library = LibraryOptions();
  options.insert(options.end(), library.begin(), library.end());
  return options;
}

// Stands ahead of kRun and kSmooth because both copy it: objects of one file that need run-time
// initialisation are initialised in order of definition.
const OptionSpec kSvg{"svg", "FILE", "also write the plot of raw against reported RSRP as SVG"};

// The two closing numbers are the least and the most operands accepted, here exactly one device
// directory.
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

const OptionSpec kColumns{"columns", "ROLE=NAME,...", "the log's column names, e.g. time=Timestamp,lte=RSRP,nr=NRxRSRP,mode=NetworkMode"};
const OptionSpec kThresholds{"thresholds", "SLOT:LIST",
                             "hand the slot this threshold list instead of Android's, e.g. 0:3,4,128,118,108,98 (repeatable)"};

// An empty value name, as on table, json and levels, marks a switch that takes no value.
const CommandSpec kSmooth{"smooth",
                          "LOG...",
                          "Replays drive-test logs through signal smoothing and measures what the user would have seen.",
                          std::string(kLogFormatHelp) + "\n\n" + kFigureDefinitions,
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

// RunConfig() copies FILE to that path under cloud/ in the work directory, so the file's own name
// and place do not matter to the decoder.
const CommandSpec kConfig{"config",
                          "FILE",
                          "Decodes a feature configuration file and prints the store.",
                          "FILE is read as cellular_cloud/brook/ril_feature_config.xml.",
                          WithLibrary({{"key", "NAME", "also print this signal setting (repeatable)"}}),
                          1,
                          1};

// RunChipset() fetches prism, model, vendor and country by these names and sets the matching
// properties before decoding, so an option renamed here must be renamed there too.
const CommandSpec kChipset{"chipset",
                           "FILE",
                           "Decodes a chipset parameter file for one device and prints the selected parameters.",
                           "FILE is read as cellular_cloud/quarry/chipset_prop.xml; the device is given by its system\n"
                           "properties ro.build.version.prism, ro.product.model, msc.sys.vendor and msc.sys.country.",
                           WithLibrary({{"prism", "RELEASE", "the OS release line version (ro.build.version.prism)"},
                                        {"model", "MODEL", "the product model (ro.product.model)"},
                                        {"vendor", "VENDOR", "the vendor (msc.sys.vendor)"},
                                        {"country", "COUNTRY", "the country (msc.sys.country)"}}),
                           1,
                           1};

const CommandSpec kBand{"band",
                        "ARFCN...",
                        "Prints the bands of downlink channel numbers (EARFCN or NR-ARFCN).",
                        "Without --file the library's built-in band table is used.",
                        WithLibrary({{"file", "FILE", "decode this BandInfo.xml first"}}),
                        1,
                        1000};

// The name limit of 127 bytes leaves room for the closing zero in the 128-byte field of a record.
const CommandSpec kOnsBuild{
    "ons build",
    "CSV BIN",
    "Builds an operator-name database ons.bin from CSV.",
    "CSV has the header mcc,mnc,mnc_digits,short_name,long_name: a 3-digit MCC, a 2- or 3-digit MNC,\n"
    "its digit count, and the names (at most 127 bytes each). Lines starting with # are comments.",
    {},
    2,
    2};

// A whole record is 4 + 4 + 128 + 128 = 264 bytes, so a file of 528 bytes holds two, and one of
// 530 is damaged.
const CommandSpec kOnsDump{"ons dump",
                           "BIN",
                           "Prints an ons.bin as CSV (the input of 'ons build').",
                           "A damaged file (not whole 264-byte records, a name without its end) is an error.",
                           {},
                           1,
                           1};

// The limits count the file as well: at least one network code, and at most 999, can follow it.
const CommandSpec kOnsLookup{"ons lookup", "BIN MCCMNC...", "Looks network codes up in an ons.bin through the library.",
                             "",           WithLibrary({}), 2,
                             1000};

// The limits and device names repeat kPhyMaxCommands, kPhyMaxCommandBytes and kDeviceStateNames,
// so a change there needs one here. A device's bit is its position in that list: HALL is 4 and
// USB3 is 6, so "bitmap HALL USB3" is 16 + 64 = 80.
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
    "  cmd AT^ANTLOCK=1      a command of the record above (at most 16, 128 bytes each)",
    {},
    2,
    2};

const CommandSpec kPhyDump{"phycomcfg dump",
                           "BIN",
                           "Prints a phycomcfg.bin in its text form (the input of 'phycomcfg build').",
                           "Reads as the library does; a record it would refuse or one cut short is an error.",
                           {},
                           1,
                           1};

const CommandSpec kPhyLookup{"phycomcfg lookup",
                             "BIN DEVICE=STATE...",
                             "Reads a phycomcfg.bin through the library and prints the key and commands of each event.",
                             "Events are applied in order, as the daemon reports them (e.g. HALL=OPEN USB3=in).",
                             WithLibrary({{"ignore", "FILE", "read this ignore list (ignorePhyComCfg) first"}}),
                             2,
                             1000};

}  // namespace

// The table is built once, on the first call, and lives to the end of the program, so callers may
// keep the reference and the spec pointers in it. A new command needs both a spec above and a pair
// here.
const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands{
      {&kRun, RunDevice},        {&kSmooth, RunSmooth},     {&kConfig, RunConfig},       {&kChipset, RunChipset},
      {&kBand, RunBand},         {&kOnsBuild, RunOnsBuild}, {&kOnsDump, RunOnsDump},     {&kOnsLookup, RunOnsLookup},
      {&kPhyBuild, RunPhyBuild}, {&kPhyDump, RunPhyDump},   {&kPhyLookup, RunPhyLookup},
  };
  return commands;
}

}  // namespace kvsim
