// Linked into every program of a sanitizer build (tools/run-tests.sh builds
// the tests that way): the sanitizers' settings and the leak reports to
// ignore, built in so that a test program run by hand behaves as under ctest.
// Settings given in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still win.

extern "C" {

// Defined by the web engine's library (platform/views/web_view.cpp) in the
// programs that link it.
extern const char qova_links_web_engine __attribute__((weak));

#define QOVA_ASAN_OPTIONS                                                                                    \
    "detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_init_order=1:detect_stack_use_after_return=0"        \
    ":intercept_tls_get_addr=0"

// Leaks are checked at exit; the first report of any kind ends the program
// with an error. The thread-local blocks of libraries loaded while running
// (the web engine, the media and position modules, Qt's plugins) are not
// followed through __tls_get_addr: glibc places such blocks in its static
// thread-local area when there is room, the sanitizer's record of them then
// holds an offset for an address, and the leak check at exit died reading it
// (about one run in five of the app's tour on a busy machine). The web engine's own code (Chromium, built without the
// sanitizers) frees some objects through a base pointer with a sized delete
// that does not match the size it allocated: programs that link it leave
// that one check out. Only the symbol's address is looked at: this runs
// before the sanitizer has started, where no memory may be touched.
const char* __asan_default_options()
{
    if (&qova_links_web_engine != nullptr)
        return QOVA_ASAN_OPTIONS ":new_delete_type_mismatch=0";
    return QOVA_ASAN_OPTIONS;
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// tests/sanitizer-suppressions.txt, with its reasons.
const char* __lsan_default_suppressions()
{
    return
#include "sanitizer_suppressions.inc"
        ;
}

} // extern "C"
