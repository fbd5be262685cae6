// Settings of a ril_feature_config.xml changed in its text, so that all the
// file holds beyond them (other items, other sections, comments, layout)
// stays as it was written.
#ifndef KVRIL_TOOLS_SIM_CONFIGEDIT_H
#define KVRIL_TOOLS_SIM_CONFIGEDIT_H

#include <string>
#include <utility>
#include <vector>

namespace kvsim {

using ItemValues = std::vector<std::pair<std::string, std::string>>;

// `xml` with each key of `items` set in the root's first signalSmooth
// section as the library reads it: of the section's items (its first
// <item> and every child element after it) every one whose first attribute
// is the key takes the value; a key no item sets is added as an item after
// the section's last child; with no section, one is added at the end of the root
// (signalSmoothSwitch="1", as the settings were tried). `comment` goes on a
// line of its own before the section. A ToolError naming `path` when the
// text has no root element or a tag is not closed.
// "<!-- text -->", any "--" of the text (a log named "a--b.csv") broken
// up, which a comment may not hold; the blank before "-->" keeps a
// trailing '-' apart from it.
std::string XmlComment(const std::string& text);

std::string SetSignalSmoothItems(const std::string& xml, const ItemValues& items, const std::string& comment,
                                 const std::string& path);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_CONFIGEDIT_H
