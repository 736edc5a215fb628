// The names of the languages and the lookup of a language by its name.
#include <map>
#include <utility>

#include "VrelBase/StringCompare.h"
#include "VrelDetection/CharsetLanguageDetection.h"

namespace VrelDetection {
namespace {

// Maps languages to English names and back through two maps filled from one list. The constructor
// puts each pair into both maps, and Tables builds the single shared object on first use, after
// which it is only read. LanguageName and LanguageID each search one of the maps and have their
// own answer for a miss.
struct LanguageTables {
    std::map<Vrel::LANGUAGE, Vrel::WString> names;
    // Ordered by Vrel::WNoCase, so a name is found when that comparison holds it equal to a key,
    // not only when the text is identical.
    std::map<Vrel::WString, Vrel::LANGUAGE, Vrel::WNoCase> ids;
    // Never filled. It exists so that LanguageName has a lasting string to refer to when a
    // language is not listed.
    Vrel::WString none;

    LanguageTables() {
        static constexpr std::pair<Vrel::LANGUAGE, const char16_t*> kNames[] = {
            {Vrel::LANGUAGE_UNSUPPORTED, u"Unsupported"},
            {Vrel::LANGUAGE_UNSURE, u"Unsure"},
            {Vrel::LANGUAGE_ENGLISH, u"English"},
            {Vrel::LANGUAGE_FRENCH, u"French"},
            {Vrel::LANGUAGE_JAPANESE, u"Japanese"},
            {Vrel::LANGUAGE_GERMAN, u"German"},
            {Vrel::LANGUAGE_SPANISH, u"Spanish"},
            {Vrel::LANGUAGE_KOREAN, u"Korean"},
            {Vrel::LANGUAGE_ITALIAN, u"Italian"},
            {Vrel::LANGUAGE_PORTUGUESE, u"Portuguese"},
            {Vrel::LANGUAGE_DANISH, u"Danish"},
            {Vrel::LANGUAGE_DUTCH, u"Dutch"},
            {Vrel::LANGUAGE_CATALAN, u"Catalan"},
            {Vrel::LANGUAGE_BASQUE, u"Basque"},
            {Vrel::LANGUAGE_FINNISH, u"Finnish"},
            {Vrel::LANGUAGE_NORWEGIAN, u"Norwegian"},
            {Vrel::LANGUAGE_SWEDISH, u"Swedish"},
            {Vrel::LANGUAGE_ICELANDIC, u"Icelandic"},
            {Vrel::LANGUAGE_BULGARIAN, u"Bulgarian"},
            {Vrel::LANGUAGE_RUSSIAN, u"Russian"},
            {Vrel::LANGUAGE_GREEK, u"Greek"},
            {Vrel::LANGUAGE_CHINESE, u"Chinese"},
            {Vrel::LANGUAGE_CROATIAN, u"Croatian"},
            {Vrel::LANGUAGE_CZECH, u"Czech"},
            {Vrel::LANGUAGE_HUNGARIAN, u"Hungarian"},
            {Vrel::LANGUAGE_SERBIAN, u"Serbian"},
            {Vrel::LANGUAGE_POLISH, u"Polish"},
            {Vrel::LANGUAGE_ROMANIAN, u"Romanian"},
            {Vrel::LANGUAGE_ARABIC, u"Arabic"},
            {Vrel::LANGUAGE_HEBREW, u"Hebrew"},
            {Vrel::LANGUAGE_ESPERANTO, u"Esperanto"},
            {Vrel::LANGUAGE_TURKISH, u"Turkish"},
            {Vrel::LANGUAGE_MALAY, u"Malay"},
            {Vrel::LANGUAGE_HINDI, u"Hindi"},
            {Vrel::LANGUAGE_INDONESIAN, u"Indonesian"},
            {Vrel::LANGUAGE_PERSIAN, u"Persian"},
            {Vrel::LANGUAGE_THAI, u"Thai"},
            {Vrel::LANGUAGE_YIDDISH, u"Yiddish"},
        };
        // emplace keeps the first entry, so a language or a name listed twice would silently keep
        // its earlier partner.
        for (const auto& [language, name] : kNames) {
            names.emplace(language, name);
            ids.emplace(name, language);
        }
    }
};

const LanguageTables& Tables() {
    // Initialisation of a local static is thread-safe and the object is const, so readers need no
    // lock.
    static const LanguageTables tables;
    return tables;
}

// Built when the library loads, before any caller can ask.
[[maybe_unused]] const LanguageTables& g_loaded = Tables();

}  // namespace

// The reference stays valid until the statics are destroyed at exit. An unlisted language gets the
// unfilled string, not "Unsupported".
const Vrel::WString& CharsetLanguageDetection::LanguageName(Vrel::LANGUAGE language) {
    const LanguageTables& tables = Tables();
    const auto found = tables.names.find(language);
    if (found == tables.names.end()) {
        return tables.none;
    }
    return found->second;
}

Vrel::LANGUAGE CharsetLanguageDetection::LanguageID(const Vrel::WString& name) {
    const LanguageTables& tables = Tables();
    const auto found = tables.ids.find(name);
    if (found == tables.ids.end()) {
        // The same value as for the name "Unsupported", so a caller cannot tell an unknown name
        // from that one.
        return Vrel::LANGUAGE_UNSUPPORTED;
    }
    return found->second;
}

}  // namespace VrelDetection
