// Runs a fuzz target over saved inputs: each file named on the command line,
// or every file in each folder named there. Used by the regular test build so
// that inputs that once crashed stay checked without libFuzzer.
//
// `--part I/N` before the paths replays only the I-th of N parts of the
// inputs (1 <= I <= N), so a long corpus is shared by N tests that run side
// by side, and every input is in exactly one of them. A long input is a long
// run as a rule (a recorded run of many groups), so the inputs are dealt
// largest first, each to the part with the fewest bytes so far: the parts
// take about the same time however the corpus grows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Said before the run, so that a run that crashes or hangs is named.
  std::printf("replaying %s\n", path.c_str());
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 0;
}

// The part of the inputs this process replays: the I-th of N.
struct Part {
  size_t index = 0;  // from 0
  size_t count = 1;
};

// "I/N" with 1 <= I <= N; false for anything else.
bool ParsePart(const char* text, Part& part) {
  char* end = nullptr;
  const unsigned long index = std::strtoul(text, &end, 10);
  if (end == text || *end != '/') return false;
  const char* countText = end + 1;
  const unsigned long count = std::strtoul(countText, &end, 10);
  if (end == countText || *end != '\0' || index < 1 || index > count) return false;
  part.index = index - 1;
  part.count = count;
  return true;
}

// Every input the paths name, in name order (a folder's own order is not
// the same on every machine, and the parts must not overlap).
std::vector<std::filesystem::path> InputsOf(const std::vector<std::filesystem::path>& args, int& missing) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& arg : args) {
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (std::filesystem::exists(arg, ec)) {
      inputs.push_back(arg);
    } else {
      // A path that is not there was given on purpose: say so.
      std::fprintf(stderr, "no input at %s\n", arg.c_str());
      ++missing;
    }
  }
  return inputs;
}

// The inputs of one part, in name order. The same on every machine: the
// dealing depends only on the inputs' sizes and names.
std::vector<std::filesystem::path> PartOf(std::vector<std::filesystem::path> inputs, const Part& part) {
  if (part.count == 1) return inputs;
  struct Sized {
    std::filesystem::path path;
    uintmax_t size;
  };
  std::vector<Sized> sized;
  for (auto& path : inputs) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    sized.push_back({std::move(path), ec ? 0 : size});
  }
  std::stable_sort(sized.begin(), sized.end(), [](const Sized& a, const Sized& b) { return a.size > b.size; });
  std::vector<uintmax_t> load(part.count, 0);
  std::vector<std::filesystem::path> mine;
  for (auto& input : sized) {
    const size_t lightest = size_t(std::min_element(load.begin(), load.end()) - load.begin());
    // Every input weighs at least a byte, so empty ones are dealt round too.
    load[lightest] += std::max<uintmax_t>(input.size, 1);
    if (lightest == part.index) mine.push_back(std::move(input.path));
  }
  std::sort(mine.begin(), mine.end());
  return mine;
}
}  // namespace

int main(int argc, char** argv) {
  Part part;
  std::vector<std::filesystem::path> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--part") == 0) {
      if (i + 1 >= argc || !ParsePart(argv[i + 1], part)) {
        std::fprintf(stderr, "--part takes I/N with 1 <= I <= N\n");
        return 2;
      }
      ++i;
    } else {
      args.emplace_back(argv[i]);
    }
  }
  int failures = 0;
  const std::vector<std::filesystem::path> inputs = InputsOf(args, failures);
  // An empty input is always worth one run.
  LLVMFuzzerTestOneInput(nullptr, 0);
  int runs = 0;
  for (const auto& input : PartOf(inputs, part)) {
    failures += RunFile(input);
    ++runs;
  }
  std::printf("replayed %d inputs\n", runs);
  return failures == 0 ? 0 : 1;
}
