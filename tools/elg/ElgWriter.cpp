/*
 * Compresses an ELG picture into a short header followed by one or more planes. Each plane is a
 * stream of commands tagged by their first byte: literals, fills and back copies, plus copies from
 * rows above for pixels, with 0xFF closing the plane. ByteEncoder and PixelEncoder share one
 * greedy scheme. At each position Choose scores every command form that fits by the bytes it saves
 * over literals, and Run emits the best one or adds the item to a pending literal run. Every
 * position passed goes into a Chains hash index, so later positions can find matches further back.
 * EncodeElg validates the image, writes the header for the chosen variant and appends the planes
 * the depth needs, with all planes counting into one stats object.
 */
#include "elg/ElgWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace orrivel::tools {
namespace {

// Closes every plane. In both command tables every first byte stays at or below 0xFE, so this byte
// never starts a command.
constexpr std::uint8_t kEnd = 0xFF;
// Bounds the candidates Walk visits per lookup, so a long chain of one common key costs at most 32
// comparisons per position.
constexpr int kChainDepth = 32;
constexpr std::uint32_t kHashBits = 16;

// Multiplicative hash: the top 16 bits of v times a fixed odd constant select one of 65536 chain
// heads.
std::uint32_t HashWord(std::uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); }

// The command chosen at one position: its form, items, distance (or rows
// above) and column step, and the bytes it saves over literals.
struct Choice {
  // kCount means nothing has been chosen yet; Found tests for it.
  ElgCommand form = ElgCommand::kCount;
  std::uint64_t n = 0;
  std::uint64_t d = 0;
  int dx = 0;
  // Starts at the minimum, so the first candidate always replaces it, even one saving 0.
  std::int64_t savings = std::numeric_limits<std::int64_t>::min();

  void Consider(ElgCommand f, std::uint64_t items, std::uint64_t distance, int step,
                std::int64_t saved) {
    // Replaces only on strictly greater savings, so the form considered first keeps a tie, and the
    // order of calls in Choose sets the tie-breaking.
    if (saved > savings) *this = Choice{f, items, distance, step, saved};
  }
  bool Found() const { return form != ElgCommand::kCount; }
};

// Chains of earlier positions with the same key, newest first.
class Chains {
 public:
  // head_ has one entry per hash value and prev_ one per position. Both store a position plus 1,
  // so 0 marks the end of a chain.
  explicit Chains(std::size_t count) : head_(std::size_t(1) << kHashBits, 0), prev_(count, 0) {}
  void Insert(std::size_t pos, std::uint32_t key) {
    const std::uint32_t h = HashWord(key);
    prev_[pos] = head_[h];
    head_[h] = std::uint32_t(pos + 1);
  }
  // Calls visit(j) for up to kChainDepth earlier positions; visit returns
  // false to stop.
  template <class Visit>
  void Walk(std::uint32_t key, Visit&& visit) const {
    std::uint32_t link = head_[HashWord(key)];
    // Stops at an empty link or after kChainDepth steps. Positions whose keys only share a hash
    // also appear, so callers must compare the items themselves.
    for (int depth = 0; link && depth < kChainDepth; ++depth) {
      const std::size_t j = link - 1;
      if (!visit(j)) return;
      link = prev_[j];
    }
  }

 private:
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> prev_;
};

// Collects one plane's bytes and, when stats is given, counts each command form emitted.
class Output {
 public:
  // Room for what a plane usually takes at first: growing a large vector
  // step by step copies it again at each step.
  Output(ElgEncodeStats* stats, std::size_t expected) : stats_(stats) { bytes_.reserve(expected); }
  void Count(ElgCommand c) {
    if (stats_) ++stats_->uses[std::size_t(c)];
  }
  // Keeps only the low 8 bits of v; callers pass fields already fitted to their width.
  void Byte(std::uint64_t v) { bytes_.push_back(std::uint8_t(v)); }
  void Bytes(const std::uint8_t* p, std::size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
  // Moves the buffer out, so the Output holds nothing useful afterwards.
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  ElgEncodeStats* stats_;
  std::vector<std::uint8_t> bytes_;
};

// ---- byte form ----

class ByteEncoder {
 public:
  // Only the pointer is kept, so items must outlive the encoder; the output reserve guesses a
  // quarter of the input.
  ByteEncoder(const std::uint8_t* items, std::size_t count, ElgEncodeStats* stats)
      : b_(items), n_(count), chains_(count), out_(stats, count / 4 + 16) {}

  std::vector<std::uint8_t> Run() {
    std::size_t i = 0;
    while (i < n_) {
      const Choice best = Choose(i);
      // A command is taken when it saves bytes, or when it saves nothing while no literal run is
      // open, so a break-even copy never splits a literal run. Every position passed, copied or
      // literal, is indexed so later lookups reach it.
      if (best.Found() && (best.savings > 0 || (best.savings == 0 && literal_ == 0))) {
        FlushLiteral(i);
        Emit(best, i);
        for (std::size_t k = 0; k < best.n; ++k) Index(i + k);
        i += best.n;
      } else {
        if (literal_ == 0) literalStart_ = i;
        ++literal_;
        Index(i);
        ++i;
        if (literal_ == kMaxLiteral) FlushLiteral(i);
      }
    }
    FlushLiteral(i);
    out_.Byte(kEnd);
    return out_.Take();
  }

 private:
  // Limits come from field widths. Literal and fill lengths use 13 bits (5 beside the tag plus one
  // byte), offset by the shortest length that form takes, for example 8191 + 35 for fills. Copy
  // distances use 12 bits offset by 3.
  static constexpr std::size_t kMaxLiteral = 31 * 256 + 255 + 33;  // 8224
  static constexpr std::size_t kMaxFill = 31 * 256 + 255 + 35;     // 8226
  static constexpr std::size_t kMaxDistance = 15 * 256 + 255 + 3;  // 4098

  // Three bytes from i, little-endian; needs i + 2 < n_, which Index and Choose check first.
  std::uint32_t Key(std::size_t i) const {
    return std::uint32_t(b_[i]) | std::uint32_t(b_[i + 1]) << 8 | std::uint32_t(b_[i + 2]) << 16;
  }
  void Index(std::size_t i) {
    if (i + 2 < n_) chains_.Insert(i, Key(i));
  }
  // j + L may run past i, so the source may overlap the bytes being matched. For bytes A B A B A B
  // with i = 2 and j = 0, L reaches 4.
  std::size_t Match(std::size_t i, std::size_t j, std::size_t cap) const {
    std::size_t L = 0;
    while (L < cap && i + L < n_ && b_[j + L] == b_[i + L]) ++L;
    return L;
  }

  // Short copies reach distances 2..257 with up to 17 bytes for 2 output bytes (saving n - 2). The
  // fixed 3- and 4-byte copies and the long copy reach 3..4098, and the long copy takes up to 259
  // bytes for 3 output bytes. For d = 100 and L = 40, the short copy saves 15 and the long copy
  // 37, so the long copy wins.
  void ConsiderMatch(Choice& best, std::size_t d, std::size_t L) const {
    if (d >= 2 && d <= 257 && L >= 2) {
      const std::size_t n = std::min<std::size_t>(L, 17);
      best.Consider(ElgCommand::kByteCopyShort, n, d, 0, std::int64_t(n) - 2);
    }
    if (d >= 3 && d <= kMaxDistance) {
      if (L >= 3) best.Consider(ElgCommand::kByteCopy3, 3, d, 0, 1);
      if (L >= 4) best.Consider(ElgCommand::kByteCopy4, 4, d, 0, 2);
      if (L >= 4) {
        const std::size_t n = std::min<std::size_t>(L, 259);
        best.Consider(ElgCommand::kByteCopyLong, n, d, 0, std::int64_t(n) - 3);
      }
    }
  }

  // Forms are tried in a fixed order that decides ties: a fill first, then distances 1..32 one by
  // one, then chain candidates further back. For bytes 7 7 7 7 7 at i, run = 5 gives a fill saving
  // 3.
  Choice Choose(std::size_t i) const {
    Choice best;
    std::size_t run = 1;
    while (run < kMaxFill && i + run < n_ && b_[i + run] == b_[i]) ++run;
    if (run >= 3) {
      best.Consider(run <= 34 ? ElgCommand::kByteFill : ElgCommand::kByteLongFill, run, 0, 0,
                    std::int64_t(run) - (run <= 34 ? 2 : 3));
    }
    // Distances up to 32 are checked directly, without the chain, since copy1 and copy2 reach only
    // that far and need no three-byte key. At d = 32 copy2's first byte is 0xFE, one below the
    // plane end.
    for (std::size_t d = 1; d <= 32 && d <= i; ++d) {
      const std::size_t L = Match(i, i - d, 259);
      // Copy1 turns one input byte into one output byte, so it saves nothing and wins only when no
      // other form fits and no literal is open.
      if (L >= 1) best.Consider(ElgCommand::kByteCopy1, 1, d, 0, 0);
      if (L >= 2 && d >= 2) best.Consider(ElgCommand::kByteCopy2, 2, d, 0, 1);
      ConsiderMatch(best, d, L);
    }
    // The chain needs a full three-byte key at i. Positions enter it in rising order, so distances
    // only grow along it and the walk can stop past kMaxDistance; distances up to 32 were already
    // scored above.
    if (i + 2 < n_) {
      chains_.Walk(Key(i), [&](std::size_t j) {
        const std::size_t d = i - j;
        if (d > kMaxDistance) return false;
        if (d > 32) ConsiderMatch(best, d, Match(i, j, 259));
        return true;
      });
    }
    return best;
  }

  // Writes the header, then the raw bytes from literalStart_. Up to 32 items take one byte m - 1;
  // longer runs take 0x20 | high and low of m - 33. For m = 300, 267 = 0x10B gives 0x21 0x0B, then
  // the 300 bytes.
  void FlushLiteral(std::size_t end) {
    (void)end;
    if (literal_ == 0) return;
    const std::size_t m = literal_;
    if (m <= 32) {
      out_.Count(ElgCommand::kByteLiteral);
      out_.Byte(m - 1);
    } else {
      out_.Count(ElgCommand::kByteLongLiteral);
      out_.Byte(0x20 | (m - 33) >> 8);
      out_.Byte((m - 33) & 0xFF);
    }
    out_.Bytes(b_ + literalStart_, m);
    literal_ = 0;
  }

  // Packs c into its tag and fields, each length or distance stored minus the smallest value its
  // form takes. A long copy with d = 1000 and n = 100 gives 0x93 0xE5 0x60. Fills append the
  // repeated byte b_[i].
  void Emit(const Choice& c, std::size_t i) {
    out_.Count(c.form);
    const std::uint64_t n = c.n, d = c.d;
    switch (c.form) {
      case ElgCommand::kByteFill:
        out_.Byte(0x40 | (n - 3));
        out_.Byte(b_[i]);
        break;
      case ElgCommand::kByteLongFill:
        out_.Byte(0x60 | (n - 35) >> 8);
        out_.Byte((n - 35) & 0xFF);
        out_.Byte(b_[i]);
        break;
      case ElgCommand::kByteCopyShort:
        out_.Byte(0x80 | (n - 2));
        out_.Byte(d - 2);
        break;
      case ElgCommand::kByteCopyLong:
        out_.Byte(0x90 | (d - 3) >> 8);
        out_.Byte((d - 3) & 0xFF);
        out_.Byte(n - 4);
        break;
      case ElgCommand::kByteCopy3:
      case ElgCommand::kByteCopy4:
        out_.Byte((c.form == ElgCommand::kByteCopy3 ? 0xA0 : 0xB0) | (d - 3) >> 8);
        out_.Byte((d - 3) & 0xFF);
        break;
      case ElgCommand::kByteCopy1:
        out_.Byte(0xC0 | (d - 1));
        break;
      case ElgCommand::kByteCopy2:
        out_.Byte(0xE0 | (d - 2));
        break;
      default:
        throw std::logic_error("not a byte-form command");
    }
  }

  const std::uint8_t* b_;
  std::size_t n_;
  Chains chains_;
  Output out_;
  // Length of the pending literal run; literalStart_ is its first position and means something
  // only while literal_ > 0.
  std::size_t literal_ = 0;
  std::size_t literalStart_ = 0;
};

// ---- pixel form ----

class PixelEncoder {
 public:
  // Packs width * height pixels into p_ as 24-bit values, taking three bytes every stride bytes
  // with no row padding. With stride 4 the fourth byte is skipped, which leaves alpha to a
  // separate plane.
  PixelEncoder(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
               std::uint32_t stride, ElgEncodeStats* stats)
      : w_(width), n_(std::size_t(width) * height), p_(n_), chains_(n_), out_(stats, n_ + 16) {
    for (std::size_t i = 0; i < n_; ++i) {
      const std::uint8_t* s = pixels + i * stride;
      p_[i] = std::uint32_t(s[0]) | std::uint32_t(s[1]) << 8 | std::uint32_t(s[2]) << 16;
    }
  }

  // Same greedy loop as the byte form. Here a key is one pixel's whole value, so every position
  // can be indexed, including the last ones.
  std::vector<std::uint8_t> Run() {
    std::size_t i = 0;
    while (i < n_) {
      const Choice best = Choose(i);
      if (best.Found() && (best.savings > 0 || (best.savings == 0 && literal_ == 0))) {
        FlushLiteral();
        Emit(best, i);
        for (std::size_t k = 0; k < best.n; ++k) chains_.Insert(i + k, p_[i + k]);
        i += best.n;
      } else {
        if (literal_ == 0) literalStart_ = i;
        ++literal_;
        chains_.Insert(i, p_[i]);
        ++i;
        if (literal_ == kMaxLiteral) FlushLiteral();
      }
    }
    FlushLiteral();
    out_.Byte(kEnd);
    return out_.Take();
  }

 private:
  // Literal and fill lengths again use 13-bit fields: fills are offset by 2 in the short form and
  // by 34 in the long one, and far copies reach 4098 + 0xFFFFF.
  static constexpr std::size_t kMaxLiteral = 31 * 256 + 255 + 33;  // 8224
  static constexpr std::size_t kMaxFill = 31 * 256 + 255 + 34;     // 8225
  static constexpr std::size_t kMaxFar = 0xFFFFF + 4098;           // 1052673

  // Same as the byte form but per pixel, overlap included.
  std::size_t Match(std::size_t i, std::size_t j, std::size_t cap) const {
    std::size_t L = 0;
    while (L < cap && i + L < n_ && p_[j + L] == p_[i + L]) ++L;
    return L;
  }

  // A short copy costs 2 bytes (up to 16 pixels, d up to 257). A long copy costs 3 (up to 256
  // pixels, d up to 4097) and a far copy 4 beyond that; each copied pixel saves 3 bytes. For d =
  // 5000 and L = 300, the far copy with n = 256 saves 764.
  static void ConsiderMatch(Choice& best, std::size_t d, std::size_t L) {
    if (L < 1 || d < 2) return;
    if (d <= 257) {
      const std::size_t n = std::min<std::size_t>(L, 16);
      best.Consider(ElgCommand::kPixelCopyShort, n, d, 0, 3 * std::int64_t(n) - 2);
    }
    if (d <= 4097) {
      const std::size_t n = std::min<std::size_t>(L, 256);
      best.Consider(ElgCommand::kPixelCopyLong, n, d, 0, 3 * std::int64_t(n) - 3);
    } else if (d <= kMaxFar) {
      const std::size_t n = std::min<std::size_t>(L, 256);
      best.Consider(ElgCommand::kPixelCopyFar, n, d, 0, 3 * std::int64_t(n) - 4);
    }
  }

  // A single equal pixel at j: rows-above forms first, so that they win ties.
  void ConsiderSingle(Choice& best, std::size_t i, std::size_t j) const {
    const std::size_t d = i - j;
    const std::size_t row = i / w_, col = i % w_;
    // k is the row gap and dx the column shift. For width 100, i = 5050 and j = 2049 give k = 30
    // and dx = -1, which is a far above-left copy.
    const std::size_t k = row - j / w_;
    const std::int64_t dx = std::int64_t(j % w_) - std::int64_t(col);
    // The far rows-above forms store k - 16 in 10 bits, so k runs 16..1039 and the shift is at
    // most one column.
    if (k >= 16 && k <= 1039 && dx >= -1 && dx <= 1) {
      const ElgCommand f = dx == 0 ? ElgCommand::kPixelAboveFar
                                   : (dx < 0 ? ElgCommand::kPixelAboveFarLeft
                                             : ElgCommand::kPixelAboveFarRight);
      best.Consider(f, 1, k, int(dx), 1);
    }
    // Single-pixel copy bands: near (one byte, d 2..9), plain (two bytes, d 10..2057) and far (two
    // bytes, d 2058..3081).
    if (d >= 2 && d <= 9) best.Consider(ElgCommand::kPixelCopy1Near, 1, d, 0, 2);
    if (d >= 10 && d <= 2057) best.Consider(ElgCommand::kPixelCopy1, 1, d, 0, 1);
    if (d >= 2058 && d <= 3081) best.Consider(ElgCommand::kPixelCopy1Far, 1, d, 0, 1);
  }

  // Order fixes ties: fill, then rows above, then near copies, then chain hits. A fill needs only
  // 2 equal pixels, since it saves 3n - 4 bytes, so n = 2 already saves 2.
  Choice Choose(std::size_t i) const {
    Choice best;
    const std::uint32_t v = p_[i];
    std::size_t run = 1;
    while (run < kMaxFill && i + run < n_ && p_[i + run] == v) ++run;
    if (run >= 2) {
      best.Consider(run <= 33 ? ElgCommand::kPixelFill : ElgCommand::kPixelLongFill, run, 0, 0,
                    3 * std::int64_t(run) - (run <= 33 ? 4 : 5));
    }
    const std::size_t row = i / w_, col = i % w_;
    // The pixel 1..16 rows straight above, or one column left or right of it, costs one byte.
    // Above-right stops at 15 rows so its tag stays at most 0xFE.
    for (std::size_t k = 1; k <= 16 && k <= row; ++k) {
      const std::size_t above = i - k * w_;
      if (p_[above] == v) best.Consider(ElgCommand::kPixelAbove, 1, k, 0, 2);
      // The col checks keep the diagonal inside the row above rather than wrapping into a
      // neighbouring row.
      if (col > 0 && p_[above - 1] == v) best.Consider(ElgCommand::kPixelAboveLeft, 1, k, -1, 2);
      if (k <= 15 && col + 1 < w_ && p_[above + 1] == v) {
        best.Consider(ElgCommand::kPixelAboveRight, 1, k, 1, 2);
      }
    }
    // Distances 2..9 are checked directly, and each equal pixel here may also start a longer copy.
    for (std::size_t d = 2; d <= 9 && d <= i; ++d) {
      if (p_[i - d] == v) {
        best.Consider(ElgCommand::kPixelCopy1Near, 1, d, 0, 2);
        ConsiderMatch(best, d, Match(i, i - d, 256));
      }
    }
    // Colours sharing a hash show up in the chain, so unequal pixels and distance-1 entries are
    // skipped. Distances grow along the chain, so the walk ends past kMaxFar.
    chains_.Walk(v, [&](std::size_t j) {
      const std::size_t d = i - j;
      if (d > kMaxFar) return false;
      if (p_[j] != v || d < 2) return true;
      ConsiderSingle(best, i, j);
      ConsiderMatch(best, d, Match(i, j, 256));
      return true;
    });
    return best;
  }

  // A pixel's three bytes, in input order.
  void Pixel(std::size_t i) {
    const std::uint32_t v = p_[i];
    out_.Byte(v & 0xFF);
    out_.Byte((v >> 8) & 0xFF);
    out_.Byte((v >> 16) & 0xFF);
  }

  // Same headers as the byte form, but m counts pixels, each written as 3 bytes.
  void FlushLiteral() {
    if (literal_ == 0) return;
    const std::size_t m = literal_;
    if (m <= 32) {
      out_.Count(ElgCommand::kPixelLiteral);
      out_.Byte(m - 1);
    } else {
      out_.Count(ElgCommand::kPixelLongLiteral);
      out_.Byte(0x20 | (m - 33) >> 8);
      out_.Byte((m - 33) & 0xFF);
    }
    for (std::size_t k = 0; k < m; ++k) Pixel(literalStart_ + k);
    literal_ = 0;
  }

  // For a far copy with d = 5000, e = 902 = 0x386 gives 0xA0 0x03 0x86, then n - 1. The rows-above
  // forms store the row count from c.d and take their tag from the sign of c.dx.
  void Emit(const Choice& c, std::size_t i) {
    out_.Count(c.form);
    const std::uint64_t n = c.n, d = c.d;
    switch (c.form) {
      case ElgCommand::kPixelFill:
        out_.Byte(0x40 | (n - 2));
        Pixel(i);
        break;
      case ElgCommand::kPixelLongFill:
        out_.Byte(0x60 | (n - 34) >> 8);
        out_.Byte((n - 34) & 0xFF);
        Pixel(i);
        break;
      case ElgCommand::kPixelCopyShort:
        out_.Byte(0x80 | (n - 1));
        out_.Byte(d - 2);
        break;
      case ElgCommand::kPixelCopyLong:
        out_.Byte(0x90 | (d - 2) >> 8);
        out_.Byte((d - 2) & 0xFF);
        out_.Byte(n - 1);
        break;
      case ElgCommand::kPixelCopyFar: {
        const std::uint64_t e = d - 4098;
        out_.Byte(0xA0 | e >> 16);
        out_.Byte((e >> 8) & 0xFF);
        out_.Byte(e & 0xFF);
        out_.Byte(n - 1);
        break;
      }
      case ElgCommand::kPixelCopy1Near:
        out_.Byte(0xB0 | (d - 2));
        break;
      case ElgCommand::kPixelCopy1:
        out_.Byte(0xB8 | (d - 10) >> 8);
        out_.Byte((d - 10) & 0xFF);
        break;
      case ElgCommand::kPixelAboveFar:
      case ElgCommand::kPixelAboveFarLeft:
      case ElgCommand::kPixelAboveFarRight: {
        const std::uint64_t base = c.dx == 0 ? 0xC0 : (c.dx < 0 ? 0xC4 : 0xC8);
        out_.Byte(base | (d - 16) >> 8);
        out_.Byte((d - 16) & 0xFF);
        break;
      }
      case ElgCommand::kPixelCopy1Far:
        out_.Byte(0xCC | (d - 2058) >> 8);
        out_.Byte((d - 2058) & 0xFF);
        break;
      case ElgCommand::kPixelAbove:
        out_.Byte(0xD0 | (d - 1));
        break;
      case ElgCommand::kPixelAboveLeft:
        out_.Byte(0xE0 | (d - 1));
        break;
      case ElgCommand::kPixelAboveRight:
        out_.Byte(0xF0 | (d - 1));
        break;
      default:
        throw std::logic_error("not a pixel-form command");
    }
  }

  std::size_t w_;
  std::size_t n_;
  std::vector<std::uint32_t> p_;
  Chains chains_;
  Output out_;
  std::size_t literal_ = 0;
  std::size_t literalStart_ = 0;
};

// Little-endian, low byte first; Put16 keeps only the low 16 bits of v.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeElgBytePlane(const std::uint8_t* items, std::size_t count,
                                             ElgEncodeStats* stats) {
  return ByteEncoder(items, count, stats).Run();
}

// stride is the byte step from one pixel to the next, not from one row to the next.
std::vector<std::uint8_t> EncodeElgPixelPlane(const std::uint8_t* pixels, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t stride,
                                              ElgEncodeStats* stats) {
  return PixelEncoder(pixels, width, height, stride, stats).Run();
}

std::vector<std::uint8_t> EncodeElg(const ElgImage& image, ElgHeaderVariant variant,
                                    ElgEncodeStats* stats) {
  // Everything is checked before any output: pixels must hold exactly width * height * depth / 8
  // bytes, and 8 bits needs a palette of 256 four-byte entries.
  const std::uint32_t depth = image.depth;
  if (depth != 8 && depth != 24 && depth != 32) throw std::invalid_argument("ELG depth");
  const std::size_t items = std::size_t(image.width) * image.height;
  if (image.pixels.size() != items * (depth / 8)) throw std::invalid_argument("ELG pixel size");
  if (depth == 8 && image.palette.size() != 1024) throw std::invalid_argument("ELG palette");

  std::vector<std::uint8_t> out = {'E', 'L', 'G'};
  // The plain header puts the depth right after the magic. The others put 1 or 2 there, values no
  // accepted depth takes.
  switch (variant) {
    case ElgHeaderVariant::kDepthOnly:
      out.push_back(std::uint8_t(depth));
      Put16(out, image.width);
      Put16(out, image.height);
      break;
    case ElgHeaderVariant::kOffset:
      out.push_back(1);
      out.push_back(std::uint8_t(depth));
      Put16(out, std::uint16_t(image.offsetX));
      Put16(out, std::uint16_t(image.offsetY));
      Put16(out, image.width);
      Put16(out, image.height);
      break;
    case ElgHeaderVariant::kChunked:
      out.push_back(2);
      out.push_back(std::uint8_t(depth));
      // The chunked header stores the size before the offset, unlike the offset variant.
      Put16(out, image.width);
      Put16(out, image.height);
      Put16(out, std::uint16_t(image.offsetX));
      Put16(out, std::uint16_t(image.offsetY));
      // Each chunk is a type byte, a 32-bit length counting the data plus 4, then the data. A 0
      // byte ends the list, which is why type 0 is refused.
      for (const ElgChunk& chunk : image.chunks) {
        if (chunk.type == 0) throw std::invalid_argument("ELG chunk type 0");
        out.push_back(chunk.type);
        Put32(out, std::uint32_t(chunk.data.size() + 4));
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
      }
      out.push_back(0);
      break;
  }
  auto append = [&out](const std::vector<std::uint8_t>& s) {
    out.insert(out.end(), s.begin(), s.end());
  };
  const std::uint8_t* px = image.pixels.data();
  // For 8 bits the palette plane comes before the index plane. For 32 bits the colour plane is
  // followed by an alpha plane gathered from every fourth byte. All planes add to the same stats.
  switch (depth) {
    case 8:
      append(EncodeElgBytePlane(image.palette.data(), 1024, stats));
      append(EncodeElgBytePlane(px, items, stats));
      break;
    case 24:
      append(EncodeElgPixelPlane(px, image.width, image.height, 3, stats));
      break;
    default: {
      append(EncodeElgPixelPlane(px, image.width, image.height, 4, stats));
      std::vector<std::uint8_t> alpha(items);
      for (std::size_t i = 0; i < items; ++i) alpha[i] = px[i * 4 + 3];
      append(EncodeElgBytePlane(alpha.data(), items, stats));
      break;
    }
  }
  return out;
}

}  // namespace orrivel::tools
