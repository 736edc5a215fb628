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
        WriteText(u"\r");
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
    }
}

void TextOutputDevice::WriteText(const Vrel::WString& text) {
    if (text.empty() || MainBuffer() == nullptr) {
        return;
    }
    // UTF-16 code units in little-endian order: the host's own order here.
    static_assert(std::endian::native == std::endian::little);
    MainBuffer()->Write(text.data(), static_cast<unsigned>(text.size() * 2));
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
