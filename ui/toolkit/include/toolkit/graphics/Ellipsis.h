// Where a text too wide for its room is cut and "..." shown: not at all, at its end, or in the
// middle of a path so that its file name stays in sight (labels; a combo box cuts a path at its
// end too).
#pragma once

#include <cstdint>

namespace toolkit {

enum class TEllipsis : std::uint8_t { elNone, elEnd, elPath };

}  // namespace toolkit
