// Steps that the plain-text and web-page detections share: rewinding, reading bytes, turning
// text into the lower-cased UTF-8 form of the language classifier and running it.
#pragma once

#include <string>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelCharset/Charset.h"
#include "VrelDetection/Language.h"

namespace VrelDetectionImpl {

// Drops the look-ahead and moves the reading position to the start.
void Rewind(Vrel::BinaryStreamBuf& buffer);
// Up to `limit` bytes from the buffer's reading position.
std::string ReadBytes(Vrel::BinaryStreamBuf& buffer, unsigned limit);
// Converts between two charsets through the wide form.
std::string Convert(const std::string& bytes, Vrel::CHARSET from, Vrel::CHARSET to);
// Lower-cases UTF-8 text; bytes that start no valid sequence are kept as they are.
std::string LowerUtf8(const std::string& text);
// The language text of bytes in a charset (converted to UTF-8 unless `asUtf8`), cleaned of
// runs of blanks; empty when nothing is left.
std::string MakeLanguageText(const std::string& bytes, Vrel::CHARSET charset, bool asUtf8);

struct LanguageResult {
    Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
    Vrel::LANGUAGE first = Vrel::LANGUAGE_UNSURE;
    Vrel::LANGUAGE second = Vrel::LANGUAGE_UNSURE;
    float firstScore = 0;
    float secondScore = 0;
    bool ran = false;
};
// Lower-cases the text and classifies it; nothing for an empty text.
LanguageResult ClassifyLanguageText(const std::string& text, unsigned maxBytes);

}  // namespace VrelDetectionImpl
