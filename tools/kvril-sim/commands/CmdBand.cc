// kvril-sim band: the bands of channel numbers, from the built-in band table
// or from a BandInfo.xml through its decoder.
#include <climits>
#include <cstdint>
#include <iostream>
#include <optional>

#include "CloudFileRun.h"
#include "Commands.h"
#include "Error.h"
#include "CommonOptions.h"
#include "Json.h"
#include "Lookups.h"
#include "Report.h"
#include "Text.h"
#include "formats/KvrCloudPaths.h"
#include "formats/KvrCloudXmlNames.h"

namespace kvsim {
namespace {

const CommandSpec kBand{"band",
                        "ARFCN...",
                        "Prints the bands of downlink channel numbers (EARFCN or NR-ARFCN).",
                        "Without --file the library's built-in band table is used.",
                        WithLibrary({JsonOption(), {"file", "FILE", "decode this BandInfo.xml first"}}),
                        1,
                        1000,
                        {"300 1949 653334                          # the built-in table",
                         "--file BandInfo.xml 3000 6200            # a band file of the cloud"}};

int RunBand(const Args& args) {
  std::vector<uint32_t> arfcns;
  for (const std::string& word : args.Positional()) {
    try {
      arfcns.push_back(static_cast<uint32_t>(ParseInt(word, 0, UINT32_MAX, "ARFCN", "band")));
    } catch (const ToolError& e) {
      throw UsageError(e.what());
    }
  }
  int status = 0;
  CloudFileRun run(args.Has("file") ? std::optional<std::string>(args.Get("file")) : std::nullopt,
                   kvril::kBandInfoPath);
  if (run.HasFile()) {
    const CheckedFile& file = run.File();
    // A file that is not well-formed is bad input; one with no table is read
    // and changes nothing, which is warned of. The answers are then the
    // built-in table's, which the user did not ask for.
    status = ReadStatus(file, args.Get("file"));
    bool noTable = file.Parsed() &&
                   file.Doc().FirstChildElement()->FirstChildElement(kvril::xmlnames::kBandInfoList) == nullptr;
    if (noTable) {
      std::cerr << "kvril-sim: warning: " << file.Path() << ": no <" << kvril::xmlnames::kBandInfoList
                << "> under the root: the library does not read the file and answers from its built-in band table\n";
      status = 1;
    }
  }
  const Session& session = run.Start(args);
  BandApi band = BindBand(session.Lib());
  Report report(std::cout, session);
  if (args.Has("file")) band.decode();
  if (args.Has("json")) {
    Json doc = JsonDocument("band");
    doc.Set("file", args.Has("file") ? Json(args.Get("file")) : Json());
    Json lookups = Json::Array();
    for (uint32_t arfcn : arfcns) {
      std::vector<int> bands;
      band.byArfcn(arfcn, bands);
      Json list = Json::Array();
      for (int b : bands) list.Push(b);
      lookups.Push(Json::Object().Set("arfcn", static_cast<long long>(arfcn)).Set("bands", list));
    }
    doc.Set("lookups", lookups);
    std::cout << doc.Dump();
    return status;
  }
  for (uint32_t arfcn : arfcns) report.Step(BandLine(band, arfcn));
  return status;
}

}  // namespace

const Command kBandCommand{&kBand, RunBand};

}  // namespace kvsim
