// Leak-checker settings for the test executable of sanitizer builds. SDL's video start-up leaves a block in the
// desktop-bus client library, and the system OpenGL driver, reached through SDL and unloaded before the check,
// leaves one block per OpenGL window. Only SDL's frame can be named for the latter, and only when allocation
// stacks are unwound fully (the driver is built without frame pointers).
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libSDL2-2.0.so\n";
}
