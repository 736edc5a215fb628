// Charset and language detection of plain text and web pages, and the names of the languages.
// The tables are built when the library loads and are read-only afterwards; every member may be
// called from any thread.
#pragma once

#include <cstdint>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/WString.h"
#include "VrelCharset/Charset.h"
#include "VrelDetection/Language.h"

namespace VrelDetection {

// The result of the detection functions and of the flat exports.
enum DetectionResult : std::int32_t {
    DETECTION_OK = 0,
    DETECTION_NULL_POINTER = 101,
    DETECTION_NO_STREAM = 102,
    DETECTION_NO_DATA = 103,
    DETECTION_EXCEPTION = 1000,
};

class CharsetLanguageDetection {
public:
    // The name of a language of the table ("English"); the empty text for any other value. The
    // reference stays valid while the library is loaded.
    static const Vrel::WString& LanguageName(Vrel::LANGUAGE language);
    // The language of a name, in any letter case; LANGUAGE_UNSUPPORTED for any other text.
    static Vrel::LANGUAGE LanguageID(const Vrel::WString& name);

    // Each function reads the buffer from its start. A charset or language handed back is the
    // classifier's when it is sure and 0 ("Unsure") when not. DETECTION_NO_DATA for an empty
    // buffer, DETECTION_OK otherwise.
    static DetectionResult DetectCharset(Vrel::BinaryStreamBuf& buffer, Vrel::CHARSET& charset,
                                         unsigned maxBytes);
    // The text is in `charset` (the first 1 MiB of it is read).
    static DetectionResult DetectLanguageFromRawText(Vrel::BinaryStreamBuf& buffer,
                                                     Vrel::CHARSET charset,
                                                     Vrel::LANGUAGE& language, unsigned maxBytes);
    // Also the two best candidates, set when the classifier is not sure, and their scores.
    static DetectionResult DetectLanguageFromRawText(Vrel::BinaryStreamBuf& buffer,
                                                     Vrel::CHARSET charset,
                                                     Vrel::LANGUAGE& language,
                                                     Vrel::LANGUAGE& first, float& firstScore,
                                                     Vrel::LANGUAGE& second, float& secondScore,
                                                     unsigned maxBytes);
    static DetectionResult DetectCharsetAndLanguageFromRawText(Vrel::BinaryStreamBuf& buffer,
                                                               Vrel::CHARSET& charset,
                                                               Vrel::LANGUAGE& language,
                                                               unsigned maxBytes);
    // Web pages: the charset and language of the page's readable text.
    static DetectionResult DetectCharsetFromWebPage(Vrel::BinaryStreamBuf& page,
                                                    Vrel::CHARSET& charset, unsigned maxBytes);
    static DetectionResult DetectCharsetAndLanguageFromWebPage(Vrel::BinaryStreamBuf& page,
                                                               Vrel::CHARSET& charset,
                                                               Vrel::LANGUAGE& language,
                                                               unsigned maxBytes);

    // Copies the bytes below 0x80; returns the count of the others.
    static unsigned CleanStreamFromNonUSASCII(Vrel::BinaryStreamBuf& in,
                                              Vrel::BinaryStreamBuf& out);
    // Drops the high bytes together with ASCII bytes caught between them; returns the bytes
    // read less the bytes written (it pads with spaces, so the count can wrap).
    static unsigned CleanStreamFromJunkCharset(Vrel::BinaryStreamBuf& in,
                                               Vrel::BinaryStreamBuf& out);
};

}  // namespace VrelDetection
