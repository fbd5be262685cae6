// kvril-sim ons: build, dump and look up the operator-name database.
#include <iostream>

#include "BuilderDiagnostics.h"
#include "Commands.h"
#include "CommonOptions.h"
#include "Error.h"
#include "Json.h"
#include "Lookups.h"
#include "OnsFile.h"
#include "Report.h"
#include "Session.h"
#include "Text.h"
#include "WorkDir.h"

namespace kvsim {
namespace {

const CommandSpec kOnsBuild{
    "ons build",
    "CSV BIN",
    "Builds an operator-name database ons.bin from CSV.",
    "CSV has the header mcc,mnc,mnc_digits,short_name,long_name: a 3-digit MCC, a 2- or 3-digit MNC,\n"
    "its digit count, and the names (at most 127 bytes each). Lines starting with # are comments.\n"
    "Warns of rows the library will not find (a code that collides with an earlier one: 310,01 and\n"
    "310,001 are one record; duplicates), a UTF-8 byte-order mark, names empty or not UTF-8.",
    {StrictOption()},
    2,
    2,
    {"ons.csv ons.bin", "--strict ons.csv ons.bin                 # warnings fail, as in CI"}};

const CommandSpec kOnsDump{
    "ons dump",
    "BIN",
    "Prints an ons.bin as CSV (the input of 'ons build').",
    "A damaged file (not whole 264-byte records, a name without its end) is an error.",
    {JsonOption()},
    1,
    1,
    {"ons.bin > ons.csv                        # the CSV that builds it again", "--json ons.bin"}};

const CommandSpec kOnsLookup{"ons lookup",
                             "BIN MCCMNC...",
                             "Looks network codes up in an ons.bin through the library.",
                             "MCCMNC is a network code of digits, 5 (MCC and a 2-digit MNC) or 6 (a 3-digit MNC); the\n"
                             "library answers other lengths too, with no name.",
                             WithLibrary({JsonOption()}),
                             2,
                             1000,
                             {"ons.bin 46001 310260", "--json ons.bin 46001"}};

// Reads the CSV, reports what is odd in it, encodes the records in memory and only then writes. An
// error thrown in the first three steps therefore leaves the target as it was.
int RunOnsBuild(const Args& args) {
  const std::string& source = args.Positional()[0];
  const std::string& target = args.Positional()[1];
  std::vector<std::string> diagnostics;
  std::vector<OnsRecord> records = ReadOnsCsv(source, &diagnostics);
  // Comes before the write so that warnings which --strict turns into a failure stop the build
  // with no file written.
  ReportDiagnostics(diagnostics, args, target);
  Bytes file = EncodeOns(records, source);
  WriteBytes(target, file);
  // With the file on standard output, the summary goes to stderr.
  (target == kStdio ? std::cerr : std::cout)
      << "wrote " << target << ": " << records.size() << " records, " << file.size() << " bytes\n";
  return 0;
}

// Decodes the whole file before printing, so a damaged file raises an error instead of leaving
// half a CSV on standard output.
int RunOnsDump(const Args& args) {
  const std::string& path = args.Positional()[0];
  std::vector<OnsRecord> records = DecodeOns(ReadBytes(path), path);
  if (!args.Has("json")) {
    std::cout << OnsCsv(records);
    return 0;
  }
  Json list = Json::Array();
  // The index gives each record's byte offset: with 264-byte records, the record at index 2 starts
  // at 528.
  for (size_t i = 0; i < records.size(); ++i) {
    const OnsRecord& r = records[i];
    // Both spellings of the code are listed because the entry holds the MNC as a number, without
    // its digit count. MCC 310 with MNC 1 gives 31001 and 310001; with MNC 260 both formats give
    // 310260, as %02d sets a least width and cuts nothing.
    list.Push(
        Json::Object()
            .Set("offset", i * kOnsRecordSize)
            .Set("mcc", r.mcc)
            .Set("mnc", r.mnc)
            .Set("codes", Json::Array().Push(Format("%03d%02d", r.mcc, r.mnc)).Push(Format("%03d%03d", r.mcc, r.mnc)))
            .Set("shortName", r.shortName)
            .Set("longName", r.longName));
  }
  std::cout << JsonDocument("ons dump").Set("file", path).Set("records", list).Dump();
  return 0;
}

// The first word is the database and the rest are codes. All codes are checked before a work
// directory is made or the library loaded, so one bad code stops the command with no partial
// answer.
int RunOnsLookup(const Args& args) {
  std::vector<std::string> codes(args.Positional().begin() + 1, args.Positional().end());
  for (const std::string& code : codes) {
    // Rejects only empty words and words with a character other than a digit. Length is not
    // tested: 4600 goes on to the library, which answers such codes with no name.
    if (code.empty() || code.find_first_not_of("0123456789") != std::string::npos) {
      throw UsageError("'" + code + "' is not a network code: MCCMNC is 5 or 6 digits, e.g. 46001");
    }
  }
  // Declared before the session, so it is destroyed after it and the directory is still there
  // while the session shuts down.
  WorkDir work;
  HostSetup host = HostIn(work);
  // The database is put at this relative path before the session starts, so it is in place when
  // the first look-up is made.
  work.CopyIn(args.Positional()[0], "cfg/0/ons/ons.bin");
  Session session(args, host, work.Path());
  OnsApi ons = BindOns(session.Lib());
  if (args.Has("json")) {
    Json lookups = Json::Array();
    for (const std::string& code : codes) lookups.Push(OnsJson(ons, code));
    std::cout << JsonDocument("ons lookup").Set("file", args.Positional()[0]).Set("lookups", lookups).Dump();
    return 0;
  }
  Report report(std::cout, session);
  // Each code is a step of its own in the report, in the order given; repeated codes are looked up
  // again.
  for (const std::string& code : codes) report.Step(OnsLine(ons, code));
  return 0;
}

}  // namespace

// Three commands share this file, each pairing its own spec with its own function.
const Command kOnsBuildCommand{&kOnsBuild, RunOnsBuild};
const Command kOnsDumpCommand{&kOnsDump, RunOnsDump};
const Command kOnsLookupCommand{&kOnsLookup, RunOnsLookup};

}  // namespace kvsim
