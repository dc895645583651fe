// What the simulation host needs of the audio output that plays the synthesiser's samples. The application's
// audio output implements it; all calls come from the simulation thread. A host without one is silent.
#pragma once

#include <cstdint>

// Figures the host copies into each pacing record.
struct AudioOutputFigures {
    double clockOffsetSeconds = 0.0; // s, the audio clock minus the host's target clock
    uint32_t eventCount = 0;
    int32_t playPosition = 0;  // samples in the device's 44,100-sample ring
    int32_t writePosition = 0; // samples in the device's ring
    int32_t samplesCopied = 0; // by the last Update
};

class HostAudioOutput {
public:
    virtual ~HostAudioOutput() = default;
    // Swaps in a pending device source; called before pacing.
    virtual void ApplyPendingSource() = 0;
    // Advances the 44,100 Hz playback clock from the device position; may set the host's speed factor.
    virtual void UpdateClock() = 0;
    // Moves up to 270 synthesised samples (through SimulationHost::ReadAudio) into the device buffer. Returns
    // the signed number of samples to add to the host's sample counter (0 unless it resynchronises, which it
    // may only do when allowed).
    virtual int32_t Update(bool allowResynchronisation) = 0;
    virtual AudioOutputFigures GetFigures() const = 0;
    // True once everything written has been played (the shutdown fade-out waits for it).
    virtual bool HasPlayedOut() const = 0;
};
