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
        m_pageRuns.push_back(run);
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
    // Copied only where an LF is to be added.
    bool addLF = pendingAlone;
    for (std::size_t at = text.find(u'\r'); !addLF && at != Vrel::WString::npos;
         at = text.find(u'\r', at + 1)) {
        addLF = at + 1 < text.size() && text[at + 1] != u'\n';
    }
    if (addLF) {
        std::size_t cr = text.find(u'\r');
        lines.reserve(text.size() + 8);
        if (pendingAlone) {
            lines += u'\n';
        }
        // Whole stretches up to and including each CR; an LF after a CR that has none.
        std::size_t from = 0;
        while (cr != Vrel::WString::npos) {
            lines.append(text, from, cr + 1 - from);
            from = cr + 1;
            if (from < text.size() && text[from] != u'\n') {
                lines += u'\n';
            }
            cr = text.find(u'\r', from);
        }
        lines.append(text, from, Vrel::WString::npos);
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
    // One group per run, kept from page to page with their memory.
    m_groups.resize(m_pageRuns.size());
    std::size_t units = 0;
    for (std::size_t i = 0; i < m_pageRuns.size(); ++i) {
        m_groups[i].assign(1, &m_pageRuns[i]);
        units += m_pageRuns[i].String().size();
    }
    std::vector<StringSorter::Line> lines;
    StringSorter::SortPage(m_groups, GetOutputFlags(), lines);
    Vrel::WString text;
    // Room for the runs, the blanks and LFs that joining may add, and the line ends.
    text.reserve(units + 2 * m_pageRuns.size() + 2 * lines.size());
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
