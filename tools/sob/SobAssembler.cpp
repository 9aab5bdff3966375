/*
 * Assembles a line-based text into a Project: a scene table, a variables file, an optional library
 * module and one module per scene. Run tokenizes each line; init, vars, library and scene lines
 * switch the mode, variable lines fill the variable image at once, and code lines become Items in
 * the current CodeSection. After the last line, pointer initializers are resolved, every section
 * is laid out, and only then is every section emitted, since operands need label offsets from
 * their own section and from the library. Errors are thrown as Failure and turned into a message
 * by Assemble; ProjectFiles serializes the result into named files.
 */
#include "SobAssembler.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <optional>

#include "NumberArgument.h"
#include "natives/NativeCatalog.h"

namespace orrivel::sob {

namespace {

// Names indexed by opcode; kOperandCounts is indexed the same way, and its entry for switch (7)
// goes unused because switch takes a varying count.
constexpr const char* kOperationNames[47] = {
    "yield", "ret",  "retv", "getres", "call", "native", "jmp",   "switch", "push",   "pushm",
    "pop",   "spadd", "spsub", "add",   "sub",  "mul",    "div",   "rem",    "mod",    "and",
    "or",    "xor",  "not",  "lnot",   "sar",  "shl",    "inc",   "dec",    "sinc",   "sdec",
    "bz",    "set",  "mov",  "setind", "sset", "sget",   "sput",  "smov",   "sload",  "load",
    "saddr", "lt",   "le",   "gt",     "ge",   "eq",     "ne",
};

constexpr uint32_t kOperandCounts[47] = {0, 0, 1, 1, 1, 3, 1, 0, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2,
                                         3, 3, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};

// ext:NAME resolves to its index in this list; any other ext: operand must be a number.
const char* const kExternalNames[] = {"retTgsExp", "ScriptBootFlg", "retAppProc", "retTgsFrame"};

// quoted keeps a string apart from a bare word of the same text, so a quoted "x:" is never a
// label.
struct Token {
  std::string text;
  bool quoted = false;
};

// Thrown at the first error and caught only in Assemble.
struct Failure {
  std::string message;
};

std::string LineError(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Splits a line into tokens: whitespace and commas separate, "..." is one
// token with escapes decoded, '#' or ';' outside quotes starts a comment.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == '#' || c == ';') break;
    if (std::isspace(uint8_t(c)) || c == ',') {
      ++i;
      continue;
    }
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A backslash ending the line is kept literally; a backslash before any character not
        // handled below yields that character, so backslash-quote gives a quote.
        if (d != '\\' || i >= line.size()) {
          token.text += d;
          continue;
        }
        char e = line[i++];
        switch (e) {
          case 'n': token.text += '\n'; break;
          case 't': token.text += '\t'; break;
          case '0': token.text += '\0'; break;
          case 'x': {
            // The x escape needs exactly two hex digits.
            if (i + 2 > line.size()) {
              error = "bad \\x escape";
              return false;
            }
            long long code = 0;
            if (!tools::ReadNumberArgument(line.substr(i, 2), 0, 255, &code, tools::kHexDigits)) {
              error = "bad \\x escape: \\x" + std::string(line.substr(i, 2));
              return false;
            }
            token.text += char(code);
            i += 2;
            break;
          }
          default: token.text += e; break;
        }
      }
      if (!closed) {
        error = "unterminated string";
        return false;
      }
    } else {
      // An unquoted token ends at whitespace, a comma or a comment character, so a;b is the token
      // a followed by a comment.
      while (i < line.size() && !std::isspace(uint8_t(line[i])) && line[i] != ',' && line[i] != '#' &&
             line[i] != ';')
        token.text += line[i++];
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// A number operand: a character in quotes, or a whole number in C
// notation that fits a 32-bit cell (signed or unsigned).
std::optional<int64_t> ParseNumber(const std::string& text) {
  // A quoted character gives its byte value unsigned, so bytes above 127 stay positive.
  if (text.size() == 3 && text[0] == '\'' && text[2] == '\'') return uint8_t(text[1]);
  long long value = 0;
  // Both signed and unsigned 32-bit forms are accepted; -1 and 0xFFFFFFFF become the same word
  // once cast to uint32_t.
  if (!tools::ReadNumberArgument(text, INT32_MIN, UINT32_MAX, &value)) return std::nullopt;
  return value;
}

// The number a field of a line must be, within what the field holds.
int64_t FieldNumber(int line, const std::string& field, const std::string& text, int64_t low, int64_t high) {
  long long value = 0;
  if (!tools::ReadNumberArgument(text, low, high, &value))
    throw Failure{LineError(line, field + ": " + tools::NumberRefusal(text, low, high))};
  return value;
}

// A native operand: "!N" the script number N as it stands, "!gN" the game's
// native N (script number N + 3), "!Name" by its name in the native list.
uint32_t NativeNumber(int line, const std::string& text) {
  const std::string body = text.substr(1);
  // A leading digit means a raw script number, g plus a digit a game native; anything else, g
  // followed by a letter included, is looked up by name.
  if (!body.empty() && std::isdigit(static_cast<unsigned char>(body[0]))) {
    auto number = ParseNumber(body);
    if (!number || *number < 0) throw Failure{LineError(line, "bad native " + text)};
    return uint32_t(*number);
  }
  if (body.size() > 1 && body[0] == 'g' && std::isdigit(static_cast<unsigned char>(body[1]))) {
    auto number = ParseNumber(body.substr(1));
    // Game native numbers run from 0 to kGameNativeCount − 1.
    if (!number || *number < 0 || *number >= int64_t(kGameNativeCount))
      throw Failure{LineError(line, "no game native " + text)};
    return ScriptNativeNumber(uint32_t(*number));
  }
  if (auto number = ScriptNativeByName(body)) return *number;
  throw Failure{LineError(line, "unknown native " + text)};
}

// "name+4" or "name-8" or "name.2" (word 2 of the instruction at name).
struct SymbolRef {
  std::string name;
  int64_t add = 0;
  uint32_t word = 0;
};

std::optional<SymbolRef> ParseSymbol(const std::string& text) {
  SymbolRef ref;
  // Every part after the name must be a number; '.' sets the word, the last one winning, and + and
  // - add up, so loop.2+4 gives word 2 and add 4.
  size_t cut = text.find_first_of("+-.");
  ref.name = text.substr(0, cut);
  // A text starting with +, - or . has no name and is refused.
  if (ref.name.empty()) return std::nullopt;
  while (cut != std::string::npos) {
    char kind = text[cut];
    size_t next = text.find_first_of("+-.", cut + 1);
    auto number = ParseNumber(text.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1));
    if (!number) return std::nullopt;
    if (kind == '.') ref.word = uint32_t(*number);
    else ref.add += kind == '+' ? *number : -*number;
    cut = next;
  }
  return ref;
}

enum class ItemKind { kInstruction, kWords, kBytes };

// One source line's output; offset is set by Layout, and operands hold an instruction's operands
// or the words of a word line.
struct Item {
  ItemKind kind;
  int line;
  uint32_t operation = 0;
  std::vector<Token> operands;
  std::string bytes;
  uint32_t offset = 0;
};

// labels is the map Layout publishes label offsets into, the project's library labels or this
// scene's entry; labelItem keeps item indexes until then. Items from dataStartItem on lie past
// translationLength.
struct CodeSection {
  ModuleFile* module = nullptr;
  std::map<std::string, uint32_t>* labels = nullptr;
  std::vector<Item> items;
  std::map<std::string, uint32_t> labelItem;  // label -> item index (or items.size())
  std::optional<uint32_t> dataStartItem;
  int line = 0;
};

struct Assembler {
  Project& project;
  std::vector<CodeSection> sections;

  uint32_t OperationNumber(const std::string& name) {
    for (uint32_t i = 0; i < 47; ++i)
      if (name == kOperationNames[i]) return i;
    return UINT32_MAX;
  }

  // Resolves one operand to the word written and, for names, a relocation.
  uint32_t Operand(const Token& token, CodeSection& section, uint32_t at, int line) {
    const std::string& text = token.text;
    if (token.quoted) throw Failure{LineError(line, "a string cannot be an operand; use a label")};
    // A named operand is written as 0; its value goes into the module's relocation list of that
    // kind, paired with the word's offset at.
    auto relocate = [&](int list, uint32_t value) {
      section.module->lists[list].push_back({at, value});
      return 0u;
    };
    if (text[0] == '@') {
      auto ref = ParseSymbol(text.substr(1));
      if (!ref || !section.labels->count(ref->name)) throw Failure{LineError(line, "unknown label " + text)};
      // The label's byte offset plus 4 per word plus add: a label at 16 with .2+4 gives 16 + 8 + 4
      // = 28.
      return relocate(kOwnCode, uint32_t((*section.labels)[ref->name] + ref->word * 4 + ref->add));
    }
    if (text.rfind("lib:", 0) == 0) {
      auto ref = ParseSymbol(text.substr(4));
      if (!ref || !project.libraryLabels.count(ref->name))
        throw Failure{LineError(line, "unknown library label " + text)};
      return relocate(kLibrary, uint32_t(project.libraryLabels[ref->name] + ref->word * 4 + ref->add));
    }
    if (text[0] == '$') {
      auto it = project.variableIndex.find(text.substr(1));
      if (it == project.variableIndex.end()) throw Failure{LineError(line, "unknown variable " + text)};
      // Variables relocate by record index, not by storage offset.
      return relocate(kVariables, it->second);
    }
    if (text[0] == '!') return relocate(kNatives, NativeNumber(line, text));
    if (text.rfind("ext:", 0) == 0) {
      std::string name = text.substr(4);
      for (uint32_t i = 0; i < std::size(kExternalNames); ++i)
        if (name == kExternalNames[i]) return relocate(kExternals, i);
      auto number = ParseNumber(name);
      if (!number || *number < 0) throw Failure{LineError(line, "unknown external " + text)};
      return relocate(kExternals, uint32_t(*number));
    }
    // Plain numbers are written directly, without a relocation.
    auto number = ParseNumber(text);
    if (!number) throw Failure{LineError(line, "bad operand " + text)};
    return uint32_t(*number);
  }

  void CodeLine(CodeSection& section, std::vector<Token>& tokens, int line) {
    // Leading "label:" tokens.
    while (!tokens.empty() && !tokens[0].quoted && tokens[0].text.size() > 1 && tokens[0].text.back() == ':') {
      std::string label = tokens[0].text.substr(0, tokens[0].text.size() - 1);
      if (section.labelItem.count(label)) throw Failure{LineError(line, "label defined twice: " + label)};
      section.labelItem[label] = uint32_t(section.items.size());
      tokens.erase(tokens.begin());
    }
    if (tokens.empty()) return;
    const std::string word = tokens[0].text;
    std::vector<Token> rest(tokens.begin() + 1, tokens.end());
    // data marks where data begins and emits nothing.
    if (word == "data") {
      if (section.dataStartItem) throw Failure{LineError(line, "data given twice")};
      section.dataStartItem = uint32_t(section.items.size());
      return;
    }
    if (word == "closing") {
      auto number = rest.size() == 1 ? ParseNumber(rest[0].text) : std::nullopt;
      if (!number) throw Failure{LineError(line, "closing takes one number")};
      section.module->closingWord = uint32_t(*number);
      return;
    }
    if (word == "word") {
      // word operands go through Operand like instruction operands, so they may carry labels and
      // relocations.
      section.items.push_back(Item{ItemKind::kWords, line, 0, rest, {}, 0});
      return;
    }
    if (word == "string" || word == "space") {
      Item item{ItemKind::kBytes, line, 0, {}, {}, 0};
      if (word == "string") {
        if (rest.size() != 1 || !rest[0].quoted) throw Failure{LineError(line, "string takes one \"text\"")};
        // A string gets a terminating zero; space adds zero bytes. Neither is padded, so later
        // items can start at offsets that are not multiples of 4.
        item.bytes = rest[0].text + '\0';
      } else {
        auto number = rest.size() == 1 ? ParseNumber(rest[0].text) : std::nullopt;
        if (!number || *number < 0 || *number > (1 << 24)) throw Failure{LineError(line, "space takes a size")};
        item.bytes.assign(size_t(*number), '\0');
      }
      section.items.push_back(std::move(item));
      return;
    }
    uint32_t op = OperationNumber(word);
    if (op == UINT32_MAX) throw Failure{LineError(line, "unknown operation " + word)};
    // switch needs at least one operand, the index followed by targets; every other operation must
    // match its count exactly.
    if (op == 7 ? rest.empty() : rest.size() != kOperandCounts[op])
      throw Failure{LineError(line, word + " takes " + (op == 7 ? std::string("an index and targets")
                                                                 : std::to_string(kOperandCounts[op]) + " operands"))};
    section.items.push_back(Item{ItemKind::kInstruction, line, op, rest, {}, 0});
  }

  static uint32_t ItemSize(const Item& item) {
    switch (item.kind) {
      // Opcode word plus one word per operand, with one more for switch's terminator: switch with
      // an index and two targets is 4 × (1 + 3 + 1) = 20 bytes.
      case ItemKind::kInstruction: return 4 * (1 + uint32_t(item.operands.size()) + (item.operation == 7 ? 1 : 0));
      case ItemKind::kWords: return 4 * uint32_t(item.operands.size());
      case ItemKind::kBytes: return uint32_t(item.bytes.size());
    }
    return 0;
  }

  void Layout(CodeSection& section) {
    uint32_t offset = 0;
    std::vector<uint32_t> offsets;
    for (Item& item : section.items) {
      item.offset = offset;
      offsets.push_back(offset);
      offset += ItemSize(item);
    }
    // The extra end offset lets a label after the last item map to the section's length.
    offsets.push_back(offset);
    for (auto& [label, index] : section.labelItem) (*section.labels)[label] = offsets[index];
    // translationLength is where data begins, or the whole code when there is no data line.
    section.module->translationLength = section.dataStartItem ? offsets[*section.dataStartItem] : offset;
    section.module->code.assign(offset, 0);
  }

  // Needs Layout done for every section: @ and lib: operands read the label maps it fills.
  void Emit(CodeSection& section) {
    Bytes& code = section.module->code;
    auto put = [&](uint32_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) code[at + i] = uint8_t(value >> (8 * i));
    };
    for (Item& item : section.items) {
      uint32_t at = item.offset;
      if (item.kind == ItemKind::kBytes) {
        std::memcpy(code.data() + at, item.bytes.data(), item.bytes.size());
        continue;
      }
      if (item.kind == ItemKind::kInstruction) {
        put(at, item.operation);
        at += 4;
      }
      for (const Token& operand : item.operands) {
        // The word's own offset goes along so a relocation points at it.
        put(at, Operand(operand, section, at, item.line));
        at += 4;
      }
      // switch ends with an all-ones word after its targets.
      if (item.kind == ItemKind::kInstruction && item.operation == 7) put(at, 0xFFFFFFFFu);
    }
  }

  struct PendingPointer {
    uint32_t at;
    std::string target;
    int line;
  };
  // Pointer initializers wait here until every variable is read, so a pointer may name a variable
  // defined later.
  std::vector<PendingPointer> pointers;
  std::map<std::string, uint32_t> storageOffset;

  void VariableLine(std::vector<Token>& tokens, int line) {
    VariablesFile& vars = project.variables;
    const std::string kindName = tokens[0].text;
    uint8_t kind = kindName == "int" ? 0 : kindName == "str" ? 1 : kindName == "pstr" ? 2 : 255;
    if (kind == 255 || tokens.size() < 2) throw Failure{LineError(line, "expected int, str or pstr and a name")};
    std::string name = tokens[1].text;
    if (project.variableIndex.count(name)) throw Failure{LineError(line, "variable defined twice: " + name)};
    // str starts at size 0 and must be given one; int and pstr default to 4 bytes.
    VariableEntry entry{kind, 0, 0, kind == 1 ? 0u : 4u};
    std::optional<Token> initial;
    for (size_t i = 2; i < tokens.size(); ++i) {
      const std::string& t = tokens[i].text;
      if (t == "normal") entry.scope = 0;
      else if (t == "save") entry.scope = 1;
      else if (t == "autosave") entry.scope = 2;
      else if (t == "scope" && i + 1 < tokens.size()) entry.scope = uint8_t(FieldNumber(line, "scope", tokens[++i].text, 0, 255));
      else if (t == "size" && i + 1 < tokens.size()) {
        auto number = ParseNumber(tokens[++i].text);
        if (!number || *number < 0 || *number > (1 << 24)) throw Failure{LineError(line, "bad size")};
        entry.size = uint32_t(*number);
      } else if (t == "=" && i + 1 < tokens.size()) {
        initial = tokens[++i];
      } else {
        throw Failure{LineError(line, "unexpected " + t)};
      }
    }
    if (kind == 1 && entry.size == 0) throw Failure{LineError(line, "str needs a size")};
    // Offsets round up to 4: with a 6-byte image the next variable lands at 8, the gap staying
    // zero.
    entry.offset = uint32_t((vars.image.size() + 3) & ~size_t(3));
    vars.image.resize(entry.offset + entry.size, 0);
    if (initial) {
      if (kind == 1) {
        // The value needs room for a terminating zero, which the zero-filled image already holds.
        if (!initial->quoted || initial->text.size() + 1 > entry.size)
          throw Failure{LineError(line, "str value must be a string that fits its size")};
        std::memcpy(vars.image.data() + entry.offset, initial->text.data(), initial->text.size());
      } else if (!initial->quoted && initial->text[0] == '&') {
        if (entry.size < 4) throw Failure{LineError(line, "a pointer needs 4 bytes")};
        pointers.push_back({entry.offset, initial->text.substr(1), line});
      } else {
        auto number = initial->quoted ? std::nullopt : ParseNumber(initial->text);
        if (!number) throw Failure{LineError(line, "bad value")};
        // A number fills at most the first 4 bytes, little-endian, and no more than the size, so
        // size 2 keeps the low two bytes.
        for (uint32_t b = 0; b < entry.size && b < 4; ++b) vars.image[entry.offset + b] = uint8_t(*number >> (8 * b));
      }
    }
    storageOffset[name] = entry.offset;
    // The record number is what $name operands relocate by.
    project.variableIndex[name] = uint32_t(vars.records.size());
    vars.records.push_back(entry);
  }

  void ResolvePointers() {
    for (const PendingPointer& p : pointers) {
      auto ref = ParseSymbol(p.target);
      if (!ref || !storageOffset.count(ref->name)) throw Failure{LineError(p.line, "unknown variable &" + p.target)};
      // The value is the target's storage offset plus any + or - part.
      project.variables.relocations.push_back({p.at, uint32_t(storageOffset[ref->name] + ref->add)});
    }
  }

  void Run(std::string_view text) {
    enum class Mode { kNone, kInit, kVariables, kCode } mode = Mode::kNone;
    std::vector<SceneEntry> generated;
    sections.reserve(64);
    int line = 0;
    size_t pos = 0;
    std::vector<Token> tokens;
    project.scenes.reserve(256);
    // <= reads a last line without a newline; a text ending in a newline gives one empty line,
    // which is skipped.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view raw = text.substr(pos, end - pos);
      pos = end + 1;
      ++line;
      std::string error;
      if (!Tokenize(raw, tokens, error)) throw Failure{LineError(line, error)};
      if (tokens.empty()) continue;
      const std::string& head = tokens[0].text;
      // Header words count only with these exact token counts; otherwise the line is read in the
      // current mode.
      if (head == "init" && tokens.size() == 1) {
        mode = Mode::kInit;
        project.hasInit = true;
        continue;
      }
      if (head == "vars" && tokens.size() == 1) {
        mode = Mode::kVariables;
        project.hasVariables = true;
        continue;
      }
      if (head == "library" && tokens.size() == 1) {
        if (project.hasLibrary) throw Failure{LineError(line, "a second library")};
        project.hasLibrary = true;
        project.library.library = true;
        // lib: operands in every section read the labels this section publishes.
        sections.push_back(CodeSection{&project.library, &project.libraryLabels, {}, {}, {}, line});
        mode = Mode::kCode;
        continue;
      }
      if (head == "scene" && tokens.size() >= 2) {
        std::string name = tokens[1].text;
        SceneEntry entry{name, 0, 0};
        if (tokens.size() == 5 && tokens[2].text == "flags") {
          entry.bitsA = uint16_t(FieldNumber(line, "flags", tokens[3].text, 0, UINT16_MAX));
          entry.bitsB = uint16_t(FieldNumber(line, "flags", tokens[4].text, 0, UINT16_MAX));
        } else if (tokens.size() != 2) {
          throw Failure{LineError(line, "scene NAME [flags A B]")};
        }
        generated.push_back(entry);
        // Each CodeSection keeps a pointer into scenes, reserved for 256, so growing past that
        // capacity would move the modules; the line is refused instead.
        if (project.scenes.size() == project.scenes.capacity()) throw Failure{LineError(line, "too many scenes")};
        project.scenes.push_back({name, ModuleFile{}});
        sections.push_back(
            CodeSection{&project.scenes.back().second, &project.sceneLabels[name], {}, {}, {}, line});
        mode = Mode::kCode;
        continue;
      }
      switch (mode) {
        case Mode::kNone: throw Failure{LineError(line, "expected init, vars, library or scene")};
        case Mode::kInit: {
          if (tokens.size() != 3) throw Failure{LineError(line, "expected NAME bitsA bitsB")};
          project.init.push_back({tokens[0].text, uint16_t(FieldNumber(line, "bitsA", tokens[1].text, 0, UINT16_MAX)),
                                  uint16_t(FieldNumber(line, "bitsB", tokens[2].text, 0, UINT16_MAX))});
          break;
        }
        case Mode::kVariables: VariableLine(tokens, line); break;
        // Code lines go to the most recently opened library or scene.
        case Mode::kCode: CodeLine(sections.back(), tokens, line); break;
      }
    }
    // Without an init section the table is built from the scene lines in order, with their flags;
    // an init section, even an empty one, replaces it.
    if (!project.hasInit) project.init = generated;
    ResolvePointers();
    for (CodeSection& section : sections) Layout(section);
    for (CodeSection& section : sections) Emit(section);
  }
};

}  // namespace

const char* OperationName(uint32_t operation) { return operation < 47 ? kOperationNames[operation] : "?"; }

bool Assemble(std::string_view text, Project& project, std::string& error) {
  // Reset first; on failure the project keeps whatever was built before the failing line.
  project = Project{};
  Assembler assembler{project, {}, {}, {}};
  try {
    assembler.Run(text);
  } catch (const Failure& failure) {
    error = failure.message;
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, Bytes>> ProjectFiles(const Project& project) {
  std::vector<std::pair<std::string, Bytes>> files;
  // Fixed order: scene table, variables, library, then scenes as declared; the table is written
  // when it has entries or an init section was given.
  if (!project.init.empty() || project.hasInit) files.push_back({"SOB_INIT.DAT", WriteSceneTable(project.init)});
  if (project.hasVariables) files.push_back({"USER_VAR.SOB", WriteVariables(project.variables)});
  if (project.hasLibrary) files.push_back({"FUNC_LIB.SOB", WriteModule(project.library)});
  for (const auto& [name, module] : project.scenes) files.push_back({name + ".SOB", WriteModule(module)});
  return files;
}

Bytes ProjectFile(const Project& project, const std::string& name) {
  // Serializes every file on each call; an empty buffer comes back when no name matches.
  for (auto& [fileName, bytes] : ProjectFiles(project))
    if (fileName == name) return bytes;
  return {};
}

}  // namespace orrivel::sob
