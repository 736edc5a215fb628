// Charset and language detection of plain text, and the two byte filters for text whose
// charset is unsettled.
#include <algorithm>

#include "ClassData.h"
#include "TextSupport.h"
#include "VrelDetection/CharsetLanguageDetection.h"
#include "VrelFile/MemoryBuffer.h"

namespace VrelDetection {
namespace {

using namespace VrelDetectionImpl;

// The plain-text language functions read at most this much of a buffer: the classifier looks at
// 65,536 bytes of text, and blanks collapse, so more is never needed in practice.
constexpr unsigned kMaxLanguageBytes = 1 << 20;

// Expects a byte value from 0 to 255. A byte held in a signed char would arrive negative and count
// as low, which is why the filters read into unsigned char.
bool IsHigh(int byte) {
    return byte >= 0x80;
}

// Output begins at the start of `out` and overwrites what is there. Only positions move; nothing
// here shortens `out`.
void RewindBoth(Vrel::BinaryStreamBuf& in, Vrel::BinaryStreamBuf& out) {
    Rewind(in);
    out.SeekP(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    out.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
}

}  // namespace

// Works from the start of the buffer wherever its read position was. On DETECTION_NO_DATA the
// charset argument keeps its old value.
DetectionResult CharsetLanguageDetection::DetectCharset(Vrel::BinaryStreamBuf& buffer,
                                                        Vrel::CHARSET& charset, unsigned maxBytes) {
    Rewind(buffer);
    if (buffer.Size() == 0) {
        return DETECTION_NO_DATA;
    }
    const CharsetAnswer answer = ClassifyCharset(buffer, maxBytes);
    // A best guess that is not sure is withheld, and the call still returns DETECTION_OK. Callers
    // have to test for CHARSET_UNSURE as well.
    charset = answer.sure ? answer.charset : Vrel::CHARSET_UNSURE;
    return DETECTION_OK;
}

DetectionResult CharsetLanguageDetection::DetectLanguageFromRawText(Vrel::BinaryStreamBuf& buffer,
                                                                    Vrel::CHARSET charset,
                                                                    Vrel::LANGUAGE& language,
                                                                    unsigned maxBytes) {
    Rewind(buffer);
    if (buffer.Size() == 0) {
        return DETECTION_NO_DATA;
    }
    const std::string bytes = ReadBytes(buffer, kMaxLanguageBytes);
    // The last argument is true for UTF-8, so such bytes skip the conversion and are only cleaned
    // up.
    const std::string text = MakeLanguageText(bytes, charset, charset == Vrel::CHARSET_UTF8);
    language = ClassifyLanguageText(text, maxBytes).language;
    return DETECTION_OK;
}

// Works like the shorter overload but also reports the two best candidates. They are filled in
// when the classifier is not sure; with a sure answer, `first` and `second` receive the defaults
// of LanguageResult.
DetectionResult CharsetLanguageDetection::DetectLanguageFromRawText(
    Vrel::BinaryStreamBuf& buffer, Vrel::CHARSET charset, Vrel::LANGUAGE& language,
    Vrel::LANGUAGE& first, float& firstScore, Vrel::LANGUAGE& second, float& secondScore,
    unsigned maxBytes) {
    Rewind(buffer);
    if (buffer.Size() == 0) {
        return DETECTION_NO_DATA;
    }
    const std::string bytes = ReadBytes(buffer, kMaxExaminedBytes);
    const std::string text = MakeLanguageText(bytes, charset, charset == Vrel::CHARSET_UTF8);
    const LanguageResult result = ClassifyLanguageText(text, maxBytes);
    language = result.language;
    first = result.first;
    second = result.second;
    // When no text is left after the clean-up the classifier does not run, and the score arguments
    // keep the caller's values.
    if (result.ran) {
        firstScore = result.firstScore;
        secondScore = result.secondScore;
    }
    return DETECTION_OK;
}

DetectionResult CharsetLanguageDetection::DetectCharsetAndLanguageFromRawText(
    Vrel::BinaryStreamBuf& buffer, Vrel::CHARSET& charset, Vrel::LANGUAGE& language,
    unsigned maxBytes) {
    if (buffer.Size() == 0) {
        return DETECTION_NO_DATA;
    }
    Rewind(buffer);
    // The bytes are read once, so that charset and language are judged on the same window.
    const std::string window = ReadBytes(buffer, kMaxExaminedBytes);
    VrelFile::StaticMemoryBuffer w(window.data(), static_cast<unsigned>(window.size()));
    const CharsetAnswer answer = ClassifyCharset(w, maxBytes);
    std::string text;
    // Without a usable charset the text cannot be converted as it stands, so it is first reduced
    // to its low bytes. A sure but unsupported charset takes the stricter junk filter, an unsure
    // one loses just its high bytes.
    if (answer.charset == Vrel::CHARSET_UNSUPPORTED || !answer.sure) {
        // The lower bound of 1 avoids asking for a buffer of size zero when the window is empty.
        VrelFile::MemoryBuffer filtered(
            std::max<unsigned>(1, static_cast<unsigned>(window.size())));
        if (answer.sure) {
            CleanStreamFromJunkCharset(w, filtered);
        } else {
            CleanStreamFromNonUSASCII(w, filtered);
        }
        Rewind(filtered);
        // Both filters write only bytes below 0x80, which CP1252 shares with ASCII, so this
        // charset suits either result.
        text = MakeLanguageText(ReadBytes(filtered, filtered.Size()), Vrel::CHARSET_CP1252, false);
    } else {
        // Passing false sends even UTF-8 text through Convert, unlike in
        // DetectLanguageFromRawText.
        text = MakeLanguageText(window, answer.charset, false);
    }
    charset = answer.sure ? answer.charset : Vrel::CHARSET_UNSURE;
    language = ClassifyLanguageText(text, maxBytes).language;
    return DETECTION_OK;
}

// Returns the number of bytes dropped: "caf" followed by E9 writes "caf" and returns 1. Low bytes
// keep their order.
unsigned CharsetLanguageDetection::CleanStreamFromNonUSASCII(Vrel::BinaryStreamBuf& in,
                                                             Vrel::BinaryStreamBuf& out) {
    RewindBoth(in, out);
    unsigned dropped = 0;
    unsigned char block[4096];
    unsigned char kept[4096];
    for (;;) {
        const unsigned got = in.Get(block, sizeof block);
        if (got == 0) {
            return dropped;
        }
        unsigned count = 0;
        for (unsigned i = 0; i < got; ++i) {
            if (block[i] < 0x80) {
                kept[count++] = block[i];
            } else {
                ++dropped;
            }
        }
        out.Write(kept, count);
    }
}

// Slides a window of three bytes over the input and removes high bytes together with some low
// neighbours, which may be halves of multi-byte characters. With L for low and H for high, LLL
// writes one byte, LLH writes two, HLL drops one, and HLH and HHH drop all three. So "ab", E9,
// "cd" keeps all four letters, while "a", E9, "bc" loses the a.
unsigned CharsetLanguageDetection::CleanStreamFromJunkCharset(Vrel::BinaryStreamBuf& in,
                                                              Vrel::BinaryStreamBuf& out) {
    RewindBoth(in, out);
    unsigned char block[4096];
    unsigned blockSize = 0;
    unsigned blockIndex = 0;
    unsigned read = 0;
    bool ended = false;
    // The next byte of `in`, or a space once it has ended.
    const auto next = [&]() -> int {
        if (blockIndex == blockSize && !ended) {
            blockSize = in.Get(block, sizeof block);
            blockIndex = 0;
            ended = blockSize == 0;
        }
        if (ended) {
            return ' ';
        }
        ++read;
        return block[blockIndex++];
    };
    // Refills the block without consuming a byte. The loop needs this test because the space that
    // next returns at the end looks like real input.
    const auto remains = [&]() {
        if (blockIndex == blockSize && !ended) {
            blockSize = in.Get(block, sizeof block);
            blockIndex = 0;
            ended = blockSize == 0;
        }
        return !ended;
    };
    std::string pending;
    unsigned written = 0;
    // Collects output into pieces of 4096 bytes; the remainder waits for the final Write.
    const auto write = [&](int byte) {
        pending.push_back(static_cast<char>(byte));
        ++written;
        if (pending.size() == 4096) {
            out.Write(pending.data(), 4096);
            pending.clear();
        }
    };
    int a = next();
    int b = next();
    int c = next();
    while (remains()) {
        if (!IsHigh(a) && !IsHigh(b) && !IsHigh(c)) {
            write(a);
            a = b;
            b = c;
            c = next();
        } else if (!IsHigh(a) && !IsHigh(b)) {
            write(a);
            write(b);
            // The high byte stays in the window as `a`, so the bytes after it decide what is
            // dropped along with it.
            a = c;
            b = next();
            c = next();
        } else if (!IsHigh(a) || (IsHigh(b) && !IsHigh(c))) {
            // (L, H, any) and (H, H, L) drop two.
            a = c;
            b = next();
            c = next();
        } else if (!IsHigh(b) && !IsHigh(c)) {
            a = b;
            b = c;
            c = next();
        } else {
            a = next();
            b = next();
            c = next();
        }
    }
    // The loop stops once the input is used up, with three values still undecided in the window.
    // They are settled here.
    if (!IsHigh(a)) {
        if (!IsHigh(b)) {
            write(a);
            write(b);
            if (!IsHigh(c)) {
                write(c);
            }
        } else if (!IsHigh(c)) {
            write(c);
        }
    } else if (!IsHigh(b) && !IsHigh(c)) {
        write(b);
        write(c);
    }
    out.Write(pending.data(), static_cast<unsigned>(pending.size()));
    return read - written;
}

}  // namespace VrelDetection
