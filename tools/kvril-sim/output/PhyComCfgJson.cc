/*
 * Builds the dump of a parsed physical command file: the header fields first, then one object per
 * record in file order, each with its commands as text and as word. The bitmap and its devices
 * appear only for records in bitmap form.
 */
#include "PhyComCfgJson.h"

#include <map>

#include "Text.h"

namespace kvsim {

using kvril::phyformat::kVersionBitmapKeys;
using kvril::phyformat::kVersionNameKeys;

Json PhyJson(const PhyComCfg& config, const std::string& path) {
  bool names = config.version == kVersionNameKeys;
  bool bitmaps = config.version == kVersionBitmapKeys;
  Json doc = JsonDocument("phycomcfg dump");
  doc.Set("file", path)
      .Set("fileVersion", static_cast<unsigned>(config.version))
      .Set("keys", names     ? "name"
                   : bitmaps ? "bitmap"
                             : "none")
      .Set("headerTag", static_cast<unsigned>(config.headerTag))
      .Set("headerLength", static_cast<unsigned>(config.headerLength));
  Json records = Json::Array();
  std::map<std::string, bool> seen;
  for (const PhyRecord& r : config.records) {
    Json record = Json::Object().Set("form", r.bitmapForm ? "bitmap" : "name").Set("key", r.Key());
    if (r.bitmapForm) record.Set("bitmap", static_cast<unsigned>(r.bitmap)).Set("devices", BitmapWords(r.bitmap));
    Json commands = Json::Array();
    for (const std::string& cmd : r.commands) commands.Push(Json::Object().Set("text", cmd).Set("word", AsWord(cmd)));
    // Reads the mark before the next line sets it; a key not met before is created as false, so
    // only a repeated key gives true.
    record.Set("commands", commands).Set("skippedSlots", r.skippedSlots).Set("replacesEarlier", seen[r.Key()]);
    seen[r.Key()] = true;
    records.Push(record);
  }
  doc.Set("records", records);
  // The stop offset is kept one higher, leaving 0 for "read to the end": 1 gives 0 here.
  doc.Set("unreadFrom", config.stopOffset != 0 ? Json(config.stopOffset - 1) : Json());
  return doc;
}

}  // namespace kvsim
