#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orrivel {

// Copies n bytes that may overlap. Most copies (a row from one picture to
// another) do not, and take the plain copy: the checking build's sanitizer
// replaces memmove with a loop far slower than the C library's copy, and
// pictures are copied row by row every frame.
inline void CopyBytes(void* dst, const void* src, size_t n) {
  const uintptr_t d = reinterpret_cast<uintptr_t>(dst), s = reinterpret_cast<uintptr_t>(src);
  if (d + n <= s || s + n <= d)
    std::memcpy(dst, src, n);
  else
    std::memmove(dst, src, n);
}

}  // namespace orrivel
