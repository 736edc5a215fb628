// The plain-text device: UTF-16LE code units, no byte-order mark, into the main buffer. With
// positioned text it keeps the runs of a page and writes them in reading order (StringSorter)
// at the page end. Every line of its text ends with CR LF, whichever mark a converter's
// format uses (a Word or WordPerfect paragraph's bare CR included). One conversion at a time.
#pragma once

#include <memory>
#include <vector>

#include "OutputDevice.h"

namespace DudovOduvuzaruvNS {

class TextOutputDevice : public OutputDevice {
public:
    TextOutputDevice(Vrel::BinaryStreamBuf* main, const std::string& tempFolder,
                     unsigned outputFlags, unsigned maxOutputSize, const ExtraBuffers& extra = {});

    VrelDetection::DocumentTypes GetOutputFileFormat() const override {
        return VrelDetection::DOCTYPE_UNICODE_TEXT;
    }
    unsigned GetOutputTypes() const override { return kTextOutput; }

    void WriteString(ConverterString& run, const Vrel::WString& link,
                     const Vrel::WString& second) override;
    void StartPage(const StartPageParams& params) override;
    void EndPage() override;
    // Cells end with a TAB and rows with a line end, so that words of neighbouring cells stay apart
    // (the converters remove the cell marks from the text).
    void EndCell() override;
    void EndRow() override;

protected:
    void vWriteString(ConverterString& run, const Vrel::WString& link,
                      const Vrel::WString& second) override;
    void vEndDocument() override;

private:
    void WriteText(const Vrel::WString& text);
    void FlushPage();

    std::vector<ConverterString> m_pageRuns;
    std::vector<std::vector<ConverterString*>> m_groups;  // the layout's groups of the runs
    // The last unit written was a CR whose LF is still to come (or to be added).
    bool m_pendingCR = false;
};

}  // namespace DudovOduvuzaruvNS
