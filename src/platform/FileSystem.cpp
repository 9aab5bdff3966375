/*
 * Carries out file operations on internal paths: each call resolves the path with ResolveHostPath,
 * then uses the POSIX call. File owns one descriptor and can be moved but not copied. Name
 * patterns are matched one CP932 character at a time. Whole-file replacement works as follows:
 * create a temporary file named prefix + four hex digits + ".TMP", locked before it has a name;
 * write it; fsync it; rename it over the target; fsync the folder. Sweeps delete only those
 * temporary files that no process holds locked.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include "base/Cp932.h"
#include "platform/PathResolver.h"
#include "platform/TextCodec.h"

namespace orrivel::platform {
namespace {

int64_t TimeNs(const struct stat& info) {
  // Seconds are scaled to nanoseconds and the nanosecond part is added, so 2 s and 5 ns become
  // 2000000005.
  return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

FileInfo InfoFrom(std::string name, const struct stat& info) {
  FileInfo result;
  result.name = std::move(name);
  result.size = uint64_t(info.st_size);
  result.writeTimeNs = TimeNs(info);
  result.isFolder = S_ISDIR(info.st_mode);
  // Only the owner's write bit decides read-only; group and other bits are ignored.
  result.readOnly = (info.st_mode & S_IWUSR) == 0;
  return result;
}

// Only ASCII a–z are folded; every other byte, including bytes of two-byte pairs, stays as it is.
char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Characters of a CP932 text; a pair is one character.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < text.size();) {
    // CharLength decides whether a unit is one byte or a lead/trail pair, so a trail byte is never
    // handled on its own.
    const size_t length = cp932::CharLength(text, i);
    chars.push_back(text.substr(i, length));
    i += length;
  }
  return chars;
}

bool SameChar(std::string_view a, std::string_view b) {
  // Units of different lengths never match, so a single byte never equals a pair. Only single
  // bytes are compared without case.
  if (a.size() != b.size()) return false;
  if (a.size() == 1) return FoldUpper(a[0]) == FoldUpper(b[0]);
  return a == b;
}

bool MatchFrom(const std::vector<std::string_view>& name, size_t n,
               const std::vector<std::string_view>& pattern, size_t p) {
  // Iterative wildcard match with one back-track point per '*'.
  size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    // Only the most recent '*' is remembered as the return point. A mismatch later rewinds the
    // pattern to just after it and lets it take one more name character. Example: for "AB.TXT"
    // against "*.TXT", '.' fails on 'A' and on 'B', then matches on the third try.
    if (p < pattern.size() && pattern[p] == "*") {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == "?" || SameChar(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == "*") ++p;
  return p == pattern.size();
}

std::string WithTrailingBackslash(std::string path) {
  bool endsWithSeparator = false;
  for (size_t i = 0; i < path.size();) {
    const size_t length = cp932::CharLength(path, i);
    // Only a single-byte backslash counts. A pair whose trail byte is 0x5C does not end the path,
    // so such a path still gets a '\\' added. An empty path becomes "\\".
    endsWithSeparator = length == 1 && path[i] == '\\';
    i += length;
  }
  if (!endsWithSeparator) path.push_back('\\');
  return path;
}

std::optional<std::string> InternalFolderOf(const std::string& hostFolder) {
  auto internal = ToInternalPath(hostFolder);
  if (!internal) return std::nullopt;
  return WithTrailingBackslash(std::move(*internal));
}

// The counter is shared by every thread, so two calls in the same second from the same process
// still feed different values into the name.
std::atomic<uint32_t> tempCounter{0};

// prefix + four hex digits + ".TMP" in the host folder, a different one
// on every call.
std::string NextTempName(const std::string& hostFolder, const std::string& hostPrefix) {
  // The process id, the counter and the time are mixed together and masked to 16 bits, which makes
  // exactly four hex digits (a value of 0x1A2B gives "1A2B.TMP"). Two calls can produce the same
  // name, so callers retry when a name is already taken.
  const uint32_t unique = (uint32_t(::getpid()) * 2654435761u + tempCounter.fetch_add(1) * 40503u +
                           uint32_t(std::time(nullptr))) & 0xFFFF;
  char tail[16];
  std::snprintf(tail, sizeof tail, "%04X.TMP", unsigned(unique));
  return hostFolder + (hostFolder.back() == '/' ? "" : "/") + hostPrefix + tail;
}

constexpr int kTempNameAttempts = 1000;

// Creates a temporary file under a new name in the host folder with the
// given mode (before the umask); the descriptor, with the path in out.
int OpenUniqueTempFile(const std::string& hostFolder, const std::string& hostPrefix, mode_t mode,
                       std::string& out) {
  // O_EXCL makes the open fail when the name exists. Only EEXIST leads to another name, up to 1000
  // tries; any other error stops at once.
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    out = NextTempName(hostFolder, hostPrefix);
    const int fd = ::open(out.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// As OpenUniqueTempFile, with the file locked (flock) before it has a name:
// a sweep never meets a live writer's file unlocked, so every unlocked one
// is a dead writer's and can go at once. Where the file system has no
// unnamed files, the lock follows the creation at once.
int OpenLockedTempFile(const std::string& hostFolder, const std::string& hostPrefix, mode_t mode,
                       std::string& out) {
  // O_TMPFILE makes a file with no name in the folder. It is locked first, and then linkat gives
  // it a name through its /proc/self/fd entry, so the name never shows up before the lock is held.
  const int fd = ::open(hostFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) {
    ::flock(fd, LOCK_EX);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
      out = NextTempName(hostFolder, hostPrefix);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, out.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
      // Any link error other than a name clash drops the unnamed file. The named route below then
      // runs, which it also does when O_TMPFILE itself fails.
      if (errno != EEXIST) break;
    }
    ::close(fd);
  }
  const int named = OpenUniqueTempFile(hostFolder, hostPrefix, mode, out);
  if (named >= 0) ::flock(named, LOCK_EX);
  return named;
}

bool IsTempFileName(std::string_view name, std::string_view prefix) {
  // The name must be exactly the prefix plus 8 bytes: four hex digits and ".TMP". With prefix
  // "SAV", "SAV0F3A.TMP" qualifies. Lowercase hex digits are accepted too.
  if (name.size() != prefix.size() + 8 || name.substr(0, prefix.size()) != prefix) return false;
  for (size_t i = prefix.size(); i < prefix.size() + 4; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return name.substr(prefix.size() + 4) == ".TMP";
}

// Removes the temporary files a crashed write left: plain files named as
// OpenLockedTempFile names them that no writer holds locked.
void RemoveStaleHostTempFiles(const std::string& hostFolder, const std::string& hostPrefix) {
  DIR* dir = ::opendir(hostFolder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempFileName(entry->d_name, hostPrefix)) continue;
    const std::string path = hostFolder + (hostFolder.back() == '/' ? "" : "/") + entry->d_name;
    // O_NOFOLLOW skips symlinks, and O_NONBLOCK keeps a FIFO with a temporary-looking name from
    // blocking the sweep.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // A file is deleted only if it is a regular file owned by the effective user and a
    // non-blocking exclusive lock on it succeeds, which means no writer still holds it. The unlink
    // happens while the sweep holds that lock.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

void SyncFolder(const std::string& hostFolder) {
  // Syncing the folder makes renames and new entries in it durable. An open failure is ignored.
  const int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  // The move assignment closes its own descriptor before taking the other's. A self-move changes
  // nothing.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File File::Open(std::string_view internalPath, Access access, Disposition disposition) {
  const bool creating = disposition != Disposition::OpenExisting;
  // CreateAlways and CreateNew resolve in Create mode, so the last name need not exist yet.
  // OpenExisting adds no O_CREAT, so a missing file fails in open.
  const auto host = ResolveHostPath(internalPath, creating ? ResolveMode::Create : ResolveMode::Existing);
  if (!host) return File();
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
  }
  if (disposition == Disposition::CreateAlways) flags |= O_CREAT | O_TRUNC;
  if (disposition == Disposition::CreateNew) flags |= O_CREAT | O_EXCL;
  // Opened without blocking, so that a pipe or a device under a game file's
  // name cannot hang the program waiting for a writer; only a regular file
  // is kept, and it is switched back to ordinary blocking reads.
  const int fd = ::open(host->c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return File();
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    // A non-regular file, or a failure to clear O_NONBLOCK, is reported as EINVAL after the
    // descriptor is closed.
    errno = EINVAL;
    return File();
  }
  return File(fd);
}

File File::Adopt(int fd) { return File(fd); }

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t File::Size() const {
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
  return int64_t(info.st_size);
}

int64_t File::Read(void* buffer, size_t count) {
  if (fd_ < 0) return -1;
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
    // Interrupted reads are retried. End of file returns the short count, but an error after a
    // partial read returns -1 and drops that count.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
  }
  return int64_t(done);
}

int64_t File::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (fd_ < 0) return -1;
  size_t done = 0;
  while (done < count) {
    // pread reads at offset + done and leaves the shared file pointer alone, which is why this
    // method can be const.
    const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, count - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
  }
  return int64_t(done);
}

int64_t File::Write(const void* buffer, size_t count) {
  if (fd_ < 0) return -1;
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 is treated as a failure. A failure after some bytes were written
    // returns the partial count, and only a failure with nothing written returns -1.
    if (put <= 0) return done ? int64_t(done) : -1;
    done += size_t(put);
  }
  return int64_t(done);
}

int64_t File::Seek(int64_t offset, int whence) {
  if (fd_ < 0) return -1;
  const off_t result = ::lseek(fd_, off_t(offset), whence);
  return result < 0 ? -1 : int64_t(result);
}

int64_t File::Tell() const {
  if (fd_ < 0) return -1;
  const off_t result = ::lseek(fd_, 0, SEEK_CUR);
  return result < 0 ? -1 : int64_t(result);
}

// Flush is fsync, so it waits until the data is on the device, not just out of user buffers.
bool File::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

std::optional<int64_t> File::WriteTime() const {
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return TimeNs(info);
}

std::optional<FileInfo> StatPath(std::string_view internalPath) {
  const auto host = ResolveHostPath(internalPath, ResolveMode::Existing);
  if (!host) return std::nullopt;
  struct stat info;
  if (::stat(host->c_str(), &info) != 0) return std::nullopt;
  const size_t slash = host->find_last_of('/');
  // The name comes from the resolved host path, so it shows the case used on disk, converted to
  // CP932 with lossy replacement.
  const std::string leaf = slash == std::string::npos ? *host : host->substr(slash + 1);
  return InfoFrom(Utf8ToCp932Lossy(leaf), info);
}

bool PathExists(std::string_view internalPath) { return StatPath(internalPath).has_value(); }

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // "*" and "*.*" accept every name, including names without a dot, without running the matcher.
  if (pattern == "*" || pattern == "*.*") return true;
  const auto nameChars = Characters(name);
  const auto patternChars = Characters(pattern);
  if (MatchFrom(nameChars, 0, patternChars, 0)) return true;
  // "STEM.*" also matches "STEM" with no extension at all.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchFrom(nameChars, 0, Characters(pattern.substr(0, pattern.size() - 2)), 0);
  }
  return false;
}

std::optional<std::vector<FileInfo>> ScanFolder(std::string_view internalFolder, std::string_view pattern) {
  const auto host = ResolveHostPath(internalFolder, ResolveMode::Existing);
  if (!host) return std::nullopt;
  DIR* dir = ::opendir(host->c_str());
  if (!dir) return std::nullopt;
  std::vector<FileInfo> found;
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    // Entries whose UTF-8 names have no CP932 form are skipped, and so are entries removed between
    // readdir and stat.
    const auto cp932 = Utf8ToCp932(name);
    if (!cp932 || !MatchesPattern(*cp932, pattern)) continue;
    struct stat info;
    const std::string full = *host + (host->back() == '/' ? "" : "/") + std::string(name);
    if (::stat(full.c_str(), &info) != 0) continue;
    found.push_back(InfoFrom(*cp932, info));
  }
  ::closedir(dir);
  return found;
}

std::string HostTempFolder() {
  const char* env = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return (env && *env) ? env : "/tmp";
}

std::string TempFolder() {
  if (auto internal = InternalFolderOf(HostTempFolder())) return *internal;
  // When the host temp folder has no internal form, the fallback is the folder tmp on drive
  // kRootDrive.
  return std::string(1, kRootDrive) + ":\\tmp\\";
}

std::optional<std::string> CreateTempFile(std::string_view internalFolder, std::string_view prefix) {
  const auto hostFolder = ResolveHostPath(internalFolder, ResolveMode::Existing);
  if (!hostFolder) return std::nullopt;
  const auto hostPrefix = Cp932ToUtf8(prefix);
  if (!hostPrefix) return std::nullopt;
  std::string host;
  // The file is created with mode 0600, and its descriptor is closed at once, which leaves an
  // empty file under the new name.
  const int fd = OpenUniqueTempFile(*hostFolder, *hostPrefix, 0600, host);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return ToInternalPath(host);
}

void RemoveStaleTempFiles(std::string_view internalFolder, std::string_view prefix) {
  const auto hostFolder = ResolveHostPath(internalFolder, ResolveMode::Existing);
  const auto hostPrefix = Cp932ToUtf8(prefix);
  // When either the folder or the prefix cannot be converted, the function does nothing.
  if (hostFolder && hostPrefix) RemoveStaleHostTempFiles(*hostFolder, *hostPrefix);
}

bool ReplaceFileContents(std::string_view internalPath, std::span<const uint8_t> data, std::string_view tempPrefix) {
  const auto destination = ResolveHostPath(internalPath, ResolveMode::Create);
  const auto hostPrefix = Cp932ToUtf8(tempPrefix);
  if (!destination || !hostPrefix) return false;
  const size_t slash = destination->rfind('/');
  // The temporary file goes into the destination's folder, keeping the trailing '/', so the rename
  // stays inside one file system. A bare name uses ".".
  const std::string hostFolder = slash == std::string::npos ? "." : destination->substr(0, slash + 1);
  RemoveStaleHostTempFiles(hostFolder, *hostPrefix);
  // An existing file keeps its permission bits; one its owner made
  // read-only (or that is not a plain file) is left alone.
  struct stat old;
  // lstat makes a symlink at the destination count as not a plain file, so it is refused. A
  // missing destination just means a new file is created with 0666 minus the umask.
  const bool replacing = ::lstat(destination->c_str(), &old) == 0;
  if (replacing && (!S_ISREG(old.st_mode) || (old.st_mode & S_IWUSR) == 0 ||
                    ::access(destination->c_str(), W_OK) != 0)) {
    errno = EACCES;
    return false;
  }
  std::string temp;
  // Locked while the file is written, so that a sweep by another writer
  // never takes a live temporary file for a crash's leftover.
  const int fd = OpenLockedTempFile(hostFolder, *hostPrefix, 0666, temp);
  if (fd < 0) return false;
  File file = File::Adopt(fd);
  // Empty data skips the write, and the result is an empty file.
  bool ok = data.empty() || file.Write(data.data(), data.size()) == int64_t(data.size());
  // fchmod copies the old permission bits exactly, overriding whatever the umask took off at
  // creation.
  if (ok && replacing) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && file.Flush();
  // The rename comes only after the fsync, so the name never points at contents that are not fully
  // on disk.
  ok = ok && ::rename(temp.c_str(), destination->c_str()) == 0;
  file.Close();
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The new name is only durable once the folder itself is on disk.
  SyncFolder(hostFolder);
  return true;
}

bool RemoveFile(std::string_view internalPath) {
  const auto host = ResolveHostPath(internalPath, ResolveMode::Existing);
  return host && ::unlink(host->c_str()) == 0;
}

bool RenameFile(std::string_view fromInternal, std::string_view toInternal) {
  const auto from = ResolveHostPath(fromInternal, ResolveMode::Existing);
  const auto to = ResolveHostPath(toInternal, ResolveMode::Create);
  return from && to && ::rename(from->c_str(), to->c_str()) == 0;
}

bool CreateFolder(std::string_view internalPath) {
  const auto host = ResolveHostPath(internalPath, ResolveMode::Create);
  if (!host) return false;
  // The mode 0777 is reduced by the umask.
  if (::mkdir(host->c_str(), 0777) == 0) return true;
  // A folder already there will do; a file of that name will not.
  struct stat info;
  return errno == EEXIST && ::stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CopyFileData(std::string_view sourceInternal, std::string_view destinationInternal, bool overwrite) {
  File source = File::Open(sourceInternal, File::Access::Read, File::Disposition::OpenExisting);
  if (!source.IsOpen()) return false;
  if (!overwrite && PathExists(destinationInternal)) return false;
  const auto destination = ResolveHostPath(destinationInternal, ResolveMode::Create);
  if (!destination) return false;
  // The copy is written to a fixed side name next to the destination. O_TRUNC below empties any
  // leftover of that name.
  const std::string temp = *destination + ".copy~";
  const int fd = ::open(temp.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  File target = File::Adopt(fd);
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  // The copy runs in 64 KiB chunks through positional reads. A read of 0 marks the end, and a
  // short write aborts the copy.
  for (uint64_t offset = 0;;) {
    const int64_t got = source.ReadAt(offset, buffer.data(), buffer.size());
    if (got < 0) { ok = false; break; }
    if (got == 0) break;
    if (target.Write(buffer.data(), size_t(got)) != got) { ok = false; break; }
    offset += uint64_t(got);
  }
  ok = ok && target.Flush();
  target.Close();
  // The rename happens only after the data is flushed. On any failure the side file is removed and
  // the destination is left untouched.
  if (ok) ok = ::rename(temp.c_str(), destination->c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool MakeWritable(std::string_view internalPath) {
  const auto host = ResolveHostPath(internalPath, ResolveMode::Existing);
  struct stat info;
  if (!host || ::stat(host->c_str(), &info) != 0) return false;
  // A file that already has the owner's write bit returns true without a chmod; otherwise only
  // that bit is added.
  if (info.st_mode & S_IWUSR) return true;
  return ::chmod(host->c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

std::optional<LocalTime> ToLocalTime(int64_t timeNs) {
  // Integer division truncates toward zero, so 1500000000 ns becomes 1 s.
  const time_t seconds = time_t(timeNs / 1000000000);
  struct tm parts;
  if (!::localtime_r(&seconds, &parts)) return std::nullopt;
  LocalTime result;
  // struct tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  result.dayOfWeek = parts.tm_wday;
  return result;
}

std::optional<std::string> ProgramPath() {
  std::string buffer(4096, '\0');
  // readlink writes no NUL, so the returned length sets the string's size. A result of 0 or an
  // error gives nullopt.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  buffer.resize(size_t(length));
  return ToInternalPath(buffer);
}

std::optional<std::string> ProgramFolder() {
  auto path = ProgramPath();
  if (!path) return std::nullopt;
  // Scan by characters so that a trail byte 0x5C is not taken for a separator.
  size_t end = std::string::npos;
  for (size_t i = 0; i < path->size();) {
    const size_t length = cp932::CharLength(*path, i);
    // end moves past every single-byte backslash, so the last one wins and stays in the result.
    if (length == 1 && (*path)[i] == '\\') end = i + 1;
    i += length;
  }
  // A path with no separator has no folder, so the result is nullopt.
  if (end == std::string::npos) return std::nullopt;
  return path->substr(0, end);
}

std::optional<std::string> CurrentFolder() {
  char buffer[4096];
  // A current path longer than the buffer makes getcwd fail, and the result is nullopt.
  if (!::getcwd(buffer, sizeof buffer)) return std::nullopt;
  return InternalFolderOf(buffer);
}

bool SetCurrentFolder(std::string_view internalPath) {
  const auto host = ResolveHostPath(internalPath, ResolveMode::Existing);
  return host && ::chdir(host->c_str()) == 0;
}

}  // namespace orrivel::platform
