// Moves archive bytes between the program and storage: local files in the data directory and cloud files through
// the platform wrapper. Loads are synchronous; queued saves run one at a time, first in first out, each local one
// on a worker thread of its own. Main thread, except WriteLocalFile on a worker and ClearBusy.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/file_dialog.h"
#include "app/file_store.h"

class Serializer;
class SteamWrapper;

class SaveManager {
public:
    // How long a cloud write may go without its completion before the queue moves on, s.
    static constexpr double kCloudCompletionLimit = 30.0;

    // `dataDirectory` is where relative local file names live; it is created on the first write.
    explicit SaveManager(std::string dataDirectory);
    ~SaveManager(); // joins the workers; a cloud write still pending no longer reports back
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    // Set as soon as the wrapper exists, before any cloud file is loaded. Null means no cloud storage. The wrapper
    // must outlive the manager.
    void SetCloudStorage(SteamWrapper* wrapper) { cloud = wrapper; }

    // Fills the archive with exactly the file's bytes; false when there is no file or it cannot be read.
    bool Load(const std::string& fileName, Serializer& archive, bool local);
    // The load-a-file key's file as the open dialog gave it: true with the archive holding the file's bytes.
    // Cancelled: false, silently. No dialog, or a file that cannot be read (missing, a folder, too large, not
    // permitted): false, and the player is told why.
    bool LoadChosenFile(const file_dialog::Choice& choice, Serializer& archive);
    // Where a manual save goes when there is no save dialog: its default name beside the other saves, never over
    // an existing file (then empty). Either way the player is told.
    std::string SavePathWithoutDialog(const std::string& defaultName);
    // The start-up pattern: a readable file is loaded and begun for reading (true); otherwise the archive is
    // begun for writing with `kind` and the current version (false), so a serialise routine keeps its defaults.
    // A file that exists but cannot be read is first kept aside (see KeepUnreadable).
    bool LoadOrBegin(const std::string& fileName, Serializer& archive, bool local, int32_t kind);
    // Keeps an existing file that could not be read beside the next save under "<name>.unreadable" and tells the
    // player once. `archive` holds whatever bytes were read (used for cloud files). When it cannot be kept aside,
    // nothing is saved over it for the rest of the run.
    void KeepUnreadable(const std::string& fileName, const Serializer& archive, bool local);

    // Writes at once on the calling thread (after a queued save of the same file still in flight); the archive
    // stays the caller's.
    bool Save(const std::string& fileName, const Serializer& archive, bool local);
    // Queues a save; the queue owns the archive from now on.
    void QueueSave(const std::string& fileName, std::unique_ptr<Serializer> archive, bool local);
    // Once per frame: reaps finished workers, reports their failures and starts the oldest queued save when none
    // is in flight.
    void Update();
    // Called by a local worker at its end.
    void ClearBusy() { busy.exchange(0); }
    // Called by the wrapper, on the main thread, when the asynchronous cloud write in flight completes: clears
    // the busy flag and reports a failure.
    void OnCloudWriteFinished(bool ok);
    // At close: waits for every write in flight (local and cloud), so the final synchronous saves come after.
    void JoinWorkers();

    // Writes `length` bytes as the whole file (see file_store::WriteFileReplacing). Failures are reported.
    bool WriteLocalFile(const std::string& fileName, const uint8_t* bytes, size_t length);

    // Messages for the player (unreadable files kept aside, saves that failed, each said once per file and cause
    // until that file saves again; chosen files that could not be loaded); the application shows and clears them.
    std::vector<std::string> TakeNotices();

    bool IsBusy() const { return busy.load() != 0; }
    size_t QueuedCount() const { return queue.size(); }
    size_t WorkerCount() const { return workers.size(); }
    std::string PathOf(const std::string& fileName) const { return file_store::Join(dataDirectory, fileName); }

    // For tests: the system calls of local writes, and the clock (s) of the cloud completion limit.
    void SetWriteCalls(const file_store::WriteCalls& calls) { writeCalls = calls; }
    void SetClock(std::function<double()> seconds) { clock = std::move(seconds); }

private:
    struct QueuedSave {
        std::unique_ptr<Serializer> archive;
        std::string fileName;
        bool local;
    };
    struct Worker {
        std::thread thread;
        std::string fileName;
        std::atomic<bool> done{false};
        bool ok = false;   // written by the worker before `done`
        std::string error; // likewise
    };

    static std::string StorageKey(const std::string& fileName, bool local);
    // kCloudWriteFailed with the cause the wrapper gives for the file's last write (its own refusal or the platform's).
    std::string CloudWriteError(const std::string& fileName) const;
    bool IsUntouchable(const std::string& fileName, bool local) const;
    void ReapWorkers(bool wait);
    void ReportFailure(const std::string& fileName, bool local, const std::string& error);
    void ReportSuccess(const std::string& fileName, bool local);

    std::string dataDirectory;
    std::deque<QueuedSave> queue;
    std::atomic<int32_t> busy{0}; // 1 while a queued save is in flight
    std::vector<std::unique_ptr<Worker>> workers;
    SteamWrapper* cloud = nullptr;
    bool cloudInFlight = false;
    std::string cloudInFlightFile; // the cloud save in flight, for its report
    double inFlightSince = 0.0; // s, clock time the in-flight save started
    file_store::WriteCalls writeCalls = file_store::SystemWriteCalls();
    std::function<double()> clock;
    std::vector<std::string> notices;
    std::vector<std::string> failures;     // StorageKey and cause of each failure told, until the file saves
    std::vector<std::string> untouchable;  // unreadable files that could not be kept aside (StorageKey)
};
