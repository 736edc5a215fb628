// The structure listing of a presentation, written instead of its conversion when the caller
// asks for it: the persist table, then one line per record of the document stream, containers
// indented, atoms with a preview of their bytes and a hexadecimal dump.
#include <algorithm>
#include <cstdio>

#include "HTMLStyleSheet.h"
#include "VrelCharset/Charset.h"
#include "powerpoint/PPTDocument.h"

namespace DudovOduvuzaruvNS {

namespace {

// Deeper containers are listed as one line without their children.
constexpr unsigned kMaxDumpDepth = 64;

void Write(OutputDevice& device, const Vrel::WString& text) {
    ConverterString run(text);
    device.WriteString(run, Vrel::WString(), Vrel::WString());
}

// Widens byte by byte, which suits only the ASCII text of numbers it gets here; the preview of a
// record goes through ConvertString instead.
Vrel::WString Wide(const std::string& text) {
    return Vrel::WString(text.begin(), text.end());
}

}  // namespace

// The sign comes from the low half alone: 0xFFFFFFFF is written as -1 in decimal and as ffffffff
// in hexadecimal. `width` is a minimum, so a longer number is kept whole; 255 in hexadecimal with
// width 8 and blanks gives six blanks and ff.
Vrel::WString PPTDocument::FormatNumber(std::uint64_t value, bool decimal, unsigned width,
                                        char16_t fill) {
    const std::uint32_t low = static_cast<std::uint32_t>(value);
    char digits[16];
    if (decimal) {
        std::snprintf(digits, sizeof digits, "%d", static_cast<std::int32_t>(low));
    } else {
        std::snprintf(digits, sizeof digits, "%x", low);
    }
    const Vrel::WString number = Wide(digits);
    Vrel::WString out;
    if (number.size() < width) {
        out.assign(width - number.size(), fill);
    }
    return out + number;
}

// Needs the stream attached and the persist table read, since DumpRecords picks the top-level
// records by that table.
void PPTDocument::WriteDump(const Vrel::WString& uri, OutputDevice& device) {
    OutputDevice::StartDocumentParams start;
    start.title = Vrel::WString();
    start.positionedText = true;
    start.xFactor = 0.167f;
    start.yFactor = 0.167f;
    start.classes.push_back(HTMLStyleSheet::CSS_PPT_DOCUMENT);
    device.StartDocument(start);
    device.StartPage(OutputDevice::DEFAULT_START_PAGE_PARAMS);
    Write(device, uri + u"\r\n\r\n");
    Write(device, u"References :\r\n");
    for (const auto& [id, offset] : m_persist) {
        Write(device, FormatNumber(id, true, 7, u' ') + u": " +
                          FormatNumber(offset, true, 10, u' ') + u"\r\n");
    }
    Write(device, u"\r\nStructure :\r\n");
    // One buffer serves all levels of the recursion; it only grows, up to the largest atom body
    // met.
    std::vector<std::uint8_t> scratch;
    DumpRecords(device, m_stream->Size(), 0, 0, scratch);
    device.EndPage();
    device.EndDocument();
}

void PPTDocument::DumpRecords(OutputDevice& device, std::uint64_t length, unsigned depth,
                              std::uint64_t start, std::vector<std::uint8_t>& scratch) {
    // At the top level only records whose offset the persist table names are listed. Deeper levels
    // leave the set empty and list every record.
    std::set<std::uint32_t> named;
    if (depth == 0) {
        for (const auto& entry : m_persist) {
            named.insert(entry.second);
        }
    }
    const std::uint64_t size = m_stream->Size();
    std::uint64_t consumed = 0;
    // Stops when fewer than 8 bytes are left for a header, which also keeps `at` within 32 bits
    // for the casts below.
    while (consumed < length && start + consumed + 8 <= size) {
        const std::uint64_t at = start + consumed;
        // Each round seeks anew, because listing children or reading a body has moved the stream.
        m_stream->Seek(static_cast<std::uint32_t>(at));
        if (depth == 0 && named.count(static_cast<std::uint32_t>(at)) == 0) {
            consumed += 8 + ReadHeader().length;
            continue;
        }
        std::size_t line = 0;
        auto put = [&](const Vrel::WString& text) {
            line += text.size();
            Write(device, text);
        };
        put(FormatNumber(at, true, 10, u' ') + u": ");
        put(FormatNumber(at, false, 8, u' ') + u": ");
        for (unsigned i = 0; i < depth; ++i) {
            put(u" ");
        }
        const PPTRecordHeader header = ReadHeader();
        consumed += 8;
        put(u"(" + Wide(std::to_string(header.version)) + u"," +
            Wide(std::to_string(header.instance)) + u"," + Wide(std::to_string(header.type)) +
            u"," + Wide(std::to_string(header.length)) + u")");
        // The declared length is cut to what the stream holds: a header at 90 of a 100-byte stream
        // with length 50 leaves a body of 2 bytes.
        const std::uint64_t body =
            std::min<std::uint64_t>(header.length, size - std::min(size, start + consumed));
        if (header.IsContainer()) {
            Write(device, u"\r\n");
            // Bounds the recursion, whose depth is otherwise set by the file.
            if (depth < kMaxDumpDepth) {
                DumpRecords(device, body, depth + 1, start + consumed, scratch);
            }
            // Steps over the declared length however far the listing of the children got.
            consumed += header.length;
        } else if (header.length != 0) {
            // Pads the description to column 50 so that the previews line up. At depth 1,
            // "(0,0,4000,24)" ends at 22 + 1 + 13 = 36 characters and gets 14 blanks.
            if (line < 50) {
                Write(device, Vrel::WString(50 - line, u' '));
            } else if (line > 50) {
                Write(device, u" ");
            }
            // Bytes of an earlier, longer atom may remain behind this body, so the loops below are
            // bounded by `body` and not by the size of the buffer.
            scratch.resize(std::max<std::size_t>(scratch.size(), static_cast<std::size_t>(body)));
            m_stream->Seek(static_cast<std::uint32_t>(start + consumed));
            m_stream->Read(scratch.data(), static_cast<std::uint32_t>(body));
            std::string preview;
            for (std::size_t i = 0; i < std::min<std::uint64_t>(body, 150); ++i) {
                const char c = static_cast<char>(scratch[i]);
                const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                   (c >= '0' && c <= '9') || c == ' ';
                // Control characters and line breaks would upset the columns, so whatever is not a
                // letter, digit or blank becomes a dot.
                preview += plain ? c : '.';
            }
            Vrel::WString text;
            VrelCharset::Conv::ConvertString(Vrel::CHARSET_CP1252, Vrel::CHARSET_UCS2LE, preview,
                                             text);
            Write(device, text);
            // With the 50 columns before it, the preview ends at column 200, and the blank after
            // it makes the bytes start at column 201.
            if (body < 150) {
                Write(device, Vrel::WString(150 - static_cast<std::size_t>(body), u' '));
            }
            Write(device, u" ");
            Vrel::WString dump;
            for (std::size_t i = 0; i < body; ++i) {
                dump += FormatNumber(scratch[i], false, 2, u'0');
                const std::size_t n = i + 1;
                // Leaves before a separator is added, so a body of exactly 100 bytes does not end
                // in an empty continuation line.
                if (n == body) {
                    break;
                }
                // Tested before the tens, since each multiple of 100 is one of 10 too. The 200
                // blanks and the underscore bring the next row under the first.
                if (n % 100 == 0) {
                    dump += u"\r\n" + Vrel::WString(200, u' ') + u"_";
                } else if (n % 10 == 0) {
                    dump += u".";
                } else {
                    dump += u" ";
                }
            }
            Write(device, dump);
            consumed += header.length;
        }
        // Ends the line of an atom; after a container, whose own line has ended already, it leaves
        // a blank line behind the children.
        Write(device, u"\r\n");
    }
}

}  // namespace DudovOduvuzaruvNS
