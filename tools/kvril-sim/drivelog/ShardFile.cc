/*
 * Writes one share of a settings grid as JSON lines and reads a full set of such shares back. A
 * writer emits the run's head, the current settings' outcome, one line per candidate and a closing
 * count; ShardCandidates gives it the numbers to take. Reading goes in two steps: the ShardSet
 * constructor compares the first two lines of each file, as text, with what this run would write
 * itself, then Outcomes() streams the rest to a callback. Writer and reader therefore share the
 * same formatting functions, and a change to the format makes older files unreadable.
 */
#include "ShardFile.h"

#include <cmath>
#include <fstream>

#include "Error.h"
#include "Json.h"
#include "JsonText.h"
#include "Text.h"

namespace kvsim {
namespace {

// Must match, spaces included, how Json writes the key between two members: the reader finds the
// shard number by searching for this text.
constexpr char kShardKey[] = ", \"shard\": ";

Json Strings(const std::vector<std::string>& items) {
  Json out = Json::Array();
  for (const std::string& item : items) out.Push(item);
  return out;
}

Json Ints(const std::vector<int>& items) {
  Json out = Json::Array();
  for (int item : items) out.Push(item);
  return out;
}

// A size of 0 accepts an array of any length. The result refers into `v`, which has to outlive it.
const std::vector<JsonValue>& Items(const JsonValue& v, size_t size, const std::string& where) {
  if (v.kind != JsonValue::Kind::kArray || (size != 0 && v.items.size() != size))
    throw ToolError(where + ": not a tune shard line");
  return v.items;
}

// null stands for a missing figure and comes back as NaN; anything else that isn't a number is
// refused.
double Number(const JsonValue& v, const std::string& where) {
  if (v.kind == JsonValue::Kind::kNull) return NAN;
  if (v.kind != JsonValue::Kind::kNumber) throw ToolError(where + ": not a tune shard line");
  return v.number;
}

// Items() checks each dimension before it is indexed, so a line with other array sizes throws
// instead of reading out of bounds.
Outcome OutcomeOf(const JsonValue& line, const std::string& where) {
  Outcome o{};
  o.enabled = line.At("enabled", where).flag;
  const std::vector<JsonValue>& setting = Items(line.At("setting", where), kTunedCount, where);
  for (int k = 0; k < kTunedCount; ++k) o.setting[k] = static_cast<int>(Number(setting[k], where));
  const std::vector<JsonValue>& sets = Items(line.At("figures", where), kSetCount, where);
  const std::vector<JsonValue>& drops = Items(line.At("drops", where), kSetCount, where);
  const std::vector<JsonValue>& hours = Items(line.At("hours", where), kSetCount, where);
  for (int set = 0; set < kSetCount; ++set) {
    const std::vector<JsonValue>& groups = Items(sets[set], kGroupCount, where);
    for (int g = 0; g < kGroupCount; ++g) {
      const std::vector<JsonValue>& series = Items(groups[g], kSeriesCount, where);
      for (int s = 0; s < kSeriesCount; ++s) {
        const std::vector<JsonValue>& figures = Items(series[s], kFigureCount, where);
        for (int f = 0; f < kFigureCount; ++f) o.figures[set][g][s][f] = Number(figures[f], where);
      }
      o.drops[set][g] = Number(Items(drops[set], kGroupCount, where)[g], where);
      o.hours[set][g] = Number(Items(hours[set], kGroupCount, where)[g], where);
    }
  }
  return o;
}

uint64_t Count(const JsonValue& v, const std::string& where) {
  double n = Number(v, where);
  // Written as !(n >= 0) so that the NaN Number() gives for null is refused too, as are negative
  // and fractional values.
  if (!(n >= 0) || n != std::floor(n)) throw ToolError(where + ": not a tune shard line");
  return static_cast<uint64_t>(n);
}

}  // namespace

Shard ParseShard(const std::string& text) {
  size_t slash = text.find('/');
  std::string where = "--shard " + text;
  // Errors inside are thrown as ToolError and turned into a UsageError in one place below, the
  // message unchanged.
  try {
    if (slash == std::string::npos) throw ToolError(where + ": expected I/N, as 2/8");
    Shard s{static_cast<uint64_t>(ParseInt(text.substr(0, slash), 1, 1000000, "shard", where)),
            static_cast<uint64_t>(ParseInt(text.substr(slash + 1), 1, 1000000, "shard count", where))};
    if (s.index > s.count) throw ToolError(where + ": shard " + std::to_string(s.index) + " of " +
                                           std::to_string(s.count) + " does not exist (I runs from 1 to N)");
    return s;
  } catch (const ToolError& e) {
    throw UsageError(e.what());
  }
}

// Hands out next_ and moves on by the shard count. Shard 2/4 of 10 candidates gives 2, 6, 10 and
// then false; a shard numbered above the candidates gives none.
bool ShardCandidates::Next(uint64_t* candidate) {
  if (next_ > end_) return false;
  *candidate = next_;
  // The distance left is compared, not next_ + step_, so the sum is not formed when it would pass
  // the end. At 10 of 10 with step 4, 0 < 4 sets next_ to 11, which ends the sequence.
  next_ = end_ - next_ < step_ ? end_ + 1 : next_ + step_;
  return true;
}

uint64_t ShardCandidates::Size(const Shard& shard, uint64_t candidates) {
  // Shard 2/4 of 10 candidates: (10 - 2) / 4 + 1 = 3. The test comes first because the unsigned
  // subtraction would wrap for a shard numbered above the candidates.
  return candidates < shard.index ? 0 : (candidates - shard.index) / shard.count + 1;
}

std::string ShardHead(const RunInfo& run, const Shard& shard) {
  Json grid = Json::Array();
  for (const std::vector<int>& values : run.grid) grid.Push(Ints(values));
  Json head = Json::Object();
  head.Set("candidates", static_cast<size_t>(run.candidates)).Set("grid", grid).Set("rat", run.rat);
  head.Set("logs", Strings(run.logs)).Set("holdout", Strings(run.holdout));
  Json line = Json::Object();
  // "shard" has to stay the last member: ShardSet compares what stands before it, which is equal
  // for all shards of a run.
  line.Set("tune_run", head).Set("shard", std::to_string(shard.index) + "/" + std::to_string(shard.count));
  return line.Line();
}

// Exact() keeps the figures' full value, which ShardSet relies on when it compares the current
// settings' line character by character.
std::string OutcomeLine(uint64_t candidate, const Outcome& o) {
  Json figures = Json::Array(), drops = Json::Array(), hours = Json::Array();
  for (int set = 0; set < kSetCount; ++set) {
    Json groups = Json::Array(), setDrops = Json::Array(), setHours = Json::Array();
    for (int g = 0; g < kGroupCount; ++g) {
      Json series = Json::Array();
      for (int s = 0; s < kSeriesCount; ++s) {
        Json values = Json::Array();
        for (int f = 0; f < kFigureCount; ++f) values.Push(Json::Exact(o.figures[set][g][s][f]));
        series.Push(values);
      }
      groups.Push(series);
      setDrops.Push(Json::Exact(o.drops[set][g]));
      setHours.Push(Json::Exact(o.hours[set][g]));
    }
    figures.Push(groups);
    drops.Push(setDrops);
    hours.Push(setHours);
  }
  Json line = Json::Object();
  line.Set("candidate", static_cast<size_t>(candidate)).Set("enabled", o.enabled);
  line.Set("setting", Ints(std::vector<int>(o.setting.begin(), o.setting.end())));
  return line.Set("figures", figures).Set("drops", drops).Set("hours", hours).Line();
}

std::string ShardEnd(uint64_t count) { return "{\"shard_done\": " + std::to_string(count) + "}\n"; }

ShardSet::ShardSet(const std::vector<std::string>& files, const RunInfo& run, const Outcome& current)
    : files_(files), candidates_(run.candidates) {
  // 1/1 is a placeholder; the next line cuts it off and leaves the part common to all shards.
  std::string runText = ShardHead(run, Shard{1, 1});
  runText = runText.substr(0, runText.rfind(kShardKey));
  std::string currentText = OutcomeLine(0, current);
  // Drops the line's newline, since getline() returns lines without theirs.
  currentText.pop_back();
  std::vector<bool> seen;
  for (const std::string& file : files_) {
    std::ifstream in(file);
    if (!in) throw ToolError(file + ": cannot open");
    std::string head, line;
    std::getline(in, head);
    std::getline(in, line);
    size_t cut = head.rfind(kShardKey);
    // rfind with position 0 looks at the start of the line alone, so this is a prefix test.
    if (head.rfind("{\"tune_run\": ", 0) != 0 || cut == std::string::npos)
      throw ToolError(file + ":1: not a shard of tune (made by tune --shard I/N)");
    Shard shard = ParseShard(ParseJson(head, At(file, 1)).At("shard", At(file, 1)).text);
    if (head.substr(0, cut) != runText)
      throw ToolError(file + ": a shard of another run (other logs, grid or --rat than this one's)");
    if (line != currentText)
      throw ToolError(file + ":2: the current settings' figures differ from this run's (another --config, "
                      "--thresholds, --columns, --modes or --holdout?)");
    // The first file sets how many shards there must be. ParseShard has checked 1 <= index <=
    // count, so index - 1 is a valid position in `seen` once the counts agree.
    if (seen.empty()) seen.assign(shard.count, false);
    if (shard.count != seen.size())
      throw ToolError(file + ": shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count) + ", but " +
                      files_.front() + " is one of " + std::to_string(seen.size()));
    if (seen[shard.index - 1]) throw ToolError(file + ": shard " + std::to_string(shard.index) + " is given twice");
    seen[shard.index - 1] = true;
    shards_.push_back(shard);
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    if (!seen[i]) throw ToolError("shard " + std::to_string(i + 1) + "/" + std::to_string(seen.size()) + " is missing");
  }
}

// Reads one file after another and passes each outcome on as it is parsed. A fault found late in a
// file throws after earlier outcomes have gone to `each`, so a caller has to discard what it
// gathered when this throws.
void ShardSet::Outcomes(const std::function<void(uint64_t, const Outcome&)>& each) const {
  for (size_t i = 0; i < files_.size(); ++i) {
    const std::string& file = files_[i];
    const Shard& shard = shards_[i];
    uint64_t expected = ShardCandidates::Size(shard, candidates_);
    std::ifstream in(file);
    std::string line;
    // Skips the two lines the constructor has checked, which is why line numbers in errors start
    // from 3.
    std::getline(in, line);
    std::getline(in, line);
    uint64_t count = 0;
    bool whole = false;
    for (int n = 3; !whole && std::getline(in, line); ++n) {
      JsonValue v = ParseJson(line, At(file, n));
      if (v.kind == JsonValue::Kind::kObject && !v.members.empty() && v.members[0].first == "shard_done") {
        // The closing count must equal the outcomes read so far. A match ends the loop, and a
        // mismatch throws.
        whole = Count(v.members[0].second, At(file, n)) == count;
        if (!whole) throw ToolError(At(file, n) + ": the shard says " + std::to_string(v.members[0].second.number) +
                                    " outcomes, but holds " + std::to_string(count));
        continue;
      }
      uint64_t candidate = Count(v.At("candidate", At(file, n)), At(file, n));
      // With shard 2/4, candidate 6 passes as (6 - 2) % 4 = 0 and 7 is refused. The lower bound is
      // tested first so that the subtraction cannot wrap; it also refuses 0, the current settings'
      // number.
      if (candidate < shard.index || candidate > candidates_ || (candidate - shard.index) % shard.count != 0)
        throw ToolError(At(file, n) + ": candidate " + std::to_string(candidate) + " is not one of this shard's");
      each(candidate, OutcomeOf(v, At(file, n)));
      ++count;
    }
    // Catches a file that ends without its closing line, and one whose closing count agrees with
    // its lines but falls short of the share.
    if (!whole || count != expected)
      throw ToolError(file + ": cut short: " + std::to_string(count) + " of the shard's " + std::to_string(expected) +
                      " outcomes (did its run finish?)");
  }
}

}  // namespace kvsim
