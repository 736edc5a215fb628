// Charset and language detection of plain text and web pages, and the names of the languages.
// The tables are built when the library loads and are read-only afterwards; every member may be
// called from any thread.
#pragma once

#include "VrelBase/WString.h"
#include "VrelDetection/Language.h"

namespace VrelDetection {

class CharsetLanguageDetection {
public:
    // The name of a language of the table ("English"); the empty text for any other value. The
    // reference stays valid while the library is loaded.
    static const Vrel::WString& LanguageName(Vrel::LANGUAGE language);
    // The language of a name, in any letter case; LANGUAGE_UNSUPPORTED for any other text.
    static Vrel::LANGUAGE LanguageID(const Vrel::WString& name);
};

}  // namespace VrelDetection
