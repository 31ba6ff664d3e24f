#pragma once
// The one way the game opens the files it reads (content, tuning, settings, caches) and the files
// it makes in its data directory. A read takes regular files only, opened without blocking so a
// FIFO is refused at once instead of waited on, up to a size limit so a device that reads without
// end is refused too. A write never follows a symbolic link: what the game writes stays inside
// the directory it writes to, whatever someone put there under that name.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct ReadProblem {
    enum class Kind { None, Missing, NotRegular, TooLarge, Unreadable } kind = Kind::None;
    std::string text;  // what is wrong, to follow the file's name: "is a FIFO (named pipe), not a file"
    explicit operator bool() const { return kind != Kind::None; }
};

// Every file of the game is far below this; a larger one is not one of its files.
inline constexpr std::size_t kDefaultReadLimit = std::size_t{16} << 20;

// Reads `path` whole into `out`. False, with `problem` saying why, for a file that is missing,
// not a regular file (directory, FIFO, device, socket), larger than `limit` or unreadable.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, ReadProblem& problem,
                   std::size_t limit = kDefaultReadLimit);

// What a path that is not a regular file is, for a message: "a FIFO (named pipe)".
std::string KindOfPath(const std::filesystem::path& path, bool followLinks = false);

// Opens `path` for writing without following a symbolic link in its last component: `Replace`
// truncates a regular file there or makes a new one, `Fresh` makes a new one only (a stale one of
// a crashed run is removed first, and a link is removed, never its target), `Append` opens a
// regular file for appending or makes it. A descriptor (close it), or -1 with `error` set: a link,
// a FIFO or any other non-regular file is refused without blocking.
enum class WriteMode { Replace, Fresh, Append };
int OpenForWriting(const std::filesystem::path& path, WriteMode mode, std::string& error);

// Writes `text` to `fd` whole and flushes it to the disk. False with `error` set; closes `fd`.
bool WriteAllAndClose(int fd, std::string_view text, bool sync, std::string& error);

// Writes `text` to `path` (OpenForWriting's Fresh, then synced): a temporary's first step.
bool WriteFreshFile(const std::filesystem::path& path, std::string_view text, std::string& error);

}  // namespace engine
