// The save manager: loads, immediate and queued saves, worker threads and the player's notices about files.
// Main thread, except the workers' writes.
#include "app/save_manager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "app/serializer.h"
#include "app/steam_wrapper.h"

namespace {

// A failed cloud write; the cause of that write follows when the wrapper knows one.
constexpr const char* kCloudWriteFailed = "the cloud storage could not write it";
// Opens two different notices; the callers append what follows from it, so it carries no closing
// full stop.
constexpr const char* kNoFileDialog = "No file dialog (zenity or kdialog) was found";

// A monotonic clock, so a change of the system time can neither trip nor stretch the cloud
// completion limit.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

SaveManager::SaveManager(std::string directory) : dataDirectory(std::move(directory)), clock(SteadySeconds) {}

// Workers hold a pointer to this object and to their Worker entry, so they are joined before the
// members go away. After the join a non-zero busy can only mean a cloud write. Saves still waiting
// in the queue are discarded with it.
SaveManager::~SaveManager() {
    ReapWorkers(true);
    if (cloudInFlight && busy.load() != 0) {
        cloud->AbandonPendingWrite(); // its completion must not reach this object any more
    }
}

// ---- loading

bool SaveManager::Load(const std::string& fileName, Serializer& archive, bool local) {
    if (!local) {
        return cloud != nullptr && cloud->ReadCloudFile(fileName, archive);
    }
    // Reads into a local buffer first, so a failed read leaves the archive as it was.
    std::vector<uint8_t> bytes;
    if (file_store::ReadWholeFile(PathOf(fileName), bytes) != file_store::ReadResult::Ok) {
        return false;
    }
    // Copies the bytes only; the header is not parsed until the caller runs BeginRead.
    archive.SetData(bytes.data(), bytes.size());
    return true;
}

bool SaveManager::LoadChosenFile(const file_dialog::Choice& choice, Serializer& archive) {
    if (choice.unavailable) {
        notices.push_back(std::string(kNoFileDialog) + ", so no file could be chosen. Nothing was loaded.");
        return false;
    }
    if (choice.path.empty()) {
        return false; // cancelled
    }
    std::vector<uint8_t> bytes;
    const file_store::ReadResult read = file_store::ReadWholeFile(PathOf(choice.path), bytes);
    // errno is turned into text straight after the read, before building the notice can overwrite
    // it.
    if (read != file_store::ReadResult::Ok) {
        const std::string cause =
            read == file_store::ReadResult::Missing ? "there is no such file" : file_store::CauseText(errno);
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // is taken as the name.
        const std::string name = choice.path.substr(choice.path.find_last_of("/\\") + 1);
        notices.push_back("The file \"" + name + "\" could not be loaded (" + cause + "). Nothing was loaded.");
        return false;
    }
    archive.SetData(bytes.data(), bytes.size());
    return true;
}

// An empty result tells the caller not to save; otherwise the result is the full path to write to.
std::string SaveManager::SavePathWithoutDialog(const std::string& defaultName) {
    const std::string path = PathOf(defaultName);
    if (file_store::Exists(path)) {
        notices.push_back(std::string(kNoFileDialog) + ", and \"" + defaultName +
                          "\" is already there beside the other saves. The game was not saved.");
        return {};
    }
    notices.push_back(std::string(kNoFileDialog) + ", so the game is saved as \"" + defaultName +
                      "\" beside the other saves.");
    return path;
}

// Keeps two answers apart: `loaded` decides between reading and starting afresh, `unreadable`
// decides whether existing data must first be kept aside. A missing file sets neither, so a first
// run starts without a notice. For cloud files a failed read counts as no file, since Load gives
// no cause.
bool SaveManager::LoadOrBegin(const std::string& fileName, Serializer& archive, bool local, int32_t kind) {
    bool unreadable = false;
    bool loaded = false;
    if (local) {
        // An empty local file holds nothing worth keeping; one that cannot be read at all is kept aside.
        std::vector<uint8_t> bytes;
        const file_store::ReadResult read = file_store::ReadWholeFile(PathOf(fileName), bytes);
        unreadable = read == file_store::ReadResult::Failed;
        if (read == file_store::ReadResult::Ok && !bytes.empty()) {
            archive.SetData(bytes.data(), bytes.size());
            loaded = true;
        }
    } else {
        loaded = Load(fileName, archive, false);
    }
    // Bytes alone are not enough: the header must also pass IsValid. A file with a wrong banner or
    // a version above the current one therefore goes the unreadable way.
    if (loaded) {
        archive.BeginRead();
        loaded = archive.IsValid();
        unreadable = !loaded;
    }
    // Must come before the archive is replaced below, because the cloud copy is written from the
    // bytes it still holds.
    if (unreadable) {
        KeepUnreadable(fileName, archive, local);
    }
    if (!loaded) {
        // A new object is needed, not just BeginWrite: a rejected read may have left foreign magic
        // and format values and the failed flag in the archive, and BeginWrite resets none of
        // them.
        archive = Serializer{};
        archive.BeginWrite(kind, Serializer::kCurrentVersion);
    }
    return loaded;
}

void SaveManager::KeepUnreadable(const std::string& fileName, const Serializer& archive, bool local) {
    std::string keptAs;
    if (local) {
        keptAs = file_store::KeepAside(PathOf(fileName));
        keptAs = keptAs.substr(keptAs.find_last_of('/') + 1);
    } else if (cloud != nullptr) {
        // Takes the first name that yields no file: "a.unreadable", then "a.unreadable.2", up to
        // ".100". A failed write ends the search too, and then, as when every name is taken,
        // keptAs stays empty.
        for (int n = 1; n <= 100; ++n) {
            const std::string candidate = fileName + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
            Serializer probe;
            if (!cloud->ReadCloudFile(candidate, probe)) {
                keptAs = cloud->WriteCloudFile(candidate, archive) ? candidate : std::string();
                break;
            }
        }
    }
    std::string notice = "The saved file \"" + fileName +
                         "\" could not be read (it is damaged or comes from a newer version of the game).";
    // With no copy elsewhere, the original is the sole one. Its key goes on the list that Save and
    // Update check before writing.
    if (keptAs.empty()) {
        untouchable.push_back(StorageKey(fileName, local));
        notice += " It could not be kept aside, so it is left as it is and nothing is saved over it.";
    } else {
        notice += " It was kept as \"" + keptAs + "\" and a new one will be saved.";
    }
    std::fprintf(stderr, "%s\n", notice.c_str());
    notices.push_back(std::move(notice));
}

// ---- saving

bool SaveManager::Save(const std::string& fileName, const Serializer& archive, bool local) {
    // Refused without a new notice; KeepUnreadable has already told the player.
    if (IsUntouchable(fileName, local)) {
        return false;
    }
    // WriteLocalFile reports success and failure itself, so nothing is reported here.
    if (local) {
        return WriteLocalFile(fileName, archive.Data(), archive.Size());
    }
    if (cloud == nullptr || !cloud->WriteCloudFile(fileName, archive)) {
        ReportFailure(fileName, false, CloudWriteError(fileName));
        return false;
    }
    ReportSuccess(fileName, false);
    return true;
}

// Starts nothing; the write begins in a later Update, once the saves ahead of it are done.
void SaveManager::QueueSave(const std::string& fileName, std::unique_ptr<Serializer> archive, bool local) {
    queue.push_back(QueuedSave{std::move(archive), fileName, local});
}

// Starts at most one save per call. `busy` is the gate: it is set here and cleared by the worker,
// by the cloud completion or by the time limit.
void SaveManager::Update() {
    ReapWorkers(false);
    // A write started at 100.0 s is still awaited at 130.0 s and given up in the first update
    // after that. It is abandoned before busy is cleared, so a late completion cannot be taken for
    // that of the next save.
    if (busy.load() != 0 && cloudInFlight && clock() - inFlightSince > kCloudCompletionLimit) {
        cloud->AbandonPendingWrite();
        ClearBusy();
        ReportFailure(cloudInFlightFile, false, "the cloud storage never finished writing it");
    }
    if (busy.load() != 0 || queue.empty()) {
        return;
    }
    QueuedSave item = std::move(queue.front());
    queue.pop_front();
    // The file may have become untouchable after this save was queued. The item is dropped, and
    // the next one waits for the next update.
    if (IsUntouchable(item.fileName, item.local)) {
        return;
    }
    bool cloudStarted = false;
    if (item.local) {
        auto worker = std::make_unique<Worker>();
        // The Worker lives on the heap, so this pointer stays valid when its owner moves into the
        // vector or the vector grows.
        Worker* w = worker.get();
        w->fileName = item.fileName;
        std::vector<uint8_t> bytes = std::move(item.archive->buffer); // the item is dropped below
        // busy is set before the worker can clear it.
        busy.exchange(1);
        // The path, the bytes and the write calls are captured by value, so the thread shares only
        // its Worker and the busy flag with the main thread.
        w->thread = std::thread([this, w, path = PathOf(item.fileName), bytes = std::move(bytes), calls = writeCalls] {
            w->ok = file_store::WriteFileReplacing(path, bytes.data(), bytes.size(), w->error, calls);
            // Publishes ok and error: the release pairs with the acquire in ReapWorkers, so a
            // reader that sees done also sees both.
            w->done.store(true, std::memory_order_release);
            ClearBusy();
        });
        workers.push_back(std::move(worker));
    } else if (cloud != nullptr) {
        // A cloud save that cannot be started is dropped, so the items behind it are not held up.
        busy.exchange(1);
        cloudStarted = cloud->WriteCloudFileAsync(item.fileName, *item.archive, this);
        if (!cloudStarted) {
            ClearBusy();
        }
    }
    // Covers both a missing cloud storage and a write the wrapper refused to start.
    if (!item.local && !cloudStarted) {
        ReportFailure(item.fileName, false, CloudWriteError(item.fileName));
    }
    // Set to false for a local save, so the time limit in Update applies to cloud writes alone.
    // The name is kept because the completion callback brings nothing but a success flag.
    cloudInFlight = cloudStarted;
    cloudInFlightFile = item.fileName;
    inFlightSince = clock();
}

void SaveManager::OnCloudWriteFinished(bool ok) {
    ClearBusy();
    if (ok) {
        ReportSuccess(cloudInFlightFile, false);
    } else {
        ReportFailure(cloudInFlightFile, false, CloudWriteError(cloudInFlightFile));
    }
}

// Waits for writes already started; saves still in the queue are not started here.
void SaveManager::JoinWorkers() {
    ReapWorkers(true);
    if (cloud != nullptr) {
        cloud->FinishPendingWrites();
    }
}

bool SaveManager::WriteLocalFile(const std::string& fileName, const uint8_t* bytes, size_t length) {
    // Two writers of one file would share its temporary file, and the queued one could land last: wait for a
    // queued save of the same file that is still in flight.
    const std::string path = PathOf(fileName);
    // Compares joined paths, not the names as given. The wait covers all workers and reports their
    // results before this write begins.
    if (std::any_of(workers.begin(), workers.end(), [&](const auto& w) { return PathOf(w->fileName) == path; })) {
        ReapWorkers(true);
    }
    std::string error;
    if (!file_store::WriteFileReplacing(path, bytes, length, error, writeCalls)) {
        ReportFailure(fileName, true, error);
        return false;
    }
    ReportSuccess(fileName, true);
    return true;
}

// Joins and reports on the main thread, so notices and failures need no lock. Without `wait`,
// unfinished workers are passed over; a finished one has at most ClearBusy left to run, so its
// join is brief.
void SaveManager::ReapWorkers(bool wait) {
    std::erase_if(workers, [this, wait](const std::unique_ptr<Worker>& worker) {
        if (!wait && !worker->done.load(std::memory_order_acquire)) {
            return false;
        }
        worker->thread.join();
        if (worker->ok) {
            ReportSuccess(worker->fileName, true);
        } else {
            ReportFailure(worker->fileName, true, worker->error);
        }
        return true;
    });
}

// The prefix keeps a local and a cloud file of the same name apart in the lists of failures and
// untouchable files.
std::string SaveManager::StorageKey(const std::string& fileName, bool local) {
    return (local ? "local:" : "cloud:") + fileName;
}

std::string SaveManager::CloudWriteError(const std::string& fileName) const {
    const std::string cause = cloud != nullptr ? cloud->CloudWriteFailure(fileName) : std::string();
    return cause.empty() ? std::string(kCloudWriteFailed) : std::string(kCloudWriteFailed) + ": " + cause;
}

bool SaveManager::IsUntouchable(const std::string& fileName, bool local) const {
    return std::find(untouchable.begin(), untouchable.end(), StorageKey(fileName, local)) != untouchable.end();
}

// ---- notices

void SaveManager::ReportFailure(const std::string& fileName, bool local, const std::string& error) {
    // Logged on each failure, even when the notice below is held back as a repeat.
    std::fprintf(stderr, "Saving failed: %s: %s\n", fileName.c_str(), error.c_str());
    const std::string failure = StorageKey(fileName, local) + "\n" + error;
    // The same file failing for the same cause is told once, so repeated saves do not flood the
    // player; a different cause makes a new entry and a new notice.
    if (std::find(failures.begin(), failures.end(), failure) != failures.end()) {
        return;
    }
    failures.push_back(failure);
    const bool previous =
        local ? file_store::Exists(PathOf(fileName)) : cloud != nullptr && cloud->HasCloudFile(fileName);
    notices.push_back("The game could not be saved to \"" + fileName + "\" (" + error + "). " +
                      (previous ? "The previous \"" + fileName + "\" was kept as it was."
                                : "Nothing had been saved under that name before.") +
                      " Play goes on unsaved until a save succeeds.");
}

// Forgets the file's recorded failures, so a later one is told again. The newline ends the name
// within the prefix: a success of "a" does not clear the entries of "ab".
void SaveManager::ReportSuccess(const std::string& fileName, bool local) {
    const std::string prefix = StorageKey(fileName, local) + "\n";
    std::erase_if(failures, [&prefix](const std::string& failure) { return failure.starts_with(prefix); });
}

// The swap leaves the member list empty, so each notice is handed out once.
std::vector<std::string> SaveManager::TakeNotices() {
    std::vector<std::string> taken;
    taken.swap(notices);
    return taken;
}
