// A private folder for one test under the system's temporary folder (mode 0700, made by
// mkdtemp), removed with its content at the end, even where a test took its write permission
// away. Not thread-safe: one test owns it. The folders removed during a test are kept in a list
// that the test program's descriptor check reads: a descriptor still open inside one of them
// when the test ends is a leak.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vreltest {

// The temporary folders removed since the list was last taken.
class RemovedTempFolders {
public:
    static void Add(const std::string& path) {
        const std::lock_guard<std::mutex> lock(Mutex());
        List().push_back(path);
    }
    static std::vector<std::string> Take() {
        const std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::string> taken;
        taken.swap(List());
        return taken;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& List() {
        static std::vector<std::string> list;
        return list;
    }
};

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "vrel-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        }
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
        RemovedTempFolders::Add(m_path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, without a trailing "/".
    const std::string& Path() const { return m_path; }
    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    std::string File(const std::string& name) const { return *this / name; }
    // Writes bytes to a file inside the folder (the folders on its way made) and gives its path.
    std::string Write(const std::string& relative, std::string_view bytes) const {
        const std::filesystem::path path = std::filesystem::path(m_path) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

private:
    std::string m_path;
};

}  // namespace vreltest
