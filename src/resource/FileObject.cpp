/*
 * Gives callers one reader and writer over three backings: a whole file or archive member that the
 * archive manager loads into a memory stream, a stream the manager opens itself, or a platform
 * file handle opened to write or to read and write. Each open calls Close first, so one object can
 * be reused. Close drops the stream, closes the handle and deletes the file when it is a temporary
 * copy. Position and read calls use the stream when there is one and otherwise the handle.
 * ReadLine works only on the stream's buffer, and OpenAsTempFile copies a loaded file out to a
 * temporary file that Close later removes.
 */
#include "resource/FileObject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/PathResolver.h"
#include "resource/ArchiveManager.h"
#include "resource/MemoryBlock.h"
#include "resource/MemoryStream.h"
#include "resource/Paths.h"

namespace orrivel {

// Closing here releases the handle and deletes a temporary copy when the object goes away.
FileObject::~FileObject() { Close(); }

const void* FileObject::GetData() const { return stream_ ? stream_->GetBuffer(false) : nullptr; }

void FileObject::Close() {
  stream_.reset();
  handle_.Close();
  if (isTemporary_) {
    platform::RemoveFile(name_);
    isTemporary_ = false;
  }
  name_.clear();
  size_ = 0;
  toldLoneLineFeeds_ = false;
}

// A nonzero look-up code is returned unchanged after Close. On success the block goes to the
// memory stream, and size_ and name_ come from the block and from the name the manager resolved,
// which need not be the name that was asked for.
int FileObject::TakeLoaded(int code, MemoryBlock& block, std::string& resolved) {
  if (code != 0) {
    Close();
    return code;
  }
  auto* memory = new (std::nothrow) MemoryStream();
  if (!memory) {
    // No stream holds the block yet, so it is freed here with the same function the manager was
    // given.
    ArchiveManagerFree(&block);
    return kFileObjectNoMemory;
  }
  memory->Attach(block.pointer, block.size);
  stream_.reset(memory);
  size_ = block.size;
  name_ = std::move(resolved);
  return kFileObjectOk;
}

int FileObject::Open(std::string_view name) {
  ArchiveManager* manager = GetArchiveManager();
  if (!manager) return kFileObjectNoManager;
  Close();
  MemoryBlock block;
  std::string resolved;
  return TakeLoaded(manager->LoadFile(name, ArchiveManagerAlloc, ArchiveManagerFree, &block, &resolved), block,
                    resolved);
}

int FileObject::OpenArchiveMember(int32_t archiveId, int32_t memberIndex, std::string_view memberName) {
  ArchiveManager* manager = GetArchiveManager();
  if (!manager) return kFileObjectNoManager;
  Close();
  MemoryBlock block;
  std::string resolved;
  return TakeLoaded(manager->OpenMember(archiveId, memberIndex, memberName, ArchiveManagerAlloc,
                                        ArchiveManagerFree, &block, &resolved),
                    block, resolved);
}

int FileObject::OpenStream(std::string_view name) {
  ArchiveManager* manager = GetArchiveManager();
  if (!manager) return kFileObjectNoManager;
  Close();
  int code = 0;
  std::string resolved;
  // The manager's code is returned whether or not a stream came back; size_ and name_ are set only
  // when one did.
  Stream* stream = manager->OpenStream(name, &resolved, &code, false);
  if (stream) {
    stream_.reset(stream);
    size_ = stream->GetSize();
    name_ = std::move(resolved);
  }
  return code;
}

// Returns -1 when neither a stream nor a handle is open.
int64_t FileObject::Tell() const {
  if (stream_) return stream_->Tell();
  if (handle_.IsOpen()) return handle_.Tell();
  return -1;
}

bool FileObject::IsEof() const {
  if (stream_) return stream_->IsEof();
  if (handle_.IsOpen()) return handle_.Tell() == int64_t(size_);
  return false;
}

int FileObject::SeekSet(uint32_t offset) {
  if (stream_) return stream_->SeekSet(offset);
  if (handle_.IsOpen()) return handle_.Seek(offset, SEEK_SET) < 0 ? kFileObjectSeekFailed : 0;
  return kFileObjectCannotOpen;
}

int FileObject::SeekCurrent(int32_t offset) {
  if (stream_) return stream_->SeekCurrent(offset);
  if (handle_.IsOpen()) return handle_.Seek(offset, SEEK_CUR) < 0 ? kFileObjectSeekFailed : 0;
  return kFileObjectCannotOpen;
}

int FileObject::SeekEnd(uint32_t offset) {
  if (stream_) return stream_->SeekEnd(offset);
  // The offset counts back from the end: an offset of 10 seeks to 10 bytes before the last byte.
  if (handle_.IsOpen()) return handle_.Seek(-int64_t(offset), SEEK_END) < 0 ? kFileObjectSeekFailed : 0;
  return kFileObjectCannotOpen;
}

uint32_t FileObject::Read(void* buffer, uint32_t count) {
  if (stream_) return stream_->Read(buffer, count);
  if (handle_.IsOpen() && buffer) {
    const int64_t got = handle_.Read(buffer, count);
    return got > 0 ? uint32_t(got) : 0;
  }
  return 0;
}

// GetBuffer(true) hands the buffer over before the stream is dropped; name_ and size_ stay, but
// GetData returns nullptr afterwards.
void* FileObject::DetachData() {
  if (!stream_) return nullptr;
  void* block = stream_->GetBuffer(true);
  stream_.reset();
  return block;
}

void FileObject::TellLoneLineFeeds() {
  // The file reads as lines of another meaning (or as one line too long to
  // take): whoever refuses it then, the author learns which file and why.
  toldLoneLineFeeds_ = true;
  std::fprintf(stderr,
               "orrivel: %s: its lines end with LF alone; the game's text files end them with CR LF, so the "
               "lines run together\n",
               platform::HostPathForMessage(name_).c_str());
}

// Scans from the stream position for a CR followed by LF. For data "AB\r\nC" at position 0, length
// is 2, 4 bytes are consumed and "AB" is stored. The next call finds length 1 with no break,
// consumes 1 and stores "C". A third call returns 0.
int32_t FileObject::ReadLine(char* buffer, uint32_t capacity) {
  if (!stream_) return 0;
  const auto* data = static_cast<const uint8_t*>(stream_->GetBuffer(false));
  if (!data) return 0;
  const uint32_t start = stream_->Tell();
  const uint32_t remaining = size_ - start;
  if (remaining == 0) return 0;
  const uint8_t* line = data + start;
  uint32_t length = 0;  // bytes of the line before its CR-LF
  // A CR that is not followed by LF, including a CR as the last byte, stays part of the line.
  while (length < remaining && !(line[length] == 0x0D && length + 1 < remaining && line[length + 1] == 0x0A)) {
    ++length;
  }
  // The flag is cleared only by Close, so each opened file is reported at most once.
  if (!toldLoneLineFeeds_ && std::memchr(line, 0x0A, length) != nullptr) TellLoneLineFeeds();
  const bool hasBreak = length < remaining;
  // A trailing 0x1A byte is counted as consumed but is not stored.
  const bool endMark = length > 0 && line[length - 1] == 0x1A;
  // The size query adds one for the NUL: "AB" needs 3, and "AB" followed by 0x1A also needs 3.
  if (!buffer) return int32_t(length + 1 - (endMark ? 1 : 0));
  if (capacity <= 1) return 0;
  // With capacity 3 and a 3-byte line, 2 bytes are copied, 0 is returned and the position does not
  // move.
  if (length > capacity - 1) {
    // The caller learns only that the line did not fit; the position stays
    // so that it can ask again with more room.
    std::memcpy(buffer, line, capacity - 1);
    return 0;
  }
  const uint32_t kept = length - (endMark ? 1 : 0);
  std::memcpy(buffer, line, kept);
  buffer[kept] = '\0';
  const uint32_t consumed = length + (hasBreak ? 2 : 0);
  stream_->SeekSet(start + consumed);
  return int32_t(consumed);
}

// ReadLine returns 0 both at the end and for a line that does not fit. With data loaded, a
// position still short of the size means a line was left unread, so kLineTooLong is returned. This
// includes a capacity of 0 or 1.
int32_t ReadLineOrRefuse(FileObject& file, char* buffer, uint32_t capacity) {
  const int32_t used = file.ReadLine(buffer, capacity);
  if (used != 0 || file.GetData() == nullptr) return used;
  const int64_t position = file.Tell();
  return position >= 0 && position < int64_t(file.GetSize()) ? kLineTooLong : 0;
}

int FileObject::OpenForWrite(std::string_view path, bool truncate) {
  Close();
  std::string full;
  // MakeFullPath returning 0 is taken as a path that cannot be resolved.
  if (MakeFullPath(full, path) == 0) return kFileObjectBadPath;
  handle_ = platform::File::Open(full, platform::File::Access::Write,
                                 truncate ? platform::File::Disposition::CreateAlways
                                          : platform::File::Disposition::CreateNew);
  if (!handle_.IsOpen()) return kFileObjectCannotOpen;
  name_ = std::move(full);
  return kFileObjectOk;
}

int FileObject::OpenExisting(std::string_view path) {
  Close();
  std::string full;
  if (MakeFullPath(full, path) == 0) return kFileObjectBadPath;
  handle_ = platform::File::Open(full, platform::File::Access::ReadWrite, platform::File::Disposition::OpenExisting);
  if (!handle_.IsOpen()) return kFileObjectCannotOpen;
  const int64_t size = handle_.Size();
  // size_ is 32 bits, so a larger file is refused and its handle is closed again.
  if (size < 0 || size > int64_t(UINT32_MAX)) {
    Close();
    return kFileObjectSizeFailed;
  }
  name_ = std::move(full);
  size_ = uint32_t(size);
  return kFileObjectOk;
}

uint32_t FileObject::Write(const void* buffer, uint32_t count) {
  if (!handle_.IsOpen() || !buffer) return 0;
  const int64_t put = handle_.Write(buffer, count);
  return put > 0 ? uint32_t(put) : 0;
}

uint32_t FileObject::Printf(const char* format, ...) {
  if (!handle_.IsOpen() || !format) return 0;
  char text[kPrintfBufferSize];
  va_list list;
  va_start(list, format);
  const int length = std::vsnprintf(text, sizeof text, format, list);
  va_end(list);
  // A negative result or a result that reached the buffer size means the text would be cut, so
  // nothing is written. A 600-character result returns 0.
  if (length < 0 || size_t(length) >= sizeof text) return 0;
  return Write(text, uint32_t(length));
}

// Loads name through Open and writes its bytes to a new file in the temp folder, then closes the
// loaded copy. Afterwards no stream or handle is open: the object only records the copy's name and
// size, and isTemporary_ makes Close delete it.
int FileObject::OpenAsTempFile(std::string_view name) {
  const int code = Open(name);
  if (code != 0) return code;
  const auto temp = platform::CreateTempFile(platform::TempFolder(), "VQF");
  // A path at or over kMaxPath is handled like a failed creation: the file is removed and
  // kFileObjectSizeFailed is returned.
  if (!temp || temp->size() >= kMaxPath) {
    if (temp) platform::RemoveFile(*temp);
    Close();
    return kFileObjectSizeFailed;
  }
  FileObject writer;
  if (writer.OpenForWrite(*temp, true) != 0) {
    platform::RemoveFile(*temp);
    Close();
    return kFileObjectCannotOpen;
  }
  // size_ is saved because the Close below resets it to 0.
  const uint32_t size = size_;
  const bool written = writer.Write(GetData(), size) == size;
  writer.Close();
  Close();
  // An empty file counts as copied even when Write reports nothing.
  if (!written && size != 0) {
    platform::RemoveFile(*temp);
    return kFileObjectCannotOpen;
  }
  name_ = *temp;
  size_ = size;
  isTemporary_ = true;
  return kFileObjectOk;
}

}  // namespace orrivel
