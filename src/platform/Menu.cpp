/*
 * Implements the menu model's lookups and the reading of item texts. Find, Check and Enable go
 * through FindIn, a depth-first search that tries each item before its children; Remove goes
 * through RemoveFrom, which erases the first match in the same order. MenuLabel and MenuMnemonic
 * stop at the first tab and step over two-byte CP932 characters whole; MenuShortcut takes what
 * follows that tab.
 */
#include "platform/Menu.h"

namespace orrivel::platform {
namespace {

// An id of 0 matches nothing, so separators and submenus are never returned, though their children
// are still searched.
MenuItem* FindIn(std::vector<MenuItem>& items, uint32_t id) {
  for (auto& item : items) {
    if (id != 0 && item.id == id) return &item;
    if (MenuItem* found = FindIn(item.children, id)) return found;
  }
  return nullptr;
}

// The id is compared even when it is 0, which is why Remove rejects 0 before calling this. The
// function returns right after erase, so the invalidated iterator is never used.
bool RemoveFrom(std::vector<MenuItem>& items, uint32_t id) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->id == id) {
      items.erase(it);
      return true;
    }
    if (RemoveFrom(it->children, id)) return true;
  }
  return false;
}

}  // namespace

MenuItem* Menu::Find(uint32_t id) { return FindIn(items_, id); }

bool Menu::Check(uint32_t id, bool checked) {
  MenuItem* item = Find(id);
  if (!item) return false;
  item->checked = checked;
  return true;
}

bool Menu::Enable(uint32_t id, bool enabled) {
  MenuItem* item = Find(id);
  if (!item) return false;
  item->enabled = enabled;
  return true;
}

bool Menu::Remove(uint32_t id) { return id != 0 && RemoveFrom(items_, id); }

namespace {

// The byte is the first of a two-byte CP932 character.
bool LeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace

// Example: "Save && E&xit\tCtrl+Q" gives "Save & Exit". A single '&' is dropped, a trailing one
// included, and a lead byte in the last position is copied alone.
std::string MenuLabel(const std::string& text) {
  std::string label;
  for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    const uint8_t byte = uint8_t(text[i]);
    if (LeadByte(byte) && i + 1 < text.size()) {
      label += text.substr(i, 2);
      ++i;
      continue;
    }
    if (byte == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') label += '&', ++i;
      continue;
    }
    label += char(byte);
  }
  return label;
}

// Everything after the first tab, later tabs included; a text without a tab gives an empty string.
std::string MenuShortcut(const std::string& text) {
  const size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Only the first single '&' decides: if the character after it is not a letter or digit, the
// result is 0 and the search stops there. An '&' in the last position is never examined, because
// the loop stops one byte short.
char MenuMnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
    const uint8_t byte = uint8_t(text[i]);
    if (LeadByte(byte)) {
      ++i;
      continue;
    }
    if (byte != '&') continue;
    const uint8_t next = uint8_t(text[i + 1]);
    if (next == '&') {
      ++i;
      continue;
    }
    if (next >= 'a' && next <= 'z') return char(next - 'a' + 'A');
    if ((next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9')) return char(next);
    return 0;
  }
  return 0;
}

}  // namespace orrivel::platform
