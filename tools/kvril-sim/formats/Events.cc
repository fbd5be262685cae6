/*
 * Turns the lines of a scenario into checked Event values. ReadEvents splits a line into words,
 * takes the first as the time and hands the rest to ParseEvent, which finds the kind in kKinds,
 * takes off the slot if the kind has one, and checks the number of arguments before their content.
 * The table drives the checks common to the kinds; the branches in ParseEvent add what a single
 * kind needs. A bad line throws a ToolError with its place, so no partial list is returned.
 */
#include "Events.h"

#include <climits>

#include "Error.h"
#include "Text.h"
#include "Trace.h"

namespace kvsim {
namespace {

struct Kind {
  const char* name;
  bool slot;        // the first argument is a slot
  // Neither limit counts the kind or the slot: "nitz 0 on scan" has two further arguments and so
  // meets the limits 1 and 2.
  size_t minWords;  // further arguments
  size_t maxWords;
  const char* usage;
};

constexpr Kind kKinds[] = {
    {"thresholds", true, 0, 64, "thresholds SLOT N..."},
    {"clear", true, 0, 0, "clear SLOT"},
    {"exceptional", true, 0, 0, "exceptional SLOT"},
    {"device", false, 2, 2, "device NAME STATE"},
    {"ons", false, 1, 1, "ons MCCMNC"},
    {"band", false, 1, 1, "band ARFCN"},
    {"nitz", true, 1, 2, "nitz SLOT on|off [scan]"},
    {"cloud", false, 2, 2, "cloud mcc|dplmn NAME"},
    {"param", false, 1, 1, "param NAME"},
};

// The reference is to an entry of the static table, so it outlives the call.
const Kind& FindKind(const std::string& name, const std::string& where) {
  for (const Kind& kind : kKinds) {
    if (name == kind.name) return kind;
  }
  std::string known;
  for (const Kind& kind : kKinds) known += std::string(known.empty() ? "" : ", ") + kind.name;
  throw ToolError(where + ": unknown event '" + name + "' (" + known + ")");
}

void CheckWord(bool ok, const Kind& kind, const std::string& where) {
  if (!ok) throw ToolError(where + ": usage: " + kind.usage);
}

}  // namespace

Event ParseEvent(long long timeMs, const std::vector<std::string>& words, const std::string& where) {
  if (words.empty()) throw ToolError(where + ": an event needs a kind");
  const Kind& kind = FindKind(words[0], where);
  Event event{timeMs, words[0], -1, {}, 0, {}, where};
  size_t next = 1;
  if (kind.slot) {
    CheckWord(words.size() > 1, kind, where);
    event.slot = static_cast<int>(ParseInt(words[1], 0, kSlots - 1, "slot", where));
    next = 2;
  }
  // Starts behind the slot for kinds that have one, so the limits and the branches below see the
  // same positions for both sorts of kind.
  event.words.assign(words.begin() + static_cast<long>(next), words.end());
  CheckWord(event.words.size() >= kind.minWords && event.words.size() <= kind.maxWords, kind, where);
  if (event.kind == "thresholds") {
    for (const std::string& w : event.words) {
      event.numbers.push_back(static_cast<int>(ParseInt(w, INT_MIN, INT_MAX, "threshold list entry", where)));
    }
  } else if (event.kind == "band") {
    event.arfcn = static_cast<uint32_t>(ParseInt(event.words[0], 0, UINT32_MAX, "ARFCN", where));
  } else if (event.kind == "nitz") {
    CheckWord(event.words[0] == "on" || event.words[0] == "off", kind, where);
    // The size is tested first: words[1] exists only when there are two words.
    CheckWord(event.words.size() == 1 || event.words[1] == "scan", kind, where);
  } else if (event.kind == "cloud") {
    CheckWord(event.words[0] == "mcc" || event.words[0] == "dplmn", kind, where);
  }
  return event;
}

std::vector<Event> ReadEvents(const std::string& path) {
  std::vector<std::string> lines = ReadLines(path);
  std::vector<Event> events;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string where = At(path, static_cast<int>(i + 1));
    std::vector<Word> words = SplitWords(lines[i], where);
    if (words.empty()) continue;
    std::vector<std::string> texts;
    for (size_t w = 1; w < words.size(); ++w) texts.push_back(words[w].text);
    Event event = ParseEvent(ParseTime(words[0].text, where), texts, where);
    // Equal times pass, and such events keep the order of their lines.
    if (!events.empty() && event.timeMs < events.back().timeMs) {
      throw ToolError(where + ": time " + words[0].text + " is before the line above");
    }
    events.push_back(event);
  }
  return events;
}

}  // namespace kvsim
