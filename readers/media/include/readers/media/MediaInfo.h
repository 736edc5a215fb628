// What a media reader finds: its named properties in the order it set them, the errors it
// raises, and the audio base whose tag values every audio format shares. One object belongs to
// one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "readers/media/MediaStream.h"
#include "vcl/Exception.h"

namespace ZemMedia {

class EZemFileInfoError : public vcl::ExceptionT<EZemFileInfoError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EZemFileInfoError";
    using ExceptionT::ExceptionT;
};
class EZemFileInfoOpenFileError
    : public vcl::ExceptionT<EZemFileInfoOpenFileError, EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoOpenFileError";
    using ExceptionT::ExceptionT;
};
class EZemFileInfoBadFormatError
    : public vcl::ExceptionT<EZemFileInfoBadFormatError, EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoBadFormatError";
    using ExceptionT::ExceptionT;
};
class EZemFileInfoCancelError : public vcl::ExceptionT<EZemFileInfoCancelError, EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoCancelError";
    EZemFileInfoCancelError() : ExceptionT(std::string("Cancel requested")) {}
};

// Name/value pairs in the order first set; setting a name again replaces its value. Values are
// text in the ANSI code page.
class MediaProperties {
public:
    void Set(const std::string& name, const std::string& value);
    // False when the name was never set.
    bool TryGet(const std::string& name, std::string& value) const;
    std::string Get(const std::string& name) const;  // empty when absent
    const std::vector<std::pair<std::string, std::string>>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::pair<std::string, std::string>> m_items;
};

// The base of every media reader.
class MediaFileInfo {
public:
    virtual ~MediaFileInfo() = default;
    // 0 audio, 1 picture, 2 video.
    virtual int GetKind() const = 0;
    virtual void RegisterExtensions(std::vector<std::string>& extensions) const = 0;
    // Reads the stream and fills the properties. cancel may be null.
    virtual void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) = 0;
    void LoadFromFile(const std::string& path, const volatile std::int32_t* cancel = nullptr);
    const MediaProperties& GetProperties() const { return m_properties; }
    // The text the reader found (picture comments); empty for most readers.
    const std::string& GetContentText() const { return m_content; }

protected:
    virtual void FillProperties() {}
    static void CheckCancel(const volatile std::int32_t* cancel);
    MediaProperties m_properties;
    std::string m_content;
};

// Album, artist, comment, genre, title, year and duration of every audio format.
class TZemFileInfoAudio : public MediaFileInfo {
public:
    int GetKind() const override { return 0; }

    std::string Album, Artist, Comment, Genre, Title;
    std::int32_t Year = -1;
    std::int32_t Duration = -1;

protected:
    void FillProperties() override;
};

// The nearest whole number, halves to even; 0 for what does not fit in 32 bits.
std::int32_t RoundHalfEven(double value);
// Decimal text of a number.
std::string DecimalText(std::int64_t value);
// True and the value when the whole text is an optionally signed decimal number that fits.
bool TryDecimal(const std::string& text, std::int32_t& value);
// The text without blanks and control characters at both ends.
std::string TrimControls(const std::string& text);
// UTF-16 code units to ANSI text.
std::string AnsiFromUtf16(const std::u16string& text);
// UTF-8 text (the Vorbis comments, the MPEG-4 tags) to ANSI text.
std::string AnsiFromUtf8(const std::string& text);
// The genre names numbered 0 to 147.
const std::vector<std::string>& GenreNames();

}  // namespace ZemMedia
