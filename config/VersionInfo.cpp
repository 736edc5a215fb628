#include "appconfig/VersionInfo.h"

#include <sys/stat.h>

#include "Zem/FileHelpers.h"
#include "Zem/FileVersionInfo.h"

namespace App {

namespace {

std::string WithExtension(const std::string& fileName, const std::string& extension) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? fileName.substr(0, dot) : fileName) + extension;
}

}  // namespace

void SplitProductVersion(const std::string& productVersion, std::string& versionNumber,
                         std::string& edition, std::string& language) {
    versionNumber.clear();
    edition.clear();
    language.clear();
    const std::size_t first = productVersion.find(' ');
    if (first == std::string::npos) {
        return;
    }
    versionNumber = productVersion.substr(0, first);
    const std::size_t last = productVersion.rfind(' ');
    if (last == first) {
        language = productVersion.substr(first + 1, 3);
        return;
    }
    language = productVersion.substr(last + 1, 3);
    if (last - first - 1 >= 2) {
        edition = productVersion.substr(first + 1, last - first - 1);
    }
}

TTalvorenVersionInfo::TTalvorenVersionInfo(const std::string& fileName) {
    std::string file = fileName.empty() ? Zem::GetCurrentModuleFileName() : fileName;
    const std::string branded = WithExtension(file, ".rdl");
    struct stat st {};
    if (::stat(branded.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        file = branded;
    }
    Zem::TFileVersionInfo info(file);
    CompanyName = info.GetValue("CompanyName");
    FileDescription = info.GetValue("FileDescription");
    InternalName = info.GetValue("InternalName");
    LegalCopyright = info.GetValue("LegalCopyright");
    OriginalFileName = info.GetValue("OriginalFileName");
    ProductName = info.GetValue("ProductName");
    ProductVersion = info.GetValue("ProductVersion");
    BuildNumber = info.GetValue("BuildNumber");
    FileVersion = info.GetValue("FileVersion");
    std::erase(FileVersion, '.');
    SplitProductVersion(ProductVersion, VersionNumber, Edition, Language);
}

}  // namespace App
