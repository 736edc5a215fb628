// The options that indexing depends on, taken before the options dialog opens and again after
// it closes: when the two differ, the index must follow the new options.
// Any thread (the settings are read afresh at each load).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace App {

class TOptionsSnapshot {
public:
    // Reads the current options.
    void LoadFromConfig();
    // True when the folders (names, exact case and order, with their masks) and every other
    // option are equal.
    bool SameAs(const TOptionsSnapshot& other) const;

    // The indexed folders with their file-type masks (1 music, 2 pictures, 4 videos, 8
    // documents; a folder of several types has the sum), sorted by name.
    std::vector<std::pair<std::string, std::int32_t>> folders;
    std::vector<std::string> excludedFolders;
    // The other options, by their user-setting key, as text.
    std::vector<std::pair<std::int32_t, std::string>> values;
};

}  // namespace App
