// Why a document gave no text, as the conversion library's result tells it, and the words
// that say so. Pure data and one pure function: any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Readers {

enum class TConversionFailure : std::uint8_t {
    kNone,         // converted
    kOther,        // the libraries missing, a step failed, stopped, too slow
    kEncrypted,    // protected by a password
    kDamaged,      // truncated or damaged
    kUnsupported,  // a format, version or character set that the converters do not read
};

// What it means for the document, after "The document ": "is encrypted (protected by a
// password)", "is damaged or incomplete", ...; empty for kNone.
std::string ConversionFailureText(TConversionFailure failure);

}  // namespace Readers
