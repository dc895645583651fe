// Audio files and the RIFF wave reader that loads sound-effect assets into audio buffers. Main thread (asset
// loading); one file object is used by one thread at a time.
#pragma once

#include "kos_audio_parameters.h"
#include "kos_object.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class koAudioBuffer;

// Codes of the audio-file operations, returned directly (never raised through the error system).
namespace koAudioFileResult {
enum Code : int {
    kSuccess = 0,
    kOpenFailed = 1,  // the file cannot be opened
    kNotWaveFile = 2, // not a readable PCM wave file
    kAlreadyOpen = 3,
    kNotOpen = 4,
    kBeyondData = 6,     // the requested samples lie beyond the end of the data
    kShortRead = 7,      // fewer bytes were read than requested
    kFormatMismatch = 8, // the target's sample frames differ in size from the file's (as engine code 8)
};
} // namespace koAudioFileResult

// Base of the audio-file readers: the format and length of the open file, and an optional internal buffer.
class koAudioFile : public koWindowSystemObject {
public:
    explicit koAudioFile(int32_t platform) : koWindowSystemObject("AUDIO_FILE", platform) {}
    ~koAudioFile() override = default;

    virtual int OpenFile(const std::string& path); // UTF-8 path
    virtual int CloseFile();
    // Copies count sample frames starting at frame offset into destination (count x bytes-per-frame bytes).
    virtual int ReadSamples(uint32_t offset, uint32_t count, void* destination);

    // Makes buffer (not owned; null for the internal buffer) the destination of FillBuffer and releases the
    // internal buffer.
    void SetTargetBuffer(koAudioBuffer* buffer);
    // Copies the target's (or the internal buffer's) length of sample frames, starting at frame offset, into it:
    // read straight into a target's block that nothing plays from, else through a staging copy. With a target, a
    // failing copy into it returns the buffer's own code; a failed read may leave the block partly written.
    int FillBuffer(uint32_t offset);

    const koAudioParameters& GetParameters() const { return parameters; }
    uint32_t GetSampleCount() const { return sampleCount; } // sample frames in the data chunk
    bool IsOpen() const { return open; }

protected:
    koAudioParameters parameters;
    uint32_t sampleCount = 0;
    koAudioBuffer* targetBuffer = nullptr;
    std::vector<uint8_t> internalBuffer;
    bool open = false;
};

// Reads uncompressed PCM wave files: 8, 16, 24 or 32 bits, any channel count.
class koRiffWaveFile : public koAudioFile {
public:
    koRiffWaveFile() : koAudioFile(kPlatformSdlDesktop) {}
    ~koRiffWaveFile() override;

    int OpenFile(const std::string& path) override;
    int CloseFile() override;
    int ReadSamples(uint32_t offset, uint32_t count, void* destination) override;

private:
    std::FILE* file = nullptr;
    uint64_t dataOffset = 0; // bytes from the start of the file to the first sample
};
