// The game platform on the local disk. Main thread, except the FileWriteAsync writer threads.
#include "app/local_platform.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/file_store.h"
#include "app/serializer.h"

// Keeps statistics, achievements and cloud files on the local disk and reports outcomes as queued
// events. Init makes the cloud directory and loads the records; until then reads and writes of
// statistics and files are refused. The setters change only the records in memory, and StoreStats
// writes the whole set. Main-thread events and the completions of writer threads wait in two lists
// until RunCallbacks hands them to the listener. completedMutex guards the completions and failure
// causes shared with the writers.
LocalPlatform::LocalPlatform(std::string directory) : dataDirectory(std::move(directory)) {}

// The writers use this object's mutex and lists, so they must end before the members go.
// Destroying a thread that is still joinable would also terminate the process.
LocalPlatform::~LocalPlatform() {
    ReapWrites(true);
}

bool LocalPlatform::Init() {
    if (!file_store::EnsureDirectory(file_store::Join(dataDirectory, "cloud"))) {
        return false;
    }
    // Only the directory decides whether Init succeeds: missing or unreadable statistics leave the
    // records as they are.
    LoadStats();
    initialized = true;
    return true;
}

void LocalPlatform::Shutdown() {
    // Completions of the joined writers stay queued, and a later RunCallbacks still delivers them.
    ReapWrites(true);
    initialized = false;
}

void LocalPlatform::RunCallbacks(PlatformListener& listener) {
    // Joins only writers that have set done, so no frame waits for a slow disk. A writer queues
    // its completion before setting done, so the completion of one joined here is delivered below.
    ReapWrites(false);
    std::vector<Event> due;
    // The queue is emptied before the listener runs. An event the listener causes, for example by
    // calling StoreStats, therefore waits for the next RunCallbacks and cannot disturb the loop
    // over due.
    due.swap(events);
    {
        // The lock ends before delivery, because the listener may call FileWriteFailure, which
        // takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(completedMutex);
        due.insert(due.end(), completed.begin(), completed.end());
        completed.clear();
    }
    for (const Event& event : due) {
        switch (event.type) {
        case Event::StatsReceived:
            listener.OnUserStatsReceived(kAppId, event.result);
            break;
        case Event::StatsStored:
            listener.OnUserStatsStored(kAppId, event.result);
            break;
        case Event::AchievementStored:
            listener.OnAchievementStored(kAppId, event.name);
            break;
        case Event::WriteComplete:
            listener.OnFileWriteAsyncComplete(event.call, event.result);
            break;
        }
    }
}

// ---- statistics and achievements

bool LocalPlatform::RequestCurrentStats() {
    if (!initialized) {
        return false;
    }
    // Init has already loaded the records, so the request only queues its answer.
    events.push_back(Event{Event::StatsReceived, kResultOk, 0, {}});
    return true;
}

bool LocalPlatform::GetStat(const std::string& name, int32_t& value) {
    if (!initialized) {
        return false;
    }
    // An unknown name succeeds with 0, and the lookup adds an empty record that the next SaveStats
    // writes out too.
    value = records[name].intValue;
    return true;
}

bool LocalPlatform::GetStat(const std::string& name, float& value) {
    if (!initialized) {
        return false;
    }
    value = records[name].floatValue;
    return true;
}

bool LocalPlatform::SetStat(const std::string& name, int32_t value) {
    if (!initialized) {
        return false;
    }
    records[name].intValue = value;
    return true;
}

bool LocalPlatform::SetStat(const std::string& name, float value) {
    // NaN and infinity are refused because the record file's range for floats is -FLT_MAX to
    // FLT_MAX.
    if (!initialized || !std::isfinite(value)) {
        return false;
    }
    records[name].floatValue = value;
    return true;
}

bool LocalPlatform::GetAchievement(const std::string& name, bool& achieved) {
    if (!initialized) {
        return false;
    }
    achieved = records[name].achieved != 0;
    return true;
}

bool LocalPlatform::SetAchievement(const std::string& name) {
    if (!initialized) {
        return false;
    }
    Record& record = records[name];
    // Only the change from locked to achieved clears reportedStored, so setting an achievement
    // again does not announce it twice.
    if (record.achieved == 0) {
        record.achieved = 1;
        record.reportedStored = 0;
    }
    return true;
}

bool LocalPlatform::StoreStats() {
    if (!initialized) {
        return false;
    }
    // The return value says only that the request was taken; a failed write arrives as kResultFail
    // in the event. Achievements not yet reported then keep their mark and are announced after the
    // next store that succeeds.
    const bool stored = SaveStats();
    events.push_back(Event{Event::StatsStored, stored ? kResultOk : kResultFail, 0, {}});
    for (auto& [name, record] : records) {
        if (stored && record.reportedStored == 0) {
            record.reportedStored = 1;
            events.push_back(Event{Event::AchievementStored, kResultOk, 0, name});
        }
    }
    return true;
}

// The record file: a count, then per record its name, integer value, float value and achieved flag. A damaged
// file is kept aside and the statistics start again from nothing.
void LocalPlatform::LoadStats() {
    const std::string path = file_store::Join(dataDirectory, kStatsFileName);
    std::vector<uint8_t> bytes;
    const file_store::ReadResult read = file_store::ReadWholeFile(path, bytes);
    if (read == file_store::ReadResult::Missing) {
        return;
    }
    Serializer archive;
    archive.SetData(bytes.data(), bytes.size());
    archive.BeginRead();
    uint32_t count = 0;
    // When the file cannot be read, count stays 0, the loop is skipped and the file is kept aside
    // below.
    if (read == file_store::ReadResult::Ok && archive.IsValid()) {
        archive.Tag("PLATSTATS");
        archive.SerializeUInt32(count, 0, 100000);
    }
    // Read into a local map and taken over only once the whole file has proved valid, so damage
    // halfway through leaves no partial set.
    std::map<std::string, Record> loaded;
    for (uint32_t i = 0; i < count && archive.IsValid(); ++i) {
        std::string name;
        // reportedStored keeps its default of 1, so achievements earned in an earlier run are not
        // announced again.
        Record record;
        archive.SerializeString(name, 255);
        archive.SerializeInt32(record.intValue, INT32_MIN, INT32_MAX);
        archive.SerializeFloat(record.floatValue, 0.0f, -FLT_MAX, FLT_MAX);
        archive.SerializeBool(record.achieved);
        loaded[name] = record;
    }
    if (read != file_store::ReadResult::Ok || !archive.IsValid()) {
        const std::string kept = file_store::KeepAside(path);
        std::fprintf(stderr, "The platform statistics in \"%s\" could not be read; kept as \"%s\".\n", path.c_str(),
                     kept.c_str());
        return;
    }
    records = std::move(loaded);
}

bool LocalPlatform::SaveStats() {
    Serializer archive;
    // Tag, field order and ranges must match LoadStats, or the next start would take the file for
    // damaged.
    archive.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    archive.Tag("PLATSTATS");
    uint32_t count = static_cast<uint32_t>(records.size());
    archive.SerializeUInt32(count, 0, 100000);
    for (auto& [name, record] : records) {
        // The map's key is const, while the serializer, which also reads into its argument, needs
        // a string it can change.
        std::string text = name;
        archive.SerializeString(text, 255);
        archive.SerializeInt32(record.intValue, INT32_MIN, INT32_MAX);
        archive.SerializeFloat(record.floatValue, 0.0f, -FLT_MAX, FLT_MAX);
        archive.SerializeBool(record.achieved);
    }
    std::string error;
    if (!file_store::WriteFileReplacing(file_store::Join(dataDirectory, kStatsFileName), archive.Data(), archive.Size(),
                                        error)) {
        std::fprintf(stderr, "The platform statistics could not be stored: %s\n", error.c_str());
        return false;
    }
    return true;
}

// ---- cloud files

std::string LocalPlatform::CloudPath(const std::string& name) const {
    // Only a single path component passes. A slash or ".." could lead out of the cloud directory,
    // and a NUL would cut the name short in C file calls. "a.dat" becomes "cloud/a.dat" under the
    // data directory.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return {};
    }
    return file_store::Join(dataDirectory, "cloud/" + name);
}

bool LocalPlatform::FileExists(const std::string& name) {
    const std::string path = CloudPath(name);
    return initialized && !path.empty() && file_store::Exists(path);
}

int32_t LocalPlatform::GetFileSize(const std::string& name) {
    std::vector<uint8_t> bytes;
    const std::string path = CloudPath(name);
    // The size comes from reading the whole file. 0 stands for an empty file as well as a missing
    // or unreadable one; FileExists tells a missing one apart.
    if (!initialized || path.empty() || file_store::ReadWholeFile(path, bytes) != file_store::ReadResult::Ok) {
        return 0;
    }
    return static_cast<int32_t>(bytes.size());
}

int32_t LocalPlatform::FileRead(const std::string& name, void* bytes, int32_t count) {
    std::vector<uint8_t> content;
    const std::string path = CloudPath(name);
    if (!initialized || path.empty() || count <= 0 ||
        file_store::ReadWholeFile(path, content) != file_store::ReadResult::Ok) {
        return 0;
    }
    // Copies no more than the caller's buffer holds: a 10-byte file read with count 4 gives its
    // first 4 bytes and returns 4.
    const size_t n = std::min(content.size(), static_cast<size_t>(count));
    std::memcpy(bytes, content.data(), n);
    return static_cast<int32_t>(n);
}

bool LocalPlatform::FileWrite(const std::string& name, const void* bytes, int32_t count) {
    const std::string path = CloudPath(name);
    if (!initialized || path.empty() || count < 0) {
        return false;
    }
    return WriteCloudFile(path, name, static_cast<const uint8_t*>(bytes), static_cast<size_t>(count));
}

uint64_t LocalPlatform::FileWriteAsync(const std::string& name, const void* bytes, int32_t count) {
    const std::string path = CloudPath(name);
    if (!initialized || path.empty() || count < 0) {
        return kInvalidCall;
    }
    // Handles count up from 1, which keeps them distinct from kInvalidCall, 0.
    const uint64_t call = nextCall++;
    auto write = std::make_unique<AsyncWrite>();
    // The thread owns this copy, so the caller may reuse its buffer as soon as the call returns.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
    // The raw pointer stays good when the unique_ptr moves into writes, since the AsyncWrite
    // itself stays put on the heap. ReapWrites frees it only after joining the thread.
    AsyncWrite* entry = write.get();
    write->thread = std::thread([this, entry, path, name, call, copy = std::move(copy)] {
        const bool ok = WriteCloudFile(path, name, copy.data(), copy.size());
        {
            std::lock_guard<std::mutex> lock(completedMutex);
            completed.push_back(Event{Event::WriteComplete, ok ? kResultOk : kResultFail, call, {}});
        }
        // Set last, after the completion is queued; the release pairs with the acquire load in
        // ReapWrites.
        entry->done.store(true, std::memory_order_release);
    });
    writes.push_back(std::move(write));
    return call;
}

bool LocalPlatform::WriteCloudFile(const std::string& path, const std::string& name, const uint8_t* bytes,
                                   size_t count) {
    std::string error;
    const bool ok = file_store::WriteFileReplacing(path, bytes, count, error);
    // Taken before the lock and fprintf, either of which may change errno.
    const int code = errno;
    std::lock_guard<std::mutex> lock(completedMutex);
    // The cause is recorded or erased before FileWriteAsync's thread queues the completion, so a
    // listener that asks on completion finds the result of that write.
    if (ok) {
        writeFailures.erase(name);
    } else {
        std::fprintf(stderr, "%s\n", error.c_str());
        writeFailures[name] = file_store::CauseText(code);
    }
    return ok;
}

std::string LocalPlatform::FileWriteFailure(const std::string& name) {
    std::lock_guard<std::mutex> lock(completedMutex);
    const auto found = writeFailures.find(name);
    return found != writeFailures.end() ? found->second : std::string();
}

void LocalPlatform::WaitForPendingWrites() {
    ReapWrites(true);
}

void LocalPlatform::ReapWrites(bool wait) {
    // With wait set, done is not looked at and join blocks until the writer ends. Without it,
    // unfinished writers stay in the list.
    std::erase_if(writes, [wait](const std::unique_ptr<AsyncWrite>& write) {
        if (!wait && !write->done.load(std::memory_order_acquire)) {
            return false;
        }
        write->thread.join();
        return true;
    });
}
