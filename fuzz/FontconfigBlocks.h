#pragma once
// For the fuzz targets that run the game, which looks its fonts up through
// fontconfig. The library keeps a few blocks of the configuration it reads
// at start where the leak check cannot follow them (it frees them at exit,
// when the game calls FcFini). libFuzzer checks for leaks after any input
// that allocated more than it freed, long before that exit, and would
// report them as the input's leak: the library's own allocations are left
// out of its leak reports. Included by one source of each target.

// The sanitizer runtime reads this hook once, at its start.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
