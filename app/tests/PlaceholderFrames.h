// Stand-in frames for the tests of the main window that need categories without the search
// frames over an index: each index category gets a frame whose files tab lists what the test's
// search gives, the others list nothing. OffscreenWindowTest installs them for every test.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/SearchFrames.h"

namespace App::testing {

// Where the stand-in files frame searches: the documents whose words match the query, up to
// limit, as (location, title) pairs.
using TIndexSearch = std::function<std::vector<std::pair<std::string, std::string>>(
    const std::string& query, std::size_t limit)>;
void SetPlaceholderIndexSearch(TIndexSearch search);

// Installs the stand-in frames as the frame factory (SetSearchFrameFactory).
void InstallPlaceholderFrames();

}  // namespace App::testing
