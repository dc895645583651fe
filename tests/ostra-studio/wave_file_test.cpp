// RIFF wave reader against wave files generated here: good PCM layouts and the malformed ones it must refuse.
#include "kos_audio_buffer.h"
#include "kos_audio_system.h"
#include "kos_wave_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace koAudioFileResult;

// Appends the low 16 bits with the low byte first, the byte order RIFF uses. Higher bits are
// dropped by the casts, so 0x1234 becomes 34 12 and PutU32 can build a full word from two calls.
void PutU16(Bytes* bytes, uint32_t value) {
    bytes->push_back(static_cast<uint8_t>(value));
    bytes->push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first keeps the whole word little-endian: 44100 is 0xAC44 and comes out as 44 AC 00 00.
void PutU32(Bytes* bytes, uint32_t value) {
    PutU16(bytes, value & 0xFFFF);
    PutU16(bytes, value >> 16);
}

// Copies exactly four characters and no terminator, so a tag must have at least four; that is why
// "fmt " and "AVI " carry a trailing space.
void PutTag(Bytes* bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        bytes->push_back(static_cast<uint8_t>(tag[i]));
    }
}

// A chunk whose declared size may differ from the bytes that follow (to make truncated files).
Bytes Chunk(const char* tag, const Bytes& body, uint32_t declaredBytes) {
    Bytes chunk;
    PutTag(&chunk, tag);
    PutU32(&chunk, declaredBytes);
    chunk.insert(chunk.end(), body.begin(), body.end());
    // RIFF chunks start on even offsets, so an odd body gets a pad byte that the declared size
    // does not count. A 3-byte LIST body declares 3 but takes 8 + 3 + 1 = 12 bytes, and a reader
    // that skips only 3 would look for the next header one byte early.
    if (body.size() % 2 == 1) {
        chunk.push_back(0);
    }
    return chunk;
}

// The honest form: the declared size is the body's real size, without the pad byte.
Bytes Chunk(const char* tag, const Bytes& body) {
    return Chunk(tag, body, static_cast<uint32_t>(body.size()));
}

// Builds the 16-byte PCM form of the format chunk. The block align is taken from the caller rather
// than worked out from channels and bits, so a test can make the two disagree.
Bytes Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits) {
    Bytes body;
    PutU16(&body, tag);
    PutU16(&body, channels);
    PutU32(&body, rate);
    // The byte rate is a 32-bit product that may wrap: 0x80000000 times 4 gives 0. Only the
    // extreme-rate cases get that far.
    PutU32(&body, rate * blockAlign);
    PutU16(&body, blockAlign);
    PutU16(&body, bits);
    return Chunk("fmt ", body);
}

Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE") {
    Bytes content;
    PutTag(&content, form);
    for (const Bytes& chunk : chunks) {
        content.insert(content.end(), chunk.begin(), chunk.end());
    }
    Bytes file;
    PutTag(&file, "RIFF");
    // The RIFF size counts the form tag and the chunks but not the 8 bytes of tag and size before
    // them. With a 24-byte format chunk and a 24-byte data chunk it is 4 + 24 + 24 = 52, in a file
    // of 60 bytes.
    PutU32(&file, static_cast<uint32_t>(content.size()));
    file.insert(file.end(), content.begin(), content.end());
    return file;
}

// Open descriptors of this process: a refused file must leave none behind (the C library keeps its FILE
// records reachable, so the leak checker cannot see an unclosed file). Windows has no descriptor folder; there a
// file still open cannot be deleted, which shows the same fault.
size_t OpenDescriptorCount() {
    size_t count = 0;
#ifndef _WIN32
    // Walking the folder opens a descriptor of its own, which is counted too. It is there on each
    // call, so compare two counts and don't read one as an absolute number.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
#endif
    return count;
}

bool CanDelete(const std::string& path) {
    // Passing an error_code keeps a failed delete from throwing. A path that does not exist also
    // gives false, because remove reports that nothing was deleted.
    std::error_code error;
    return std::filesystem::remove(path, error) && !error;
}

// Sample bytes 0, 1, 2, ... so reads can be checked by position.
Bytes Ramp(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // Values step by 7 and wrap at 256: index 36 holds 252 and index 37 holds 3. As 7 is odd,
        // no value repeats within 256 bytes, so a read from a slightly wrong offset shows up.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    return bytes;
}

class WaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture do not share files.
        directory = std::filesystem::temp_directory_path() /
                    ("kos_wave_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    // Runs after the test body's locals are destroyed, so a reader left open there has closed its
    // file before the folder is deleted.
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (directory / name).string();
        // Mode "wb" truncates, so the table tests can reuse one name for case after case without
        // old bytes remaining.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        // An empty vector may have a null data pointer, so the write is skipped; the open alone
        // leaves a file of zero length.
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        }
        std::fclose(file);
        return path;
    }

    std::filesystem::path directory;
};

TEST_F(WaveFileTest, ReadsPcmLayouts) {
    struct Case {
        const char* name;
        Bytes file;
        int channels;
        int bits;
        int rate;
        uint32_t frames;
    };
    Bytes extendedFormat = Format(1, 1, 22050, 2, 16);
    // Index 4 is the low byte of the chunk's size, just after the four tag bytes. The size was 16,
    // so the other three bytes are already zero.
    extendedFormat[4] = 18; // 18-byte format chunk with a zero extra-size field
    extendedFormat.insert(extendedFormat.end(), {0, 0});
    // The expected frame count is the data size divided by the block align, rounded down: 176400 /
    // 4 = 44100, 12 / 6 = 2, and 10 / 4 = 2 with the last two bytes ignored.
    const Case cases[] = {
        {"stereo16", Riff({Format(1, 2, 44100, 4, 16), Chunk("data", Ramp(176400))}), 2, 16, 44100, 44100},
        {"mono16", Riff({Format(1, 1, 44100, 2, 16), Chunk("data", Ramp(1000))}), 1, 16, 44100, 500},
        {"mono8", Riff({Format(1, 1, 8000, 1, 8), Chunk("data", Ramp(301))}), 1, 8, 8000, 301},
        {"odd chunk first", Riff({Chunk("LIST", Ramp(3)), Format(1, 1, 44100, 2, 16), Chunk("data", Ramp(8))}), 1, 16,
         44100, 4},
        {"data before fmt", Riff({Chunk("data", Ramp(12)), Format(1, 3, 48000, 6, 16)}), 3, 16, 48000, 2},
        {"extended fmt", Riff({extendedFormat, Chunk("data", Ramp(6))}), 1, 16, 22050, 3},
        {"partial last frame", Riff({Format(1, 2, 44100, 4, 16), Chunk("data", Ramp(10))}), 2, 16, 44100, 2},
        {"largest rate", Riff({Format(1, 1, 0x7FFFFFFF, 1, 8), Chunk("data", Ramp(2))}), 1, 8, 0x7FFFFFFF, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the previous reader is gone before Write truncates the same
        // file again.
        koRiffWaveFile wave;
        ASSERT_EQ(wave.OpenFile(Write("good.wav", c.file)), kSuccess);
        EXPECT_TRUE(wave.IsOpen());
        EXPECT_EQ(wave.GetParameters().channels, c.channels);
        EXPECT_EQ(wave.GetParameters().bitsPerSample, c.bits);
        EXPECT_EQ(wave.GetParameters().sampleRate, c.rate);
        EXPECT_EQ(wave.GetSampleCount(), c.frames);
        EXPECT_STREQ(wave.GetTypeName(), "AUDIO_FILE");
    }
}

TEST_F(WaveFileTest, RefusesMalformedFiles) {
    struct Case {
        const char* name;
        Bytes file;
    };
    // These two are valid together, so a case that swaps or damages one piece is refused for that
    // piece alone.
    const Bytes goodFormat = Format(1, 2, 44100, 4, 16);
    const Bytes goodData = Chunk("data", Ramp(16));
    Bytes noRiffSize = Riff({goodFormat, goodData});
    // Ten bytes hold the RIFF tag, the size and only two letters of the form tag.
    noRiffSize.resize(10);
    // Some cases agree with themselves on purpose. Zero channels comes with block align 0, and the
    // 32-bit float format has a correct block align of 4, so a check of block align against
    // channels and bits would pass both; the channel count and format tag need checks of their
    // own.
    const Case cases[] = {
        {"empty file", {}},
        {"header only", noRiffSize},
        {"other form", Riff({goodFormat, goodData}, "AVI ")},
        {"not riff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"float samples", Riff({Format(3, 1, 44100, 4, 32), goodData})},
        {"extensible", Riff({Format(0xFFFE, 2, 44100, 4, 16), goodData})},
        {"zero channels", Riff({Format(1, 0, 44100, 0, 16), goodData})},
        {"zero block align", Riff({Format(1, 2, 44100, 0, 16), goodData})},
        {"block align disagrees", Riff({Format(1, 2, 44100, 2, 16), goodData})},
        {"bits not whole bytes", Riff({Format(1, 1, 44100, 2, 12), goodData})},
        {"zero rate", Riff({Format(1, 2, 0, 4, 16), goodData})},
        {"rate past a signed field", Riff({Format(1, 2, 0x80000000u, 4, 16), goodData})},
        {"rate all ones", Riff({Format(1, 2, 0xFFFFFFFFu, 4, 16), goodData})},
        {"short fmt", Riff({Chunk("fmt ", Ramp(10)), goodData})},
        {"missing fmt", Riff({goodData})},
        {"missing data", Riff({goodFormat})},
        {"empty data", Riff({goodFormat, Chunk("data", {})})},
        {"data shorter than a frame", Riff({goodFormat, Chunk("data", Ramp(2))})},
        {"truncated data", Riff({goodFormat, Chunk("data", Ramp(16), 4000)})},
        {"chunk size past file", Riff({Chunk("LIST", Ramp(4), 0xFFFFFFFF), goodFormat, goodData})},
        {"truncated fmt", Riff({Chunk("fmt ", Ramp(8), 16)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("bad.wav", c.file);
        // Taken after Write has closed its file and before the reader opens it, so any difference
        // later comes from OpenFile.
        const size_t descriptorsBefore = OpenDescriptorCount();
        koRiffWaveFile wave;
        EXPECT_EQ(wave.OpenFile(path), kNotWaveFile);
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
        // Done while the reader is still in scope; after its destructor, a file that OpenFile
        // forgot to close could go unnoticed.
        EXPECT_TRUE(CanDelete(path));
        EXPECT_FALSE(wave.IsOpen());
        EXPECT_EQ(wave.CloseFile(), kNotOpen);
    }
}

TEST_F(WaveFileTest, OpenAndCloseStates) {
    const std::string path = Write("ok.wav", Riff({Format(1, 1, 44100, 2, 16), Chunk("data", Ramp(8))}));
    koRiffWaveFile wave;
    // A failed open must leave the reader usable, as the next line opens a real file with the same
    // object.
    EXPECT_EQ(wave.OpenFile((directory / "absent.wav").string()), kOpenFailed);
    EXPECT_EQ(wave.OpenFile(path), kSuccess);
    // The refused second open must not disturb the first, which the successful close below
    // confirms.
    EXPECT_EQ(wave.OpenFile(path), kAlreadyOpen);
    EXPECT_EQ(wave.CloseFile(), kSuccess);
    EXPECT_EQ(wave.CloseFile(), kNotOpen);
    uint8_t frame[2] = {};
    EXPECT_EQ(wave.ReadSamples(0, 1, frame), kNotOpen);
    EXPECT_EQ(wave.OpenFile(path), kSuccess); // left open: the destructor closes it
}

TEST_F(WaveFileTest, ReadsSampleFramesWithinTheData) {
    const Bytes samples = Ramp(12);
    // A chunk after the data must never be read as samples.
    koRiffWaveFile wave;
    ASSERT_EQ(wave.OpenFile(
                  Write("ok.wav", Riff({Format(1, 2, 44100, 4, 16), Chunk("data", samples), Chunk("LIST", Ramp(40))}))),
              kSuccess);
    ASSERT_EQ(wave.GetSampleCount(), 3u);
    Bytes frames(8);
    // Frames are 4 bytes, so frames 1 and 2 are bytes 4 to 11 of the data.
    EXPECT_EQ(wave.ReadSamples(1, 2, frames.data()), kSuccess);
    EXPECT_EQ(frames, Bytes(samples.begin() + 4, samples.end()));
    EXPECT_EQ(wave.ReadSamples(2, 2, frames.data()), kBeyondData);
    // In 32 bits this start plus 2 wraps to 1, which would look like a range inside the 3 frames.
    EXPECT_EQ(wave.ReadSamples(0xFFFFFFFFu, 2, frames.data()), kBeyondData);
    // Reading nothing at the very end is a valid range, since 3 + 0 does not pass 3.
    EXPECT_EQ(wave.ReadSamples(3, 0, frames.data()), kSuccess);
}

TEST_F(WaveFileTest, FillsATargetBufferAsTheAssetLoaderDoes) {
    const Bytes samples = Ramp(24);
    koRiffWaveFile wave;
    ASSERT_EQ(wave.OpenFile(Write("fx.wav", Riff({Format(1, 1, 44100, 2, 16), Chunk("data", samples)}))), kSuccess);
    koAudioBuffer buffer(kAudioApiSdl);
    ASSERT_EQ(buffer.Initialize(static_cast<int32_t>(wave.GetSampleCount()), wave.GetParameters()), 0);
    wave.SetTargetBuffer(&buffer);
    EXPECT_EQ(wave.FillBuffer(0), kSuccess);
    EXPECT_EQ(Bytes(buffer.GetSamples(), buffer.GetSamples() + buffer.GetBufferSize()), samples);
    EXPECT_EQ(wave.FillBuffer(1), kBeyondData); // a target as long as the file cannot start later
    // The start is past all 12 frames; an unsigned 12 - 13 would wrap to a huge remainder, so the
    // start has to be checked too.
    EXPECT_EQ(wave.FillBuffer(13), kBeyondData);

    koAudioBuffer stereo(kAudioApiSdl);
    // Two stereo frames need 8 bytes and the file has 24, so length is no obstacle and only the
    // channel count can cause the refusal.
    ASSERT_EQ(stereo.Initialize(2, koAudioParameters{2, 16, 44100}), 0);
    wave.SetTargetBuffer(&stereo);
    EXPECT_EQ(wave.FillBuffer(0), kFormatMismatch);
    EXPECT_EQ(wave.CloseFile(), kSuccess);
}

TEST_F(WaveFileTest, FillsABufferThatSourcesPlayFromThroughACopy) {
    // A buffer a source plays from is not handed out for writing in place; the fill still lands whole.
    const Bytes samples = Ramp(16);
    koRiffWaveFile wave;
    ASSERT_EQ(wave.OpenFile(Write("shared.wav", Riff({Format(1, 1, 44100, 2, 16), Chunk("data", samples)}))),
              kSuccess);
    koAudioBuffer buffer(kAudioApiSdl);
    ASSERT_EQ(buffer.Initialize(static_cast<int32_t>(wave.GetSampleCount()), wave.GetParameters()), 0);
    EXPECT_EQ(buffer.GetWritableSamples(), buffer.GetSamples());
    buffer.AddSharer();
    EXPECT_EQ(buffer.GetWritableSamples(), nullptr);
    wave.SetTargetBuffer(&buffer);
    EXPECT_EQ(wave.FillBuffer(0), kSuccess);
    // The pointer is fetched again after the fill rather than kept from before, so the test does
    // not depend on the samples staying in the same block.
    EXPECT_EQ(Bytes(buffer.GetSamples(), buffer.GetSamples() + buffer.GetBufferSize()), samples);
    // The count goes back down before Destroy, so the buffer is destroyed with no sharer left.
    buffer.RemoveSharer();
    EXPECT_EQ(buffer.Destroy(), 0);
    EXPECT_EQ(buffer.GetWritableSamples(), nullptr); // no block after Destroy
}

} // namespace
