// kvril-sim chipset: a chipset parameter file through its decoder for one
// device, and the parameters selected, each with where it comes from.
#include <algorithm>
#include <iostream>

#include "Check.h"
#include "CloudFileRun.h"
#include "Commands.h"
#include "CommonOptions.h"
#include "Error.h"
#include "Json.h"
#include "Lookups.h"
#include "Report.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {
namespace {

const CommandSpec kChipset{"chipset",
                           "FILE",
                           "Decodes a chipset parameter file for one device and prints the selected parameters.",
                           "FILE is read as cellular_cloud/quarry/chipset_prop.xml; the device is given by its system\n"
                           "properties ro.build.version.prism, ro.product.model, msc.sys.vendor and msc.sys.country.\n"
                           "Each value says where it comes from: the file (with the line of the winning\n"
                           "alternative) or the system property of the parameter's name, and why.",
                           WithLibrary({JsonOption(),
                                        {"prism", "RELEASE", "the OS release line version (ro.build.version.prism)"},
                                        {"model", "MODEL", "the product model (ro.product.model)"},
                                        {"vendor", "VENDOR", "the vendor (msc.sys.vendor)"},
                                        {"country", "COUNTRY", "the country (msc.sys.country)"}}),
                           1,
                           1,
                           {"chipset_prop.xml --prism 4.2.0 --model RIDGE-N29 --vendor kv --country cn",
                            "chipset_prop.xml --prism 4.2.0 --model RIDGE-N29 --vendor kv --country '' --json"}};

// The order is fixed: the file is opened and its parameter names are collected, the session
// starts, the device's four properties are set, and only then does the library decode. The names
// come from the tool's own reading of the file, the values from the library, and CheckChipset
// supplies the reason shown next to each value.
int RunChipset(const Args& args) {
  // Tested before the file is opened, so an incomplete device is reported as a usage error
  // whatever state the file is in.
  if (!DeviceGiven(args)) throw UsageError("chipset needs the device: --prism, --model, --vendor and --country");
  const std::string& path = args.Positional()[0];
  CloudFileRun run(path, kvril::kChipsetPropPath);
  const CheckedFile& file = run.File();
  // A file that did not parse gives no names, so no parameter rows are printed and the fallback
  // count is 0.
  std::vector<std::string> names = file.Parsed() ? ChipsetParamNames(file) : std::vector<std::string>{};
  const Session& session = run.Start(args);
  DeviceIdentity device{args.Get("prism"), args.Get("model"), args.Get("vendor"), args.Get("country")};
  // The library learns which device it is on from these properties, so all four must be set before
  // decode() runs below. The same strings go to CheckChipset, so the explanation is for the device
  // that was decoded.
  session.SetProperty("ro.build.version.prism", device.prism);
  session.SetProperty("ro.product.model", device.model);
  session.SetProperty("msc.sys.vendor", device.vendor);
  session.SetProperty("msc.sys.country", device.country);
  ChipsetApi chipset = BindChipset(session.Lib());
  Report report(std::cout, session);
  int count = chipset.decode();
  FileReport explained;
  // Fills explained.sources, which both output forms look up by parameter name. It is skipped for
  // an unparsed file, where there are no names to look up either.
  if (file.Parsed()) CheckChipset(file, CheckContext{session, ""}, {device}, explained);
  // The minimum keeps the unsigned subtraction from wrapping. With 5 names and a count of 3 the
  // result is 2; with a count of 7 the minimum is 5 and the result 0. A negative count becomes a
  // huge size_t, so it also gives 0.
  size_t fallbacks = names.size() - std::min(names.size(), static_cast<size_t>(count));
  std::string head = std::to_string(count) + " parameter(s) selected for prism \"" + device.prism + "\", product \"" +
                     device.model + "\", vendor \"" + device.vendor + "_" + device.country + "\", " +
                     std::to_string(fallbacks) + " left to the system property";
  // The JSON branch returns before report.Step, so the text rows are not mixed into the document.
  // It carries the same count and fallbacks as the head line.
  if (args.Has("json")) {
    Json doc = JsonDocument("chipset");
    doc.Set("file", path).Set("read", file.Parsed());
    doc.Set("device", Json::Object()
                          .Set("prism", device.prism)
                          .Set("model", device.model)
                          .Set("vendor", device.vendor)
                          .Set("country", device.country));
    doc.Set("selected", count).Set("fallbacks", fallbacks);
    Json params = Json::Array();
    for (const std::string& name : names) params.Push(ChipsetParamJson(chipset, name, explained.sources[name]));
    doc.Set("params", params);
    std::cout << doc.Dump();
    return ReadStatus(file, path);
  }
  std::vector<std::string> lines{head};
  if (!file.Parsed())
    lines.push_back(NotRead(file));
  std::vector<std::string> rows = ChipsetLines(chipset, names, explained.sources);
  lines.insert(lines.end(), rows.begin(), rows.end());
  report.Step(lines);
  return ReadStatus(file, path);
}

}  // namespace

// Pairs the help text with the function that runs it; both are local to this file and are reached
// through this object.
const Command kChipsetCommand{&kChipset, RunChipset};

}  // namespace kvsim
