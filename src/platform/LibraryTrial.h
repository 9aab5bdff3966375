#pragma once

// A trial load of libraries in a short-lived child process, before this
// process loads them. The system loader trusts every header and table a
// library names and faults on a damaged one, and no look at the headers
// beforehand can know all it reads; so each library is first loaded, and
// the entry points its caller will ask for are looked up, in a copy of this
// program started for that alone. Only what the child survived is loaded
// here.
//
// The child is this same program started again (/proc/self/exe) in its
// trial mode, which takes over before anything of the program runs; so
// every program that loads libraries can try them, wherever it lies.
//
// The libraries are given as open files whose contents cannot change (the
// sealed copies of SharedLibrary.cpp); the child loads the same files,
// passed down to it, never a path that could be swapped in between.

#include <string>
#include <vector>

namespace orrivel::platform {

struct LibraryTrial {
  int fd = -1;                     // the library's sealed copy
  std::string shownName;           // the file's name in what is told
  std::vector<std::string> names;  // the entry points to look up
};

// One outcome per trial, in order: empty when the library loaded and every
// name was looked up; else why not: the loader's own words (the file named
// by its shown name), or how the trial ended. All are tried in as few children as can be: one, and
// one more after each library that ended its child.
std::vector<std::string> RunLibraryTrials(const std::vector<LibraryTrial>& trials);

}  // namespace orrivel::platform
