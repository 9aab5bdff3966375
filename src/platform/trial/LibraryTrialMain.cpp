// The small program that runs the trial loads of library files
// (platform/LibraryTrial.h) for the program beside it: it starts far faster
// than the program itself, which loads every library it is linked with
// first. Its work is done by the trial mode of LibraryTrial.cpp, which
// takes over before this runs; started any other way it does nothing.
int main() { return 2; }
