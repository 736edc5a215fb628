#include "TextOutputDevice.h"

#include <bit>

#include "StringSorter.h"

namespace DudovOduvuzaruvNS {

TextOutputDevice::TextOutputDevice(Vrel::BinaryStreamBuf* main, const std::string& tempFolder,
                                   unsigned outputFlags, unsigned maxOutputSize,
                                   const ExtraBuffers& extra)
    : OutputDevice(main, tempFolder, outputFlags, maxOutputSize, extra) {}

void TextOutputDevice::WriteString(ConverterString& run, const Vrel::WString& link,
                                   const Vrel::WString& second) {
    if (IsOutputOverridden()) {
        return;
    }
    OutputDevice::WriteString(run, link, second);
}

void TextOutputDevice::StartPage(const StartPageParams&) {
    if (IsOutputOverridden()) {
        return;
    }
    FlushPage();
}

void TextOutputDevice::EndPage() {
    if (IsOutputOverridden()) {
        return;
    }
    FlushPage();
}

void TextOutputDevice::EndCell() {
    if (!IsOutputOverridden() && !DocumentParams().positionedText) {
        WriteText(u"\t");
    }
}

void TextOutputDevice::EndRow() {
    if (!IsOutputOverridden() && !DocumentParams().positionedText) {
        WriteText(u"\r\n");
    }
}

void TextOutputDevice::vWriteString(ConverterString& run, const Vrel::WString&,
                                    const Vrel::WString&) {
    if (DocumentParams().positionedText) {
        m_pageRuns.push_back(std::make_unique<ConverterString>(run));
        return;
    }
    WriteText(run.String());
}

void TextOutputDevice::vEndDocument() {
    if (!IsOutputOverridden()) {
        FlushPage();
        if (m_pendingCR) {
            WriteText(Vrel::WString());
        }
    }
}

void TextOutputDevice::WriteText(const Vrel::WString& text) {
    if (MainBuffer() == nullptr || (text.empty() && !m_pendingCR)) {
        return;
    }
    // A CR that no LF follows gets one, also across runs (a run may end with the CR and the
    // next begin with its LF). An LF alone, the layout's mark of a change of font size within
    // a page's lines (StringSorter), stays as it is.
    const bool close = text.empty();
    const bool pendingAlone = m_pendingCR && (close || text.front() != u'\n');
    Vrel::WString lines;
    const Vrel::WString* out = &text;
    if (pendingAlone || text.find(u'\r') != Vrel::WString::npos) {
        lines.reserve(text.size() + 8);
        if (pendingAlone) {
            lines += u'\n';
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            lines += c;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] != u'\n') {
                lines += u'\n';
            }
        }
        out = &lines;
    }
    m_pendingCR = !close && text.back() == u'\r';
    if (out->empty()) {
        return;
    }
    // UTF-16 code units in little-endian order: the host's own order here.
    static_assert(std::endian::native == std::endian::little);
    MainBuffer()->Write(out->data(), static_cast<unsigned>(out->size() * 2));
}

void TextOutputDevice::FlushPage() {
    if (m_pageRuns.empty()) {
        return;
    }
    std::vector<StringSorter::Group> groups;
    groups.reserve(m_pageRuns.size());
    for (auto& run : m_pageRuns) {
        groups.push_back({run.get()});
    }
    std::vector<StringSorter::Line> lines;
    StringSorter::SortPage(groups, GetOutputFlags(), lines);
    Vrel::WString text;
    for (const auto& line : lines) {
        for (const ConverterString* run : line) {
            text += run->String();
        }
        text += u"\r\n";
    }
    m_pageRuns.clear();
    WriteText(text);
}

}  // namespace DudovOduvuzaruvNS
