/*
 * Checks ScriptMachine, a word-coded interpreter over a ScriptAddressSpace, by laying instructions
 * into a fixture's code region and comparing the program counter, result register, fault, data
 * words and stack after Execute. A table drives the per-operation cases, and each row gets a fresh
 * MachineFixture, so no state carries between rows. An instruction is an opcode word followed by
 * its operand words. A zeroed code word executes as a yield, so a row that neither faults nor ends
 * stops just past the word after its instruction. Further tests cover resuming after a yield,
 * faults that persist until the program counter is set, instructions that meet the arena's end,
 * stores at the edges of the arena and the stack, the instruction budget, and the refused native
 * mode.
 */
#include "script/ScriptMachine.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace orrivel {
namespace {

// Operand and memory values in the table: plain numbers, or addresses that
// the fixture resolves (a data word, a code word, a stack byte).
constexpr uint64_t kTagData = 1ull << 32, kTagCode = 2ull << 32, kTagStack = 3ull << 32;
constexpr uint64_t I(int64_t v) { return uint32_t(v); }
constexpr uint64_t D(uint32_t k) { return kTagData | k; }
constexpr uint64_t C(uint32_t k) { return kTagCode | k; }
constexpr uint64_t S(uint32_t bytes) { return kTagStack | bytes; }

// Stack length in 4-byte words. 4 * kStackWords is the stack's byte length, which the overflow row
// uses as an amount that cannot fit above one pushed word.
constexpr uint32_t kStackWords = 64;
// Result register value set before each table run, so rows can tell a result that was kept from
// one the operation wrote.
constexpr uint32_t kResultBefore = 0x77;

// One table row: op and its resolved operands are written at code word 0 and run once with
// Execute.
struct OpCase {
  const char* name;
  uint32_t op;
  std::vector<uint64_t> operands;
  std::vector<uint64_t> dataBefore;
  std::vector<uint64_t> stackBefore;
  // One of ScriptMachine's kYielded, kEnded or kFaulted.
  int outcome;
  std::vector<uint64_t> dataAfter;   // compared word by word; others must stay 0
  std::vector<uint64_t> stackAfter;  // the whole stack, bottom first
  uint32_t pcWordAfter;              // program counter after the run, in code words
  // The defaults let non-faulting rows leave out the result and the fault.
  uint32_t resultAfter = kResultBefore;
  ScriptFault fault = ScriptFault::kNone;
};

// Owns one address space, the native table and a machine bound to both. The machine is constructed
// from space and natives, so those two must stay declared before it.
class MachineFixture {
 public:
  MachineFixture() : machine(space, &natives) {
    machine.AllocateStack(kStackWords);
    code = space.Allocate(4 * 64);  // all zero: every word is a yield
    data = space.Allocate(4 * 16);
  }
  // Turns a tagged table value into a 32-bit word. D(k) and C(k) become byte addresses of word k
  // (data + 4k, code + 4k), S(b) becomes StackBase + b, and untagged values pass through
  // unchanged. For example, C(20) resolves to code + 80.
  uint32_t Resolve(uint64_t v) const {
    uint32_t low = uint32_t(v);
    switch (v >> 32) {
      case 1: return data + 4 * low;
      case 2: return code + 4 * low;
      case 3: return machine.StackBase() + low;
      default: return low;
    }
  }
  // Reads data word k. A failed read leaves 0, which compares like an untouched word.
  uint32_t Data(uint32_t k) {
    uint32_t v = 0;
    space.Read32(data + 4 * k, v);
    return v;
  }
  // Collects the live stack from its base up to the stack pointer, so index 0 is the first word
  // pushed.
  std::vector<uint32_t> Stack() {
    std::vector<uint32_t> words;
    for (uint32_t a = machine.StackBase(); a < machine.StackPointer(); a += 4) {
      uint32_t v = 0;
      space.Read32(a, v);
      words.push_back(v);
    }
    return words;
  }
  // Writes instruction words starting at code word at and leaves the rest of the zeroed region as
  // yields.
  void Code(const std::vector<uint32_t>& words, uint32_t at = 0) {
    for (size_t i = 0; i < words.size(); ++i) space.Write32(code + 4 * uint32_t(at + i), words[i]);
  }

  ScriptAddressSpace space;
  NativeTable natives;
  ScriptMachine machine;
  uint32_t code = 0;
  uint32_t data = 0;
};

// Built on the first call and shared by every later call through the returned reference.
const std::vector<OpCase>& Cases() {
  using F = ScriptFault;
  const int Y = ScriptMachine::kYielded, E = ScriptMachine::kEnded, X = ScriptMachine::kFaulted;
  // pcWordAfter counts the trailing yield: push 5 fills words 0–1, the yield at word 2 runs, and
  // the counter ends at 3. A faulting row leaves the counter on word 0, its own instruction. Stack
  // offsets count down from the stack pointer: with {1, 2} pushed, offset 4 names the word holding
  // 2 and offset 8 the one holding 1. Mod rows expect the truncated remainder plus the divisor
  // when that remainder is negative, so -7 mod -3 gives -1 + -3 = -4. Rem of INT_MIN by -1 gives 0
  // where div faults.
  static const std::vector<OpCase> cases = {
      {"yield", 0, {}, {}, {}, Y, {}, {}, 1},
      {"return to caller", 1, {}, {}, {C(20)}, Y, {}, {}, 21},
      {"return pops sentinel", 1, {}, {}, {0}, E, {}, {}, 1},
      {"return on empty stack", 1, {}, {}, {}, X, {}, {}, 0, kResultBefore, F::kStackUnderflow},
      {"return value to caller", 2, {9}, {}, {C(20)}, Y, {}, {}, 21, 9},
      {"return value at sentinel keeps result", 2, {9}, {}, {0}, E, {}, {}, 2},
      {"store result", 3, {D(0)}, {}, {}, Y, {kResultBefore}, {}, 3},
      {"call", 4, {C(20)}, {}, {}, Y, {}, {C(2)}, 21},
      {"native", 5, {I(ScriptMachine::NativeAddress(0)), D(4), D(0)}, {0, 0, 0, 0, 3, 4}, {}, Y,
       {43, 0, 0, 0, 3, 4}, {}, 5},
      {"native not registered", 5, {I(ScriptMachine::NativeAddress(7)), D(4), D(0)}, {}, {}, X, {}, {}, 0,
       kResultBefore, F::kBadNative},
      {"native that fails", 5, {I(ScriptMachine::NativeAddress(1)), D(4), D(0)}, {}, {}, X, {}, {}, 0,
       kResultBefore, F::kNativeFailed},
      {"jump", 6, {C(20)}, {}, {}, Y, {}, {}, 21},
      {"switch index 0", 7, {0, C(20), C(24), I(-1)}, {}, {}, Y, {}, {}, 21},
      {"switch index 1", 7, {1, C(20), C(24), I(-1)}, {}, {}, Y, {}, {}, 25},
      {"switch past its list", 7, {2, C(20), C(24), I(-1)}, {}, {}, X, {}, {}, 0, kResultBefore, F::kBadSwitch},
      {"switch huge index", 7, {I(-2), C(20), I(-1)}, {}, {}, X, {}, {}, 0, kResultBefore, F::kBadSwitch},
      {"push", 8, {5}, {}, {}, Y, {}, {5}, 3},
      {"push from memory", 9, {D(1)}, {0, 7}, {}, Y, {0, 7}, {7}, 3},
      {"pop", 10, {D(2)}, {}, {9}, Y, {0, 0, 9}, {}, 3},
      {"pop empty", 10, {D(2)}, {}, {}, X, {}, {}, 0, kResultBefore, F::kStackUnderflow},
      {"stack up", 11, {8}, {}, {1}, Y, {}, {1, 0, 0}, 3},
      {"stack up past top", 11, {4 * kStackWords}, {}, {1}, X, {}, {1}, 0, kResultBefore, F::kStackOverflow},
      {"stack down", 12, {4}, {}, {1, 2}, Y, {}, {1}, 3},
      {"stack down past bottom", 12, {8}, {}, {1}, X, {}, {1}, 0, kResultBefore, F::kStackUnderflow},
      {"add wraps", 13, {I(-1), 2, D(0)}, {}, {}, Y, {1}, {}, 5},
      {"sub", 14, {2, 3, D(0)}, {}, {}, Y, {I(-1)}, {}, 5},
      {"mul signed", 15, {I(-3), 4, D(0)}, {}, {}, Y, {I(-12)}, {}, 5},
      {"mul low bits", 15, {0x10000, 0x10001, D(0)}, {}, {}, Y, {0x10000}, {}, 5},
      {"div truncates", 16, {I(-7), 2, D(0)}, {}, {}, Y, {I(-3)}, {}, 5},
      {"div by zero", 16, {7, 0, D(0)}, {}, {}, X, {}, {}, 0, kResultBefore, F::kDivideByZero},
      {"div overflow", 16, {I(INT_MIN), I(-1), D(0)}, {}, {}, X, {}, {}, 0, kResultBefore, F::kDivideOverflow},
      {"rem sign of dividend", 17, {I(-7), 3, D(0)}, {}, {}, Y, {I(-1)}, {}, 5},
      {"rem negative divisor", 17, {7, I(-3), D(0)}, {}, {}, Y, {1}, {}, 5},
      {"rem by zero", 17, {7, 0, D(0)}, {}, {}, X, {}, {}, 0, kResultBefore, F::kDivideByZero},
      {"rem of INT_MIN by -1", 17, {I(INT_MIN), I(-1), D(0)}, {5}, {}, Y, {0}, {}, 5},
      {"mod adds divisor", 18, {I(-7), 3, D(0)}, {}, {}, Y, {2}, {}, 5},
      {"mod positive", 18, {7, 3, D(0)}, {}, {}, Y, {1}, {}, 5},
      {"mod negative divisor", 18, {I(-7), I(-3), D(0)}, {}, {}, Y, {I(-4)}, {}, 5},
      {"mod by zero", 18, {7, 0, D(0)}, {}, {}, X, {}, {}, 0, kResultBefore, F::kDivideByZero},
      {"and", 19, {0xF0F0, 0xFF00, D(0)}, {}, {}, Y, {0xF000}, {}, 5},
      {"or", 20, {0xF0F0, 0xFF00, D(0)}, {}, {}, Y, {0xFFF0}, {}, 5},
      {"xor", 21, {0xF0F0, 0xFF00, D(0)}, {}, {}, Y, {0x0FF0}, {}, 5},
      {"not", 22, {0, D(0)}, {}, {}, Y, {0xFFFFFFFF}, {}, 4},
      {"logical not of 0", 23, {0, D(0)}, {}, {}, Y, {1}, {}, 4},
      {"logical not of 5", 23, {5, D(0)}, {9}, {}, Y, {0}, {}, 4},
      {"sar keeps sign", 24, {I(-16), 2, D(0)}, {}, {}, Y, {I(-4)}, {}, 5},
      {"sar count modulo 32", 24, {I(-8), 33, D(0)}, {}, {}, Y, {I(-4)}, {}, 5},
      {"shl", 25, {1, 31, D(0)}, {}, {}, Y, {0x80000000}, {}, 5},
      {"shl count modulo 32", 25, {1, 33, D(0)}, {}, {}, Y, {2}, {}, 5},
      {"inc", 26, {D(1)}, {0, 7}, {}, Y, {0, 8}, {}, 3},
      {"dec", 27, {D(1)}, {0, 7}, {}, Y, {0, 6}, {}, 3},
      {"stack inc", 28, {4}, {}, {1, 2}, Y, {}, {1, 3}, 3},
      {"stack dec", 29, {8}, {}, {1, 2}, Y, {}, {0, 2}, 3},
      {"stack offset outside", 29, {400}, {}, {1, 2}, X, {}, {1, 2}, 0, kResultBefore, F::kBadStackOffset},
      {"branch taken on 0", 30, {0, C(20)}, {}, {}, Y, {}, {}, 21},
      {"branch not taken", 30, {1, C(20)}, {}, {}, Y, {}, {}, 4},
      {"set", 31, {9, D(0)}, {}, {}, Y, {9}, {}, 4},
      {"set below the guard", 31, {9, 16}, {}, {}, X, {}, {}, 0, kResultBefore, F::kBadAddress},
      {"set past the arena", 31, {9, 0xEFFFFFF0}, {}, {}, X, {}, {}, 0, kResultBefore, F::kBadAddress},
      {"move", 32, {D(1), D(0)}, {0, 7}, {}, Y, {7, 7}, {}, 4},
      {"store through pointer", 33, {9, D(3)}, {0, 0, 0, D(5)}, {}, Y, {0, 0, 0, D(5), 0, 9}, {}, 4},
      {"store through bad pointer", 33, {9, D(3)}, {0, 0, 0, 8}, {}, X, {0, 0, 0, 8}, {}, 0, kResultBefore,
       F::kBadAddress},
      {"stack set", 34, {9, 8}, {}, {1, 2}, Y, {}, {9, 2}, 4},
      {"stack get", 35, {4, D(0)}, {}, {1, 2}, Y, {2}, {1, 2}, 4},
      {"stack put from memory", 36, {D(1), 4}, {0, 7}, {1, 2}, Y, {0, 7}, {1, 7}, 4},
      {"stack move", 37, {4, 8}, {}, {1, 2}, Y, {}, {2, 2}, 4},
      {"load through stack pointer", 38, {4, D(0)}, {0, 7}, {D(1)}, Y, {7, 7}, {D(1)}, 4},
      {"load through pointer", 39, {D(3), D(0)}, {0, 7, 0, D(1)}, {}, Y, {7, 7, 0, D(1)}, {}, 4},
      {"stack address", 40, {4, D(0)}, {}, {1, 2}, Y, {S(4)}, {1, 2}, 4},
      {"lt signed", 41, {I(-1), 0, D(0)}, {}, {}, Y, {1}, {}, 5},
      {"lt false", 41, {1, 0, D(0)}, {9}, {}, Y, {0}, {}, 5},
      {"le equal", 42, {2, 2, D(0)}, {}, {}, Y, {1}, {}, 5},
      {"le signed", 42, {I(-1), I(-2), D(0)}, {9}, {}, Y, {0}, {}, 5},
      {"gt signed", 43, {0, I(-1), D(0)}, {}, {}, Y, {1}, {}, 5},
      {"ge equal", 44, {I(-1), I(-1), D(0)}, {}, {}, Y, {1}, {}, 5},
      {"ge signed", 44, {I(-2), I(-1), D(0)}, {9}, {}, Y, {0}, {}, 5},
      {"eq", 45, {3, 3, D(0)}, {}, {}, Y, {1}, {}, 5},
      {"ne", 46, {3, 3, D(0)}, {9}, {}, Y, {0}, {}, 5},
      {"operation 47", 47, {}, {}, {}, X, {}, {}, 0, kResultBefore, F::kBadOperation},
  };
  return cases;
}

// Runs every row against a fresh fixture, then requires each opcode below kOperationCount to have
// at least one row that did not fault.
TEST(ScriptMachineTest, EveryOperationFromTable) {
  std::vector<bool> covered(ScriptMachine::kOperationCount, false);
  for (const OpCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    MachineFixture f;
    // Native 0 returns cell 0 plus ten times cell 1. The native row passes cells starting at D(4),
    // so 3 + 10 * 4 = 43 lands in D(0).
    f.natives.push_back([](NativeArgs& args) { return args.Cell(0) + 10 * args.Cell(1); });
    // Native 1 is the one the table expects to end in kNativeFailed.
    f.natives.push_back([](NativeArgs& args) {
      args.Load(8);
      return 0u;
    });
    std::vector<uint32_t> words = {c.op};
    for (uint64_t v : c.operands) words.push_back(f.Resolve(v));
    f.Code(words);
    for (size_t k = 0; k < c.dataBefore.size(); ++k) f.space.Write32(f.data + 4 * uint32_t(k), f.Resolve(c.dataBefore[k]));
    // Pushed through the machine so the stack pointer moves with each word. ASSERT abandons the
    // row if a push is refused.
    for (uint64_t v : c.stackBefore) ASSERT_TRUE(f.machine.Push(f.Resolve(v)));
    f.machine.SetResult(kResultBefore);
    f.machine.SetProgramCounter(f.code);

    // For a passing row, the yield in the zeroed word after the instruction is what stops the run.
    EXPECT_EQ(f.machine.Execute(), c.outcome);
    EXPECT_EQ(f.machine.Fault(), c.fault);
    EXPECT_EQ(f.machine.ProgramCounter(), f.code + 4 * c.pcWordAfter);
    EXPECT_EQ(f.machine.Result(), c.resultAfter);
    // All 16 data words are checked, so a write outside the operation's target shows up as a
    // nonzero word.
    for (uint32_t k = 0; k < 16; ++k) {
      uint32_t expected = k < c.dataAfter.size() ? f.Resolve(c.dataAfter[k]) : 0;
      EXPECT_EQ(f.Data(k), expected) << "data word " << k;
    }
    std::vector<uint32_t> stack;
    for (uint64_t v : c.stackAfter) stack.push_back(f.Resolve(v));
    EXPECT_EQ(f.Stack(), stack);
    // Faulting rows do not count, so an opcode whose only rows fault leaves a gap that the loop
    // below reports.
    if (c.op < ScriptMachine::kOperationCount && c.outcome != ScriptMachine::kFaulted) covered[c.op] = true;
  }
  for (uint32_t op = 0; op < ScriptMachine::kOperationCount; ++op) EXPECT_TRUE(covered[op]) << "operation " << op;
}

TEST(ScriptMachineTest, YieldResumesAfterItselfAndResultsFeedLaterOperands) {
  MachineFixture f;
  // add writes its sum into the immediate of the set that follows; the set
  // then stores it. A yield pauses between the two halves.
  f.Code({13, 2, 3, f.code + 4 * 5,  // add 2 3 -> word 5
          31, 0, f.data,             // set <patched> D0
          0,                         // yield
          31, 9, f.data + 4,         // set 9 D1
          1});                       // return
  // The set stored 5, so it read its immediate after the add wrote it: operands are fetched from
  // memory as each instruction runs.
  EXPECT_EQ(f.machine.RunAt(f.code), ScriptMachine::kYielded);
  EXPECT_EQ(f.Data(0), 5u);
  EXPECT_EQ(f.Data(1), 0u);
  // Words 0–3 hold the add, 4–6 the set and 7 the yield, so the counter rests just past the yield
  // at word 8.
  EXPECT_EQ(f.machine.ProgramCounter(), f.code + 4 * 8);
  // On an empty stack a return faults, but here it ends the run. With the stack back at its base
  // afterwards, the return popped an entry that RunAt left below the program.
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kEnded);
  EXPECT_EQ(f.Data(1), 9u);
  EXPECT_EQ(f.machine.StackPointer(), f.machine.StackBase());
}

TEST(ScriptMachineTest, FaultsStickUntilTheProgramCounterIsSet) {
  MachineFixture f;
  f.Code({6, 0});  // jump to address 0
  f.machine.SetProgramCounter(f.code);
  // Jumping to address 0 ends in kBadCodeAddress.
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kFaulted);
  EXPECT_EQ(f.machine.Fault(), ScriptFault::kBadCodeAddress);
  // A second Execute without moving the counter reports kFaulted again.
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kFaulted);
  // Code word 2 is zeroed, so it is a yield. Setting the counter there clears the stored fault.
  f.machine.SetProgramCounter(f.code + 8);  // a yield
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kYielded);
  EXPECT_EQ(f.machine.Fault(), ScriptFault::kNone);
}

TEST(ScriptMachineTest, PushesPastTheStackAndCodePastTheArenaFault) {
  MachineFixture f;
  // The loop pushes until no room is left. The faulting push leaves the stack pointer exactly at
  // StackEnd, so all 64 words were filled and none written past the end.
  f.Code({8, 1, 6, f.code});  // push 1; jump back
  f.machine.SetProgramCounter(f.code);
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kFaulted);
  EXPECT_EQ(f.machine.Fault(), ScriptFault::kStackOverflow);
  EXPECT_EQ(f.machine.StackPointer(), f.machine.StackEnd());

  // An instruction whose operands run past the end of the arena.
  uint32_t tail = f.space.Allocate(16);
  f.space.Write32(uint32_t(tail + 12), 13);  // add needs three more words
  // Confirms the new 16-byte block is the arena's last allocation. The add opcode in its last word
  // therefore has no room for its three operands.
  ASSERT_EQ(f.space.Size(), uint64_t(tail) + 16);
  f.machine.SetProgramCounter(tail + 12);
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kFaulted);
  EXPECT_EQ(f.machine.Fault(), ScriptFault::kBadCodeAddress);

  // Instructions in the arena's last words run when they fit whole.
  struct TailCase {
    const char* name;
    std::vector<uint32_t> words;  // placed so that the last one ends the arena
    int outcome;
    uint32_t data0;
    uint32_t pcFromEnd;  // program counter afterwards, in bytes before the end
  };
  // Rows show where the counter stops. The add row writes 5, then the fetch at the very end faults
  // with the counter there. A set cut short faults at its own start, 8 bytes before the end. The
  // jump row sits at tail and targets tail + 12, where a second jump has no operand word, so it
  // faults 4 bytes before the end.
  const TailCase tails[] = {
      {"set then yield in the last word", {31, 9, f.data, 0}, ScriptMachine::kYielded, 9, 0},
      {"yield alone in the last word", {0}, ScriptMachine::kYielded, 0, 0},
      {"add ending the arena, then nothing", {13, 2, 3, f.data}, ScriptMachine::kFaulted, 5, 0},
      {"set cut by the end", {31, 9}, ScriptMachine::kFaulted, 0, 8},
      {"jump ending the arena", {6, tail + 12, 0, 6}, ScriptMachine::kFaulted, 0, 4},
  };
  for (const TailCase& c : tails) {
    SCOPED_TRACE(c.name);
    // Cleared for each row so data0 reflects only this row's store.
    f.space.Write32(f.data, 0);
    // Rows are placed flush with the arena's end; a four-word row starts exactly at tail.
    const uint32_t at = uint32_t(f.space.Size() - 4 * c.words.size());
    for (size_t k = 0; k < c.words.size(); ++k) f.space.Write32(at + 4 * uint32_t(k), c.words[k]);
    f.machine.SetProgramCounter(at);
    EXPECT_EQ(f.machine.Execute(), c.outcome);
    EXPECT_EQ(f.Data(0), c.data0);
    EXPECT_EQ(f.machine.ProgramCounter(), f.space.Size() - c.pcFromEnd);
    if (c.outcome == ScriptMachine::kFaulted) {
      EXPECT_EQ(f.machine.Fault(), ScriptFault::kBadCodeAddress);
    }
  }
}

// Stores to the first and last words of the arena and of the stack pass; one
// byte further out they fault.
TEST(ScriptMachineTest, AccessesAtTheEdgesOfTheArenaAndTheStack) {
  MachineFixture f;
  const uint32_t guard = ScriptAddressSpace::kGuardBytes;
  const uint32_t end = uint32_t(f.space.Size());
  const uint32_t lo = f.machine.StackBase(), hi = f.machine.StackEnd();
  struct Case {
    const char* name;
    uint32_t op, operand, at;  // op 31 stores at an address, op 34 at a stack offset
    bool passes;
  };
  // The stack pointer stays at the stack's base, so offset s names lo - s.
  const Case cases[] = {
      {"first arena word", 31, guard, guard, true},
      {"word across the guard", 31, guard - 1, guard - 1, false},
      {"last arena word", 31, end - 4, end - 4, true},
      {"word across the end", 31, end - 3, end - 3, false},
      {"last address", 31, 0xFFFFFFFF, 0xFFFFFFFF, false},
      {"bottom stack word", 34, 0, lo, true},
      {"below the stack", 34, 1, lo - 1, false},
      {"top stack word", 34, lo - (hi - 4), hi - 4, true},
      {"across the stack's top", 34, lo - (hi - 3), hi - 3, false},
  };
  // Stack offsets are unsigned and subtracted from the stack pointer modulo 2^32. The offset lo -
  // (hi - 4) therefore wraps around to name hi - 4, above the pointer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first operand is the stored value and the second the address (op 31) or stack offset (op
    // 34). The zeroed word after them is a yield, so a passing store returns kYielded.
    f.Code({c.op, 0x5A5A5A5A, c.operand});
    f.machine.SetProgramCounter(f.code);
    EXPECT_EQ(f.machine.Execute(), c.passes ? ScriptMachine::kYielded : ScriptMachine::kFaulted);
    if (c.passes) {
      uint32_t stored = 0;
      EXPECT_TRUE(f.space.Read32(c.at, stored));
      EXPECT_EQ(stored, 0x5A5A5A5Au);
      // Cleared so a later passing case cannot be satisfied by this case's leftover pattern.
      f.space.Write32(c.at, 0);
    } else {
      EXPECT_EQ(f.machine.Fault(), c.op == 31 ? ScriptFault::kBadAddress : ScriptFault::kBadStackOffset);
      // The reported address is the first byte of the rejected word, the same address the store
      // would have written.
      EXPECT_EQ(f.machine.FaultAddress(), c.at);
    }
  }
}

TEST(ScriptMachineTest, BudgetPausesALoopAndNativesMayGrowTheArena) {
  MachineFixture f;
  // The only native here allocates a 1 MiB block during the call and returns its address, growing
  // the arena while the machine runs.
  f.natives.push_back([&f](NativeArgs&) { return f.space.Allocate(1 << 20); });
  // native 0 -> D0, then loop forever on a jump to itself.
  f.Code({5, ScriptMachine::NativeAddress(0), f.data, f.data, 6, f.code + 16});
  // Each Execute runs at most 100 instructions before returning kOutOfBudget.
  f.machine.SetInstructionBudget(100);
  f.machine.SetProgramCounter(f.code);
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kOutOfBudget);
  // A nonzero word shows the native's returned address was stored after the arena grew.
  EXPECT_NE(f.Data(0), 0u);
  EXPECT_EQ(f.machine.ProgramCounter(), f.code + 16);
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kOutOfBudget);
  // The count accumulates across runs: 100 from each Execute, with the first run's 100 including
  // the native call.
  EXPECT_EQ(f.machine.InstructionCount(), 200u);
}

// Translation to processor code is refused as failed; the machine goes on
// interpreting, so code run after the request gives what it gave before.
TEST(ScriptMachineTest, NativeModeIsRefusedAsFailedTranslationAndTheCodeStillRuns) {
  MachineFixture f;
  // The request fails and leaves native mode off, so the code below is interpreted.
  EXPECT_EQ(f.machine.SetNativeMode(true), ScriptMachine::kNativeModeTranslationFailed);
  EXPECT_FALSE(f.machine.NativeMode());
  // D0 <- 7 + 5, yield, D1 <- D0 * 3 (through the next operand), yield.
  f.Code({13, 7, 5, f.data, 0, 32, f.data, f.code + 4 * 9, 15, 0, 3, f.data + 4, 0});
  // Words 0–3 add 7 and 5 into D0 and word 4 yields. Words 5–7 move D0 into word 9, the first
  // operand of the mul at word 8, which multiplies 12 by 3 into D1 before the yield at word 12.
  EXPECT_EQ(f.machine.RunAt(f.code), ScriptMachine::kYielded);
  EXPECT_EQ(f.Data(0), 12u);
  EXPECT_EQ(f.machine.Execute(), ScriptMachine::kYielded);
  EXPECT_EQ(f.Data(1), 36u);
  // Turning native mode off when it is already off reports kNativeModeDone.
  EXPECT_EQ(f.machine.SetNativeMode(false), ScriptMachine::kNativeModeDone);
  EXPECT_FALSE(f.machine.NativeMode());
}

}  // namespace
}  // namespace orrivel
