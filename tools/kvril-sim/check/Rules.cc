// The rules of check: a stable name for each kind of finding.

#include "Check.h"

namespace kvsim {

// Each name must match, letter for letter, the string given to Error, Warn or a Finding where the
// rule is raised, and the severity must match the call used. For example, "nothing-read" is raised
// with Error and stands here as kError, and "set-again" is raised with Warn and stands as
// kWarning. Nothing in the compiler ties the two together, so a rule that is added, renamed or
// changed in severity has to be edited in both places.
const std::vector<Rule>& Rules() {
  // A static local is built once, at the first call, so it does not depend on the order in which
  // other files' globals are set up, and since C++11 concurrent first calls wait for that one
  // construction. Errors come first and warnings after them; a new rule belongs in the group of
  // its severity to keep that order.
  static const std::vector<Rule> rules{
      {"not-well-formed", Severity::kError, "the file is not XML the library can read"},
      {"unreadable", Severity::kError, "the file cannot be read, or is a directory"},
      {"unknown-kind", Severity::kError, "neither the root nor the file name tells which file it is"},
      {"refused", Severity::kError, "the library refuses the file whole (size, attributes)"},
      {"nothing-read", Severity::kError, "no part of the file is one the library reads"},
      {"empty-table", Severity::kError, "the band table becomes empty"},
      {"dropped-param", Severity::kError, "the library drops a chipset parameter"},
      {"no-number", Severity::kError, "a window or count holds no number"},
      {"library-mismatch", Severity::kError, "the library holds what the checker does not expect"},
      {"file-name", Severity::kWarning, "the phone never opens a file of this name"},
      {"encoding", Severity::kWarning, "the file is not UTF-8"},
      {"unknown-element", Severity::kWarning, "an element the library does not read"},
      {"unknown-attribute", Severity::kWarning, "an attribute the library does not read"},
      {"ignored-text", Severity::kWarning, "text or elements where the library reads attributes"},
      {"second-section", Severity::kWarning, "a section or list given again, which is not read"},
      {"before-first-item", Severity::kWarning, "list members before the first item, not read"},
      {"other-item-name", Severity::kWarning, "list members of another name, read as items"},
      {"incomplete-item", Severity::kWarning, "an item, row or parameter without what it needs, skipped"},
      {"not-a-number", Severity::kWarning, "a value that does not read whole as a number"},
      {"out-of-range", Severity::kWarning, "a number beyond 32 bits"},
      {"unknown-key", Severity::kWarning, "a signal key that nothing reads"},
      {"set-again", Severity::kWarning, "a setting given again"},
      {"bounded-window", Severity::kWarning, "a window length the library bounds"},
      {"short-plmn", Severity::kWarning, "a PLMN too short to normalise, skipped"},
      {"dropped-rule", Severity::kWarning, "an SMS retry rule the library drops"},
      {"row-never-matches", Severity::kWarning, "a band row whose minimum lies above its maximum"},
      {"negative-bound", Severity::kWarning, "a negative band bound"},
      {"redundant-row", Severity::kWarning, "a band row within another"},
      {"overlapping-row", Severity::kWarning, "a band row overlapping another"},
      {"never-wins", Severity::kWarning, "a chipset alternative that never wins"},
      {"default-marker", Severity::kWarning, "'Default' (or another case) for 'default'"},
      {"empty-group", Severity::kWarning, "an empty pattern"},
      {"pattern-slip", Severity::kWarning, "patterns differing only in case or a letter for a digit"},
      {"near-miss", Severity::kWarning, "the device's name mistyped in a pattern"},
      {"property-fallback", Severity::kWarning, "no alternative applies to the device given"},
      {"long-value", Severity::kWarning, "a value too long for the daemon's look-ups"},
      {"value-blanks", Severity::kWarning, "a value with white space around it"},
  };
  // The reference is to the static table, so callers may keep it, and pointers to its entries, for
  // as long as the program's statics live.
  return rules;
}

}  // namespace kvsim
