#include "platform/SharedLibrary.h"

#include "platform/LibraryTrial.h"
#include "platform/SharedObjectCheck.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace orrivel::platform {

namespace {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finds the file name in its folder ignoring ASCII letter case.
std::string FindCaseInsensitive(const std::string& path) {
  if (FileExists(path)) return path;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + entry->d_name;
      if (FileExists(found)) break;
      found.clear();
    }
  }
  ::closedir(dir);
  return found;
}

// The target the loader is given for a requested path: the file found
// (a bare name made "./NAME", so that the loader does not search its own
// paths); empty when no file matches.
std::string TargetOf(std::string_view path) {
  const std::string file = FindCaseInsensitive(SharedLibrary::MapLibraryName(path));
  if (file.empty()) return {};
  return file.find('/') == std::string::npos ? "./" + file : file;
}

// Larger than any library a game brings: a file past it is refused rather
// than copied.
constexpr uint64_t kMostLibraryBytes = uint64_t(1) << 30;

std::string TooLarge() { return "larger than any library (over " + std::to_string(kMostLibraryBytes) + " bytes)"; }

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

}  // namespace

// A library file's contents, copied once into a sealed memory file: neither
// this program nor anyone else can write, cut or grow it, so what the trial
// loaded is what the program loads. The loader knows it as
// "/proc/self/fd/N"; that name stays taken (the descriptor open) as long as
// the loader holds the library, so that no later copy is mistaken for it.
struct LibraryImage {
  int fd = -1;
  // The file it was copied from, held open so that its inode number names
  // no other file while the copy lives, even once the file is deleted.
  int source = -1;
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t size = 0;
  std::string headerFault;             // why the headers refuse it (no name)
  std::string trialFault;              // why the trial refused it (named)
  bool loadTried = false;              // a trial survived loading it
  std::vector<std::string> tried;      // and looking these up
  std::vector<std::string> refused;    // names whose look-up a trial did not survive
  bool loaded = false;                 // given to this process's loader

  ~LibraryImage();
  std::string LoaderName() const { return "/proc/self/fd/" + std::to_string(fd); }
  bool Tried(const std::string& name) const { return std::find(tried.begin(), tried.end(), name) != tried.end(); }
  bool Refused(const std::string& name) const {
    return std::find(refused.begin(), refused.end(), name) != refused.end();
  }
};

namespace {

// The copies alive, to share one per file and contents. Trials run under
// the same lock.
std::mutex g_imagesMutex;
std::vector<std::weak_ptr<LibraryImage>> g_images;

// The scans alive (PreparedLibraries), whose copies an Open takes.
std::vector<const std::vector<PreparedLibraries::Copy>*> g_prepared;

// Copies whose objects are gone while the loader still holds the library
// (a library may make itself impossible to unload): their names stay taken.
struct KeptCopy {
  int fd;
  int source;
  dev_t device;
  ino_t inode;
};
std::mutex g_keptMutex;
std::vector<KeptCopy> g_kept;

// True when the loader holds a library under this name. Asked only of
// copies the loader was given, which it survived.
bool LoaderHolds(const std::string& loaderName) {
  void* held = ::dlopen(loaderName.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (held == nullptr) return false;
  ::dlclose(held);
  return true;
}

bool SameContents(int a, int b, uint64_t size) {
  char left[65536], right[65536];
  for (uint64_t at = 0; at < size;) {
    const size_t length = size_t(std::min<uint64_t>(sizeof left, size - at));
    if (!ReadExactlyAt(a, at, left, length) || !ReadExactlyAt(b, at, right, length)) return false;
    if (std::memcmp(left, right, length) != 0) return false;
    at += length;
  }
  return true;
}

// Opens the file once and copies it whole into a sealed memory file; the
// copy already made of the same file with the same contents when there is
// one. Null with why when the file cannot be copied.
std::shared_ptr<LibraryImage> CopyLibraryFile(const std::string& target, std::string& why) {
  // Not blocking: a FIFO put in the file's place is refused, not waited on.
  const int file = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) {
    why = std::string("cannot be opened: ") + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(file);
    why = "not a regular file";
    return nullptr;
  }
  // Refused before a byte is copied; the copy below still stops at the
  // bound should the file grow while it is read.
  if (uint64_t(st.st_size) > kMostLibraryBytes) {
    ::close(file);
    why = TooLarge();
    return nullptr;
  }
  const int copy = ::memfd_create("orrivel-library", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (copy < 0) {
    ::close(file);
    why = std::string("cannot be copied: ") + std::strerror(errno);
    return nullptr;
  }
  // Read to its end as it is now, however its size changes meanwhile.
  uint64_t size = 0;
  bool copied = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(file, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      copied = false;
      why = std::string("cannot be read: ") + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    size += uint64_t(n);
    if (size > kMostLibraryBytes) {
      copied = false;
      why = TooLarge();
      break;
    }
    if (!WriteAll(copy, buffer.data(), size_t(n))) {
      copied = false;
      why = std::string("cannot be copied: ") + std::strerror(errno);
      break;
    }
  }
  if (copied && ::fcntl(copy, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    copied = false;
    why = std::string("cannot be sealed: ") + std::strerror(errno);
  }
  if (!copied) {
    ::close(copy);
    ::close(file);
    return nullptr;
  }
  std::lock_guard lock(g_imagesMutex);
  std::erase_if(g_images, [](const std::weak_ptr<LibraryImage>& image) { return image.expired(); });
  for (const auto& weak : g_images) {
    const auto image = weak.lock();
    if (image && image->device == st.st_dev && image->inode == st.st_ino && image->size == size &&
        SameContents(image->fd, copy, size)) {
      ::close(copy);
      ::close(file);
      return image;
    }
  }
  auto image = std::make_shared<LibraryImage>();
  image->fd = copy;
  image->source = file;
  image->device = st.st_dev;
  image->inode = st.st_ino;
  image->size = size;
  image->headerFault = SharedObjectFault(
      size, [copy](uint64_t offset, void* out, size_t length) { return ReadExactlyAt(copy, offset, out, length); });
  g_images.push_back(image);
  return image;
}

// The copy a scan alive made of the target, if any. Called under the
// images' lock.
std::shared_ptr<LibraryImage> PreparedCopyOf(const std::string& target) {
  for (const auto* copies : g_prepared) {
    for (const PreparedLibraries::Copy& copy : *copies)
      if (copy.target == target) return copy.image;
  }
  return nullptr;
}

std::vector<std::string> NamesOf(std::span<const char* const> entries) {
  std::vector<std::string> names;
  for (const char* entry : entries)
    if (entry != nullptr) names.emplace_back(entry);
  return names;
}

// The names a trial still has to look up (all of them until a load was
// survived); a name refused once is not tried again.
std::vector<std::string> UntriedNames(const LibraryImage& image, const std::vector<std::string>& names) {
  std::vector<std::string> untried;
  for (const std::string& name : names)
    if (!image.loadTried || (!image.Tried(name) && !image.Refused(name))) untried.push_back(name);
  return untried;
}

bool NeedsTrial(const LibraryImage& image, const std::vector<std::string>& names) {
  if (!image.headerFault.empty() || !image.trialFault.empty()) return false;
  return !image.loadTried || !UntriedNames(image, names).empty();
}

// Takes a trial's outcome: a library whose load was not survived is
// refused for good; one already loaded here keeps going without the
// names.
void TakeOutcome(LibraryImage& image, const std::vector<std::string>& names, const std::string& outcome) {
  if (outcome.empty()) {
    image.loadTried = true;
    for (const std::string& name : names)
      if (!image.Tried(name)) image.tried.push_back(name);
  } else if (!image.loadTried) {
    image.trialFault = outcome;
  } else {
    image.refused.insert(image.refused.end(), names.begin(), names.end());
  }
}

// Runs the trials the images need for the names, in one child. Called
// under the images' lock.
void TryImages(const std::vector<std::pair<LibraryImage*, std::string>>& images,
               const std::vector<std::string>& names) {
  std::vector<LibraryTrial> trials;
  std::vector<LibraryImage*> tried;
  for (const auto& [image, shownName] : images) {
    if (!NeedsTrial(*image, names)) continue;
    trials.push_back(LibraryTrial{image->fd, shownName, UntriedNames(*image, names)});
    tried.push_back(image);
  }
  if (trials.empty()) return;
  const std::vector<std::string> outcomes = RunLibraryTrials(trials);
  for (size_t i = 0; i < tried.size(); ++i) TakeOutcome(*tried[i], trials[i].names, outcomes[i]);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

LibraryImage::~LibraryImage() {
  if (fd < 0) return;
  if (loaded && LoaderHolds(LoaderName())) {
    std::lock_guard lock(g_keptMutex);
    g_kept.push_back(KeptCopy{fd, source, device, inode});
    return;
  }
  ::close(fd);
  if (source >= 0) ::close(source);
}

void* OpenSystemLibrary(const char* sharedObjectName, int flags) {
  if (sharedObjectName == nullptr || std::strchr(sharedObjectName, '/') != nullptr) return nullptr;
  return ::dlopen(sharedObjectName, flags);
}

PreparedLibraries::PreparedLibraries(const std::vector<std::string>& paths,
                                     std::span<const char* const> entries) {
  std::vector<std::pair<LibraryImage*, std::string>> found;
  for (const std::string& path : paths) {
    const std::string target = TargetOf(path);
    if (target.empty()) continue;
    std::string why;
    if (auto image = CopyLibraryFile(target, why)) {
      found.emplace_back(image.get(), target);
      copies_.push_back(Copy{target, std::move(image)});
    }
  }
  std::lock_guard lock(g_imagesMutex);
  TryImages(found, NamesOf(entries));
  g_prepared.push_back(&copies_);
}

PreparedLibraries::~PreparedLibraries() {
  std::lock_guard lock(g_imagesMutex);
  std::erase(g_prepared, &copies_);
}

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      image_(std::move(other.image_)),
      file_(std::move(other.file_)),
      error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    image_ = std::move(other.image_);
    file_ = std::move(other.file_);
    error_ = std::move(other.error_);
  }
  return *this;
}

std::string SharedLibrary::MapLibraryName(std::string_view path) {
  std::string out(path);
  if (out.size() >= 4 && ::strcasecmp(out.c_str() + out.size() - 4, ".dll") == 0)
    out.replace(out.size() - 4, 4, ".so");
  return out;
}

std::string SharedLibrary::ProgramFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string exe(buffer, size_t(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

bool SharedLibrary::Open(std::string_view path, std::span<const char* const> entries) {
  Close();
  error_.clear();
  file_ = TargetOf(path);
  if (file_.empty()) {
    error_ = "not found: " + MapLibraryName(path);
    return false;
  }
  std::shared_ptr<LibraryImage> image;
  {
    std::lock_guard lock(g_imagesMutex);
    image = PreparedCopyOf(file_);
  }
  std::string why;
  if (!image) image = CopyLibraryFile(file_, why);
  if (!image) {
    error_ = file_ + ": " + why;
    return false;
  }
  {
    std::lock_guard lock(g_imagesMutex);
    TryImages({{image.get(), file_}}, NamesOf(entries));
    if (!image->headerFault.empty()) {
      error_ = file_ + ": " + image->headerFault;
      return false;
    }
    if (!image->trialFault.empty()) {
      error_ = image->trialFault;
      return false;
    }
    image->loaded = true;
  }
  handle_ = ::dlopen(image->LoaderName().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    error_ = ReplaceAll(reason != nullptr ? reason : "load failed", image->LoaderName(), file_);
    return false;
  }
  image_ = std::move(image);
  return true;
}

void SharedLibrary::Close() {
  if (handle_ != nullptr) {
    ::dlclose(handle_);
    handle_ = nullptr;
  }
  image_.reset();
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  {
    // A name the caller did not give at Open is looked up in a trial of
    // its own first: the look-up reads the library's tables too.
    std::lock_guard lock(g_imagesMutex);
    TryImages({{image_.get(), file_}}, {name});
    if (image_->Refused(name)) return nullptr;
  }
  return ::dlsym(handle_, name);
}

bool SharedLibrary::IsLoaded(const std::string& hostPath) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  auto fromFile = [&](dev_t device, ino_t inode) { return device == st.st_dev && inode == st.st_ino; };
  {
    std::lock_guard lock(g_imagesMutex);
    for (const auto& weak : g_images) {
      const auto image = weak.lock();
      if (image && image->loaded && fromFile(image->device, image->inode) && LoaderHolds(image->LoaderName()))
        return true;
    }
  }
  std::lock_guard lock(g_keptMutex);
  for (const KeptCopy& kept : g_kept) {
    if (fromFile(kept.device, kept.inode) && LoaderHolds("/proc/self/fd/" + std::to_string(kept.fd))) return true;
  }
  return false;
}

}  // namespace orrivel::platform
