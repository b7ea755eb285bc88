#include "simulator/usb/preload.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vexo::sim {
namespace {

constexpr const char* kLibrary = "libumockdev-preload.so.0";
// Marks the second start, and carries LD_PRELOAD as it was before.
constexpr const char* kFormerPreload = "VEXO_TEST_FORMER_PRELOAD";

// A sanitizer's runtime insists on coming first, when it is a shared library.
std::string SanitizerRuntime() {
    Dl_info found{};
    const void* entry = dlsym(RTLD_DEFAULT, "__asan_init");
    if (entry == nullptr) entry = dlsym(RTLD_DEFAULT, "__tsan_init");
    if (entry == nullptr || dladdr(entry, &found) == 0) return {};
    return std::filesystem::path(found.dli_fname).filename().string().starts_with("lib") ? found.dli_fname
                                                                                         : "";
}

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "cannot preload %s: %s\n", kLibrary, why);
    std::exit(EXIT_FAILURE);
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
// umockdev hands each request to its own thread and back through glib's locks, which are built on futexes
// that ThreadSanitizer cannot see. So what umockdev does with a transfer seems to race with the thread that
// submitted it. The library's threads among themselves are still watched.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "called_from_lib:libumockdev.so\n"
           "called_from_lib:libumockdev-preload.so\n"
           "race:libumockdev-preload.so\n"
           "race:libglib-2.0.so\n"
           "mutex:libglib-2.0.so\n"
           "deadlock:libglib-2.0.so\n";
}
#endif

void RestartWithUsb(char** argv) {
    if (const char* former = std::getenv(kFormerPreload)) {
        if (!UsbAvailable()) Fail("install umockdev, or set VEXO_TEST_NO_USB");
        // Programs that a test runs are to be left alone.
        setenv("LD_PRELOAD", former, 1);
        unsetenv(kFormerPreload);
        return;
    }
    if (std::getenv("VEXO_TEST_NO_USB") != nullptr) return;

    const char* preload = std::getenv("LD_PRELOAD");
    const std::string former = preload != nullptr ? preload : "";
    setenv(kFormerPreload, former.c_str(), 1);
    setenv("LD_PRELOAD", (SanitizerRuntime() + " " + kLibrary + " " + former).c_str(), 1);
    execv(std::filesystem::read_symlink("/proc/self/exe").c_str(), argv);
    Fail("the program could not be started again");
}

bool UsbAvailable() {
    return dlopen(kLibrary, RTLD_LAZY | RTLD_NOLOAD) != nullptr;
}

}  // namespace vexo::sim
