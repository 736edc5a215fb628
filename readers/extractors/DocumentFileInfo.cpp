/*
 * Loads documents by running them through the conversion tools, which fill the object's content
 * stream and properties, and loads shortcut files by picking the URL out of their ini-style text.
 * Documents given by name or as a stream meet in ConvertSource, where a cancel flag or a time
 * budget can stop the work. Running out of time leaves empty content and a recorded failure
 * without an exception, while a failed conversion throws. The extractors become available once
 * they are registered with a repository.
 */
#include "readers/extractors/DocumentFileInfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Zem/ErrorLog.h"
#include "Zem/IniFile.h"
#include "Zem/ZemFileStream.h"
#include "platform/Utf16.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/ConversionWatchdog.h"
#include "readers/extractors/StreamHelpers.h"
#include "vcl/StreamAdapter.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace Readers {

namespace {

// A shortcut is a few lines; a larger file is read only this far.
constexpr std::size_t kMaxShortcutBytes = 1u << 20;

// The text output of a conversion: every write first looks at the caller's cancel flag and
// at the conversion's time budget and, when either says so, raises the converters' stop flag,
// so a running conversion stops at its next check.
class TCancelWatchingAdapter : public vcl::TStreamAdapter {
public:
    TCancelWatchingAdapter(vcl::TStream* stream, const std::int32_t* cancelFlag, bool* stop,
                           TConversionBudget& budget)
        : TStreamAdapter(stream), m_cancelFlag(cancelFlag), m_stop(stop), m_budget(budget) {}

    platform::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* written) override {
        if (m_cancelFlag != nullptr && *m_cancelFlag != 0) {
            *m_stop = true;
        }
        // Polling here lets the converting thread notice an overrun by itself, without depending
        // on when the watchdog's thread gets to run. The block is still written and its own result
        // returned, so a stop does not look like a write error.
        m_budget.Poll();
        return TStreamAdapter::Write(data, size, written);
    }

private:
    const std::int32_t* m_cancelFlag;
    bool* m_stop;
    TConversionBudget& m_budget;
};

std::string HexCode(platform::HRESULT result) {
    char text[16];
    // The cast to unsigned makes a negative result print as its eight-digit bit pattern: -1
    // becomes FFFFFFFF.
    std::snprintf(text, sizeof text, "%08X", static_cast<std::uint32_t>(result));
    return text;
}

std::string BaseNameWithoutExtension(const std::string& path) {
    // With no slash, npos + 1 wraps to 0 and the whole path is the name. Only the last extension
    // goes: /a/b.tar.url gives b.tar, while .url gives an empty name, for which FillProperties
    // sets no Name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

bool HasExtension(const std::string& path, const char* extension) {
    // Only the last path part counts, so /a.desktop/b has no extension.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && vcl::SameText(name.substr(dot), extension);
}

}  // namespace

void TZemFileInfoDocument::RegisterExtensions(std::vector<std::string>& extensions) const {
    const std::string list = GetExtensions();
    std::size_t start = 0;
    while (start <= list.size()) {
        // For ".doc;.docx" end is 4, then find gives npos, which min turns into the size, 10;
        // start becomes 11 and the loop ends. Empty pieces, as from a doubled or trailing
        // semicolon, are skipped.
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start) {
            extensions.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
}

void TZemFileInfoDocument::LoadFromFile(const std::string& fileName,
                                        const std::int32_t* cancelFlag) {
    SetFileName(fileName);
    // Cleared before the file is opened, so a failed open does not leave the properties of an
    // earlier document.
    GetProperties().Clear();
    std::unique_ptr<Zem::TZemFileStream> stream;
    try {
        // PathToOpen decides which path is really opened, while the error messages name the one
        // the caller gave.
        stream = std::make_unique<Zem::TZemFileStream>(
            PathToOpen(fileName), Zem::TZemFileStream::kAccessRead,
            Zem::TZemFileStream::kShareRead | Zem::TZemFileStream::kShareWrite,
            Zem::TZemFileStream::kOpenExisting);
    } catch (const Zem::EZemFileStreamError& e) {
        throw EZemFileInfoOpenFileError("Cannot open the file " + fileName + ": " + e.what());
    }
    // Stream errors can also surface while the converter reads the source; they become the same
    // exception type as a failed open, with a different text.
    try {
        ConvertSource(*stream, cancelFlag);
    } catch (const Zem::EZemFileStreamError& e) {
        throw EZemFileInfoOpenFileError("Cannot read the file " + fileName + ": " + e.what());
    }
}

void TZemFileInfoDocument::LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) {
    SetFileName(std::string());
    ConvertSource(stream, cancelFlag);
}

void TZemFileInfoDocument::ConvertSource(vcl::TStream& source, const std::int32_t* cancelFlag) {
    SetCancelFlag(cancelFlag);
    m_failure = TConversionFailure::kNone;
    source.SetPosition(0);
    vcl::TStream& content = GetContentStream();
    // Emptied before anything can fail, so text from an earlier load is not taken for this
    // document's.
    content.SetSize(0);
    content.SetPosition(0);
    // A cancel that was requested earlier reaches the converter as a flag already set. Later ones
    // are carried over by the adapter at each write.
    bool stop = cancelFlag != nullptr && *cancelFlag != 0;
    TStreamInterface sourceStream(source);
    // Declared after stop, so it is destroyed first: the watch is disarmed while the flag still
    // exists, also when Convert throws. The adapter keeps a reference to it and polls it during
    // writes.
    TConversionBudget budget(&stop, ConfiguredConversionTimeout());
    auto* textOut = new TCancelWatchingAdapter(&content, cancelFlag, &stop, budget);
    // The adapter is reference counted; this reference keeps it alive through Convert, whatever
    // the converter acquires and releases, and is given back right after.
    textOut->AddRef();
    const platform::HRESULT result =
        GetConversionTools().Convert(platform::Utf8ToUtf16(GetMimeType()), sourceStream.Get(),
                                     textOut, nullptr, &GetProperties(), &stop);
    textOut->Release();
    // Tested before the result, so a conversion that returned S_OK past its deadline loses its
    // text as well. The caller gets no exception and learns of it from the stored failure.
    if (budget.End()) {
        // A document that takes too long (a hostile or broken file) is indexed without its
        // content.
        content.SetSize(0);
        content.SetPosition(0);
        m_failure = TConversionFailure::kOther;
        Zem::LogError("Conversion",
                      "The conversion of " + FileName() + " took longer than " +
                          std::to_string(ConfiguredConversionTimeout().count() / 1000) +
                          " seconds; it is indexed without its content");
        return;
    }
    if (result == platform::S_OK) {
        // The write position marks the end of the text; anything behind it is cut off. With a size
        // of 4096 and a position of 3000, 3000 bytes remain.
        if (content.GetPosition() != content.GetSize()) {
            content.SetSize(content.GetPosition());
        }
        content.SetPosition(0);
        return;
    }
    if (result == platform::S_FALSE) {
        return;  // stopped: what was written stays
    }
    // Stored before the throw, so a caller that catches the exception can still ask for the
    // reason, as RunFileInfo does.
    m_failure = ConversionFailureOf(result);
    throw EZemFileInfoBadFormatError("The file " + FileName() + " could not be converted: it " +
                                     ConversionFailureText(m_failure) + " (" + HexCode(result) +
                                     ")");
}

// Reads the content as two-byte units and keeps the first byte of each, so the bytes 41 00 42 00
// become "AB".
std::string TZemFileInfoDocument::GetContentText() {
    vcl::TStream& content = GetContentStream();
    const std::int64_t size = content.GetSize();
    // Two bytes give one character, so this limits the text to INT32_MAX characters.
    if (size > 2 * static_cast<std::int64_t>(INT32_MAX)) {
        throw EZemFileInfoBadFormatError("The content is too large to be read as text");
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(size / 2));
    content.SetPosition(0);
    unsigned char block[65536];
    for (;;) {
        const std::int32_t got = content.Read(block, sizeof block);
        // A single leftover byte must end the loop too: stepping back over it below would read it
        // again for ever.
        if (got <= 1) {
            break;
        }
        for (std::int32_t i = 0; i + 1 < got; i += 2) {
            text.push_back(static_cast<char>(block[i]));
        }
        // A read may end inside a pair. Of 5 bytes the loop takes two pairs, and the fifth is read
        // again as the first byte of the next block.
        if ((got & 1) != 0) {
            content.Seek(-1, vcl::TSeekOrigin::soCurrent);
        }
    }
    return text;
}

void TZemFileInfoURL::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".url");
    extensions.push_back(".desktop");
}

void TZemFileInfoURL::LoadFromFile(const std::string& fileName, const std::int32_t* cancelFlag) {
    SetCancelFlag(cancelFlag);
    // The name stays empty until the load has succeeded; a missing file or an exception leaves it
    // so.
    SetFileName(std::string());
    GetProperties().Clear();
    struct stat info {};
    const std::string opened = PathToOpen(fileName);
    // A path that stat cannot reach is no error here: the load ends quietly with no properties
    // set.
    if (stat(opened.c_str(), &info) != 0) {
        return;
    }
    std::ifstream file(opened, std::ios::binary);
    std::string text(
        std::min<std::size_t>(kMaxShortcutBytes,
                              static_cast<std::size_t>(std::max<off_t>(info.st_size, 0))),
        '\0');
    // Opening a directory for reading can succeed on POSIX systems, so the stream state alone
    // would not reveal one.
    if (!file || S_ISDIR(info.st_mode)) {
        throw EZemFileInfoOpenFileError("Cannot open the shortcut file " + fileName);
    }
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Only bad() counts as an error. If the file shrank after stat, the read comes up short and
    // sets eof and fail, and the resize below cuts the text to what arrived.
    if (file.bad()) {
        throw EZemFileInfoOpenFileError("Cannot read the shortcut file " + fileName);
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    LoadText(text, HasExtension(fileName, ".desktop"));
    m_shortcutName = BaseNameWithoutExtension(fileName);
    FillProperties();
    SetFileName(fileName);
}

void TZemFileInfoURL::LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) {
    SetCancelFlag(cancelFlag);
    SetFileName(std::string());
    GetProperties().Clear();
    const std::int64_t size = stream.GetSize();
    // The cap also keeps the size within the 32-bit count passed to ReadFromStream; a negative
    // size becomes 0.
    std::string text(static_cast<std::size_t>(std::clamp<std::int64_t>(
                         size, 0, static_cast<std::int64_t>(kMaxShortcutBytes))),
                     '\0');
    stream.SetPosition(0);
    const std::int32_t got =
        ReadFromStream(stream, text.data(), static_cast<std::int32_t>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    // A stream has no extension to go by, so it is parsed as an InternetShortcut file, not as a
    // desktop entry.
    LoadText(text, false);
    m_shortcutName.clear();
    FillProperties();
}

void TZemFileInfoURL::LoadText(const std::string& text, bool desktopEntry) {
    vcl::TStringList lines;
    lines.SetTextStr(text);
    Zem::TMemIniFile ini("");
    ini.SetStrings(lines);
    if (desktopEntry) {
        // A desktop entry may describe something other than a link, such as an application; its
        // URL is then left empty even if the key is present.
        const bool link = ini.ReadString("Desktop Entry", "Type", "") == "Link";
        m_url = link ? ini.ReadString("Desktop Entry", "URL", "") : std::string();
    } else {
        m_url = ini.ReadString("InternetShortcut", "URL", "");
    }
}

void TZemFileInfoURL::FillProperties() {
    Zem::TZemStringValueMap& properties = GetProperties();
    if (!m_shortcutName.empty()) {
        properties.SetValue("Name", m_shortcutName);
    }
    // Set even when no URL was found, whereas Name is left out when empty, as it is after loading
    // from a stream.
    properties.SetValue("URL", m_url);
}

void RegisterDocumentExtractors(TZemFileInfoRepository& repository) {
    // Each extractor is handed over as a unique_ptr, so the repository takes ownership.
    repository.Register(std::make_unique<TZemFileInfoDocumentHTML>());
    repository.Register(std::make_unique<TZemFileInfoDocumentText>());
    repository.Register(std::make_unique<TZemFileInfoDocumentPDF>());
    repository.Register(std::make_unique<TZemFileInfoDocumentWord>());
    repository.Register(std::make_unique<TZemFileInfoDocumentExcel>());
    repository.Register(std::make_unique<TZemFileInfoDocumentPowerPoint>());
    repository.Register(std::make_unique<TZemFileInfoDocumentRTF>());
    repository.Register(std::make_unique<TZemFileInfoDocumentWordPerfect>());
    repository.Register(std::make_unique<TZemFileInfoURL>());
}

void RegisterDocumentExtractors() {
    RegisterDocumentExtractors(GetFileInfoRepository());
}

}  // namespace Readers
