#pragma once
// The files a tool reads and writes, and the frame of its main. A tool
// answers a file it cannot read or write with a message naming it and a
// non-zero status: never an abort from an exception nobody caught, and never
// a half-written output (outputs go to a temporary file beside the target,
// renamed over it once whole; the temporary is removed when anything fails).
// Inputs are read only as plain files, and a run that fails takes away the
// folders and files it made.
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

// Why a file of this kind is not a plain file a tool reads.
inline std::string NotPlainReason(mode_t mode) {
  if (S_ISDIR(mode)) return ReasonOf(EISDIR);
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a plain file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a plain file";
  if (S_ISSOCK(mode)) return "is a socket, not a plain file";
  return "is not a plain file";
}

// What one run of a tool made: the folders it made and the files it wrote
// where none was. A run that fails removes them (RunTool), so that it
// leaves nothing behind; a file it replaced stays replaced, as a rename
// cannot be taken back.
struct MadeByThisRun {
  std::vector<std::string> folders;
  std::vector<std::string> files;

  static MadeByThisRun& Get() {
    static MadeByThisRun made;
    return made;
  }
  void RemoveAll() {
    std::error_code ignored;
    for (auto it = files.rbegin(); it != files.rend(); ++it) std::filesystem::remove(*it, ignored);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) std::filesystem::remove_all(*it, ignored);
    files.clear();
    folders.clear();
  }
};

// The one road by which a tool opens a file it reads: `path` opened as a
// plain file, or -1 with the reason in `why` (missing, a folder, a FIFO, a
// device, a socket). It opens without waiting and looks at what it opened,
// so that a FIFO nobody writes to is refused at once instead of holding the
// tool until it is killed.
inline int OpenPlainFile(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = ReasonOf(errno);
    return -1;
  }
  struct stat info {};
  std::string refusal;
  if (::fstat(fd, &info) != 0) refusal = ReasonOf(errno);
  else if (!S_ISREG(info.st_mode)) refusal = NotPlainReason(info.st_mode);
  if (!refusal.empty()) {
    *why = refusal;
    ::close(fd);
    return -1;
  }
  // A plain file never waits; reads go on as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A ToolFailure naming `path` unless it is a plain file a tool can open:
// for inputs the engine's own readers open by their path.
inline void RequirePlainFileOrFail(const std::string& path) {
  std::string why;
  const int fd = OpenPlainFile(path, &why);
  if (fd < 0) throw ToolFailure(path, why);
  ::close(fd);
}

// The whole file at `path`. False, with the reason in `why`, for a path
// that is not a plain file (OpenPlainFile), or a file whose reading fails.
template <class Buffer>
bool ReadWholeFile(const std::string& path, Buffer* out, std::string* why) {
  const int fd = OpenPlainFile(path, why);
  if (fd < 0) return false;
  struct stat info {};
  out->clear();
  if (::fstat(fd, &info) == 0 && info.st_size > 0) out->reserve(size_t(info.st_size));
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

// Writes all of `size` bytes to `fd`; 0, or the error that stopped it.
inline int WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, at, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    at += put;
    size -= size_t(put);
  }
  return 0;
}

// Writes into what `path` names as it stands: a device, a FIFO (waiting for
// its reader, as a shell's redirection does), or a file reached through a
// link such as /dev/stdout. Replacing any of these with a new file would
// take the node or the link away.
inline bool WriteInPlace(const std::string& path, const void* data, size_t size, bool truncate, std::string* why) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
  if (fd < 0) {
    *why = ReasonOf(errno);
    return false;
  }
  int failure = WriteAll(fd, data, size);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) *why = ReasonOf(failure);
  return failure == 0;
}

// The one road by which a tool writes a file. A plain file (or a new one)
// is written to a temporary file beside it, renamed over it once whole;
// false, with the reason in `why`, when the folder is missing, the path is
// a folder, or any step fails, and then nothing is left behind and a file
// already at `path` stays as it was. Anything else at `path` (a device, a
// FIFO, a link to a file) is written in place and stays what it was.
inline bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* why) {
  struct stat info {};
  const bool there = ::stat(path.c_str(), &info) == 0;
  if (there && S_ISDIR(info.st_mode)) {
    *why = ReasonOf(EISDIR);
    return false;
  }
  struct stat link {};
  if (there && !(S_ISREG(info.st_mode) && ::lstat(path.c_str(), &link) == 0 && S_ISREG(link.st_mode))) {
    // /dev/stdout and its kin: what the tool's own standard output or
    // error is open on is written through that descriptor, after what the
    // tool printed there, not over it from the start.
    for (const int open : {STDOUT_FILENO, STDERR_FILENO}) {
      struct stat standard {};
      if (::fstat(open, &standard) != 0 || standard.st_dev != info.st_dev || standard.st_ino != info.st_ino) continue;
      std::fflush(open == STDOUT_FILENO ? stdout : stderr);
      const int failure = WriteAll(open, data, size);
      if (failure != 0) *why = ReasonOf(failure);
      return failure == 0;
    }
    return WriteInPlace(path, data, size, S_ISREG(info.st_mode), why);
  }
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = ReasonOf(errno);
    return false;
  }
  int failure = WriteAll(fd, data, size);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    std::remove(temporary.c_str());
    *why = ReasonOf(failure);
    return false;
  }
  if (!there) MadeByThisRun::Get().files.push_back(path);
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

// Makes the folder `path` with its parents; false, with the reason in
// `why`, for a file in its place or in a parent's place, or no right to
// make it. Each folder it is about to make is remembered, so that a failed
// run takes it away again ("." and ".." name folders that were there).
inline bool MakeFolder(const std::string& path, std::string* why) {
  std::error_code error;
  std::filesystem::path prefix;
  for (const std::filesystem::path& part : std::filesystem::path(path)) {
    prefix /= part;
    if (part.empty() || part == "." || part == ".." || part == prefix.root_path()) continue;
    if (std::filesystem::symlink_status(prefix, error).type() == std::filesystem::file_type::not_found)
      MadeByThisRun::Get().folders.push_back(prefix.string());
  }
  std::filesystem::create_directories(path, error);
  if (error) {
    *why = error.message();
    return false;
  }
  if (!std::filesystem::is_directory(path, error)) {
    *why = "is a file, not a folder";
    return false;
  }
  return true;
}

// Makes the folder, or a ToolFailure naming it.
inline void MakeFolderOrFail(const std::string& path) {
  std::string why;
  if (!MakeFolder(path, &why)) throw ToolFailure(path, why);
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
// "<tool>: <what>: <reason>" on standard error and status 1. A run that
// fails (a status other than 0) removes what it made.
template <class Body>
int RunTool(const char* tool, Body&& body) {
  int status = 1;
  try {
    status = body();
  } catch (const std::filesystem::filesystem_error& e) {
    std::fprintf(stderr, "%s: %s: %s\n", tool, e.path1().empty() ? "?" : e.path1().c_str(), e.code().message().c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tool);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
  }
  if (status != 0) MadeByThisRun::Get().RemoveAll();
  return status;
}

}  // namespace orrivel::tools
