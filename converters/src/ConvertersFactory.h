// The conversion settings, the factory that turns a document type into a converter and an
// output type into a device, and the base of the format converters with its driver. Settings
// are shared immutable once published (a change makes a copy); counts are interlocked.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "HTMLStyleSheet.h"
#include "OutputDevice.h"
#include "Vrel/LogEntryCallInterface.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelDetection/DocumentTypes.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {

enum CONVERTER_TYPE_ENUM : unsigned {
    CONVERTER_NONE = 0,
    CONVERTER_VOID = 1,
    CONVERTER_DOC = 3,
    CONVERTER_PDF = 7,
    CONVERTER_PPT = 8,
    CONVERTER_RTF = 9,
    CONVERTER_WP = 11,
    CONVERTER_XLS = 12,
};

enum OutputTypes : unsigned { OUTPUT_TEXT = 1, OUTPUT_HTML = 2 };

class ConvertersFactoryConfig : public Vrel::CountedObject<ConvertersFactoryConfig> {
public:
    static const std::string DEFAULT_HTML_DOC_TYPE;

    ConvertersFactoryConfig();
    ConvertersFactoryConfig(const ConvertersFactoryConfig&) = delete;
    ConvertersFactoryConfig& operator=(const ConvertersFactoryConfig&) = delete;

    const Vrel::SmartPtrToConst<HTMLStyleSheet>& StyleSheet() const { return m_styleSheet; }
    void StyleSheet(const Vrel::SmartPtrToConst<HTMLStyleSheet>& sheet) { m_styleSheet = sheet; }
    unsigned MaxHTMLOutputSize() const { return m_maxHTMLOutputSize; }
    void MaxHTMLOutputSize(unsigned value) { m_maxHTMLOutputSize = value; }
    unsigned MaxTextOutputSize() const { return m_maxTextOutputSize; }
    void MaxTextOutputSize(unsigned value) { m_maxTextOutputSize = value; }
    unsigned MaxXMLOutputSize() const { return m_maxXMLOutputSize; }
    void MaxXMLOutputSize(unsigned value) { m_maxXMLOutputSize = value; }
    unsigned TimeoutValue() const { return m_timeoutValue; }
    void TimeoutValue(unsigned value) { m_timeoutValue = value; }
    const std::string& HTMLDocType() const { return m_htmlDocType; }
    void HTMLDocType(const std::string& value) { m_htmlDocType = value; }
    unsigned ExcelFloatingPointPrecision() const { return m_excelPrecision; }
    void ExcelFloatingPointPrecision(unsigned value) { m_excelPrecision = value; }

protected:
    ~ConvertersFactoryConfig() = default;

private:
    friend class Vrel::CountedObject<ConvertersFactoryConfig>;

    mutable Vrel::SPRefCounter m_refCount;
    Vrel::SmartPtrToConst<HTMLStyleSheet> m_styleSheet;
    unsigned m_maxHTMLOutputSize;
    unsigned m_maxTextOutputSize;
    unsigned m_maxXMLOutputSize;
    unsigned m_timeoutValue;
    std::string m_htmlDocType;
    unsigned m_excelPrecision;
};

class BaseConverter : public Vrel::CountedObject<BaseConverter> {
public:
    struct ConvertParams {
        ConvertParams(const Vrel::WString& uri, Vrel::BinaryStreamBuf& input, bool compressed,
                      unsigned option, const bool& stop, OutputDevice& device,
                      const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& log)
            : uri(uri),
              input(input),
              compressed(compressed),
              option(option),
              stop(stop),
              device(device),
              log(log) {}

        // The flag is the caller's plain bool, set by another thread: read as an atomic load.
        bool Stopped() const { return __atomic_load_n(&stop, __ATOMIC_ACQUIRE); }

        const Vrel::WString& uri;
        Vrel::BinaryStreamBuf& input;
        bool compressed;
        unsigned option;
        const bool& stop;
        OutputDevice& device;
        const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& log;
    };

    BaseConverter(const BaseConverter&) = delete;
    BaseConverter& operator=(const BaseConverter&) = delete;
    virtual ~BaseConverter() = default;

    CONVERTER_TYPE_ENUM ConverterType() const { return m_type; }
    const Vrel::WString& FileType() const { return m_fileType; }
    const std::string& TempFolder() const { return m_tempFolder; }

    // The driver: fills the device's URI and file type, wraps the input (inflater, stop flag)
    // as the capability flags say, runs vConvert; an overflowing device ends its document;
    // throws StopException when the stop flag is set at the end.
    void Convert(const ConvertParams& params) const;

protected:
    BaseConverter(CONVERTER_TYPE_ENUM type, const Vrel::WString& fileType,
                  const std::string& tempFolder, const std::array<bool, 7>& capabilities);

    virtual void vConvert(const ConvertParams& params) const = 0;

    // The input of a compound-file converter, rewound: the caller's buffer, or for compressed
    // input (a forward-only inflating stream) a whole copy of it in `copy`.
    static Vrel::BinaryStreamBuf& SeekableInput(const ConvertParams& params,
                                                std::unique_ptr<VrelFile::MemoryBuffer>& copy);

private:
    friend class Vrel::CountedObject<BaseConverter>;

    mutable Vrel::SPRefCounter m_refCount;
    CONVERTER_TYPE_ENUM m_type;
    Vrel::WString m_fileType;
    std::string m_tempFolder;
    std::array<bool, 7> m_capabilities;
};

// The converter of type 1: a document whose only text is the source URI.
class VoidConverter : public BaseConverter {
public:
    explicit VoidConverter(const std::string& tempFolder);

protected:
    void vConvert(const ConvertParams& params) const override;
};

class ConvertersFactory : public Vrel::CountedObject<ConvertersFactory> {
public:
    ConvertersFactory(const std::string& tempFolder,
                      const Vrel::SmartPtrToConst<ConvertersFactoryConfig>& config);
    ConvertersFactory(const ConvertersFactory&) = delete;
    ConvertersFactory& operator=(const ConvertersFactory&) = delete;
    virtual ~ConvertersFactory() = default;

    virtual void Config(const Vrel::SmartPtrToConst<ConvertersFactoryConfig>& config);
    const Vrel::SmartPtrToConst<ConvertersFactoryConfig>& Config() const { return m_config; }
    // Null for a type without a converter.
    Vrel::SmartPtrToConst<BaseConverter> CreateConverter(VrelDetection::DocumentTypes type) const;
    Vrel::SmartPtrToConst<BaseConverter> CreateConverter(CONVERTER_TYPE_ENUM type) const;
    // Null for an unknown output type. The buffers stay the caller's.
    Vrel::SmartPtr<OutputDevice> CreateOutputDevice(
        unsigned type, unsigned outputFlags, Vrel::BinaryStreamBuf* main,
        const OutputDevice::ExtraBuffers& extra = {}) const;

    static CONVERTER_TYPE_ENUM DocumentTypeToConverterType(VrelDetection::DocumentTypes type);
    static bool UseLegacyFileConverter() { return false; }

protected:
    virtual Vrel::SmartPtrToConst<BaseConverter> InternalCreateConverter(
        VrelDetection::DocumentTypes type) const;
    virtual Vrel::SmartPtrToConst<BaseConverter> InternalCreateConverter(
        CONVERTER_TYPE_ENUM type) const;

private:
    friend class Vrel::CountedObject<ConvertersFactory>;

    mutable Vrel::SPRefCounter m_refCount;
    std::string m_tempFolder;
    Vrel::SmartPtrToConst<ConvertersFactoryConfig> m_config;
};

}  // namespace DudovOduvuzaruvNS
