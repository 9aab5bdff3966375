/*
 * Exercises FileObject and the loose-file helpers against a temporary game folder that each test
 * fills through folder_ and then opens by names whose case may differ from what was written. Files
 * opened with Open are loaded whole, so ReadLine and GetData work on them, while OpenExisting
 * keeps reads on the disk handle, where ReadLine answers 0. The Stream classes are checked
 * alongside because they clamp seeks that FileObject refuses.
 */
#include "resource/FileObject.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "resource/ArchiveManager.h"
#include "resource/BaseFolder.h"
#include "resource/FileStream.h"
#include "resource/FileUtilities.h"
#include "resource/MemoryBlock.h"
#include "resource/MemoryStream.h"
#include "resource/Paths.h"
#include <cstring>

namespace orrivel {
namespace {

using FileObjectTest = testing::GameFolderTest;

TEST_F(FileObjectTest, ReadLineTable) {
  folder_.Write("lines.txt", std::string("AB\r\nZ"));
  FileObject file;
  ASSERT_EQ(file.Open("LINES.TXT"), 0);
  // With no buffer, ReadLine reports the size a buffer needs for the next line, its text plus a
  // terminator: "AB" gives 3, and the position stays at 0.
  EXPECT_EQ(file.ReadLine(nullptr, 0), 3);
  EXPECT_EQ(file.Tell(), 0);
  // A line that does not fit answers 0 as the end does, with the position
  // kept; only the engine's own readers tell the two apart.
  char small[3] = {'.', '.', '.'};
  EXPECT_EQ(file.ReadLine(small, 2), 0);  // "AB" needs 3
  EXPECT_EQ(std::string(small, 3), "A..");  // the bytes that fitted, unterminated
  // ReadLineOrRefuse tells the refusal apart from the end and, like ReadLine, leaves the position
  // at 0, as the following reads show.
  EXPECT_EQ(ReadLineOrRefuse(file, small, 2), kLineTooLong);
  EXPECT_EQ(file.ReadLine(small, 1), 0);
  EXPECT_EQ(file.Tell(), 0);
  // Three bytes hold "AB" and its terminator; the answer 4 counts the bytes consumed, the "\r\n"
  // included, which is where Tell lands below.
  EXPECT_EQ(ReadLineOrRefuse(file, small, 3), 4);
  EXPECT_STREQ(small, "AB");
  ASSERT_EQ(file.SeekSet(0), 0);
  char buffer[10];
  EXPECT_EQ(file.ReadLine(buffer, 10), 4);
  EXPECT_STREQ(buffer, "AB");
  EXPECT_EQ(file.Tell(), 4);
  // The last line has no line end, so only its single byte is consumed and counted.
  EXPECT_EQ(file.ReadLine(buffer, 10), 1);
  EXPECT_STREQ(buffer, "Z");
  EXPECT_EQ(file.ReadLine(buffer, 10), 0);  // end of the data
  EXPECT_EQ(ReadLineOrRefuse(file, buffer, 10), 0);

  folder_.Write("mark.txt", std::string("X\x1A"));
  ASSERT_EQ(file.Open("mark.txt"), 0);
  EXPECT_EQ(file.ReadLine(nullptr, 0), 2);
  // The trailing byte counts toward the 2 bytes consumed but is not copied, leaving "X" in the
  // buffer.
  EXPECT_EQ(file.ReadLine(buffer, 10), 2);
  EXPECT_STREQ(buffer, "X");
  folder_.Write("five.txt", std::string("ABCDE"));
  ASSERT_EQ(file.Open("five.txt"), 0);
  // Five bytes without a line end need a buffer of 6, so a 3-byte one is refused and the position
  // kept.
  EXPECT_EQ(file.ReadLine(small, 3), 0);
  EXPECT_EQ(file.Tell(), 0);
}

TEST_F(FileObjectTest, StreamsClampTheirSeeks) {
  folder_.Write("ten.bin", std::string("0123456789"));
  auto* block = static_cast<uint8_t*>(AllocGlobalMemory(10));
  std::memcpy(block, "0123456789", 10);
  MemoryStream memory;
  // An empty MemoryStream refuses a seek with 1, while a FileStream without a handle answers 2 at
  // the end of this test.
  EXPECT_EQ(memory.SeekSet(0), 1);  // no block yet
  ASSERT_EQ(memory.Attach(block, 10), 0);
  EXPECT_EQ(memory.Attach(block, 10), 10);
  FileStream onDisk;
  ASSERT_EQ(onDisk.Attach(platform::File::Open(folder_.Internal() + "ten.bin", platform::File::Access::Read,
                                               platform::File::Disposition::OpenExisting)),
            0);
  for (Stream* stream : {static_cast<Stream*>(&memory), static_cast<Stream*>(&onDisk)}) {
    // Each seek below answers 0 even when its target lies outside the data: 100 clamps to the size
    // 10, which is also the end.
    EXPECT_EQ(stream->SeekSet(100), 0);
    EXPECT_EQ(stream->Tell(), 10u);
    EXPECT_TRUE(stream->IsEof());
    stream->SeekSet(10);
    EXPECT_EQ(stream->SeekCurrent(-100), 0);
    EXPECT_EQ(stream->Tell(), 0u);
    // SeekEnd counts back from the end: 10 - 4 = 6, so an 8-byte read gets only the last 4 bytes.
    EXPECT_EQ(stream->SeekEnd(4), 0);
    EXPECT_EQ(stream->Tell(), 6u);
    char text[8] = {};
    EXPECT_EQ(stream->Read(text, 8), 4u);
    EXPECT_STREQ(text, "6789");
    // 10 - 40 is below zero, so the position clamps to 0.
    EXPECT_EQ(stream->SeekEnd(40), 0);
    EXPECT_EQ(stream->Tell(), 0u);
  }
  FileStream none;
  EXPECT_EQ(none.SeekSet(1), 2);
}

TEST_F(FileObjectTest, DetachTempFilesAndWriting) {
  folder_.Write("data.bin", std::string("payload"));
  FileObject file;
  ASSERT_EQ(file.Open("data.bin"), 0);
  void* block = file.DetachData();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(file.DetachData(), nullptr);
  FreeGlobalMemory(block);

  // OpenAsTempFile copies the 7-byte file to a temporary file on disk whose bare name contains
  // "VQF"; Close deletes it, and a second Close is harmless here.
  ASSERT_EQ(file.OpenAsTempFile("DATA.BIN"), 0);
  const std::string temp = file.GetName();
  EXPECT_NE(SplitPathName(temp, false).find("VQF"), std::string::npos);
  EXPECT_TRUE(platform::PathExists(temp));
  EXPECT_EQ(file.GetSize(), 7u);
  file.Close();
  EXPECT_FALSE(platform::PathExists(temp));
  file.Close();

  EXPECT_EQ(file.Printf("%d", 1), 0u);  // no handle
  ASSERT_EQ(file.OpenForWrite("new.txt", true), 0);
  // "value=42\r\n" is 5 + 1 + 2 + 2 = 10 bytes, the count Printf returns and the size read back
  // below.
  EXPECT_EQ(file.Printf("%s=%d\r\n", "value", 42), 10u);
  const std::string huge(600, 'x');
  EXPECT_EQ(file.Printf("%s", huge.c_str()), 0u);  // over the bound: nothing written
  file.Close();
  // With false, an existing file is refused with 3 rather than opened.
  EXPECT_EQ(file.OpenForWrite("new.txt", false), 3);  // exists already
  ASSERT_EQ(file.OpenExisting("NEW.TXT"), 0);
  EXPECT_EQ(file.GetSize(), 10u);
  file.Close();
  EXPECT_EQ(GetLooseFileSize("new.txt"), 10);
  EXPECT_TRUE(LooseFileExists("NEW.txt"));
  EXPECT_EQ(GetLooseFileSize("nothing.txt"), -1);
  int year = 0;
  EXPECT_EQ(FileTimeToLocalSystemTime("new.txt", &year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_GE(year, 2020);
}

TEST_F(FileObjectTest, ClosedObjectsAndFailedOpensAnswerQuietly) {
  FileObject file;
  char buffer[4];
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_FALSE(file.IsEof());
  EXPECT_EQ(file.SeekSet(1), kFileObjectCannotOpen);
  EXPECT_EQ(file.SeekCurrent(1), kFileObjectCannotOpen);
  EXPECT_EQ(file.SeekEnd(1), kFileObjectCannotOpen);
  EXPECT_EQ(file.Read(buffer, 4), 0u);
  EXPECT_EQ(file.Write("x", 1), 0u);
  EXPECT_EQ(file.GetData(), nullptr);
  EXPECT_EQ(file.DetachData(), nullptr);
  EXPECT_EQ(file.ReadLine(buffer, 4), 0);
  EXPECT_EQ(ReadLineOrRefuse(file, buffer, 4), 0);  // nothing left to refuse
  // Open reports a missing file as kFileNotFound while OpenExisting reports kFileObjectCannotOpen,
  // and a failed open leaves the name empty.
  EXPECT_EQ(file.Open("missing.txt"), kFileNotFound);
  EXPECT_EQ(file.GetName(), "");
  EXPECT_EQ(file.OpenExisting("missing.txt"), kFileObjectCannotOpen);
  // A path of kMaxPath characters is already too long and is refused as a bad path; a missing
  // folder instead fails at the open itself.
  EXPECT_EQ(file.OpenForWrite(std::string(kMaxPath, 'A'), true), kFileObjectBadPath);
  EXPECT_EQ(file.OpenForWrite("no-such-folder\\x.txt", true), kFileObjectCannotOpen);
  EXPECT_EQ(file.GetName(), "");
  EXPECT_EQ(file.OpenAsTempFile("missing.txt"), kFileNotFound);

  // A disk file: seeks move the file pointer, reads fall back to the handle.
  folder_.Write("disk.txt", std::string("0123456789"));
  ASSERT_EQ(file.OpenExisting("disk.txt"), 0);
  EXPECT_EQ(file.SeekEnd(4), 0);
  EXPECT_EQ(file.Tell(), 6);
  EXPECT_EQ(file.Read(buffer, 4), 4u);
  EXPECT_TRUE(file.IsEof());
  // Unlike the Stream classes, FileObject refuses a seek before the start rather than clamping it.
  EXPECT_EQ(file.SeekEnd(40), kFileObjectSeekFailed);
  EXPECT_EQ(file.ReadLine(buffer, 4), 0);  // nothing loaded
}

TEST_F(FileObjectTest, CopyAndCompareTimes) {
  folder_.Write("src.txt", std::string("new data"));
  const int64_t old = 1000;
  // A file written just now is newer than the time 1000, so the answer is 1; with no file name at
  // all the answer is -1.
  EXPECT_EQ(CompareFileTimes((folder_.Internal() + "src.txt").c_str(), nullptr, nullptr, &old), 1);
  EXPECT_EQ(CompareFileTimes(nullptr, nullptr, nullptr, &old), -1);
  EXPECT_EQ(CompareFileTimes(nullptr, "missing", &old, nullptr), 1);
  // With 0 as the third argument the copy is made and answers 0, with 2 it answers 2, and 0 again
  // answers 1 because the source is not newer than the copy.
  EXPECT_EQ(CopyFileClearReadOnly("dst.txt", "src.txt", 0), 0);
  EXPECT_EQ(CopyFileClearReadOnly("dst.txt", "src.txt", 2), 2);
  EXPECT_EQ(CopyFileClearReadOnly("dst.txt", "src.txt", 0), 1);  // not newer
  std::filesystem::permissions(folder_.HostPath("dst.txt"), std::filesystem::perms::owner_read);
  // With 1 the copy succeeds even though the destination was made read-only for its owner.
  EXPECT_EQ(CopyFileClearReadOnly("dst.txt", "src.txt", 1), 0);
  EXPECT_EQ(CopyFileClearReadOnly("dst2.txt", "missing.txt", 1), -1);
}

TEST_F(FileObjectTest, RunsProcessesWithCapturedOutput) {
  // Double quotes group an argument; no shell sees the line.
  EXPECT_EQ(RunProcessCaptureOutput("printf \"one\\ntwo\"", 1, 0, 0, (folder_.Internal() + "out.txt").c_str()), 0);
  FileObject file;
  ASSERT_EQ(file.Open("out.txt"), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(file.GetData()), file.GetSize()), "one\ntwo");
  // Without capture, naming an output file is refused with 2; with capture but no file the run
  // still answers 0.
  EXPECT_EQ(RunProcessCaptureOutput("true", 0, 0, 0, "x.txt"), 2);
  EXPECT_EQ(RunProcessCaptureOutput("true", 1, 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace orrivel
