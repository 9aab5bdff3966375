#pragma once
// A game's scripts assembled from text and written where a game folder
// keeps them, for tests that read them through the real files.
#include <gtest/gtest.h>

#include <string>

#include "SobAssembler.h"
#include "resource/TempFolder.h"

namespace orrivel::testing {

// Assembles `text` and writes each of its files into `folder` (relative to
// `top`, ending with a separator); a mistake in the text fails the test.
inline void WriteAssembledScripts(const TempFolder& top, const std::string& folder, const char* text) {
  sob::Project project;
  std::string error;
  ASSERT_TRUE(sob::Assemble(text, project, error)) << error;
  for (auto& [name, bytes] : sob::ProjectFiles(project)) top.Write(folder + name, bytes);
}

}  // namespace orrivel::testing
