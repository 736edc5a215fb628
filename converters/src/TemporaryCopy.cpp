/*
 * Writes the given bytes to a new file made from a mkostemp pattern, closes it and keeps only its
 * path, which the destructor unlinks.
 */
#include "TemporaryCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace DudovOduvuzaruvNS {

namespace {

std::string Folder(const std::string& folder) {
    if (!folder.empty()) {
        return folder;
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

TemporaryCopy::TemporaryCopy(const std::string& folder, const std::string& bytes) {
    std::string pattern = Folder(folder);
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "DocFiltersXXXXXX";
    // mkostemp puts the random name into this buffer, so it has to be writable and end with a NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    m_path = name.data();
    std::size_t done = 0;
    // write may take fewer bytes than asked for, so the loop goes on from `done`.
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // A constructor that throws gets no destructor call, so the file is removed here.
        if (wrote <= 0) {
            close(fd);
            unlink(m_path.c_str());
            throw std::runtime_error("cannot write a temporary file");
        }
        done += static_cast<std::size_t>(wrote);
    }
    close(fd);
}

TemporaryCopy::~TemporaryCopy() {
    unlink(m_path.c_str());
}

}  // namespace DudovOduvuzaruvNS
