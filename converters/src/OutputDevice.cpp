/*
 * Keeps the state common to all output devices: the document's start and end, the size limit, the
 * links and the shared DocumentInfo. The public methods do the bookkeeping and then call the
 * v-methods, in which a concrete device does its writing. StartDocument has to come before
 * EndDocument for the latter to have an effect.
 */
#include "OutputDevice.h"

#include "ConverterExceptions.h"
#include "HTMLStyleManager.h"

namespace DudovOduvuzaruvNS {

const Vrel::WString OutputDevice::DEFAULT_DOCUMENT_TITLE;
const CSSClassV OutputDevice::EMPTY_CSS_CLASSV;
const OutputDevice::StartPageParams OutputDevice::DEFAULT_START_PAGE_PARAMS;
const OutputDevice::StartRowParams OutputDevice::DEFAULT_START_ROW_PARAMS;
const OutputDevice::StartCellParams OutputDevice::DEFAULT_START_CELL_PARAMS;
const OutputDevice::StartTableParams OutputDevice::DEFAULT_START_TABLE_PARAMS;

OutputDevice::OutputDevice(Vrel::BinaryStreamBuf* main, const std::string& tempFolder,
                           unsigned outputFlags, unsigned maxOutputSize, const ExtraBuffers& extra)
    : m_outputFlags(outputFlags),
      m_full(false),
      m_overridden(false),
      m_started(false),
      m_ended(false),
      m_main(main),
      m_extra(extra),
      m_tempFolder(tempFolder),
      m_maxOutputSize(maxOutputSize) {}

OutputDevice::~OutputDevice() = default;

Vrel::SmartPtr<DocumentInfo>& OutputDevice::GetDocumentInfo() {
    if (m_documentInfo.IsNull()) {
        m_documentInfo = new DocumentInfo();
    }
    return m_documentInfo;
}

// Creates the record even on a const device, which is why the member is mutable; callers get a
// non-null pointer also after a null was set.
const Vrel::SmartPtr<DocumentInfo>& OutputDevice::GetDocumentInfo() const {
    if (m_documentInfo.IsNull()) {
        m_documentInfo = new DocumentInfo();
    }
    return m_documentInfo;
}

void OutputDevice::SetDocumentInfo(const Vrel::SmartPtr<DocumentInfo>& info) {
    m_documentInfo = info;
}

void OutputDevice::SetStyleManager(const Vrel::SmartPtr<HTMLStyleManager>& manager) {
    m_styleManager = manager;
}

bool OutputDevice::OverrideOutputBuffer(Vrel::BinaryStreamBuf& source,
                                        VrelDetection::DocumentTypes type) {
    // Copies once at most. After that the result stays true for any type, and the buffer is not
    // touched again.
    if (!m_overridden && m_main != nullptr && type == GetOutputFileFormat()) {
        m_main->Clear();
        source.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(*m_main), 0xFFFFFFFFu);
        m_overridden = true;
    }
    return m_overridden;
}

unsigned OutputDevice::OutputSize() const {
    return m_main != nullptr ? m_main->Size() : 0;
}

void OutputDevice::WriteString(ConverterString& run, const Vrel::WString& link,
                               const Vrel::WString& second) {
    if (!link.empty()) {
        AddLink(link);
    }
    run.Clean();
    vWriteString(run, link, second);
    // Tested after the write, so the output can exceed the maximum by the last run. With a maximum
    // of 1000, a size of 1000 passes and 1001 throws; 0 means no limit.
    if (m_maxOutputSize != 0 && OutputSize() > m_maxOutputSize) {
        // Set before the throw, since a caller that catches the exception relies on IsFull to
        // leave this device out.
        m_full = true;
        throw OverflowException();
    }
}

void OutputDevice::StartDocument(const StartDocumentParams& params) {
    m_started = true;
    m_documentParams = params;
    vStartDocument(params);
}

void OutputDevice::EndDocument() {
    if (!m_started || m_ended) {
        return;
    }
    // Set before the hook runs, so a nested call, or one after an exception in the hook, does not
    // end the document twice.
    m_ended = true;
    vEndDocument();
}

Vrel::WString OutputDevice::GenerateDocumentTitle() const {
    Vrel::WString title = m_documentParams.title;
    // The title given at the start wins over that of the DocumentInfo. The member is read
    // directly, so asking for a title does not create a record.
    if (title.empty() && !m_documentInfo.IsNull()) {
        title = m_documentInfo->Title();
    }
    return title;
}

}  // namespace DudovOduvuzaruvNS
