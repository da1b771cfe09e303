// Linked into every program of a sanitizer build (tools/run-tests.sh builds
// the tests that way): the sanitizers' settings and the leak reports to
// ignore, built in so that a test program run by hand behaves as under ctest.
// Settings given in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still win.

extern "C" {

// Leaks are checked at exit; the first report of any kind ends the program
// with an error.
const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_init_order=1:"
           "detect_stack_use_after_return=0";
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
