// One device over several: every event goes to the member devices in the order they were added,
// and all of them share the combined device's DocumentInfo. A member whose output overflows
// has its document ended there while the others go on. One conversion at a time.
#pragma once

#include <vector>

#include "OutputDevice.h"

namespace DudovOduvuzaruvNS {

class MultipleOutputDevice : public OutputDevice {
public:
    explicit MultipleOutputDevice(const std::string& tempFolder);

    void AddOutputDevice(const Vrel::SmartPtr<OutputDevice>& device);
    const std::vector<Vrel::SmartPtr<OutputDevice>>& Devices() const { return m_devices; }

    VrelDetection::DocumentTypes GetOutputFileFormat() const override {
        return VrelDetection::DOCTYPE_UNKNOWN;
    }
    unsigned GetOutputTypes() const override;
    void SetDocumentInfo(const Vrel::SmartPtr<DocumentInfo>& info) override;
    bool OverrideOutputBuffer(Vrel::BinaryStreamBuf& source,
                              VrelDetection::DocumentTypes type) override;

    // Throws OverflowException only when every member is full.
    void WriteString(ConverterString& run, const Vrel::WString& link,
                     const Vrel::WString& second) override;
    void StartDocument(const StartDocumentParams& params) override;
    void EndDocument() override;
    void StartSection(const StartSectionParams& params) override;
    void EndSection() override;
    void StartPage(const StartPageParams& params) override;
    void EndPage() override;
    void StartParagraph(const StartParagraphParams& params) override;
    void EndParagraph() override;
    void StartAlignment(unsigned alignment) override;
    void EndAlignment() override;
    void StartBullet() override;
    void EndBullet() override;
    void StartTable(const StartTableParams& params) override;
    void EndTable() override;
    void StartRow(const StartRowParams& params) override;
    void EndRow() override;
    void StartCell(const StartCellParams& params) override;
    void EndCell() override;
    // The identifier of the first member that gives one.
    unsigned DefineFontName(const DefineFontNameParams& params) override;
    unsigned DefineFont(const DefineFontParams& params) override;
    void StartFont(unsigned font) override;
    void EndFont() override;
    void AddAnchor(const Vrel::WString& name) override;

protected:
    void vWriteString(ConverterString&, const Vrel::WString&, const Vrel::WString&) override {}

private:
    template <class Event>
    void ForEach(Event event);
    // The first identifier a member gives; every member defines the font.
    template <class Define>
    unsigned FirstDefined(Define define);

    std::vector<Vrel::SmartPtr<OutputDevice>> m_devices;
};

}  // namespace DudovOduvuzaruvNS
