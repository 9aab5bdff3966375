/*
 * Builds an LPK archive image in memory and writes it to disk. BuildLpk checks the members against
 * the shared head and turns each member into a body: the head is cut off, head words and bytes are
 * scrambled, and the body may be LZSS-packed. It then lays out a directory of count, head,
 * optional name tree and fixed-size entries. TreeWriter turns the lowercased names into a byte
 * trie written depth first with relative links. Entries are filled while bodies are appended; only
 * then is the directory scrambled and copied behind the magic and the keyed size-and-flags word.
 */
#include "lpk/LpkWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "ToolFiles.h"
#include "base/Cp932.h"
#include "platform/TextCodec.h"
#include "resource/LpkCipher.h"
#include "resource/LpkConstants.h"
#include "resource/LzssCoder.h"

namespace orrivel::tools {
namespace {

// One name byte per level; children sit in a std::map, so serialization visits them in ascending
// byte order.
struct TrieNode {
  std::map<uint8_t, std::unique_ptr<TrieNode>> children;
  int64_t value = -1;  // member index for a name ending here
};

class TreeWriter {
 public:
  // Tree values and links take 4 bytes in the wide form and 2 otherwise.
  explicit TreeWriter(bool wide) : valueSize_(wide ? 4 : 2) {}

  // Creates nodes as needed and returns false, changing nothing, when the same name was already
  // added; this is how duplicates are caught.
  bool Add(const std::string& name, uint32_t index) {
    TrieNode* node = &root_;
    for (const char c : name) {
      auto& child = node->children[uint8_t(c)];
      if (!child) child = std::make_unique<TrieNode>();
      node = child.get();
    }
    if (node->value >= 0) return false;
    node->value = index;
    return true;
  }

  bool Serialize(std::vector<uint8_t>* out, std::string* error) {
    return Write(root_, out, error);
  }

 private:
  size_t Entries(const TrieNode& node) const { return node.children.size() + (node.value >= 0 ? 1 : 0); }

  // Bytes the node and its descendants take when written: a count byte plus a key byte and a value
  // per entry, summed recursively; with 2-byte values, a node with a value and two children is 1 +
  // 3 × 3 = 10 bytes before its children.
  size_t SubtreeSize(const TrieNode& node) const {
    size_t size = 1 + Entries(node) * (1 + valueSize_);
    for (const auto& [key, child] : node.children) size += SubtreeSize(*child);
    return size;
  }

  void PutValue(std::vector<uint8_t>* out, uint32_t value) const {
    for (size_t i = 0; i < valueSize_; ++i) out->push_back(uint8_t(value >> (8 * i)));
  }

  // A node, then its children's subtrees in key order; a link is the
  // distance from the end of its entry to the child's node.
  bool Write(const TrieNode& node, std::vector<uint8_t>* out, std::string* error) {
    // The count is a single byte, so a node holds at most 255 entries, its own value entry
    // included.
    const size_t entries = Entries(node);
    if (entries > 255) {
      *error = "a tree node has more than 255 children";
      return false;
    }
    const size_t start = out->size();
    const size_t nodeSize = 1 + entries * (1 + valueSize_);
    out->push_back(uint8_t(entries));
    // Children follow this node in key order, so each child's position is known in advance from
    // SubtreeSize; childStart tracks where the next subtree begins.
    size_t childStart = start + nodeSize;
    size_t entryEnd = start + 1;
    const uint64_t limit = valueSize_ == 2 ? 0xFFFF : 0xFFFFFFFF;
    // A name ending here is written first, under key 0, before the child entries.
    if (node.value >= 0) {
      if (uint64_t(node.value) > limit) {
        *error = "too many members for 16-bit tree values";
        return false;
      }
      out->push_back(0);
      PutValue(out, uint32_t(node.value));
      entryEnd += 1 + valueSize_;
    }
    for (const auto& [key, child] : node.children) {
      entryEnd += 1 + valueSize_;
      // With 2-byte values, a node at 0 with a value and two children is 10 bytes: the value entry
      // ends at 4 and the first child entry at 7, so its link is 3; if that subtree is 4 bytes,
      // the second link is 14 − 10 = 4.
      const uint64_t link = childStart - entryEnd;
      if (link > limit) {
        *error = "tree too large for 16-bit links";
        return false;
      }
      out->push_back(key);
      PutValue(out, uint32_t(link));
      childStart += SubtreeSize(*child);
    }
    // Recursing in the same map order puts each subtree exactly where its link points.
    for (const auto& [key, child] : node.children) {
      if (!Write(*child, out, error)) return false;
    }
    return true;
  }

  size_t valueSize_;
  TrieNode root_;
};

void Put32(std::vector<uint8_t>* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

bool BuildLpk(std::string_view archiveFileName, const LpkWriterOptions& options,
              const std::vector<LpkWriterMember>& members, std::vector<uint8_t>* out, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  lpk::NameKey nameKey;
  if (!lpk::MakeNameKey(archiveFileName, &nameKey)) {
    *error = "the archive file name has no stem";
    return false;
  }
  const uint32_t head = options.commonHeadLength;
  // A non-zero head is copied from the first member, so it needs at least one; its length goes
  // into one directory byte, hence the 255 limit.
  if (head > 0 && members.empty()) {
    *error = "a common head needs members";
    return false;
  }
  if (head > 255) {
    *error = "the common head is at most 255 bytes";
    return false;
  }
  // Only one copy of the head is stored and bodies leave it out, so every member must begin with
  // the first member's head bytes.
  for (const LpkWriterMember& member : members) {
    if (member.data.size() < head ||
        (head && std::memcmp(member.data.data(), members[0].data.data(), head) != 0)) {
      *error = "member " + member.name + " does not start with the common head";
      return false;
    }
    if (member.data.size() > 0xFFFFFFFFu) {
      *error = "member " + member.name + " is too large";
      return false;
    }
  }
  const uint32_t flags = (options.unitOffsets ? lpk::kFlagUnitOffsets : 0) |
                         (options.nameTree ? lpk::kFlagNameTree : 0) |
                         (options.scrambledHeads ? lpk::kFlagScrambledHeads : 0) |
                         (options.secondSize ? lpk::kFlagSecondSize : 0) |
                         (options.reservedFlag4 ? lpk::kFlagReserved4 : 0);
  const uint32_t memberKey = lpk::MemberKey(nameKey, options.keyWord1);
  const uint32_t headerKey = lpk::HeaderKey(nameKey, options.keyWord2);

  // Member bodies as they go into the file, in the reverse of the reading
  // order: head words, then bytes, then LZSS.
  struct Body {
    std::vector<uint8_t> bytes;
    uint32_t storedSize;
    uint32_t fullSize;
    uint8_t flags;
  };
  std::vector<Body> bodies;
  for (const LpkWriterMember& member : members) {
    Body body;
    body.bytes.assign(member.data.begin() + head, member.data.end());
    // fullSize counts the head too, while bytes hold only what follows it.
    body.fullSize = uint32_t(member.data.size());
    body.flags = member.scrambleBytes ? 1 : 0;
    // Only whole 4-byte words are scrambled, at most kMaxHeadWords of them; a body shorter than 4
    // bytes is left alone.
    if (options.scrambledHeads && body.bytes.size() >= 4) {
      lpk::ScrambleHeadWords(body.bytes.data(), std::min<size_t>(lpk::kMaxHeadWords, body.bytes.size() / 4),
                             memberKey);
    }
    if (member.scrambleBytes) {
      for (uint8_t& b : body.bytes) b = lpk::ScrambleByte(b);
    }
    body.storedSize = body.fullSize;
    // Packing needs the second size field to carry the full size; if encoding fails, the body
    // stays unpacked with storedSize equal to fullSize.
    if (member.pack && options.secondSize) {
      std::vector<uint8_t> packed;
      uint32_t packedSize = 0;
      if (LzssEncode(body.bytes.data(), uint32_t(body.bytes.size()), &packed, &packedSize, true) == kLzssOk) {
        body.bytes = std::move(packed);
        body.storedSize = packedSize;
      }
    }
    bodies.push_back(std::move(body));
  }

  std::vector<uint8_t> directory;
  Put32(&directory, uint32_t(members.size()));
  directory.push_back(uint8_t(head));
  if (head) directory.insert(directory.end(), members[0].data.begin(), members[0].data.begin() + head);
  if (options.nameTree) {
    TreeWriter tree(options.wideTree);
    for (size_t i = 0; i < members.size(); ++i) {
      // Names are lowercased in CP932 before insertion, so two names differing only in case count
      // as repeated.
      if (members[i].name.empty() || !tree.Add(cp932::ToLower(members[i].name), uint32_t(i))) {
        *error = "empty or repeated member name: " + members[i].name;
        return false;
      }
    }
    std::vector<uint8_t> bytes;
    if (!tree.Serialize(&bytes, error)) return false;
    directory.push_back(options.wideTree ? 1 : 0);
    Put32(&directory, uint32_t(bytes.size()));
    directory.insert(directory.end(), bytes.begin(), bytes.end());
  }
  const size_t entriesAt = directory.size();
  const uint32_t entrySize = options.secondSize ? lpk::kEntrySizeWithSecond : lpk::kEntrySize;
  directory.resize(entriesAt + members.size() * entrySize);

  uint64_t directorySize = directory.size();
  uint32_t sizeField = uint32_t(directorySize);
  // With unit offsets, header plus directory is rounded up to whole units and the directory padded
  // to match, so the first body starts on a unit boundary; the size field then counts units, not
  // bytes.
  if (options.unitOffsets) {
    const uint64_t units = (directorySize + lpk::kHeaderSize + lpk::kUnit - 1) / lpk::kUnit;
    directorySize = units * lpk::kUnit - lpk::kHeaderSize;
    sizeField = uint32_t(units);
  }
  // The size field must stay within the mask because the flag bits are shifted in above it.
  if (sizeField > lpk::kDirectorySizeMask) {
    *error = "the directory is too large";
    return false;
  }
  directory.resize(size_t(directorySize));

  out->assign(lpk::kHeaderSize + directory.size(), 0);
  uint64_t offset = out->size();
  // Each body goes at the next offset, rounded up to a unit when unitOffsets is set, with the gap
  // zero-filled by the resize below; the entry records that offset in units or bytes.
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (options.unitOffsets) offset = (offset + lpk::kUnit - 1) / lpk::kUnit * lpk::kUnit;
    const uint64_t stored = options.unitOffsets ? offset / lpk::kUnit : offset;
    if (stored > 0xFFFFFFFFu) {
      *error = "the archive is too large";
      return false;
    }
    uint8_t* entry = directory.data() + entriesAt + i * entrySize;
    entry[0] = bodies[i].flags;
    lpk::WriteLe32(entry + 1, uint32_t(stored));
    lpk::WriteLe32(entry + 5, bodies[i].storedSize);
    if (options.secondSize) {
      // 0 in the second size marks a body stored unpacked.
      lpk::WriteLe32(entry + 9, bodies[i].storedSize == bodies[i].fullSize ? 0 : bodies[i].fullSize);
    }
    out->resize(size_t(offset));
    out->insert(out->end(), bodies[i].bytes.begin(), bodies[i].bytes.end());
    offset = out->size();
  }
  // Entries were written into the plain directory during the loop above, so scrambling has to wait
  // until all of them are filled.
  lpk::ScrambleDirectory(directory.data(), directory.size(), headerKey);
  std::memcpy(out->data(), lpk::kMagic, 4);
  // The size field and the flag byte share one word, stored XORed with the header key.
  lpk::WriteLe32(out->data() + 4, (sizeField | flags << 24) ^ headerKey);
  std::memcpy(out->data() + lpk::kHeaderSize, directory.data(), directory.size());
  return true;
}

bool WriteLpkFile(const std::string& hostPath, const LpkWriterOptions& options,
                  const std::vector<LpkWriterMember>& members, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  // Only the part after the last '/' names the archive; a path without a slash is used whole.
  const size_t slash = hostPath.find_last_of('/');
  // The key comes from the CP932 form of the name the engine will see.
  const std::string fileName =
      platform::Utf8ToCp932Lossy(slash == std::string::npos ? hostPath : hostPath.substr(slash + 1));
  std::vector<uint8_t> bytes;
  if (!BuildLpk(fileName, options, members, &bytes, error)) return false;
  std::string why;
  if (WriteWholeFile(hostPath, bytes, &why)) return true;
  *error = hostPath + ": " + why;
  return false;
}

}  // namespace orrivel::tools
