// A private temporary file holding a converter's input, for a reading library that opens
// documents by path only. Made with exclusive creation under a random name in the converter's
// temporary folder (the system's when none is set); removed when the object goes.
#pragma once

#include <string>

namespace DudovOduvuzaruvNS {

class TemporaryCopy {
public:
    // Throws std::runtime_error when the file cannot be made or written.
    TemporaryCopy(const std::string& folder, const std::string& bytes);
    ~TemporaryCopy();
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace DudovOduvuzaruvNS
