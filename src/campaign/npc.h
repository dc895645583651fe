// Base of the seven townspeople: regard for the player, waking hours, a queue of delayed events the scripts react
// to and schedule themselves with, and letters waiting to be delivered into the Mailbox. Simulation thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "campaign/letter.h"

class Serializer;

namespace campaign {

class CampaignProgress;
class GeneratorDlcSimulation;

namespace wvdlc {

// Event types the system sends; scripts use their own types from kFirstScriptEvent upward.
enum NpcEventType : uint16_t {
    kCampaignStarted = 0,
    kBoilerBroken = 1,
    kMissionStarted = 2,   // payload: tag (int32, bytes 0-3)
    kMissionCompleted = 3, // payload: tag
    kLetterDelivered = 4,  // payload: sequence (uint16, bytes 0-1), letter id (int32, bytes 4-7)
    kLetterAnswered = 5,   // payload: sequence, letter id, answer 0..3 (int32, bytes 8-11)
    kMissionFailed = 6,    // payload: tag
    kResumed = 7,          // after construction, and after a load that saved none
    kFirstScriptEvent = 4096,
};

struct NpcEvent {
    uint16_t type = 0;
    double delay = 0.0; // game s still to wait
    std::array<uint8_t, 16> payload{};

    int32_t Int32At(size_t offset) const { return Read<int32_t>(offset); }
    uint16_t UInt16At(size_t offset) const { return Read<uint16_t>(offset); }
    void SetInt32At(size_t offset, int32_t value) { Write(offset, value); }
    void SetUInt16At(size_t offset, uint16_t value) { Write(offset, value); }
    // Readings of the system payloads.
    int32_t Tag() const { return Int32At(0); }
    uint16_t Sequence() const { return UInt16At(0); }
    int32_t LetterId() const { return Int32At(4); }
    int32_t Answer() const { return Int32At(8); }

private:
    template <typename T> T Read(size_t offset) const {
        T value{};
        std::memcpy(&value, payload.data() + offset, sizeof(T));
        return value;
    }
    template <typename T> void Write(size_t offset, T value) {
        std::memcpy(payload.data() + offset, &value, sizeof(T));
    }
};

struct PendingLetter {
    int32_t id = 0;
    int32_t responseType = 0;
    int32_t reward = 0; // $
    double delay = 0.0; // game s
};

class Npc {
public:
    static constexpr size_t kMaxEvents = 64;
    static constexpr size_t kMaxPendingLetters = 32;
    static constexpr double kTickSeconds = 300.0; // game s between ticks
    static constexpr uint32_t kNoLetterDays = 0xFFFF;

    // regard = regardQuarters / 4; queues Resumed. Hours 0..24; simulation may be null in tests of the queue.
    Npc(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
        GeneratorDlcSimulation* simulation);
    virtual ~Npc() = default;
    Npc(const Npc&) = delete;
    Npc& operator=(const Npc&) = delete;

    // Script slots. Update64 runs on the first Update and then every 64th (real s covered); OnTick at the start
    // of every tick (game s); HandleEvent returns true to consume the event, false to defer it to the next tick
    // (forced: the queue overflowed and the event is consumed whatever is returned).
    virtual void Update64(double /*realSeconds*/) {}
    virtual void OnTick(double /*gameSeconds*/) {}
    virtual bool HandleEvent(NpcEvent& /*event*/, bool /*forced*/) { return true; }
    virtual void SerializeExtra(Serializer* /*archive*/) {}

    // From the campaign simulation.
    void SyncBoilerFlag();      // takes the engine's boiler-broken flag without raising an event
    void Tick(double dt);       // every 300 game s: boiler watch, events, pending letters, regard drift
    void Update(double realDt); // every audio sample
    void OnCampaignStarted();
    void OnMissionStarted(int32_t tag);
    void OnMissionCompleted(int32_t tag);
    void OnMissionFailed(int32_t tag);
    void OnLetterAnswered(uint16_t sequence, int32_t letterId, int32_t answer);
    // Reads or writes the townsperson; queues Resumed after a load that saved none.
    void Serialize(Serializer* archive);

    // For the scripts. The returned event pointers stay valid until the next event is queued.
    NpcEvent* PushEvent(uint16_t type, double delay);
    // Null when an event of this type is queued or still waiting in the current tick.
    NpcEvent* PushEventUnique(uint16_t type, double delay);
    bool HasEvent(uint16_t type) const;
    void SendLetter(double delay, int32_t letterId, int32_t reward, int32_t responseType);
    void SendLetterNow(int32_t letterId, int32_t reward, int32_t responseType);
    void QueueLetter(const PendingLetter& pending);
    // Gains apply in full, losses scaled by difficulty (60 % EASY .. 100 % EXPERT); regard stays in 0..1.
    void AdjustRelationship(double x);
    const Letter* FindLetter(int32_t letterId) const; // the newest with the id, or null
    int32_t CountLetters(int32_t letterId) const;
    bool HasReceived(int32_t letterId) const;      // in the Mailbox and sent by this townsperson
    bool HasSentOrPending(int32_t letterId) const; // received, or still pending here
    // Whole days since the letter's day (mod 65536); 0 while pending here, 0xFFFF when never sent by us.
    uint32_t DaysSinceLetter(int32_t letterId) const;
    bool LetterOlderThan(int32_t letterId, uint32_t days) const;
    // The clock's hour lies in [from, to], wrapping past midnight when from > to; bounds inclusive.
    bool IsHourBetween(double from, double to) const;
    bool IsAwake() const { return IsHourBetween(wakeHour, sleepHour); }
    CampaignProgress* Progress() const;

    GeneratorDlcSimulation* simulation = nullptr;
    double regard = 0.5;        // 0..1, 0.5 neutral
    uint64_t inFlightIndex = 0; // during a tick: in-flight events processed
    uint16_t frameCounter = 0;  // 0..63
    bool boilerBrokenSeen = false;
    std::vector<PendingLetter> pendingLetters; // at most 32
    std::vector<NpcEvent> events;              // the queue, at most 64
    std::vector<NpcEvent> inFlight;            // the events the current tick is processing
    int32_t id = 0;                            // 1..7, also the sender of its letters
    double wakeHour = 0.0;
    double sleepHour = 24.0;
    double moodWeight = 0.0;
    bool impersonal = false; // letters carry mood 5 (the weather office)

protected:
    // Appends an existing event under the overflow rule.
    void RequeueEvent(const NpcEvent& event);
    // Packs and delivers pending letter `index` into the Mailbox and removes it.
    void DeliverLetter(size_t index);

private:
    void ResolveOverflow();
    void DeliverDueLetters(double dt);
    bool IsBoilerBroken() const;
    NpcEvent* QueueEvent(const NpcEvent& event);
    bool IsPending(int32_t letterId) const;
    double Clock() const;
    uint32_t Today() const;
};

} // namespace wvdlc

} // namespace campaign
