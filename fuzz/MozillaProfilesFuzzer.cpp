// libFuzzer target for the readers of the Mozilla-family browsers' profile lists: an input
// that begins with a text byte is a profiles.ini (read as the user's Firefox profile list,
// from a home folder of the target's own with one profile folder in it); one that begins with
// a byte below 9 or from 0x80 on is the Mozilla suite's application registry, read and walked
// whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "readers/MozillaProfiles.h"

namespace {

// A private home folder for the whole run, with ".mozilla/firefox/" and one profile folder.
const std::string& ProfilesFolder() {
    static const std::string folder = [] {
        char home[] = "/tmp/vrel-fuzz-home-XXXXXX";
        if (mkdtemp(home) == nullptr) {
            std::abort();
        }
        setenv("HOME", home, 1);
        const std::string base = std::string(home) + "/.mozilla";
        mkdir(base.c_str(), 0700);
        mkdir((base + "/firefox").c_str(), 0700);
        mkdir((base + "/firefox/abcd.default").c_str(), 0700);
        return base + "/firefox/";
    }();
    return folder;
}

std::size_t Walk(const Readers::TMozillaConfigSection* node, int depth) {
    if (node == nullptr || depth > 100) {
        return 0;
    }
    std::size_t count = node->Name.size() + node->Value.size();
    for (const auto& child : node->Children) {
        count += Walk(child.get(), depth + 1);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const unsigned char first = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    if (!bytes.empty() && (first < 0x09 || first >= 0x80)) {
        Readers::TMozillaRegistry registry;
        registry.LoadFromBytes(bytes);
        volatile std::size_t walked = Walk(registry.Root(), 0);
        (void)walked;
        return 0;
    }
    const std::string ini = ProfilesFolder() + "profiles.ini";
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << bytes;
    for (const auto& [section, lines] : Readers::ReadIniSections(ini)) {
        for (const std::string& line : lines) {
            std::string name;
            std::string value;
            Readers::SplitNameValue(line, name, value);
        }
    }
    Readers::TProfileMap profiles;
    std::string defaultProfile;
    Readers::GetMozillaProfiles(Readers::mbkFirefox, profiles, defaultProfile);
    return 0;
}
