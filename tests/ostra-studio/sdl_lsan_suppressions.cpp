// Leak-checker suppressions for the test executable of sanitizer builds: SDL's video start-up leaves a block in the
// desktop-bus client library. The OpenGL driver's own blocks are kept reachable by PinOpenGLDrivers (gl_test_surface.h)
// rather than by unwinding every allocation fully, which makes the software driver crawl under the sanitizer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libSDL2-2.0.so\n";
}
