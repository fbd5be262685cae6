// kvril-sim ons: build, dump and look up the operator-name database.
#include <iostream>

#include "Commands.h"
#include "Json.h"
#include "Lookups.h"
#include "OnsFile.h"
#include "Report.h"
#include "Session.h"
#include "Text.h"
#include "WorkDir.h"

namespace kvsim {

int RunOnsBuild(const Args& args) {
  const std::string& source = args.Positional()[0];
  const std::string& target = args.Positional()[1];
  std::vector<std::string> warnings;
  std::vector<OnsRecord> records = ReadOnsCsv(source, &warnings);
  Bytes file = EncodeOns(records, source);
  StopOnWarnings(warnings, args, target);
  WriteBytes(target, file);
  // With the file on standard output, the summary goes to stderr.
  (target == kStdio ? std::cerr : std::cout)
      << "wrote " << target << ": " << records.size() << " records, " << file.size() << " bytes\n";
  return 0;
}

int RunOnsDump(const Args& args) {
  const std::string& path = args.Positional()[0];
  std::vector<OnsRecord> records = DecodeOns(ReadBytes(path), path);
  if (!args.Has("json")) {
    std::cout << OnsCsv(records);
    return 0;
  }
  Json list = Json::Array();
  for (size_t i = 0; i < records.size(); ++i) {
    const OnsRecord& r = records[i];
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

int RunOnsLookup(const Args& args) {
  WorkDir work;
  HostSetup host = HostIn(work);
  work.CopyIn(args.Positional()[0], "cfg/0/ons/ons.bin");
  Session session(args, host, work.Path());
  OnsApi ons = BindOns(session.Lib());
  Report report(std::cout, session);
  for (size_t i = 1; i < args.Positional().size(); ++i) report.Step(OnsLine(ons, args.Positional()[i]));
  return 0;
}

}  // namespace kvsim
