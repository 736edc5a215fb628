// The version information of the program (or of the library that holds this code): the named
// string values of its version record, and the version number, edition and language that its
// product version carries ("<version> <edition words> <language>").
// Not thread-safe: an instance belongs to one thread.
#pragma once

#include <string>

namespace App {

class TTalvorenVersionInfo {
public:
    // The running module's file when none is given. A file of the same name with the
    // extension ".rdl" beside it is read in its place. Raises Zem::EFileVersionInfoNotFound when
    // the file has no version information.
    explicit TTalvorenVersionInfo(const std::string& fileName = std::string());

    std::string CompanyName;
    std::string FileDescription;
    std::string InternalName;
    std::string LegalCopyright;
    std::string OriginalFileName;
    std::string ProductName;
    std::string ProductVersion;
    std::string BuildNumber;
    // With every "." removed.
    std::string FileVersion;
    std::string VersionNumber;
    std::string Language;
    std::string Edition;
};

// The text before the first blank (empty without one); the three characters after the last
// blank; the text between them when it has at least two characters.
void SplitProductVersion(const std::string& productVersion, std::string& versionNumber,
                         std::string& edition, std::string& language);

}  // namespace App
