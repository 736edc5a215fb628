/*
 * Builds converters and output devices from the current settings and drives a conversion around
 * the format-specific part. The factory maps a detected document type to a converter type, creates
 * the converter, and hands the size limits, style sheet and doctype to the output devices.
 * BaseConverter::Convert then fills the document info, stacks stream wrappers on the input as the
 * capability flags ask, calls vConvert, and turns a set stop flag into StopException. A null
 * pointer from the factory means that nothing could be created, so callers must test for it.
 */
#include "ConvertersFactory.h"

#include <memory>
#include <new>

#include "ConverterExceptions.h"
#include "HTMLOutputDevice.h"
#include "TextOutputDevice.h"
#include "Vrel/LogEntry.h"
#include "VrelBase/BinaryStreamBufWrapper.h"
#include "VrelCompression/ICompressedBuffer.h"
#include "VrelCompression/ZLib.h"
#include "excel/XLSConverter.h"
#include "pdf/PDFConverter.h"
#include "powerpoint/PPTConverter.h"
#include "rtf/RTFConverter.h"
#include "word/DOCConverter.h"
#include "wordperfect/WPConverter.h"

namespace DudovOduvuzaruvNS {

// Needs dynamic initialisation, so no static initialiser in another source file may build a
// settings object from it.
const std::string ConvertersFactoryConfig::DEFAULT_HTML_DOC_TYPE =
    "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd";

// These values hold both for the global context before the first change and for a factory that was
// given no settings. The precision of 6 is what XLSConverter then receives.
ConvertersFactoryConfig::ConvertersFactoryConfig()
    : m_styleSheet(new HTMLStyleSheet()),
      m_maxHTMLOutputSize(0),
      m_maxTextOutputSize(0),
      m_maxXMLOutputSize(0),
      m_timeoutValue(0),
      m_htmlDocType(DEFAULT_HTML_DOC_TYPE),
      m_excelPrecision(6) {}

// Of the capability flags, this driver reads three: 0 gives the converter only part of the
// progress range, 4 asks for compressed input to be inflated, and 5 asks for reads that the stop
// flag can interrupt.
BaseConverter::BaseConverter(CONVERTER_TYPE_ENUM type, const Vrel::WString& fileType,
                             const std::string& tempFolder, const std::array<bool, 7>& capabilities)
    : m_type(type), m_fileType(fileType), m_tempFolder(tempFolder), m_capabilities(capabilities) {}

void BaseConverter::Convert(const ConvertParams& params) const {
    DocumentInfo& info = *params.device.GetDocumentInfo();
    info.URI(params.uri);
    // An empty type, as VoidConverter has, leaves the device's file type as it was.
    if (!m_fileType.empty()) {
        info.FileType(m_fileType);
    }
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log = params.log;
    if (m_capabilities[0] && !params.log.IsNull()) {
        // The converter's own 0 to 1 is scaled into 0 to 0.3 of the caller's range; the final 1.0
        // below goes through the same wrapper.
        log = new Vrel::LogEntryProgressWrapper(params.log, 0.0, 0.3);
    }
    Vrel::BinaryStreamBuf* input = &params.input;
    // Declaration order matters: locals are destroyed in reverse, so each wrapper goes before the
    // stream or inflater it refers to.
    std::unique_ptr<VrelCompression::ZLib> inflater;
    std::unique_ptr<Vrel::BinaryStreamBuf> inflated;
    // Without flag 4 a converter receives the compressed bytes unchanged and must deal with them
    // itself.
    if (params.compressed && m_capabilities[4]) {
        inflater = std::make_unique<VrelCompression::ZLib>(1, 8, 15);
        inflated = std::make_unique<VrelCompression::ICompressedBufferT<unsigned>>(
            *input, 0, inflater.get(), 65536);
        input = inflated.get();
    }
    std::unique_ptr<Vrel::BinaryStreamInterruptableBuf> interruptible;
    // Added last, hence outermost, so that the stop flag is checked on reads of the inflated data
    // too.
    if (m_capabilities[5]) {
        interruptible = std::make_unique<Vrel::BinaryStreamInterruptableBuf>(*input, params.stop);
        input = interruptible.get();
    }
    if (!log.IsNull()) {
        log->SetProgress(0.0);
    }
    // ConvertParams keeps references, so the local log pointer and the wrappers must outlive
    // vConvert. The compressed flag is passed on unchanged because SeekableInput relies on it.
    const ConvertParams inner(params.uri, *input, params.compressed, params.option, params.stop,
                              params.device, log);
    try {
        vConvert(inner);
    } catch (const OverflowException&) {
        // Reaching the size limit is not a failure: the document is closed and the truncated
        // output stands. Other exceptions pass through, and the final progress is then not
        // reported.
        params.device.EndDocument();
    } catch (const Vrel::BinaryStreamOperationStopped&) {
    }
    if (!log.IsNull()) {
        log->SetProgress(1.0);
    }
    // An interrupted read was swallowed above, so this test is what reports the stop. It also
    // catches a flag set after the last read.
    if (params.Stopped()) {
        throw StopException();
    }
}

Vrel::BinaryStreamBuf& BaseConverter::SeekableInput(const ConvertParams& params,
                                                    std::unique_ptr<VrelFile::MemoryBuffer>& copy) {
    params.input.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    if (!params.compressed) {
        return params.input;
    }
    // The copy belongs to the caller's pointer, which must live as long as the returned reference
    // is used. For uncompressed input the pointer stays untouched.
    copy = std::make_unique<VrelFile::MemoryBuffer>(65536);
    params.input.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(*copy), 0xFFFFFFFFu);
    return *copy;
}

VoidConverter::VoidConverter(const std::string& tempFolder)
    : BaseConverter(CONVERTER_VOID, Vrel::WString(), tempFolder,
                    {false, false, false, false, true, true, true}) {}

void VoidConverter::vConvert(const ConvertParams& params) const {
    OutputDevice& device = params.device;
    device.StartDocument(OutputDevice::StartDocumentParams());
    ConverterString run(params.uri);
    device.WriteString(run, Vrel::WString(), Vrel::WString());
    device.EndDocument();
}

ConvertersFactory::ConvertersFactory(const std::string& tempFolder,
                                     const Vrel::SmartPtrToConst<ConvertersFactoryConfig>& config)
    : m_tempFolder(tempFolder), m_config(config) {
    // The create methods dereference the settings without a test, so a null argument is replaced
    // by defaults here.
    if (m_config.IsNull()) {
        m_config = Vrel::SmartPtrToConst<ConvertersFactoryConfig>(new ConvertersFactoryConfig());
    }
}

void ConvertersFactory::Config(const Vrel::SmartPtrToConst<ConvertersFactoryConfig>& config) {
    // Affects converters and devices created from now on, because the settings are read at
    // creation. The new pointer must not be null.
    m_config = config;
}

CONVERTER_TYPE_ENUM ConvertersFactory::DocumentTypeToConverterType(
    VrelDetection::DocumentTypes type) {
    switch (type) {
        case VrelDetection::DOCTYPE_MSWORD:
            return CONVERTER_DOC;
        case VrelDetection::DOCTYPE_MSEXCEL:
            return CONVERTER_XLS;
        case VrelDetection::DOCTYPE_MSPOWERPOINT:
            return CONVERTER_PPT;
        case VrelDetection::DOCTYPE_PDF:
            return CONVERTER_PDF;
        case VrelDetection::DOCTYPE_RTF:
            return CONVERTER_RTF;
        case VrelDetection::DOCTYPE_WORDPERFECT:
            return CONVERTER_WP;
        default:
            return CONVERTER_NONE;
    }
}

Vrel::SmartPtrToConst<BaseConverter> ConvertersFactory::CreateConverter(
    VrelDetection::DocumentTypes type) const {
    return InternalCreateConverter(type);
}

Vrel::SmartPtrToConst<BaseConverter> ConvertersFactory::CreateConverter(
    CONVERTER_TYPE_ENUM type) const {
    return InternalCreateConverter(type);
}

Vrel::SmartPtrToConst<BaseConverter> ConvertersFactory::InternalCreateConverter(
    VrelDetection::DocumentTypes type) const {
    const CONVERTER_TYPE_ENUM converter = DocumentTypeToConverterType(type);
    // CONVERTER_NONE is 0 and falls outside the range: a PDF gives 7 and goes on, an HTML document
    // gives 0 and ends in the null result.
    if (converter >= 1 && converter <= 16) {
        return InternalCreateConverter(converter);
    }
    return {};
}

Vrel::SmartPtrToConst<BaseConverter> ConvertersFactory::InternalCreateConverter(
    CONVERTER_TYPE_ENUM type) const {
    BaseConverter* converter = nullptr;
    switch (type) {
        case CONVERTER_VOID:
            // With nothrow, a failed allocation gives the same null result as a type without a
            // converter. An exception from the constructor itself still propagates.
            converter = new (std::nothrow) VoidConverter(m_tempFolder);
            break;
        case CONVERTER_DOC:
            converter = new (std::nothrow) DOCConverter(m_tempFolder);
            break;
        case CONVERTER_PPT:
            converter = new (std::nothrow) PPTConverter(m_tempFolder);
            break;
        case CONVERTER_PDF:
            converter = new (std::nothrow) PDFConverter(m_tempFolder);
            break;
        case CONVERTER_RTF:
            converter = new (std::nothrow) RTFConverter(m_tempFolder);
            break;
        case CONVERTER_WP:
            converter = new (std::nothrow) WPConverter(m_tempFolder);
            break;
        case CONVERTER_XLS:
            converter = new (std::nothrow)
                XLSConverter(m_tempFolder, m_config->ExcelFloatingPointPrecision());
            break;
        default:
            break;
    }
    return Vrel::SmartPtrToConst<BaseConverter>(converter);
}

Vrel::SmartPtr<OutputDevice> ConvertersFactory::CreateOutputDevice(
    unsigned type, unsigned outputFlags, Vrel::BinaryStreamBuf* main,
    const OutputDevice::ExtraBuffers& extra) const {
    OutputDevice* device = nullptr;
    try {
        if (type == OUTPUT_TEXT) {
            device = new TextOutputDevice(main, m_tempFolder, outputFlags,
                                          m_config->MaxTextOutputSize(), extra);
        } else if (type == OUTPUT_HTML) {
            device =
                new HTMLOutputDevice(main, m_tempFolder, outputFlags, m_config->StyleSheet(),
                                     m_config->HTMLDocType(), m_config->MaxHTMLOutputSize(), extra);
        }
    } catch (const std::bad_alloc&) {
        // Covers memory running out inside the device's constructor as well as in new; the caller
        // sees null, as for an unknown output type.
        device = nullptr;
    }
    return Vrel::SmartPtr<OutputDevice>(device);
}

}  // namespace DudovOduvuzaruvNS
