// The flat C exports: the caller's COM streams are read into memory buffers and handed to the
// class-level detection functions; every failure becomes a result code.
#include "VrelDetection/DetectionExports.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VrelDetection/CharsetLanguageDetection.h"
#include "VrelDetection/FileDetection.h"
#include "VrelFile/MemoryBuffer.h"

namespace {

using VrelDetection::CharsetLanguageDetection;
using VrelDetection::DetectionResult;

constexpr unsigned kMaxBytes = 65536;
constexpr unsigned kPiece = 4096;

// Holds the IStream of a caller's object and releases it.
class StreamRef {
public:
    explicit StreamRef(platform::IUnknown* object) {
        void* stream = nullptr;
        if (object != nullptr &&
            platform::Succeeded(object->QueryInterface(platform::IID_IStream, &stream)) &&
            stream != nullptr) {
            m_stream = static_cast<platform::IStream*>(stream);
        }
    }
    ~StreamRef() {
        if (m_stream != nullptr) {
            m_stream->Release();
        }
    }
    StreamRef(const StreamRef&) = delete;
    StreamRef& operator=(const StreamRef&) = delete;

    platform::IStream* operator->() const { return m_stream; }
    explicit operator bool() const { return m_stream != nullptr; }

private:
    platform::IStream* m_stream = nullptr;
};

// The most a whole-stream export holds in memory; the memory buffers count in 32 bits.
constexpr std::uint64_t kMaxWholeStream = std::uint64_t{1} << 30;

// Reads up to `limit` bytes in pieces; a failed or empty read ends it. False when the stream
// holds more than `limit` bytes.
bool ReadInto(platform::IStream& stream, VrelFile::MemoryBuffer& buffer, std::uint64_t limit) {
    unsigned char piece[kPiece];
    std::uint64_t total = 0;
    for (;;) {
        std::uint32_t read = 0;
        if (!platform::Succeeded(stream.Read(piece, kPiece, &read)) || read == 0) {
            return true;
        }
        read = std::min<std::uint32_t>(read, kPiece);
        if (total + read > limit) {
            buffer.Write(piece, static_cast<unsigned>(limit - total));
            return false;
        }
        buffer.Write(piece, read);
        total += read;
        if (total == limit) {
            return true;
        }
    }
}

// The reading steps that the five charset and language exports share.
template <class Detect>
std::int32_t ReadAndDetect(platform::IUnknown* object, bool webPage, Detect detect) {
    try {
        StreamRef stream(object);
        if (!stream) {
            return VrelDetection::DETECTION_NO_STREAM;
        }
        platform::STATSTG stat{};
        const platform::HRESULT statResult = stream->Stat(&stat, platform::STATFLAG_NONAME);
        std::uint64_t start = 0;
        stream->Seek(0, platform::STREAM_SEEK_SET, &start);
        if (!platform::Succeeded(statResult)) {
            return VrelDetection::DETECTION_NO_STREAM;
        }
        // A page's count leaves out three bytes, in unsigned arithmetic as the callers rely on.
        const std::uint64_t size = webPage ? stat.cbSize - 3 : stat.cbSize;
        const auto count = static_cast<unsigned>(std::min<std::uint64_t>(size, kMaxBytes));
        if (count == 0) {
            return VrelDetection::DETECTION_NO_DATA;
        }
        VrelFile::MemoryBuffer buffer(count);
        ReadInto(*stream.operator->(), buffer, count);
        return detect(buffer);
    } catch (...) {
        return VrelDetection::DETECTION_EXCEPTION;
    }
}

// Converts what get(buffer, count) delivers (fewer than count bytes only at the end) through
// put(bytes, count) (false: the conversion stops) block by block; an incomplete sequence at a
// block's end is carried into the next block, and one left at the end of the input is dropped.
// False when put refused.
template <class Get, class Put>
bool ConvertBlocks(Vrel::CHARSET from, Vrel::CHARSET to, Get get, Put put) {
    const VrelCharset::Conv::ConversionFunction direct =
        VrelCharset::Conv::FastConversionFunction(from, to);
    const VrelCharset::Conv::ConversionClass chain(from, to);
    std::vector<unsigned char> block(2 * kPiece);
    unsigned char produced[kPiece];
    std::uint32_t carried = 0;
    bool first = true;
    for (;;) {
        const std::uint32_t room = static_cast<std::uint32_t>(block.size()) - carried;
        const unsigned got = get(block.data() + carried, std::min<std::uint32_t>(kPiece, room));
        if (got == 0) {
            return true;
        }
        const std::uint32_t length = carried + got;
        std::uint32_t position = 0;
        while (position < length) {
            std::uint32_t used = 0;
            std::uint32_t written = 0;
            if (direct != nullptr) {
                direct(block.data() + position, length - position, used, produced, kPiece, written,
                       false, false);
            } else {
                chain(block.data() + position, length - position, used, produced, kPiece, written,
                      false, false);
            }
            // One byte-order mark for the whole conversion.
            const std::uint32_t skip =
                first ? 0 : VrelCharset::Conv::RepeatedMarkBytes(to, produced, written);
            first = first && written == 0;
            if (written > skip && !put(produced + skip, written - skip)) {
                return false;
            }
            if (used == 0) {
                break;
            }
            position += used;
        }
        carried = length - position;
        std::memmove(block.data(), block.data() + position, carried);
        if (carried == block.size()) {
            // Nothing of a whole block could be converted: drop it rather than stall.
            carried = 0;
        }
    }
}

void ConvertBuffers(Vrel::CHARSET from, Vrel::CHARSET to, Vrel::BinaryStreamBuf& in,
                    Vrel::BinaryStreamBuf& out) {
    ConvertBlocks(
        from, to, [&](unsigned char* data, unsigned count) { return in.Get(data, count); },
        [&](const unsigned char* data, std::uint32_t count) {
            out.Write(data, count);
            return true;
        });
}

// Reads a caller's stream as a memory buffer's Get does: count bytes unless the stream ends
// (or fails) first; at most limit bytes in all, and whether the stream held more.
class StreamReader {
public:
    StreamReader(platform::IStream& stream, std::uint64_t limit)
        : m_stream(stream), m_limit(limit) {}
    unsigned Get(unsigned char* data, unsigned count) {
        unsigned total = 0;
        while (total < count && !m_ended) {
            std::uint32_t read = 0;
            if (!platform::Succeeded(m_stream.Read(data + total, count - total, &read)) ||
                read == 0) {
                m_ended = true;
                break;
            }
            read = std::min<std::uint32_t>(read, count - total);
            if (m_read + read > m_limit) {
                read = static_cast<std::uint32_t>(m_limit - m_read);
                m_ended = true;
                m_overLimit = true;
            }
            m_read += read;
            total += read;
        }
        return total;
    }
    bool OverLimit() const { return m_overLimit; }

private:
    platform::IStream& m_stream;
    std::uint64_t m_limit;
    std::uint64_t m_read = 0;
    bool m_ended = false;
    bool m_overLimit = false;
};

}  // namespace

extern "C" {

std::int32_t DetectCharset(platform::IUnknown* stream, Vrel::CHARSET* charset) {
    if (stream == nullptr || charset == nullptr) {
        return VrelDetection::DETECTION_NULL_POINTER;
    }
    return ReadAndDetect(stream, false, [&](Vrel::BinaryStreamBuf& buffer) {
        return CharsetLanguageDetection::DetectCharset(buffer, *charset, kMaxBytes);
    });
}

std::int32_t DetectCharsetFromWebPage(platform::IUnknown* stream, Vrel::CHARSET* charset) {
    if (stream == nullptr || charset == nullptr) {
        return VrelDetection::DETECTION_NULL_POINTER;
    }
    return ReadAndDetect(stream, true, [&](Vrel::BinaryStreamBuf& buffer) {
        return CharsetLanguageDetection::DetectCharsetFromWebPage(buffer, *charset, kMaxBytes);
    });
}

std::int32_t DetectLanguageFromRawText(platform::IUnknown* stream, Vrel::CHARSET charset,
                                       Vrel::LANGUAGE* language) {
    if (stream == nullptr || language == nullptr) {
        return VrelDetection::DETECTION_NULL_POINTER;
    }
    return ReadAndDetect(stream, false, [&](Vrel::BinaryStreamBuf& buffer) {
        return CharsetLanguageDetection::DetectLanguageFromRawText(buffer, charset, *language,
                                                                   kMaxBytes);
    });
}

std::int32_t DetectCharsetAndLanguageFromRawText(platform::IUnknown* stream, Vrel::CHARSET* charset,
                                                 Vrel::LANGUAGE* language) {
    if (stream == nullptr || charset == nullptr || language == nullptr) {
        return VrelDetection::DETECTION_NULL_POINTER;
    }
    return ReadAndDetect(stream, false, [&](Vrel::BinaryStreamBuf& buffer) {
        return CharsetLanguageDetection::DetectCharsetAndLanguageFromRawText(buffer, *charset,
                                                                             *language, kMaxBytes);
    });
}

std::int32_t DetectCharsetAndLanguageFromWebPage(platform::IUnknown* stream, Vrel::CHARSET* charset,
                                                 Vrel::LANGUAGE* language) {
    if (stream == nullptr || charset == nullptr || language == nullptr) {
        return VrelDetection::DETECTION_NULL_POINTER;
    }
    return ReadAndDetect(stream, true, [&](Vrel::BinaryStreamBuf& buffer) {
        return CharsetLanguageDetection::DetectCharsetAndLanguageFromWebPage(buffer, *charset,
                                                                             *language, kMaxBytes);
    });
}

platform::HRESULT DetectFileType(platform::IUnknown* stream, platform::BSTR* mimeType) {
    if (stream == nullptr || mimeType == nullptr) {
        return platform::E_POINTER;
    }
    *mimeType = nullptr;
    try {
        StreamRef input(stream);
        if (!input) {
            return platform::E_INVALIDARG;
        }
        VrelFile::MemoryBuffer buffer(65536);
        if (!ReadInto(*input.operator->(), buffer, kMaxWholeStream)) {
            return platform::E_FAIL;
        }
        const VrelDetection::FileDetection::FileInfo info =
            VrelDetection::FileDetection::GetType(buffer);
        const Vrel::WString& mime = VrelDetection::FileDetection::MimeType(info.Type);
        if (mime.empty()) {
            return platform::S_FALSE;
        }
        *mimeType = platform::SysAllocString(mime.c_str());
        return *mimeType == nullptr ? platform::E_FAIL : platform::S_OK;
    } catch (...) {
        return platform::E_FAIL;
    }
}

platform::HRESULT ConvertCharsetFromStream(Vrel::CHARSET from, Vrel::CHARSET to,
                                           platform::IUnknown* input, platform::IUnknown* output) {
    if (input == nullptr || output == nullptr) {
        return platform::E_POINTER;
    }
    try {
        if (!VrelCharset::Conv::IsImplemented(from) || !VrelCharset::Conv::IsImplemented(to)) {
            return platform::E_INVALIDARG;
        }
        StreamRef source(input);
        StreamRef target(output);
        if (!source || !target) {
            return platform::E_INVALIDARG;
        }
        // A stream larger than the most that a conversion takes fails before anything is
        // written.
        platform::STATSTG stat{};
        if (platform::Succeeded(source->Stat(&stat, platform::STATFLAG_NONAME)) &&
            stat.cbSize > kMaxWholeStream) {
            return platform::E_FAIL;
        }
        auto write = [&](const unsigned char* data, std::uint32_t count) {
            std::uint32_t written = 0;
            // A refused or short write fails the conversion instead of losing output silently.
            return platform::Succeeded(target->Write(data, count, &written)) && written == count;
        };
        if (VrelCharset::Conv::FastConversionFunction(from, to) == nullptr &&
            to == Vrel::CHARSET_UTF16) {
            VrelFile::MemoryBuffer in(65536);
            if (!ReadInto(*source.operator->(), in, kMaxWholeStream)) {
                return platform::E_FAIL;
            }
            if (in.Size() == 0) {
                return platform::S_FALSE;
            }
            in.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
            // Chunks of the input's size, up to 1 MiB each.
            const unsigned chunk = std::clamp(in.Size(), 1u, 1u << 20);
            VrelFile::MemoryBuffer out(chunk);
            // Through the wide form in whole blocks, so that the writer's byte-order mark
            // comes once, not with every few characters of a chained conversion.
            VrelFile::MemoryBuffer wide(chunk);
            ConvertBuffers(from, Vrel::CHARSET_UCS2LE, in, wide);
            wide.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
            ConvertBuffers(Vrel::CHARSET_UCS2LE, to, wide, out);
            out.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
            unsigned char piece[kPiece];
            for (;;) {
                const unsigned got = out.Get(piece, kPiece);
                if (got == 0) {
                    break;
                }
                if (!write(piece, got)) {
                    return platform::E_FAIL;
                }
            }
            return platform::S_OK;
        }
        // Straight from the caller's stream to the target, a block at a time: a large file is
        // never held whole.
        StreamReader reader(*source.operator->(), kMaxWholeStream);
        bool any = false;
        const bool wrote = ConvertBlocks(
            from, to,
            [&](unsigned char* data, unsigned count) {
                const unsigned got = reader.Get(data, count);
                any = any || got > 0;
                return got;
            },
            write);
        if (!wrote || reader.OverLimit()) {
            return platform::E_FAIL;
        }
        if (!any) {
            return platform::S_FALSE;
        }
        return platform::S_OK;
    } catch (...) {
        return platform::E_FAIL;
    }
}

}  // extern "C"
