#include "platform/TextWrap.h"

#include "base/Cp932.h"

namespace orrivel::platform {
namespace {

using cp932::CharLength;

// What the wrap places whole: a Latin word (a run of single-byte letters,
// digits and signs), a run of spaces, or one character of any other kind
// (Japanese breaks between any two).
struct WrapPiece {
  enum Kind { kWord, kSpaces, kCharacter };
  std::string text;
  Kind kind;
};

bool IsWordByte(unsigned char c) { return c > ' ' && c < 0x80; }

std::vector<WrapPiece> WrapPieces(const std::string& paragraph) {
  std::vector<WrapPiece> pieces;
  for (size_t i = 0; i < paragraph.size();) {
    const auto c = static_cast<unsigned char>(paragraph[i]);
    const bool word = IsWordByte(c), space = c == ' ';
    if (word || space) {
      size_t end = i;
      while (end < paragraph.size() && (word ? IsWordByte(static_cast<unsigned char>(paragraph[end]))
                                             : paragraph[end] == ' '))
        ++end;
      pieces.push_back({paragraph.substr(i, end - i), word ? WrapPiece::kWord : WrapPiece::kSpaces});
      i = end;
      continue;
    }
    const size_t bytes = CharLength(paragraph, i);
    pieces.push_back({paragraph.substr(i, bytes), WrapPiece::kCharacter});
    i += bytes;
  }
  return pieces;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> TextLineSpans(const std::string& text) {
  std::vector<std::pair<size_t, size_t>> spans;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    size_t stop = end == std::string::npos ? text.size() : end;
    const size_t length = stop > start && text[stop - 1] == '\r' ? stop - 1 - start : stop - start;
    spans.emplace_back(start, length);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return spans;
}

std::vector<std::string> WrapText(const std::string& text, int32_t width, const LineWidth& lineWidth,
                                  size_t mostLines) {
  std::vector<std::string> lines;
  for (const auto& [start, length] : TextLineSpans(text)) {
    if (lines.size() >= mostLines) break;
    const std::string paragraph = text.substr(start, length);
    if (width <= 0) {
      lines.push_back(paragraph);
      continue;
    }
    // A line broken at spaces leaves them at its end, out of the measure;
    // the next line does not start with them.
    std::string line;
    bool broken = false;
    auto breakLine = [&] {
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(std::move(line));
      line.clear();
      broken = true;
      return lines.size() < mostLines;
    };
    // One character at a time, as Japanese breaks.
    auto placeByCharacter = [&](const std::string& piece) {
      for (size_t i = 0; i < piece.size();) {
        const size_t bytes = CharLength(piece, i);
        std::string longer = line + piece.substr(i, bytes);
        if (!line.empty() && lineWidth(longer) > width) {
          if (!breakLine()) return false;
          line = piece.substr(i, bytes);
        } else {
          line = std::move(longer);
        }
        broken = false;
        i += bytes;
      }
      return true;
    };
    bool room = true;
    for (const WrapPiece& piece : WrapPieces(paragraph)) {
      if (piece.kind == WrapPiece::kSpaces) {
        if (!broken) line += piece.text;
        continue;
      }
      if (piece.kind == WrapPiece::kWord && line.find_first_not_of(' ') != std::string::npos &&
          lineWidth(line + piece.text) > width) {
        // The word goes to the next line whole, unless even a line of its
        // own cannot hold it.
        if (!(room = breakLine())) break;
      }
      if (piece.kind == WrapPiece::kWord && lineWidth(line + piece.text) <= width) {
        line += piece.text;
        broken = false;
      } else if (!(room = placeByCharacter(piece.text))) {
        break;
      }
    }
    if (!room) return lines;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace orrivel::platform
