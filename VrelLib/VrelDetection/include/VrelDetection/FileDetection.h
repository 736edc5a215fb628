// File-type detection: what kind of document a byte stream holds, and the extension, display
// name and MIME type of each document kind. The tables are built when the library loads and
// are read-only afterwards, so every member may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/WString.h"
#include "VrelDetection/DocumentTypes.h"

namespace VrelDetection {

class FileDetection {
public:
    // The answer of a detection.
    struct FileInfo {
        DocumentTypes Type = DOCTYPE_UNKNOWN;
        Vrel::WString Extension;
        bool IsDocument = false;
    };

    // One detection row: an OLE stream name or a signature at a bounded position.
    struct FileTypeDef {
        bool IsOleRow = false;
        bool IsDocument = false;
        DocumentTypes Type = DOCTYPE_UNKNOWN;
        Vrel::WString Extension;
        Vrel::WString DisplayName;
        Vrel::WString StreamName;
        std::string Signature;
        std::uint32_t Offset = 0;
        std::uint32_t LastOffset = 0;
    };

    // Builds the tables; the library calls it once when it is loaded. A further call rebuilds
    // the rows.
    static void Init();

    // {type, extension, flag} of the first row of the type; {71, empty, false} for a type no row
    // has.
    static FileInfo GetFileInfo(DocumentTypes type);
    // The display name of the first row of the type; "Not defined" for a type no row has.
    static Vrel::WString GetFileType(DocumentTypes type);
    // The extension of GetFileInfo(type).
    static Vrel::WString GetFileExt(DocumentTypes type);
    // The MIME type; the empty text of type 71 for a type without one.
    static const Vrel::WString& MimeType(DocumentTypes type);

    // The detection rows in test order.
    static const std::vector<FileTypeDef>& Rows();

    // The kind of document the buffer holds, from its first 10,240 bytes (peeked, not
    // consumed), or from the whole compound document when it is one.
    static FileInfo GetType(Vrel::BinaryStreamBuf& buffer);
    // The compound-document stage alone: the kind by the names of the root storage's entries;
    // type 70 when none is known or the document cannot be read.
    static FileInfo GetOleType(Vrel::BinaryStreamBuf& buffer);

private:
    static DocumentTypes IsHtmlOrXml(Vrel::BinaryStreamBuf& text, bool wholeFile);
    static bool IsMimeType(const char* text, unsigned length);
    static void NormalizeNewlineCharacters(const std::string& in, std::string& out);
    static void ToLowerInPlace(Vrel::BinaryStreamBuf& buffer);
};

}  // namespace VrelDetection
