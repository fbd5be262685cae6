/*
 * Turns a device directory into the files and settings that a run of the library needs.
 * LayOutDevice checks the required sources, mirrors the cloud, cfg and root trees into the work
 * directory, and then derives the host paths from the result. Mirror walks a tree and hands each
 * file either to Build, which converts text sources by extension, or to a plain copy. Errors are
 * thrown as soon as they are met.
 */
#include "Device.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Error.h"
#include "OnsFile.h"
#include "PhyComCfgFile.h"
#include "Text.h"
#include "formats/KvrCloudPaths.h"

namespace fs = std::filesystem;

namespace kvsim {
namespace {

constexpr int kCfgSlots = 32;
// The library composes configuration and cloud paths of at most 127
// characters; the longest piece it appends below the work directory is
// "/cfg/31/carrier/network/ons/ons.bin" or a cloud data piece.
constexpr size_t kMaxWorkPath = 64;

// Files in name order, so that a layout is built the same way every time.
std::vector<fs::path> Entries(const fs::path& dir) {
  // The loop stops both at the end and on an error; only ec tells them apart, so it is tested
  // afterwards. The library standard leaves directory order open, hence the sort.
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) throw ToolError(dir.string() + ": cannot list: " + ec.message());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Only the last extension decides, and case matters. "ons.csv" becomes "ons.bin" and "reg.cells"
// becomes "reg", while "ons.CSV" is copied under its own name.
void Build(const fs::path& from, const fs::path& to) {
  std::string ext = from.extension().string();
  std::string source = from.string();
  if (ext == ".csv") {
    WriteBytes(fs::path(to).replace_extension(".bin").string(), EncodeOns(ReadOnsCsv(source), source));
  } else if (ext == ".txt") {
    WriteBytes(fs::path(to).replace_extension(".bin").string(), EncodePhy(ReadPhyText(source), source));
  } else if (ext == ".cells") {
    WriteBytes(fs::path(to).replace_extension("").string(), EncodeCells(source));
  } else {
    WriteBytes(to.string(), ReadBytes(source));
  }
}

// Copies the tree `from` to `to`, building the text sources when `build`.
void Mirror(const fs::path& from, const fs::path& to, bool build) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) throw ToolError(to.string() + ": cannot create: " + ec.message());
  for (const fs::path& entry : Entries(from)) {
    fs::path target = to / entry.filename();
    // Links are followed here, so a linked directory is mirrored as a real one.
    if (fs::is_directory(entry)) {
      Mirror(entry, target, build);
    } else if (build) {
      Build(entry, target);
    } else {
      WriteBytes(target.string(), ReadBytes(entry.string()));
    }
  }
}

// Joins the slot directories with colons, the position in the list being the slot number. With
// directories 0 and 2 under work path /w the result is "/w/cfg/0::/w/cfg/2", slot 1 being the
// empty field. Name order puts "10" before "2", which does no harm: the list only grows, and each
// path goes to its own index.
std::string CfgDirs(const fs::path& dir, const WorkDir& work) {
  std::vector<std::string> fields;
  fs::path cfg = dir / "cfg";
  if (fs::is_directory(cfg)) {
    for (const fs::path& entry : Entries(cfg)) {
      std::string name = entry.filename().string();
      int slot = static_cast<int>(
          ParseInt(name, 0, kCfgSlots - 1, "configuration directory name", entry.string() + ": directory"));
      if (static_cast<size_t>(slot) >= fields.size()) fields.resize(static_cast<size_t>(slot) + 1);
      fields[static_cast<size_t>(slot)] = work.Path() + "/cfg/" + name;
    }
  }
  std::string joined;
  for (size_t i = 0; i < fields.size(); ++i) joined += (i == 0 ? "" : ":") + fields[i];
  // An empty list would read as "no list"; a lone empty field is an empty slot.
  return joined.empty() ? ":" : joined;
}

}  // namespace

// Line breaks do not matter, as the numbers of all lines run together: "1 256" gives the bytes 00
// 00 00 01 00 00 01 00. The upper bound makes the cast to 32 bits lossless. Text that yields no
// number is refused rather than built into an empty property.
Bytes EncodeCells(const std::string& path) {
  Bytes bytes;
  std::vector<std::string> lines = ReadLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string where = At(path, static_cast<int>(i + 1));
    for (const Word& word : SplitWords(lines[i], where)) {
      PutBe32(bytes, static_cast<uint32_t>(ParseInt(word.text, 0, UINT32_MAX, "cell", where)));
    }
  }
  if (bytes.empty()) throw ToolError(path + ": no cell");
  return bytes;
}

Device LayOutDevice(const std::string& dir, const WorkDir& work) {
  fs::path root(dir);
  if (!fs::is_directory(root)) throw ToolError(dir + ": not a device directory");
  // Checked before anything is written. A work path of 64 characters leaves 63 of the library's
  // 127 for what is appended; the longest configuration piece takes 35.
  if (work.Path().size() > kMaxWorkPath) {
    throw ToolError(work.Path() + ": the work directory path is longer than " + std::to_string(kMaxWorkPath) +
                    " characters; the library's paths below it would not fit (use a shorter --work or TMPDIR)");
  }
  Device device;
  // The properties, trace and events files are used where they lie and not copied, so the device
  // directory must stay in place during the run.
  device.host.propertyFile = (root / "properties").string();
  if (!fs::is_regular_file(device.host.propertyFile)) throw ToolError(device.host.propertyFile + ": missing");
  device.trace = (root / "scenario" / "signal.csv").string();
  if (!fs::is_regular_file(device.trace)) throw ToolError(device.trace + ": missing");
  std::string events = (root / "scenario" / "events.txt").string();
  if (fs::is_regular_file(events)) device.events = events;

  // Each tree is optional. The cloud tree is copied without conversion, so a .txt or .csv there
  // keeps its name and bytes. Wrapping "cloud" in a std::string compares the characters; two bare
  // pointers would compare addresses.
  for (const char* part : {"cloud", "cfg", "root"}) {
    if (fs::is_directory(root / part)) Mirror(root / part, fs::path(work.Path()) / part, part != std::string("cloud"));
  }
  device.host.custRoot = work.MakeDir("cloud");
  device.host.deviceRoot = work.MakeDir("root");
  device.host.cfgDirs = CfgDirs(root, work);
  // Looks at the mirrored copy, so it has to come after the loop above.
  std::string chipset = device.host.custRoot + "/" + kvril::kChipsetPropPath;
  if (fs::is_regular_file(chipset)) device.chipsetFile = chipset;
  return device;
}

}  // namespace kvsim
