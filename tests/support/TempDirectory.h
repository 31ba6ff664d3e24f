/*
 * Ties a randomly named directory under the system's temporary folder to an object's lifetime.
 * Copying is deleted because two owners would remove the same directory.
 */
#pragma once
// A fresh, empty directory for one test, removed with everything in it afterwards.
#include <filesystem>
#include <random>
#include <string>

namespace testing_support {

class TempDirectory {
public:
    TempDirectory() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("rungs-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() {
        std::error_code ec;
        // With an `error_code` a failed removal is reported there, not thrown out of the
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
