/*
 * Turns a path into either the file's bytes or a message saying why not. The up-front check and
 * the read share one test of type and size, so both refuse with the same wording. The read applies
 * that test to the descriptor it has opened, then counts the bytes again as they arrive, since the
 * size seen at the start is only a snapshot.
 */
#include "engine/files/InputFile.h"
#include "engine/files/OutputPath.h"
#include <fmt/format.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

std::filesystem::file_type TypeOf(mode_t m) {
    using T = std::filesystem::file_type;
    if (S_ISREG(m)) return T::regular;
    if (S_ISDIR(m)) return T::directory;
    if (S_ISCHR(m)) return T::character;
    if (S_ISBLK(m)) return T::block;
    if (S_ISFIFO(m)) return T::fifo;
    if (S_ISSOCK(m)) return T::socket;
    return T::unknown;
}

bool Judge(const std::string& path, const struct stat& st, size_t maxBytes, std::string& why) {
    if (!S_ISREG(st.st_mode)) {
        why = fmt::format("'{}' is {}, not a file", path, KindOfFile(TypeOf(st.st_mode)));
        return false;
    }
    // A file of exactly `maxBytes` passes.
    if (uint64_t(st.st_size) > maxBytes) {
        why = fmt::format("'{}' is larger than {}, more than such a file may be", path, SizeText(maxBytes));
        return false;
    }
    return true;
}

} // namespace

std::string SizeText(size_t bytes) {
    // A unit is used only when it divides evenly, so the text is exact: 1536 stays "1536 bytes",
    // and 1049600 (1 MB and 1 KB) becomes "1025 KB".
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return fmt::format("{} MB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

bool CheckInputFile(const std::string& path, size_t maxBytes, std::string& why) {
    struct stat st {};
    // Follows links, so a link to a regular file passes.
    if (::stat(path.c_str(), &st) != 0) {
        why = fmt::format("cannot read '{}': {}", path, std::strerror(errno));
        return false;
    }
    return Judge(path, st, maxBytes, why);
}

// On every failure `out` is left empty, with no partial contents.
bool ReadInputFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    // Not blocking: opening a FIFO would otherwise wait for a writer before it is judged.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = fmt::format("cannot read '{}': {}", path, std::strerror(errno));
        return false;
    }
    struct stat st {};
    // Judged through the descriptor, so what is read is what was judged even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !Judge(path, st, maxBytes, why)) {
        if (why.empty()) why = fmt::format("cannot read '{}': {}", path, std::strerror(errno));
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Judge has already held this size to `maxBytes`, which bounds the reservation.
    out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal came before any data; nothing is lost by reading again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = fmt::format("cannot read '{}': {}", path, std::strerror(errno));
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        // Tested before appending, so `out` never holds more than `maxBytes`.
        if (out.size() + size_t(n) > maxBytes) {  // grew while read
            why = fmt::format("'{}' is larger than {}, more than such a file may be", path, SizeText(maxBytes));
            ::close(fd);
            out.clear();
            return false;
        }
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

} // namespace eng
