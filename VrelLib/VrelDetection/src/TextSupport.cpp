// Reading, conversion and lower-casing of text for the language classifier.
#include "TextSupport.h"

#include "ClassData.h"
#include "VrelBase/StringUtil.h"
#include "VrelCharset/Unicode.h"
#include "VrelFile/MemoryBuffer.h"

namespace VrelDetectionImpl {
namespace {

// The code point of a valid UTF-8 sequence at `p` and its length, or length 0.
unsigned DecodeUtf8(const unsigned char* p, std::size_t left, std::uint32_t& cp) {
    // Needs at least one byte at `p`. When the result is 0, `cp` may hold a partial value and must
    // not be used.
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    unsigned length = 0;
    std::uint32_t min = 0;
    // C0 and C1 are left out, as they could only start overlong forms. For C3 A9 the lead gives 3,
    // and the loop below makes (3 << 6) | 0x29 = 0xE9.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // is not read past.
    if (left < length) {
        return 0;
    }
    for (unsigned i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 with value 0 below 0x800, and also surrogates and
    // values above 0x10FFFF.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// The inverse of DecodeUtf8: 0xE9 becomes C3 A9. The value is not checked, so it must already be a
// valid code point.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Drops the look-ahead as well as moving the read position. The write position is not touched.
void Rewind(Vrel::BinaryStreamBuf& buffer) {
    buffer.ClearLookAhead();
    buffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
}

// Starts at the current read position, so the callers rewind first.
std::string ReadBytes(Vrel::BinaryStreamBuf& buffer, unsigned limit) {
    std::string bytes;
    buffer.Copy(bytes, limit);
    return bytes;
}

// Goes through UCS-2 in two steps, even when both charsets are the same.
std::string Convert(const std::string& bytes, Vrel::CHARSET from, Vrel::CHARSET to) {
    Vrel::WString wide;
    VrelCharset::Conv::ConvertString(from, Vrel::CHARSET_UCS2LE, bytes, wide);
    std::string out;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, to, wide, out);
    return out;
}

std::string LowerUtf8(const std::string& text) {
    std::string out;
    // Only an estimate, since a lower-case form can take a different number of bytes.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        const unsigned length = DecodeUtf8(bytes + i, text.size() - i, cp);
        if (length == 0) {
            // An invalid byte is copied unchanged and decoding resumes at the very next byte, so
            // one bad byte does not swallow the valid text after it.
            out.push_back(static_cast<char>(bytes[i]));
            ++i;
            continue;
        }
        // Characters beyond the 16-bit range have no case here and stay as they are.
        if (cp <= 0xFFFF) {
            cp = VrelCharset::Unicode::ToLowerCase(static_cast<VrelCharset::Unicode::Char>(cp));
        }
        AppendUtf8(out, cp);
        i += length;
    }
    return out;
}

// With `asUtf8` set, `charset` is ignored and the bytes are taken as UTF-8 without a check.
// LowerUtf8 later tolerates invalid sequences.
std::string MakeLanguageText(const std::string& bytes, Vrel::CHARSET charset, bool asUtf8) {
    const std::string text = asUtf8 ? bytes : Convert(bytes, charset, Vrel::CHARSET_UTF8);
    std::string cleaned;
    Vrel::BeautifyString(text, cleaned, true, true);
    return cleaned;
}

// Empty text returns the default result with `ran` not set here, which tells callers that there
// are no scores.
LanguageResult ClassifyLanguageText(const std::string& text, unsigned maxBytes) {
    LanguageResult result;
    if (text.empty()) {
        return result;
    }
    const std::string lower = LowerUtf8(text);
    VrelFile::StaticMemoryBuffer buffer(lower.data(), static_cast<unsigned>(lower.size()));
    const LanguageAnswer answer = ClassifyLanguage(buffer, maxBytes);
    const ClassData& model = LanguageModel();
    result.ran = true;
    result.firstScore = answer.bestScore;
    result.secondScore = answer.secondScore;
    // A negative index means that no class was chosen. It has to be caught before ClassIds is
    // indexed; the scores are already stored by then.
    if (answer.best < 0) {
        return result;
    }
    const auto best = static_cast<Vrel::LANGUAGE>(model.ClassIds[answer.best]);
    // Either `language` is set, or `first` and `second` are. The other side keeps its defaults, so
    // a caller can tell a firm answer from two candidates.
    if (answer.sure) {
        result.language = best;
    } else {
        result.first = best;
        result.second = static_cast<Vrel::LANGUAGE>(model.ClassIds[answer.second]);
    }
    return result;
}

}  // namespace VrelDetectionImpl
