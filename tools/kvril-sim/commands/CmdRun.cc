// kvril-sim run: the whole example device, in the daemon's calling order.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "Check.h"
#include "Commands.h"
#include "CommonOptions.h"
#include "Device.h"
#include "Lookups.h"
#include "Report.h"
#include "ScenarioPlayer.h"
#include "Svg.h"
#include "Text.h"
#include "formats/KvrCloudPaths.h"

namespace kvsim {
namespace {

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
    WithLibrary({SvgOption(),
                 {"config", "FILE", "decode this feature file in place of the device's ril_feature_config.xml"},
                 {"work", "DIR", "build the device into DIR and keep it (default: a temporary directory)"}}),
    1,
    1,
    {"examples/device                          # the example device in the daemon's order",
     "examples/device --log --svg device.svg   # with the library's radio log, and the plot",
     "examples/device --prop msc.sys.oemName=slate   # the bar phone, name-keyed commands",
     "examples/device --config my_feature_config.xml   # the same run with another feature file"}};

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// All input is prepared first: the device is laid out, the feature file possibly exchanged, and
// the trace and events read. Only then does the session start, and the library is called in the
// daemon's order, with a report section for each stage. Moving a stage changes what the later ones
// see, as they share the library's state.
int RunDevice(const Args& args) {
  const std::string& dir = args.Positional()[0];
  // Declared first so that it lasts longer than the session, which works on the files inside it.
  WorkDir work(args.Get("work"));
  // Also yields the host settings the session is started with, so it has to come before the
  // session.
  Device device = LayOutDevice(dir, work);
  // Another feature file on the same device: the job "change a setting and
  // see what it does" without copying the device.
  std::string featureFile = device.host.custRoot + "/" + kvril::kFeatureConfigPath;
  if (args.Has("config")) {
    // The folder may be missing when the device brings no feature file of its own. The call does
    // nothing if it already exists.
    std::filesystem::create_directories(std::filesystem::path(featureFile).parent_path());
    // Done before the session exists, so the decode below reads this file and not the device's.
    WriteBytes(featureFile, ReadBytes(args.Get("config")));
  }
  // Trace and events are parsed ahead of the session, so a malformed scenario is reported before
  // any library call.
  std::vector<Sample> samples = ReadTrace(device.trace);
  // Events are optional: without an events file the scenario is measurements alone.
  std::vector<Event> events = device.events.empty() ? std::vector<Event>{} : ReadEvents(device.events);

  Session session(args, device.host, work.Path());
  const Library& lib = session.Lib();
  SmoothApi smooth = BindSmooth(lib);
  ConfigApi config = BindConfig(lib);
  // The initialisers are matched to the members by position, so this order must follow the
  // declaration of DeviceApis.
  DeviceApis api{BindBand(lib), BindOns(lib), BindPhy(lib), BindFrame(lib), BindChipset(lib), BindProperties(lib)};
  Report report(std::cout, session);
  report.Step("kvril-sim: device " + dir);

  report.Section("Device");
  report.Step({"run mode           factory " + YesNo(api.frame.isFactory()) + ", rd " + YesNo(api.frame.isRd()) +
                   ", beta " + YesNo(api.frame.isBeta()) + ", commercial " + YesNo(api.frame.isCommercial()) +
                   ", china " + YesNo(api.frame.isChina()),
               "product            " + session.GetProperty("ro.product.model") + " (" +
                   session.GetProperty("msc.sys.oemName") + "), release " +
                   session.GetProperty("ro.build.version.prism") + ", vendor " + session.GetProperty("msc.sys.vendor") +
                   "_" + session.GetProperty("msc.sys.country")});
  report.Step("antenna control    " + std::string(api.frame.antControlSupported() ? "supported" : "not supported"));

  report.Section("Signal smoothing: both slots initialised");
  // Both slots are set up before the feature file is decoded, which is the daemon's order and the
  // one this command promises to reproduce.
  smooth.init(0);
  smooth.init(1);
  report.Step("caches of slots 0 and 1 created");

  report.Section(args.Has("config") ? "Feature configuration: " + args.Get("config") + " in place of the device's"
                                    : "Feature configuration");
  config.decode();
  // Read after the decode, so the lines show the store as the file left it; the smoothing switch
  // is added as the last line of the same step.
  std::vector<std::string> store = FeatureStoreLines(config, {});
  store.push_back("smoothing switch   " + std::string(smooth.enabled() ? "on" : "off"));
  report.Step(store);

  report.Section("Chipset parameters");
  int count = api.chipset.decode();
  // Starts with exactly one line, so element 0 can be extended below once the fallbacks are known.
  std::vector<std::string> chipset{std::to_string(count) + " parameter(s) selected for this device"};
  // Without a chipset file there is nothing to explain, and the section shows just the library's
  // count.
  if (!device.chipsetFile.empty()) {
    CheckedFile file(device.chipsetFile);
    std::vector<std::string> names = ChipsetParamNames(file);
    FileReport explained;
    // The identity is read back from the session's properties and not from the device files, so a
    // property changed with --prop is explained with the value in force.
    CheckChipset(file, CheckContext{session, ""},
                 {DeviceIdentity{session.GetProperty("ro.build.version.prism"), session.GetProperty("ro.product.model"),
                                 session.GetProperty("msc.sys.vendor"), session.GetProperty("msc.sys.country")}},
                 explained);
    // Limiting the count to the number of names prevents an unsigned wrap: 6 names with 4 selected
    // leave 2, and a count above 6 leaves 0.
    size_t fallbacks = names.size() - std::min(names.size(), static_cast<size_t>(count));
    chipset[0] += ", " + std::to_string(fallbacks) + " left to the system property";
    std::vector<std::string> rows = ChipsetLines(api.chipset, names, explained.sources);
    chipset.insert(chipset.end(), rows.begin(), rows.end());
  }
  report.Step(chipset);

  report.Section("Physical commands");
  // The table must be read in before its summary line is printed and before the scenario sends
  // device events to it.
  api.phy.init();
  report.Step(PhyTableLine(api.phy));

  report.Section("Scenario: " + std::to_string(samples.size()) + " measurements, " + std::to_string(events.size()) +
                 " events");
  // Receives the address of the bound functions, so api has to stay alive until the last use of
  // the player.
  ScenarioPlayer player(report, smooth, &api);
  // Result() is used below for both the summary and the plot, so the scenario has to be played
  // before either.
  player.Play(samples, events);
  report.Summary(player.Result());
  // Drawn from the same result as the summary, so plot and text describe one single run.
  if (args.Has("svg")) {
    WriteText(args.Get("svg"), PlotSvg(player.Result(), "kvril-sim run " + dir));
    report.Step("plot written to " + args.Get("svg"));
  }
  return 0;
}

}  // namespace

// The object through which the command is found; its spec and function are private to this file.
const Command kRunCommand{&kRun, RunDevice};

}  // namespace kvsim
