// Charset names and identifiers, the choice of conversion functions, and the chained converter.
#include "VrelCharset/Charset.h"

#include <map>
#include <utility>

#include "ByteCharsets.h"
#include "VrelBase/StringCompare.h"
#include "WideUnits.h"

namespace VrelCharset::Conv {

namespace {

using namespace Vrel;

// Translates charset identifiers to names and back, and picks the functions that convert between
// charsets by way of little-endian 16-bit units, the wide form. The public lookups share one
// switch that gives a reader and a writer per charset; where it has none, a plain byte copy stands
// in. A caller can ask for a single function covering a whole conversion and gets null when two
// steps are needed. The chained converter then runs reader and writer in turn over a scratch
// buffer, and reports exactly how much input the written output stands for.
const std::pair<CHARSET, const char16_t*> kIdToName[] = {
    {CHARSET_UNSUPPORTED, u"Unsupported"},
    {CHARSET_UNSURE, u"Unsure"},
    {CHARSET_PDF_STANDARD, u"StandardEncoding"},
    {CHARSET_PDF_DOC, u"PDFDocEncoding"},
    {CHARSET_PDF_WINANSI, u"WinAnsiEncoding"},
    {CHARSET_IBM437, u"IBM437"},
    {CHARSET_IBM850, u"IBM850"},
    {CHARSET_UCS2, u"UCS2"},
    {CHARSET_UCS2LE, u"UCS2LE"},
    {CHARSET_UCS2BE, u"UCS2BE"},
    {CHARSET_UCS4, u"UCS4"},
    {CHARSET_CP1250, u"CP1250"},
    {CHARSET_CP1252, u"CP1252"},
    {CHARSET_MAC, u"MAC"},
    {CHARSET_US_ASCII, u"US-ASCII"},
    {CHARSET_ISO_8859_1, u"ISO-8859-1"},
    {CHARSET_ISO_8859_2, u"ISO-8859-2"},
    {CHARSET_UTF8, u"UTF-8"},
    {CHARSET_UTF16, u"UTF-16"},
};

// Not the inverse of kIdToName: several spellings share an identifier, and UCS2 leads to
// CHARSET_UCS2LE, so the name of CHARSET_UCS2 does not lead back to it. Unsupported and Unsure
// have no row here.
const std::pair<const char16_t*, CHARSET> kNameToId[] = {
    {u"StandardEncoding", CHARSET_PDF_STANDARD},
    {u"PDFDocEncoding", CHARSET_PDF_DOC},
    {u"WinAnsiEncoding", CHARSET_PDF_WINANSI},
    {u"IBM437", CHARSET_IBM437},
    {u"IBM850", CHARSET_IBM850},
    {u"UCS2", CHARSET_UCS2LE},
    {u"UNICODE", CHARSET_UCS2LE},
    {u"UCS2LE", CHARSET_UCS2LE},
    {u"UCS-2LE", CHARSET_UCS2LE},
    {u"UCS2-LE", CHARSET_UCS2LE},
    {u"UCS2BE", CHARSET_UCS2BE},
    {u"UCS-2BE", CHARSET_UCS2BE},
    {u"UCS2-BE", CHARSET_UCS2BE},
    {u"UCS4", CHARSET_UCS4},
    {u"CP1250", CHARSET_CP1250},
    {u"CP1252", CHARSET_CP1252},
    {u"WINDOWS-1252", CHARSET_CP1252},
    {u"MAC", CHARSET_MAC},
    {u"MacRomanEncoding", CHARSET_MAC},
    {u"US-ASCII", CHARSET_US_ASCII},
    {u"ISO-8859-1", CHARSET_ISO_8859_1},
    {u"Latin-1", CHARSET_ISO_8859_1},
    {u"Latin 1", CHARSET_ISO_8859_1},
    {u"ISO Latin-1", CHARSET_ISO_8859_1},
    {u"ISO Latin 1", CHARSET_ISO_8859_1},
    {u"ISO-8559-1", CHARSET_ISO_8859_1},
    {u"ISO-8859-2", CHARSET_ISO_8859_2},
    {u"UTF-8", CHARSET_UTF8},
    {u"UTF8", CHARSET_UTF8},
    {u"UTF-16", CHARSET_UTF16},
};

// Built when the library loads and read-only afterwards.
const std::map<CHARSET, WString> g_names(std::begin(kIdToName), std::end(kIdToName));
// Names that WNoCase holds equal share one entry, and the first row in the table wins.
const std::map<WString, CHARSET, WNoCase> g_ids(std::begin(kNameToId), std::end(kNameToId));

// The two halves of a conversion. ConvertersOf fills both or neither, and IsImplemented relies on
// that.
struct Converters {
    ConversionFunction toWide;
    ConversionFunction fromWide;
};

template <CHARSET Charset>
constexpr Converters kBytes = {detail::ReadBytes<Charset>, detail::WriteBytes<Charset>};

// Null members for a charset without converters.
Converters ConvertersOf(CHARSET charset) {
    // The charset is a template argument of kBytes and must be a constant, hence one case per
    // charset. A new charset needs a case here as well as its names, and a look at IsWCCS.
    switch (charset) {
        case CHARSET_PDF_STANDARD:
            return kBytes<CHARSET_PDF_STANDARD>;
        case CHARSET_PDF_DOC:
            return kBytes<CHARSET_PDF_DOC>;
        case CHARSET_PDF_WINANSI:
            return kBytes<CHARSET_PDF_WINANSI>;
        case CHARSET_IBM437:
            return kBytes<CHARSET_IBM437>;
        case CHARSET_IBM850:
            return kBytes<CHARSET_IBM850>;
        case CHARSET_CP1250:
            return kBytes<CHARSET_CP1250>;
        case CHARSET_CP1252:
            return kBytes<CHARSET_CP1252>;
        case CHARSET_MAC:
            return kBytes<CHARSET_MAC>;
        case CHARSET_US_ASCII:
            return kBytes<CHARSET_US_ASCII>;
        case CHARSET_ISO_8859_1:
            return kBytes<CHARSET_ISO_8859_1>;
        case CHARSET_ISO_8859_2:
            return kBytes<CHARSET_ISO_8859_2>;
        // This form obeys byte-order marks when read; CHARSET_UCS2BE treats them as ordinary
        // units.
        case CHARSET_UCS2:
            return {detail::ReadUcs2, detail::WriteUcs2};
        case CHARSET_UCS2LE:
            return {detail::ReadUcs2Le, detail::WriteUcs2Le};
        case CHARSET_UCS2BE:
            return {detail::ReadUcs2Be, detail::WriteUcs2Be};
        case CHARSET_UCS4:
            return {detail::ReadUcs4, detail::WriteUcs4};
        case CHARSET_UTF8:
            return {detail::ReadUtf8, detail::WriteUtf8};
        case CHARSET_UTF16:
            return {detail::ReadUtf16, detail::WriteUtf16};
        default:
            return {nullptr, nullptr};
    }
}

}  // namespace

// The reference points into g_names or to one shared empty string, so it outlives the call. A
// charset without a row gives the empty string.
const WString& CharsetName(CHARSET charset) {
    static const WString empty;
    const auto it = g_names.find(charset);
    return it != g_names.end() ? it->second : empty;
}

// An unknown name gives CHARSET_UNSUPPORTED, which is therefore the value to test for failure.
CHARSET CharsetID(const WString& name) {
    const auto it = g_ids.find(name);
    return it != g_ids.end() ? it->second : CHARSET_UNSUPPORTED;
}

bool IsImplemented(CHARSET charset) {
    return ConvertersOf(charset).toWide != nullptr;
}

bool IsWCCS(CHARSET charset) {
    switch (charset) {
        case CHARSET_PDF_STANDARD:
        case CHARSET_PDF_DOC:
        case CHARSET_PDF_WINANSI:
        case CHARSET_IBM437:
        case CHARSET_IBM850:
        case CHARSET_CP1250:
        case CHARSET_CP1252:
        case CHARSET_MAC:
        case CHARSET_US_ASCII:
        case CHARSET_ISO_8859_1:
        case CHARSET_ISO_8859_2:
        case CHARSET_UTF8:
        case CHARSET_UTF16:
            return false;
        // Covers the UCS forms, but also CHARSET_UNSUPPORTED and CHARSET_UNSURE. A new byte
        // charset must join the list above or it will be reported as wide.
        default:
            return true;
    }
}

// Never returns null: a charset without converters gets CopyBytes and its bytes pass through
// unchanged. Ask IsImplemented first where that difference matters.
ConversionFunction MbToWcConversionFunction(CHARSET charset) {
    const ConversionFunction function = ConvertersOf(charset).toWide;
    return function != nullptr ? function : detail::CopyBytes;
}

ConversionFunction WcToMbConversionFunction(CHARSET charset) {
    const ConversionFunction function = ConvertersOf(charset).fromWide;
    return function != nullptr ? function : detail::CopyBytes;
}

ConversionFunction FastConversionFunction(CHARSET from, CHARSET to) {
    // Tested first, so equal charsets get a plain copy that does not check or repair the data.
    if (from == to) {
        return detail::CopyBytes;
    }
    // UCS2LE is the wide form itself, so one half of the chain does the whole conversion.
    if (from == CHARSET_UCS2LE) {
        return WcToMbConversionFunction(to);
    }
    if (to == CHARSET_UCS2LE) {
        return MbToWcConversionFunction(from);
    }
    if (from == CHARSET_CP1252 && to == CHARSET_UTF8) {
        return detail::Cp1252ToUtf8;
    }
    // No single function does it, as for UTF-8 to CP1252; a ConversionClass built from both
    // charsets covers such pairs.
    return nullptr;
}

ConversionClass::ConversionClass()
    : m_toWide(detail::CopyBytes), m_fromWide(detail::CopyBytes), m_scratch() {}

ConversionClass::ConversionClass(CHARSET from, CHARSET to)
    : m_toWide(MbToWcConversionFunction(from)),
      m_fromWide(WcToMbConversionFunction(to)),
      m_scratch() {}

// Each pass reads a piece of input into m_scratch and writes it out from there. The method is
// const yet changes m_scratch, so two threads must not use one object at the same time.
void ConversionClass::operator()(const unsigned char* in, std::uint32_t inLength,
                                 std::uint32_t& inUsed, unsigned char* out, std::uint32_t outLength,
                                 std::uint32_t& outWritten, bool useCharacterMapping,
                                 bool singleCharacter) const {
    // Both counters serve as offsets into the buffers, so they must be zero before the first pass.
    inUsed = 0;
    outWritten = 0;
    while (inUsed < inLength && outWritten < outLength) {
        std::uint32_t chunkInput = 0;
        std::uint32_t chunk = 0;
        m_toWide(in + inUsed, inLength - inUsed, chunkInput, m_scratch, kScratchBytes, chunk,
                 useCharacterMapping, singleCharacter);
        std::uint32_t consumed = 0;
        std::uint32_t written = 0;
        // A reader can use input and yield nothing, as UTF-16 input of just FE FF does: chunkInput
        // is 2 and chunk is 0. The writer is skipped and the mark still counts as used.
        if (chunk > 0) {
            m_fromWide(m_scratch, chunk, consumed, out + outWritten, outLength - outWritten,
                       written, useCharacterMapping, singleCharacter);
        }
        // No progress is possible: the input ends inside a character, or the output has no room
        // for the next one. Without this exit the loop would repeat the same pass for ever.
        if (chunkInput == 0 || (chunk > 0 && consumed == 0)) {
            break;
        }
        // Whether the writer stopped between the two units of a pair.
        const auto insidePair = [&] {
            return consumed >= 2 && consumed + 2 <= chunk &&
                   detail::IsHighSurrogate(detail::ReadUnit(m_scratch + consumed - 2)) &&
                   detail::IsLowSurrogate(detail::ReadUnit(m_scratch + consumed));
        };
        // Some writers take one unit per character. For F0 9F 98 80 from UTF-8 to UCS2BE the
        // scratch holds D83D DE00 and WriteUcs2Be stops after D83D, with consumed 2 of 4.
        if (singleCharacter && insidePair()) {
            // A pair is one character: both of its units are written, room permitting.
            std::uint32_t pairConsumed = 0;
            std::uint32_t pairWritten = 0;
            // Writes over the first attempt from the same output position. The flag is false so
            // the writer goes on past the high unit, while the length of consumed + 2 keeps it
            // within this character.
            m_fromWide(m_scratch, consumed + 2, pairConsumed, out + outWritten,
                       outLength - outWritten, pairWritten, useCharacterMapping, false);
            // If the pair did not fit, the first counts stand and the block below takes the high
            // unit back.
            if (pairConsumed == consumed + 2) {
                consumed = pairConsumed;
                written = pairWritten;
            }
        }
        if (consumed < chunk) {
            // The output filled up: count only the input of the units that went out. A pair is
            // one character of the input, so a writer that stopped between its two units has
            // its high unit taken back: the prefix without it is written again (the same bytes)
            // to learn its length, and the caller resumes at the pair.
            if (insidePair()) {
                consumed -= 2;
                written = 0;
                if (consumed > 0) {
                    std::uint32_t again = 0;
                    m_fromWide(m_scratch, consumed, again, out + outWritten, outLength - outWritten,
                               written, useCharacterMapping, singleCharacter);
                }
            }
            std::uint32_t partInput = 0;
            std::uint32_t partUnits = 0;
            // Reads the same input again with the output limited to the units that went out, which
            // gives the input length behind them. With C3 A9 E2 82 AC in and only the first
            // character written, consumed is 2 and partInput becomes 2. When nothing went out,
            // both counts stay as they were.
            if (consumed > 0) {
                m_toWide(in + inUsed, inLength - inUsed, partInput, m_scratch, consumed, partUnits,
                         useCharacterMapping, singleCharacter);
            }
            inUsed += partInput;
            outWritten += written;
            break;
        }
        // The whole chunk was written, so the reader's own count of input is exact.
        inUsed += chunkInput;
        outWritten += written;
        if (singleCharacter) {
            break;
        }
    }
}

}  // namespace VrelCharset::Conv
