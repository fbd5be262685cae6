// kvril-sim phycomcfg: build, dump and read the physical command file.
#include <iostream>

#include "Commands.h"
#include "Error.h"
#include "Lookups.h"
#include "PhyComCfgFile.h"
#include "PhyComCfgJson.h"
#include "Report.h"
#include "Session.h"
#include "Text.h"
#include "WorkDir.h"

namespace kvsim {

int RunPhyBuild(const Args& args) {
  const std::string& source = args.Positional()[0];
  const std::string& target = args.Positional()[1];
  std::vector<std::string> warnings;
  PhyComCfg config = ReadPhyText(source, &warnings);
  Bytes file = EncodePhy(config, source);
  StopOnWarnings(warnings, args, target);
  WriteBytes(target, file);
  // With the file on standard output, the summary goes to stderr.
  (target == kStdio ? std::cerr : std::cout)
      << "wrote " << target << ": version " << static_cast<int>(config.version) << ", " << config.records.size()
      << " records, " << file.size() << " bytes\n";
  return 0;
}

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

int RunPhyLookup(const Args& args) {
  const std::vector<std::string>& words = args.Positional();
  std::vector<std::pair<std::string, std::string>> events;
  for (size_t i = 1; i < words.size(); ++i) {
    size_t eq = words[i].find('=');
    if (eq == std::string::npos) throw UsageError("expected DEVICE=STATE, not '" + words[i] + "'");
    events.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
  }
  WorkDir work;
  Session session(args, HostIn(work), work.Path());
  PhyApi phy = BindPhy(session.Lib());
  Report report(std::cout, session);
  // The library reads the files by path: standard input is copied in first.
  auto pathOf = [&](const std::string& file, const char* name) {
    return file == kStdio ? work.CopyIn(file, name) : file;
  };
  if (args.Has("ignore")) phy.readIgnoreFile(pathOf(args.Get("ignore"), "ignorePhyComCfg").c_str());
  int result = phy.readFile(pathOf(words[0], "phycomcfg.bin").c_str());
  report.Step({"read " + words[0] + ": " + (result == 0 ? "accepted" : "refused") + " (GetFileData " +
                   std::to_string(result) + ")",
               PhyTableLine(phy)});
  for (const auto& [device, state] : events) report.Step(DeviceEventLines(phy, device, state));
  return result == 0 ? 0 : 1;
}

}  // namespace kvsim
