#pragma once
// The files a tool reads and writes, and the frame of its main. A tool
// answers a file it cannot read or write with a message naming it and a
// non-zero status: never an abort from an exception nobody caught, and never
// a half-written output (outputs go to a temporary file beside the target,
// renamed over it once whole; the temporary is removed when anything fails).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace orrivel::tools {

// A failure that ends a tool; what() is "<file or argument>: <reason>".
class ToolFailure : public std::runtime_error {
 public:
  ToolFailure(const std::string& what, const std::string& reason) : std::runtime_error(what + ": " + reason) {}
};

inline std::string ReasonOf(int error) {
  if (error == EISDIR) return "is a folder, not a file";
  if (error == ENOTDIR) return "a part of the path is not a folder";
  return std::strerror(error);
}

// The whole file at `path`. False, with the reason in `why`, for a path
// that is missing, a folder, or a file whose reading fails.
template <class Buffer>
bool ReadWholeFile(const std::string& path, Buffer* out, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = ReasonOf(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    *why = S_ISDIR(info.st_mode) ? ReasonOf(EISDIR) : ReasonOf(errno);
    ::close(fd);
    return false;
  }
  out->clear();
  if (S_ISREG(info.st_mode) && info.st_size > 0) out->reserve(size_t(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      *why = ReasonOf(errno);
      ::close(fd);
      return false;
    }
    out->insert(out->end(), chunk, chunk + got);
  }
  ::close(fd);
  return true;
}

// The whole file, or a ToolFailure naming it.
template <class Buffer = std::vector<uint8_t>>
Buffer ReadWholeFileOrFail(const std::string& path) {
  Buffer bytes;
  std::string why;
  if (!ReadWholeFile(path, &bytes, &why)) throw ToolFailure(path, why);
  return bytes;
}

// Writes `size` bytes to `path` through a temporary file beside it, renamed
// over it once whole. False, with the reason in `why`, when the folder is
// missing, the path is a folder, or any step fails; then nothing is left
// behind and a file already at `path` stays as it was.
inline bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* why) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    *why = ReasonOf(EISDIR);
    return false;
  }
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = ReasonOf(errno);
    return false;
  }
  const char* at = static_cast<const char*>(data);
  size_t left = size;
  int failure = 0;
  while (left > 0) {
    const ssize_t put = ::write(fd, at, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    at += put;
    left -= size_t(put);
  }
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    std::remove(temporary.c_str());
    *why = ReasonOf(failure);
    return false;
  }
  return true;
}

template <class Buffer>
bool WriteWholeFile(const std::string& path, const Buffer& bytes, std::string* why) {
  return WriteWholeFile(path, bytes.data(), bytes.size(), why);
}

// Writes the file, or a ToolFailure naming it.
template <class Buffer>
void WriteWholeFileOrFail(const std::string& path, const Buffer& bytes) {
  std::string why;
  if (!WriteWholeFile(path, bytes, &why)) throw ToolFailure(path, why);
}

// Makes the folder `path` with its parents, or a ToolFailure naming it (a
// file in its place or in a parent's place, no right to make it).
inline void MakeFolderOrFail(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw ToolFailure(path, error.message());
  if (!std::filesystem::is_directory(path, error)) throw ToolFailure(path, "is a file, not a folder");
}

// A ToolFailure when a folder stands where the file `path` is to be
// written: a tool writing several files looks at every target first, so
// that it writes all of them or none.
inline void RefuseFolderInPlaceOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throw ToolFailure(path, ReasonOf(EISDIR));
}

// A ToolFailure unless `path` is a folder that is there.
inline void RequireFolderOrFail(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw ToolFailure(path, ReasonOf(errno));
  if (!S_ISDIR(info.st_mode)) throw ToolFailure(path, "is a file, not a folder");
}

// Runs a tool's main. Whatever it throws ends the tool with
// "<tool>: <what>: <reason>" on standard error and status 1.
template <class Body>
int RunTool(const char* tool, Body&& body) {
  try {
    return body();
  } catch (const std::filesystem::filesystem_error& e) {
    std::fprintf(stderr, "%s: %s: %s\n", tool, e.path1().empty() ? "?" : e.path1().c_str(), e.code().message().c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tool);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
  }
  return 1;
}

}  // namespace orrivel::tools
