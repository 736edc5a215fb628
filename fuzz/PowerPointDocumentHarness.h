// One fuzz input through the conversion library's flat entry point as a PowerPoint
// presentation, to text and XHTML with the field array; shared by the libFuzzer target and the
// test that replays its committed inputs. Any result code is fine; a crash, a hang or a leak is
// not.
#pragma once

#include "WordDocumentHarness.h"

namespace fuzzharness {

inline platform::HRESULT ConvertPowerPointDocument(const std::uint8_t* data, std::size_t size) {
    return ConvertFuzzDocument(u"application/vnd.ms-powerpoint", data, size);
}

}  // namespace fuzzharness
