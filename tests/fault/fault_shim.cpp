// A shim for LD_PRELOAD that makes one call of the program's own I/O fail, for the tests of
// tests/e2e/fault_injection_test.cpp. It stands between the program and the C library for open,
// write, fsync, rename, link and close (and their kin: openat, pwritev, fdatasync, renameat2,
// linkat, ftruncate), and sees only the calls the program's own code makes (those whose return
// address lies in the main executable): the C library's own, the GL driver's, the X library's
// pass untouched.
//
// A call site is the return address's offset in the executable, the same from run to run. The
// environment says what to do:
//   MORVAT_FAULT_LOG=PATH      append "CLASS FUNCTION SITE N PATH" for every call seen: its class
//                              (open, write, fsync, rename, linkat, close, ftruncate), the
//                              function, the site in hex, the how-manyth call of that site it is,
//                              and the file (a descriptor's from /proc)
//   MORVAT_FAULT="CLASS SITE N ERRNO"
//                              the N-th call of that class at that site fails with ERRNO (a close
//                              closes its descriptor first, as Linux does)
//   MORVAT_FAULT_NO_TMPFILE=1  every open with O_TMPFILE fails with EOPNOTSUPP, as on a file
//                              system without unnamed files
//   MORVAT_FAULT_CALLOC_FROM=N every calloc of N bytes or more by the program returns nullptr
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- the real functions

template <typename function>
function* real(const char* name)
{
    return reinterpret_cast<function*>(dlsym(RTLD_NEXT, name));
}

using open_function = int(const char*, int, ...);
using openat_function = int(int, const char*, int, ...);
using write_function = ssize_t(int, const void*, size_t);
using pwritev_function = ssize_t(int, const iovec*, int, off_t);
using sync_function = int(int);
using rename_function = int(const char*, const char*);
using renameat2_function = int(int, const char*, int, const char*, unsigned);
using link_function = int(const char*, const char*);
using linkat_function = int(int, const char*, int, const char*, int);
using close_function = int(int);
using ftruncate_function = int(int, off_t);
using calloc_function = void*(size_t, size_t);

// ---------------------------------------------------------------- the program's own calls

struct code_range {
    uintptr_t base = 0; // where the executable is loaded
    uintptr_t start = 0;
    uintptr_t end = 0;
};

int find_executable(dl_phdr_info* info, size_t, void* data)
{
    auto* range = static_cast<code_range*>(data);
    range->base = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            range->start = info->dlpi_addr + segment.p_vaddr;
            range->end = range->start + segment.p_memsz;
        }
    }
    return 1; // the first one is the executable
}

const code_range& executable()
{
    static const code_range range = [] {
        code_range found;
        dl_iterate_phdr(find_executable, &found);
        return found;
    }();
    return range;
}

// The site of a call, or 0 for a call that the program's own code did not make.
uintptr_t site_of(void* return_address)
{
    const auto address = reinterpret_cast<uintptr_t>(return_address);
    const code_range& code = executable();
    return address >= code.start && address < code.end ? address - code.base : 0;
}

// ---------------------------------------------------------------- what to do

struct fault {
    char kind[16] = "";
    uintptr_t site = 0;
    long call = 0;
    int error = 0;
};

struct seen_site {
    char kind[16];
    uintptr_t site;
    long calls;
};

std::mutex lock;
seen_site sites[512];
int site_count;

const fault& fault_asked()
{
    static const fault asked = [] {
        fault f;
        const char* text = std::getenv("MORVAT_FAULT");
        if (text == nullptr || std::sscanf(text, "%15s %lx %ld %d", f.kind, &f.site, &f.call, &f.error) != 4) {
            f = fault{};
        }
        return f;
    }();
    return asked;
}

// Counts the call and says how-manyth it is at its site.
long count_call(const char* kind, uintptr_t site)
{
    for (int i = 0; i < site_count; i++) {
        if (sites[i].site == site && std::strcmp(sites[i].kind, kind) == 0) {
            return ++sites[i].calls;
        }
    }
    if (site_count == static_cast<int>(sizeof sites / sizeof sites[0])) {
        return 0;
    }
    seen_site& added = sites[site_count++];
    std::snprintf(added.kind, sizeof added.kind, "%s", kind);
    added.site = site;
    added.calls = 1;
    return 1;
}

void note_call(const char* kind, const char* function, uintptr_t site, long call, unsigned flags, bool directory,
               const char* path)
{
    const char* log = std::getenv("MORVAT_FAULT_LOG");
    if (log == nullptr) {
        return;
    }
    static open_function* const real_open = real<open_function>("open");
    static write_function* const real_write = real<write_function>("write");
    static close_function* const real_close = real<close_function>("close");
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "%s %s %lx %ld %x %c %s\n", kind, function, site, call, flags,
                                     directory ? 'd' : 'f', path != nullptr ? path : "");
    const int descriptor = real_open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        (void)!real_write(descriptor, line, static_cast<size_t>(std::min(length, static_cast<int>(sizeof line) - 1)));
        real_close(descriptor);
    }
}

std::string_view descriptor_path(int descriptor, char* buffer, size_t size)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(link, buffer, size - 1);
    buffer[length > 0 ? length : 0] = '\0';
    return buffer;
}

bool is_directory(int descriptor)
{
    struct stat status {};
    return descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the program's call of `function` (class `kind`) at `return_address` must fail; errno
// is set to the fault's then. `path` is the file, or nullptr to take the descriptor's; `flags`
// an open's.
bool must_fail(const char* kind, const char* function, void* return_address, const char* path, int descriptor,
               unsigned flags = 0)
{
    const uintptr_t site = site_of(return_address);
    if (site == 0) {
        return false;
    }
    long call = 0;
    {
        const std::lock_guard<std::mutex> hold(lock);
        call = count_call(kind, site);
    }
    char buffer[4096];
#ifdef O_TMPFILE
    const bool unnamed_file = (flags & O_TMPFILE) == O_TMPFILE; // O_TMPFILE holds O_DIRECTORY's bit
#else
    const bool unnamed_file = false;
#endif
    const bool directory = is_directory(descriptor) || ((flags & O_DIRECTORY) != 0 && !unnamed_file);
    note_call(kind, function, site, call, flags, directory,
              path != nullptr ? path : descriptor_path(descriptor, buffer, sizeof buffer).data());
    const fault& asked = fault_asked();
    if (asked.error != 0 && asked.site == site && asked.call == call && std::strcmp(asked.kind, kind) == 0) {
        errno = asked.error;
        return true;
    }
    return false;
}

bool refuses_unnamed_files(int flags)
{
#ifdef O_TMPFILE
    const char* refuse = std::getenv("MORVAT_FAULT_NO_TMPFILE");
    return (flags & O_TMPFILE) == O_TMPFILE && refuse != nullptr && std::strcmp(refuse, "1") == 0;
#else
    (void)flags;
    return false;
#endif
}

mode_t mode_argument(int flags, va_list arguments)
{
#ifdef O_TMPFILE
    const bool takes_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
#else
    const bool takes_mode = (flags & O_CREAT) != 0;
#endif
    return takes_mode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int open_call(const char* function, void* caller, int directory, const char* path, int flags, mode_t mode)
{
    if (site_of(caller) != 0 && refuses_unnamed_files(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (must_fail("open", function, caller, path, -1, static_cast<unsigned>(flags))) {
        return -1;
    }
    static openat_function* const real_openat = real<openat_function>("openat");
    return real_openat(directory, path, flags, mode);
}

// Memory handed out while the real calloc is being looked up (dlsym may ask for some).
alignas(16) char early_memory[4096];
size_t early_used;

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_call("open", __builtin_return_address(0), AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_call("open64", __builtin_return_address(0), AT_FDCWD, path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return open_call("openat", __builtin_return_address(0), directory, path, flags, mode);
}

ssize_t write(int descriptor, const void* bytes, size_t size)
{
    if (must_fail("write", "write", __builtin_return_address(0), nullptr, descriptor)) {
        return -1;
    }
    static write_function* const real_write = real<write_function>("write");
    return real_write(descriptor, bytes, size);
}

ssize_t pwritev(int descriptor, const iovec* pieces, int count, off_t offset)
{
    if (must_fail("write", "pwritev", __builtin_return_address(0), nullptr, descriptor)) {
        return -1;
    }
    static pwritev_function* const real_pwritev = real<pwritev_function>("pwritev");
    return real_pwritev(descriptor, pieces, count, offset);
}

int fsync(int descriptor)
{
    if (must_fail("fsync", "fsync", __builtin_return_address(0), nullptr, descriptor)) {
        return -1;
    }
    static sync_function* const real_fsync = real<sync_function>("fsync");
    return real_fsync(descriptor);
}

int fdatasync(int descriptor)
{
    if (must_fail("fsync", "fdatasync", __builtin_return_address(0), nullptr, descriptor)) {
        return -1;
    }
    static sync_function* const real_fdatasync = real<sync_function>("fdatasync");
    return real_fdatasync(descriptor);
}

int rename(const char* from, const char* to)
{
    if (must_fail("rename", "rename", __builtin_return_address(0), to, -1)) {
        return -1;
    }
    static rename_function* const real_rename = real<rename_function>("rename");
    return real_rename(from, to);
}

int renameat2(int from_directory, const char* from, int to_directory, const char* to, unsigned flags)
{
    if (must_fail("rename", "renameat2", __builtin_return_address(0), to, -1)) {
        return -1;
    }
    static renameat2_function* const real_renameat2 = real<renameat2_function>("renameat2");
    return real_renameat2(from_directory, from, to_directory, to, flags);
}

int link(const char* from, const char* to)
{
    if (must_fail("linkat", "link", __builtin_return_address(0), to, -1)) {
        return -1;
    }
    static link_function* const real_link = real<link_function>("link");
    return real_link(from, to);
}

int linkat(int from_directory, const char* from, int to_directory, const char* to, int flags)
{
    if (must_fail("linkat", "linkat", __builtin_return_address(0), to, -1)) {
        return -1;
    }
    static linkat_function* const real_linkat = real<linkat_function>("linkat");
    return real_linkat(from_directory, from, to_directory, to, flags);
}

int close(int descriptor)
{
    static close_function* const real_close = real<close_function>("close");
    char buffer[4096];
    const uintptr_t site = site_of(__builtin_return_address(0));
    if (site == 0) {
        return real_close(descriptor);
    }
    // The path is read before the descriptor goes.
    descriptor_path(descriptor, buffer, sizeof buffer);
    if (must_fail("close", "close", __builtin_return_address(0), buffer, descriptor)) {
        const int error = errno;
        real_close(descriptor); // closed all the same, as Linux closes it on every error
        errno = error;
        return -1;
    }
    return real_close(descriptor);
}

int ftruncate(int descriptor, off_t length)
{
    if (must_fail("ftruncate", "ftruncate", __builtin_return_address(0), nullptr, descriptor)) {
        return -1;
    }
    static ftruncate_function* const real_ftruncate = real<ftruncate_function>("ftruncate");
    return real_ftruncate(descriptor, length);
}

void* calloc(size_t count, size_t size)
{
    static calloc_function* real_calloc = nullptr;
    static bool looking_up = false;
    if (real_calloc == nullptr) {
        if (looking_up) {
            const size_t bytes = (count * size + 15) / 16 * 16;
            if (early_used + bytes > sizeof early_memory) {
                return nullptr;
            }
            void* memory = early_memory + early_used;
            early_used += bytes;
            return memory; // zeroed: a static array
        }
        looking_up = true;
        real_calloc = real<calloc_function>("calloc");
        looking_up = false;
    }
    static const char* const from = std::getenv("MORVAT_FAULT_CALLOC_FROM");
    if (from != nullptr && count * size >= std::strtoull(from, nullptr, 10) &&
        site_of(__builtin_return_address(0)) != 0) {
        errno = ENOMEM;
        return nullptr;
    }
    return real_calloc(count, size);
}

} // extern "C"
