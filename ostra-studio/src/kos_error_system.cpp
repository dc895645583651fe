// The process-wide error system and the texts of the result codes. Any thread.
#include "kos_error_system.h"

#include "kos_text_encoding.h"

#include <algorithm>

// Turns result codes into text and passes raised errors to registered handlers, while keeping a
// bounded text log beside them. GetText expands the shared code list into a switch, so a new entry
// there gets its text here. The handler list and the log have separate locks, so a handler may
// append to the log while an error is being dispatched.
const char* koResult::GetText(int code) {
    switch (code) {
#define KO_RESULT_TEXT_ENTRY(name, value, text)                                                                        \
    case value:                                                                                                        \
        return text;
        KO_RESULT_CODES(KO_RESULT_TEXT_ENTRY)
#undef KO_RESULT_TEXT_ENTRY
    default:
        return "unknown result code";
    }
}

koErrorSystem& koErrorSystem::GetInstance() {
    // Deliberately leaked: raises may still arrive from other objects' destructors at process exit.
    static koErrorSystem* const instance = new koErrorSystem();
    return *instance;
}

koErrorSystem::koErrorSystem() {
    handlers.reserve(kInitialHandlerCapacity);
}

int koErrorSystem::Dispatch(int code, int line, koObject* object, const char* file) {
    // The lock is held during the handlers' calls and isn't recursive, so OnError must not add or
    // remove handlers or dispatch another error.
    std::lock_guard<std::mutex> lock(mutex);
    for (koErrorHandler* handler : handlers) {
        handler->OnError(code, line, object, file);
    }
    return code;
}

void koErrorSystem::AddHandler(koErrorHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    handlers.push_back(handler);
}

void koErrorSystem::RemoveHandler(koErrorHandler* handler) {
    std::lock_guard<std::mutex> lock(mutex);
    // Removes duplicates too. Once this returns, no dispatch is still using the handler.
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
}

void koErrorSystem::AppendLog(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (errorLog.size() < kMaxLogLength) {
        // Text is cut at the limit: with a limit of 10 and 8 characters stored, only 2 more are
        // added.
        errorLog += text.substr(0, kMaxLogLength - errorLog.size());
    }
}

void koErrorSystem::AppendLogLine(const char* message) {
    AppendLog(koUtf8ToWide(message) + L"\n");
}

std::wstring koErrorSystem::GetLog() const {
    std::lock_guard<std::mutex> lock(logMutex);
    return errorLog;
}
