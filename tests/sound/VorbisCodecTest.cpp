// The Ogg Vorbis codec: binding the decoding library by name, the decoder's
// format and length, reading, seeking, and what it leaves for the next codec
// when the file is not its own.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OggFixture.h"
#include "TestPcmCodec.h"
#include "platform/PathResolver.h"
#include "resource/TempFolder.h"
#include "sound/SllManager.h"
#include "sound/VorbisCodec.h"
#include "sound/VorbisDecoder.h"
#include "TestBuildDirs.h"

namespace orrivel {
namespace {

using testing::EncodeOgg;
using testing::Sine;

// A stream that refuses every seek.
class UnseekableFile final : public FileObject {
 public:
  int SeekSet(uint32_t) override { return kFileObjectSeekFailed; }
  int SeekCurrent(int32_t) override { return kFileObjectSeekFailed; }
  int SeekEnd(uint32_t) override { return kFileObjectSeekFailed; }
};

// The file with a second logical stream multiplexed beside its Vorbis one, as
// a file that also carries some other track holds: the other stream's start
// page among the start pages, its end page last.
std::vector<uint8_t> WithAStreamBeside(std::vector<uint8_t> vorbis) {
  ogg_stream_state other;
  ogg_stream_init(&other, 9);
  auto pageOf = [&other](bool first) {
    unsigned char data[] = "not a vorbis packet";
    ogg_packet packet{};
    packet.packet = data;
    packet.bytes = sizeof data;
    packet.b_o_s = first ? 1 : 0;
    packet.e_o_s = first ? 0 : 1;
    packet.packetno = first ? 0 : 1;
    ogg_stream_packetin(&other, &packet);
    std::vector<uint8_t> bytes;
    ogg_page page;
    while (ogg_stream_flush(&other, &page) != 0) {
      bytes.insert(bytes.end(), page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }
    return bytes;
  };
  const std::vector<uint8_t> start = pageOf(true);
  const std::vector<uint8_t> end = pageOf(false);
  ogg_stream_clear(&other);
  // The Vorbis start page: its 27-byte head, the lacing values, the body.
  size_t firstPage = 27 + vorbis[26];
  for (size_t i = 0; i < vorbis[26]; ++i) firstPage += vorbis[27 + i];
  vorbis.insert(vorbis.begin() + std::ptrdiff_t(firstPage), start.begin(), start.end());
  vorbis.insert(vorbis.end(), end.begin(), end.end());
  return vorbis;
}

class VorbisCodecTest : public testing::GameFolderTest {
 protected:
  std::shared_ptr<FileObject> Load(const std::string& name, const std::vector<uint8_t>& bytes) {
    folder_.Write(name, bytes);
    auto file = std::make_shared<FileObject>();
    EXPECT_EQ(file->Open(name), 0);
    return file;
  }
  SoundDecoderPtr Decode(const std::shared_ptr<FileObject>& file, int32_t* error) {
    return SoundDecoderPtr(codec.CreateDecoder(file, error));
  }
  static std::vector<uint8_t> ReadAll(SoundDecoder& decoder) {
    std::vector<uint8_t> pcm;
    uint8_t piece[8192];
    while (uint32_t got = decoder.Read(piece, sizeof piece)) pcm.insert(pcm.end(), piece, piece + got);
    return pcm;
  }

  VorbisCodec codec{VorbisCodec::DefaultLibraryPath()};
};

TEST_F(VorbisCodecTest, FormatLengthAndTotalsFollowTheStream) {
  ASSERT_TRUE(codec.IsActive());
  const struct {
    uint32_t rate;
    int channels;
    uint32_t frames;
    uint16_t blockAlign;
    uint32_t bytesPerSecond;
    uint32_t totalBytes;
    uint32_t lengthMs;
  } cases[] = {
      {44100, 2, 88200, 4, 176400, 352800, 2000},
      {22050, 1, 11025, 2, 44100, 22050, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    auto file = Load("tone.ogg", EncodeOgg(c.rate, c.channels, Sine(c.rate, c.channels, c.frames, 440, 8000)));
    int32_t error = -1;
    SoundDecoderPtr decoder = Decode(file, &error);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(error, kSllOk);
    const platform::WaveFormat& format = *decoder->GetFormat();
    EXPECT_EQ(format.formatTag, platform::kWaveFormatPcm);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.samplesPerSec, c.rate);
    EXPECT_EQ(format.blockAlign, c.blockAlign);
    EXPECT_EQ(format.avgBytesPerSec, c.bytesPerSecond);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.extraSize, 0);  // PCM has no extra bytes
    EXPECT_EQ(decoder->GetTotalBytes(), c.totalBytes);
    EXPECT_EQ(decoder->GetLengthMs(), c.lengthMs);
    EXPECT_EQ(ReadAll(*decoder).size(), c.totalBytes);
    EXPECT_TRUE(decoder->IsEnd());
  }
}

TEST_F(VorbisCodecTest, SeekingBackToTheStartRereadsTheFirstSamples) {
  auto file = Load("tone.ogg", EncodeOgg(44100, 2, Sine(44100, 2, 88200, 440, 12000)));
  SoundDecoderPtr decoder = Decode(file, nullptr);
  ASSERT_TRUE(decoder);
  std::vector<uint8_t> first(4096), again(4096);
  ASSERT_EQ(decoder->Read(first.data(), 4096), 4096u);
  ReadAll(*decoder);
  ASSERT_TRUE(decoder->IsEnd());
  EXPECT_EQ(decoder->Read(again.data(), 4096), 0u);  // the end is sticky

  EXPECT_EQ(decoder->SeekMs(0), kVorbisSeekOk);
  EXPECT_FALSE(decoder->IsEnd());
  ASSERT_EQ(decoder->Read(again.data(), 4096), 4096u);
  EXPECT_EQ(again, first);

  EXPECT_EQ(decoder->SeekMs(2000), kVorbisSeekPastEnd);
  EXPECT_EQ(decoder->SeekMs(5000), kVorbisSeekPastEnd);
  EXPECT_EQ(decoder->SeekMs(1500), kVorbisSeekOk);
  EXPECT_EQ(decoder->TellMs(), 1500u);
  EXPECT_EQ(ReadAll(*decoder).size(), 352800u - 1500u * 176400u / 1000u);
}

// The start a rewind goes back to is the file's first byte, not where the
// library stood after opening: by then it has read past the first audio page,
// and a rewind to there would drop that page's samples. Header pages read
// again decode to nothing, however many there are; a chained file is read
// from its first stream, after opening as after a rewind; a stream beside
// the Vorbis one is passed over again.
TEST_F(VorbisCodecTest, RewindingRereadsEverySampleWhateverPrecedesOrFollowsTheFirstAudio) {
  const auto tone = Sine(44100, 2, 30000, 440, 12000);
  const auto low = Sine(44100, 2, 20000, 220, 9000);
  std::vector<uint8_t> chained = EncodeOgg(44100, 2, tone, 0.3f, 1);
  const std::vector<uint8_t> second = EncodeOgg(44100, 2, low, 0.3f, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    uint32_t totalBytes;
  } cases[] = {
      {"plain", EncodeOgg(44100, 2, tone), 120000},
      // A comment block several pages long ahead of the first audio page.
      {"long comment", EncodeOgg(44100, 2, tone, 0.3f, 1, std::string(200000, 'c')), 120000},
      {"two chained streams", chained, 200000},
      {"a second stream beside it", WithAStreamBeside(EncodeOgg(44100, 2, tone)), 120000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = Load("tone.ogg", c.file);
    SoundDecoderPtr decoder = Decode(file, nullptr);
    ASSERT_TRUE(decoder);
    ASSERT_EQ(decoder->GetTotalBytes(), c.totalBytes);
    const std::vector<uint8_t> whole = ReadAll(*decoder);
    ASSERT_EQ(whole.size(), c.totalBytes);
    // From the end, and from the middle of the file (inside its second
    // stream, when chained).
    for (uint32_t readFirst : {c.totalBytes, c.totalBytes * 3 / 4}) {
      SCOPED_TRACE(readFirst);
      ASSERT_EQ(decoder->SeekMs(0), kVorbisSeekOk);
      std::vector<uint8_t> part(readFirst);
      ASSERT_EQ(decoder->Read(part.data(), readFirst), readFirst);
      ASSERT_EQ(decoder->SeekMs(0), kVorbisSeekOk);
      EXPECT_FALSE(decoder->IsEnd());
      EXPECT_EQ(decoder->TellMs(), 0u);
      const std::vector<uint8_t> again = ReadAll(*decoder);
      ASSERT_EQ(again.size(), whole.size());
      EXPECT_TRUE(again == whole) << "the samples after the rewind differ";
    }
  }
}

TEST_F(VorbisCodecTest, AStreamThatIsNotOggIsLeftAtItsStartForTheNextCodec) {
  std::vector<uint8_t> pcm(400);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i);
  auto file = Load("voice.ogg", testing::MakeTestPcm(22050, 1, 16, pcm));
  int32_t error = -1;
  EXPECT_FALSE(Decode(file, &error));
  EXPECT_EQ(error, kVorbisNotVorbis);
  EXPECT_EQ(file->Tell(), 0);
  testing::TestPcmCodec next;
  SoundDecoderPtr decoder(next.CreateDecoder(file, &error));
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->GetTotalBytes(), 400u);

  // The manager falls back the same way for a file named .ogg.
  SllManager manager;
  ASSERT_TRUE(VorbisCodec::Register(manager, VorbisCodec::DefaultLibraryPath()));
  manager.RegisterBuiltIn(new testing::TestPcmCodec(), "TPC\0", "Test", 40, nullptr, nullptr, nullptr);
  SoundDecoderPtr fallback(manager.CreateDecoder("voice.ogg", nullptr, false, &error));
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->GetTotalBytes(), 400u);
  EXPECT_EQ(manager.Records()[0].typeString, VorbisCodec::kTypeString);
  EXPECT_EQ(manager.FindByExtension("A.OGG"), manager.FindCodecByType(SllManager::kOggType));
}

TEST_F(VorbisCodecTest, BrokenStreamsFailOrEndCleanly) {
  const std::vector<uint8_t> whole = EncodeOgg(44100, 1, Sine(44100, 1, 44100, 300, 9000));
  int32_t error = -1;
  // Cut inside the headers: not a stream the library can open.
  EXPECT_FALSE(Decode(Load("a.ogg", {whole.begin(), whole.begin() + 60}), &error));
  EXPECT_EQ(error, kVorbisNotVorbis);
  EXPECT_FALSE(Decode(Load("b.ogg", {'O'}), &error));
  EXPECT_EQ(error, kVorbisNotVorbis);
  // Cut in the audio: what decodes ends, and no more than the whole file.
  SoundDecoderPtr cut = Decode(Load("c.ogg", {whole.begin(), whole.begin() + whole.size() / 2}), &error);
  if (cut) {
    EXPECT_LE(ReadAll(*cut).size(), 88200u);
  }
  // A stream whose seeks are refused is reported as such, not decoded from
  // the wrong place.
  auto unseekable = std::make_shared<UnseekableFile>();
  folder_.Write("d.ogg", whole);
  ASSERT_EQ(unseekable->Open("d.ogg"), 0);
  EXPECT_FALSE(Decode(unseekable, &error));
  EXPECT_EQ(error, kVorbisNotSeekable);
  EXPECT_FALSE(Decode(nullptr, &error));
  EXPECT_EQ(error, kSllNoStream);
}

TEST_F(VorbisCodecTest, AMissingIncompleteOrTooLargeLibraryLeavesTheCodecUnregistered) {
  const std::string partial = *platform::ToInternalPath(ORRIVEL_TEST_VORBIS_DIR "wuvorbis_partial.dll");
  const std::string large = *platform::ToInternalPath(ORRIVEL_TEST_VORBIS_DIR "wuvorbis_large.dll");
  const std::string missing = *platform::ToInternalPath(ORRIVEL_TEST_VORBIS_DIR "nothing.dll");
  for (const std::string& name : {partial, large, missing}) {
    SCOPED_TRACE(name);
    VorbisCodec inactive(name);
    EXPECT_FALSE(inactive.IsActive());
    int32_t error = 0;
    auto file = Load("x.ogg", EncodeOgg(8000, 1, Sine(8000, 1, 800, 300, 9000)));
    EXPECT_EQ(inactive.CreateDecoder(file, &error), nullptr);
    EXPECT_EQ(error, kSllAssistNotOffered);
    SllManager manager;
    EXPECT_FALSE(VorbisCodec::Register(manager, name));
    EXPECT_TRUE(manager.Records().empty());
  }
}

// A stand-in library whose reads answer a script of results, for the
// failures a real file cannot be made to produce on demand.
struct ScriptedLibrary {
  static inline std::vector<long> results;
  static inline size_t next = 0;
  static inline vorbis::WuInfo info{0, 1, 8000};
  // Where the library stands once opened, and how it answers raw seeks.
  static inline int64_t sampleAtOpen = 0;
  static inline int rawSeekResult = 0;
  static inline std::vector<int64_t> rawSeeks;

  static std::shared_ptr<VorbisEntries> Entries() {
    auto e = std::make_shared<VorbisEntries>();
    e->clear = [](void*) { return 0; };
    e->openCallbacks = [](void*, void*, const char*, long, vorbis::WuCallbacks) { return 0; };
    e->seekable = [](void*) { return 1L; };
    e->pcmTotal = [](void*, int) { return int64_t(8000); };
    e->timeTotal = [](void*, int) { return 1.0; };
    e->rawTell = [](void*) { return int64_t(0); };
    e->pcmTell = [](void*) { return sampleAtOpen; };
    e->rawSeek = [](void*, int64_t position) {
      rawSeeks.push_back(position);
      return rawSeekResult;
    };
    e->info = [](void*, int) { return static_cast<const vorbis::WuInfo*>(&info); };
    e->read = [](void*, char* buffer, int bytes, int, int, int, int*) -> long {
      const long r = next < results.size() ? results[next++] : 0;
      if (r > 0) std::memset(buffer, 0x11, size_t(std::min<long>(r, bytes)));
      return r;
    };
    return e;
  }
};

TEST_F(VorbisCodecTest, ReadStopsAtAnyLibraryFailureWithWhatItDelivered) {
  const struct {
    std::vector<long> results;
    uint32_t delivered;
    bool end;
  } cases[] = {
      {{100, 0}, 100, true},
      {{100, vorbis::kWuHole, 50}, 100, false},
      {{100, vorbis::kWuBadLink}, 100, false},
      {{100, -128}, 100, false},  // a read error
      {{-131, 100}, 0, false},    // an invalid state
      {{600, 600}, 1000, false},  // never more than asked
  };
  for (const auto& c : cases) {
    ScriptedLibrary::results = c.results;
    ScriptedLibrary::next = 0;
    VorbisDecoder decoder(ScriptedLibrary::Entries());
    ASSERT_EQ(decoder.Open(std::make_shared<FileObject>()), kVorbisOpenOk);
    std::vector<uint8_t> buffer(1000);
    EXPECT_EQ(decoder.Read(buffer.data(), 1000), c.delivered);
    EXPECT_EQ(decoder.IsEnd(), c.end);
  }
}

// A library that stands past the first sample once the file is open is taken
// back to the file's first byte; one that cannot go back leaves the file to
// the next codec, as an unseekable one does.
TEST_F(VorbisCodecTest, OpeningGoesBackToTheFirstSampleOrGivesTheFileUp) {
  const struct {
    int64_t sampleAtOpen;
    int rawSeekResult;
    int32_t opened;
    std::vector<int64_t> rawSeeks;
  } cases[] = {
      {0, -1, kVorbisOpenOk, {}},
      {30000, 0, kVorbisOpenOk, {0}},
      {30000, -1, kVorbisNotSeekable, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sampleAtOpen);
    ScriptedLibrary::sampleAtOpen = c.sampleAtOpen;
    ScriptedLibrary::rawSeekResult = c.rawSeekResult;
    ScriptedLibrary::rawSeeks.clear();
    VorbisDecoder decoder(ScriptedLibrary::Entries());
    EXPECT_EQ(decoder.Open(std::make_shared<FileObject>()), c.opened);
    EXPECT_EQ(ScriptedLibrary::rawSeeks, c.rawSeeks);
    EXPECT_EQ(decoder.HoldsStream(), c.opened == kVorbisOpenOk);
  }
  ScriptedLibrary::sampleAtOpen = 0;
  ScriptedLibrary::rawSeekResult = 0;
}

}  // namespace
}  // namespace orrivel
