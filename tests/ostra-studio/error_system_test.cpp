// Result-code table and handler dispatch of the engine's error system.
#include "kos_error_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// The file name is copied into a string, so a record stays valid whatever happens to the handler's
// argument. The object pointer is kept only to compare identity.
struct Call {
    int handler;
    int code;
    int line;
    koObject* object;
    std::string file;
};

class RecordingHandler : public koErrorHandler {
public:
    RecordingHandler(int id, std::vector<Call>* calls) : id(id), calls(calls) {}
    void OnError(int code, int line, koObject* object, const char* file) override {
        calls->push_back({id, code, line, object, file});
    }
    int id;
    std::vector<Call>* calls;
};

TEST(ErrorSystem, RaiseWithoutHandlersReturnsTheCode) {
    // There is one shared instance, so handlers and log text carry over from test to test. Tests
    // therefore remove the handlers they add and compare the log with its earlier content.
    koErrorSystem& errors = koErrorSystem::GetInstance();
    EXPECT_EQ(&errors, &koErrorSystem::GetInstance());
    EXPECT_EQ(errors.RaiseError(0, 1, nullptr, "kos_file"), 0);
    EXPECT_EQ(errors.RaiseError(koResult::kOpenFileFailed, 2, nullptr, "kos_file"), 52);
}

TEST(ErrorSystem, HandlersAreCalledInOrderForNonZeroCodesOnly) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    std::vector<Call> calls;
    // The handlers are locals registered by address. Both must be removed before the test returns,
    // or the error system would keep dangling pointers.
    RecordingHandler first(1, &calls);
    RecordingHandler second(2, &calls);
    errors.AddHandler(&first);
    errors.AddHandler(&second);
    koObject source("FILE");

    EXPECT_EQ(errors.RaiseError(0, 10, &source, "kos_file"), 0);
    EXPECT_TRUE(calls.empty());
    // The last argument is a reason for the log; OnError has no parameter for it, so handlers see
    // only code, line, object and file.
    EXPECT_EQ(errors.RaiseError(koResult::kOutOfRange, 42, &source, "kos_file", "length"), 11);
    ASSERT_EQ(calls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].handler, i + 1);
        EXPECT_EQ(calls[i].code, 11);
        EXPECT_EQ(calls[i].line, 42);
        EXPECT_EQ(calls[i].object, &source);
        EXPECT_EQ(calls[i].file, "kos_file");
    }

    // Removing the first handler must leave the second registered, so the next raise produces one
    // record, with handler id 2.
    errors.RemoveHandler(&first);
    calls.clear();
    errors.RaiseError(koResult::kNoAudioDevice, 7, nullptr, "kos_audio_system");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 2);
    EXPECT_EQ(calls[0].object, nullptr);
    errors.RemoveHandler(&second);
}

// Raises from several threads reach the handler one at a time (the handler's plain counter would race otherwise;
// the TSan build checks it).
TEST(ErrorSystem, RaisesFromManyThreadsAreSerialised) {
    class CountingHandler : public koErrorHandler {
    public:
        void OnError(int code, int line, koObject* object, const char* file) override { ++count; }
        int count = 0;
    } counter;
    koErrorSystem& errors = koErrorSystem::GetInstance();
    // The counter is registered before the first thread starts and removed after the last has
    // joined, so the handler list doesn't change during the raises. 4 threads * 1000 raises must
    // give exactly 4000.
    errors.AddHandler(&counter);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&errors] {
            for (int i = 0; i < 1000; ++i) {
                errors.RaiseError(koResult::kPlatformCallFailed, i, nullptr, "kos_audio_source");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    errors.RemoveHandler(&counter);
    EXPECT_EQ(counter.count, 4000);
}

TEST(ErrorSystem, CodeTableHasEveryRaisedNumberAndNoOther) {
    const std::vector<int> unused = {7, 32, 42, 49, 50, 51, 55};
    // The comparison below is between pointers, not characters, so GetText has to return the same
    // fallback string for each unknown code.
    const char* unknown = koResult::GetText(-1);
    for (int code = 0; code <= 72; ++code) {
        // 72 is the first number past the table, whose last code is 71. Adding a code means
        // changing this bound or the list of unused numbers.
        bool isUnused = code == 72 || std::find(unused.begin(), unused.end(), code) != unused.end();
        EXPECT_EQ(koResult::GetText(code) == unknown, isUnused) << code;
    }
    EXPECT_EQ(koResult::kAudioOutOfMemory, 71);
    EXPECT_EQ(koResult::kOpenFileFailed, 52);
}

TEST(ErrorSystem, LogAppendsWideText) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    // A copy of the log as it stands, because earlier tests may have added text to it.
    std::wstring before = errors.GetLog();
    errors.AppendLog(L"adapter 0\n");
    errors.AppendLog(L"CreateDevice\n");
    EXPECT_EQ(errors.GetLog(), before + L"adapter 0\nCreateDevice\n");
}

// The reason given with a failure reaches the log that start-up failure texts show; a success adds nothing.
TEST(ErrorSystem, FailureReasonsReachTheLog) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    const std::wstring before = errors.GetLog();
    EXPECT_EQ(errors.RaiseError(koResult::kSuccess, 1, nullptr, "test", "not a failure"), 0);
    EXPECT_EQ(errors.GetLog(), before);
    // The narrow reason is appended as wide text with a line break after it. The raise without a
    // reason that follows returns its code but leaves the log as it is.
    EXPECT_EQ(errors.RaiseError(koResult::kContextCreationFailed, 2, nullptr, "test", "OpenGL 4.3 is required"), 29);
    EXPECT_EQ(errors.GetLog(), before + L"OpenGL 4.3 is required\n");
    EXPECT_EQ(errors.RaiseError(koResult::kNotSupported, 3, nullptr, "test"), 9);
    EXPECT_EQ(errors.GetLog(), before + L"OpenGL 4.3 is required\n");
    // A failure raised every frame cannot grow the log without bound.
    for (int i = 0; i < 2000; ++i) {
        // Each raise offers 29 characters and a line break, 60000 in all, and the log must end
        // exactly at its limit. It stays full afterwards, so tests that expect appended text have
        // to run before this one.
        errors.RaiseError(koResult::kInvalidState, 4, nullptr, "test", "a reason that keeps repeating");
    }
    EXPECT_EQ(errors.GetLog().size(), koErrorSystem::kMaxLogLength);
}

} // namespace
