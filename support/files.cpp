/*
 * Reads bounded files, replaces files atomically, and finds the folders of the library and of the
 * program. Failures come back as empty results or false, never as a partly read file. Both
 * size-limited functions share CheckStatus(), so they refuse the same kinds of file for the same
 * reasons.
 */
#include "support/files.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <random>

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Owns one file descriptor and closes it on every way out. It cannot be copied, as two owners
// would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (IsOpen()) close(number_);
    }

    bool IsOpen() const { return number_ >= 0; }
    int Number() const { return number_; }

private:
    int number_;
};

// Repeats read or write until `size` bytes have moved.
template <typename Transfer, typename Byte>
bool TransferAll(Transfer transfer, const Descriptor& file, Byte* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t moved = transfer(file.Number(), data + done, size - done);
        if (moved < 0 && errno == EINTR) continue;
        // For read, zero means the end came early, so a file that shrank after its size was taken
        // is refused. A size of zero succeeds without a call.
        if (moved <= 0) return false;
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

template <typename T>
std::optional<T> Refused(FileRefusal* refusal, FileRefusal reason) {
    if (refusal != nullptr) *refusal = reason;
    return std::nullopt;
}

// Only a regular file has a size to check; a named pipe could also keep its reader waiting.
FileRefusal CheckStatus(const struct stat& status, std::uintmax_t most_bytes) {
    if (!S_ISREG(status.st_mode)) return FileRefusal::kUnreadable;
    return static_cast<std::uintmax_t>(status.st_size) > most_bytes ? FileRefusal::kTooLarge
                                                                    : FileRefusal::kNone;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path, std::uintmax_t most_bytes,
                                         FileRefusal* refusal) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // The status is taken from the open descriptor and not from the path, so the size checked
    // belongs to the very file that is read, even if the path is replaced meanwhile.
    if (!file.IsOpen() || fstat(file.Number(), &status) != 0) {
        return Refused<std::string>(refusal, FileRefusal::kUnreadable);
    }
    if (const FileRefusal reason = CheckStatus(status, most_bytes); reason != FileRefusal::kNone) {
        return Refused<std::string>(refusal, reason);
    }

    std::string contents(static_cast<std::size_t>(status.st_size), '\0');
    if (!TransferAll(read, file, contents.data(), contents.size())) {
        return Refused<std::string>(refusal, FileRefusal::kUnreadable);
    }
    if (refusal != nullptr) *refusal = FileRefusal::kNone;
    return contents;
}

std::optional<std::uintmax_t> BoundedFileSize(const fs::path& path, std::uintmax_t most_bytes,
                                              FileRefusal* refusal) {
    struct stat status {};
    // Nothing is opened here, so a file that exists but may not be read still gives its size.
    if (stat(path.c_str(), &status) != 0) return Refused<std::uintmax_t>(refusal, FileRefusal::kUnreadable);
    if (const FileRefusal reason = CheckStatus(status, most_bytes); reason != FileRefusal::kNone) {
        return Refused<std::uintmax_t>(refusal, reason);
    }
    if (refusal != nullptr) *refusal = FileRefusal::kNone;
    return static_cast<std::uintmax_t>(status.st_size);
}

bool ReplaceFile(const fs::path& path, std::string_view contents) {
    // A symbolic link stays one: it is the file behind it that is replaced.
    std::error_code error;
    // The weak form accepts a last component that does not exist yet, which a new file needs.
    const fs::path target = fs::weakly_canonical(path, error);
    if (error) return false;

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    // Renaming over a file asks for write permission on the folder only, so a read-only file has
    // to be refused explicitly.
    if (exists && (!S_ISREG(old.st_mode) || access(target.c_str(), W_OK) != 0)) return false;

    // In the target's own folder, because rename cannot cross file systems. Should the random name
    // be taken, O_EXCL makes the open fail and leaves that file alone.
    const fs::path temporary = target.parent_path() / (".vexo-" + std::to_string(std::random_device()()));
    const Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.IsOpen()) return false;

    // The order matters: the contents must be on disk before rename makes them visible under the
    // target's name. An old mode such as 0640 is set by fchmod, which the umask does not cut; a
    // new file gets 0666 less the umask.
    const bool replaced = (!exists || fchmod(file.Number(), old.st_mode & ALLPERMS) == 0) &&
                          TransferAll(write, file, contents.data(), contents.size()) &&
                          fsync(file.Number()) == 0 && rename(temporary.c_str(), target.c_str()) == 0;
    if (!replaced) unlink(temporary.c_str());
    return replaced;
}

fs::path LibraryDirectory() {
    Dl_info symbol{};
    void* module = nullptr;
    // Its own address identifies the module that this code was linked into.
    if (dladdr1(reinterpret_cast<void*>(&LibraryDirectory), &symbol, &module, RTLD_DL_LINKMAP) == 0) {
        return {};
    }
    // The main program's entry in the loader's list has an empty name, which is the case when this
    // code is linked into it statically.
    if (*static_cast<link_map*>(module)->l_name == '\0') return ExecutableDirectory();

    // The loader noted the folder at load time, so a later chdir by the host does not matter.
    std::array<char, PATH_MAX> origin{};
    return dlinfo(module, RTLD_DI_ORIGIN, origin.data()) == 0 ? fs::path(origin.data()) : fs::path();
}

fs::path ExecutableDirectory() {
    std::error_code ignored;
    // On an error read_symlink gives an empty path, whose parent is empty too.
    return fs::read_symlink("/proc/self/exe", ignored).parent_path();
}

}  // namespace vexo
