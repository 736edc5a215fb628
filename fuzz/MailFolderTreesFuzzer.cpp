// libFuzzer target for the readers of a Thunderbird profile's mail folder tree: the input is a
// prefs.js, then optionally a line "--panacea--" and the folder cache (panacea.dat), read with
// the profile's mail folders (a fixed tree of folders made once) into the folder tree.
// Inputs that name folders outside the profile (absolute paths, "..") are passed over: the
// reader follows the paths a profile names, and the whole file system is no fuzz input.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "readers/mail/MailFolderTrees.h"

namespace {

void Touch(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "From - \n";
}

// A private profile folder for the whole run: Mail/Local Folders with an inbox and a folder
// that holds a subfolder.
const std::string& ProfileFolder() {
    static const std::string folder = [] {
        char profile[] = "/tmp/vrel-fuzz-profile-XXXXXX";
        if (mkdtemp(profile) == nullptr) {
            std::abort();
        }
        const std::string base = profile;
        const std::string local = base + "/Mail/Local Folders";
        mkdir((base + "/Mail").c_str(), 0700);
        mkdir(local.c_str(), 0700);
        Touch(local + "/Inbox");
        Touch(local + "/Work");
        mkdir((local + "/Work.sbd").c_str(), 0700);
        Touch(local + "/Work.sbd/Projects");
        mkdir((base + "/ImapMail").c_str(), 0700);
        return base + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find("..") != std::string::npos || bytes.find("\"/") != std::string::npos ||
        bytes.find("\"~") != std::string::npos) {
        return 0;
    }
    const std::string& profile = ProfileFolder();
    const std::size_t split = bytes.find("\n--panacea--\n");
    std::ofstream(profile + "prefs.js", std::ios::binary | std::ios::trunc)
        << bytes.substr(0, split);
    std::ofstream(profile + "panacea.dat", std::ios::binary | std::ios::trunc)
        << (split == std::string::npos ? std::string() : bytes.substr(split + 13));
    try {
        Readers::TTBFolderTree* tree = new Readers::TTBFolderTree(profile);
        tree->AddRef();
        for (std::int32_t i = 0; i < tree->GetRootFolderCount(); ++i) {
            volatile std::size_t length = tree->GetRootFolder(i)->GetPath().size();
            (void)length;
        }
        tree->FindFolder("Local Folders\\Work\\Projects");
        tree->Release();
    } catch (const std::exception&) {
        // A profile the reader refuses: an answer like any other.
    }
    return 0;
}
