// kvril-sim config, chipset and band: one cloud XML file through its
// decoder, and the look-ups on what it produced.
#include <iostream>

#include "Commands.h"
#include "Error.h"
#include "Lookups.h"
#include "Report.h"
#include "Text.h"

namespace kvsim {

// Puts the file in its place in the work directory before decode() runs, then prints the store.
// The --key names only add to the printed lines; decoding does not depend on them.
int RunConfig(const Args& args) {
  WorkDir work;
  HostSetup host = HostIn(work);
  work.CopyIn(args.Positional()[0], "cloud/cellular_cloud/brook/ril_feature_config.xml");
  Session session(args, host, work.Path());
  ConfigApi config = BindConfig(session.Lib());
  Report report(std::cout, session);
  config.decode();
  report.Step(FeatureStoreLines(config, args.All("key")));
  return 0;
}

int RunChipset(const Args& args) {
  const std::string& file = args.Positional()[0];
  WorkDir work;
  HostSetup host = HostIn(work);
  work.CopyIn(file, "cloud/cellular_cloud/quarry/chipset_prop.xml");
  // The names are taken from the user's file, because ChipsetLines() needs them beside the bound
  // functions to list the result.
  std::vector<std::string> names = ChipsetParamNames(file);
  Session session(args, host, work.Path());
  // The parameters are selected by these properties, so they have to be set before decode() runs.
  session.SetProperty("ro.build.version.prism", args.Get("prism"));
  session.SetProperty("ro.product.model", args.Get("model"));
  session.SetProperty("msc.sys.vendor", args.Get("vendor"));
  session.SetProperty("msc.sys.country", args.Get("country"));
  ChipsetApi chipset = BindChipset(session.Lib());
  Report report(std::cout, session);
  int count = chipset.decode();
  std::vector<std::string> lines{std::to_string(count) + " parameter(s) selected for prism \"" + args.Get("prism") +
                                 "\", product \"" + args.Get("model") + "\", vendor \"" + args.Get("vendor") + "_" +
                                 args.Get("country") + "\""};
  // The rows join the headline in one vector so that they are reported as a single step.
  std::vector<std::string> rows = ChipsetLines(chipset, names);
  lines.insert(lines.end(), rows.begin(), rows.end());
  report.Step(lines);
  return 0;
}

// The numbers are parsed before the work directory and the session are set up, so a bad argument
// fails early. The bound UINT32_MAX makes the cast lossless: 4294967295 fits, 4294967296 is out of
// range.
int RunBand(const Args& args) {
  std::vector<uint32_t> arfcns;
  for (const std::string& word : args.Positional()) {
    arfcns.push_back(static_cast<uint32_t>(ParseInt(word, 0, UINT32_MAX, "ARFCN", "argument")));
  }
  WorkDir work;
  HostSetup host = HostIn(work);
  if (args.Has("file")) work.CopyIn(args.Get("file"), "cloud/cellular_cloud/quarry/BandInfo.xml");
  Session session(args, host, work.Path());
  BandApi band = BindBand(session.Lib());
  Report report(std::cout, session);
  if (args.Has("file")) band.decode();
  for (uint32_t arfcn : arfcns) report.Step(BandLine(band, arfcn));
  return 0;
}

}  // namespace kvsim
