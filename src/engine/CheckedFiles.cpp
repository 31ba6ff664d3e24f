#include "engine/CheckedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string KindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int out = fd;
        fd = -1;
        return out;
    }
};

}  // namespace

std::string KindOfPath(const fs::path& path, bool followLinks) {
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return std::strerror(errno);
    return S_ISREG(st.st_mode) ? "a regular file" : KindOfMode(st.st_mode);
}

bool ReadWholeFile(const fs::path& path, std::string& out, ReadProblem& problem, std::size_t limit) {
    problem = {};
    out.clear();
    // Without blocking: a FIFO opens at once, and fstat tells what it is before any read waits.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        const int e = errno;
        problem.kind = e == ENOENT ? ReadProblem::Kind::Missing : ReadProblem::Kind::Unreadable;
        problem.text = e == ENOENT ? "does not exist" : std::string("cannot be read: ") + std::strerror(e);
        return false;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        problem = {ReadProblem::Kind::Unreadable, std::string("cannot be read: ") + std::strerror(errno)};
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = {ReadProblem::Kind::NotRegular, "is " + KindOfMode(st.st_mode) + ", not a file"};
        return false;
    }
    const auto tooLarge = [&] {
        problem = {ReadProblem::Kind::TooLarge,
                   "is larger than " + std::to_string(limit >> 20) + " MiB, more than any file of the game"};
        out.clear();
        return false;
    };
    if (static_cast<unsigned long long>(st.st_size) > limit) return tooLarge();
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    // Read to the end rather than to the size told: a file of the kernel's tells 0. The limit
    // still holds for a file that grows while it is read.
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = {ReadProblem::Kind::Unreadable, std::string("cannot be read: ") + std::strerror(errno)};
            out.clear();
            return false;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) return tooLarge();
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

int OpenForWriting(const fs::path& path, WriteMode mode, std::string& error) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    if (mode == WriteMode::Fresh) {
        // A leftover of a crashed run, or a link someone put there: the name goes, never what a
        // link points at. What cannot be removed (a directory) fails the exclusive open below.
        ::unlink(path.c_str());
        flags |= O_EXCL;
    }
    if (mode == WriteMode::Append) flags |= O_APPEND;
    Fd f{::open(path.c_str(), flags, 0644)};
    if (f.fd < 0) {
        const int e = errno;
        // A link refused by O_NOFOLLOW, a FIFO without a reader (ENXIO): say what stands there.
        if (e == ELOOP || e == ENXIO || e == EISDIR || e == EEXIST) {
            error = "it is " + KindOfPath(path) + ", and the game writes only regular files of its own there";
        } else {
            error = std::strerror(e);
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "it is " + KindOfMode(st.st_mode) + ", and the game writes only regular files of its own there";
        return -1;
    }
    if (mode == WriteMode::Replace && ::ftruncate(f.fd, 0) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Regular files never block; the flag only kept the open from waiting on a FIFO.
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
    return f.release();
}

bool WriteAllAndClose(int fd, std::string_view text, bool sync, std::string& error) {
    Fd f{fd};
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(f.fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (sync && ::fsync(f.fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (::close(f.release()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteFreshFile(const fs::path& path, std::string_view text, std::string& error) {
    const int fd = OpenForWriting(path, WriteMode::Fresh, error);
    return fd >= 0 && WriteAllAndClose(fd, text, true, error);
}

}  // namespace engine
