// The detection rows of file-type detection, in test order, and the lookups by document kind:
// extension, display name and MIME type.
#include <map>
#include <mutex>

#include "VrelDetection/FileDetection.h"

namespace VrelDetection {
namespace {

// Turns compile-time lists of kinds, stream names and signature bytes into run-time tables, when
// the library loads and again on any further Init call. Init joins every row with the display name
// of its kind, decodes the hexadecimal signature into raw bytes and fills a map of MIME texts. The
// result lives in one shared object, which the lookups by kind search and Rows hands out whole.
// Those lookups read without taking the lock, so Init must not run beside them. Where a kind has
// several rows, the first one supplies its extension, name and document flag.
constexpr std::uint32_t kWholePrefix = 65535;

// Names are kept apart from the rows because a kind can have several rows but needs one name. Init
// copies that name into each row of the kind.
struct TypeName {
    DocumentTypes type;
    const char16_t* name;
};

// The display name of each kind (the one of its first row).
constexpr TypeName kTypeNames[] = {
    {DOCTYPE_HTML, u"HyperText Markup Language"},
    {DOCTYPE_MSWORD, u"Microsoft Word"},
    {DOCTYPE_MSWORD2, u"Microsoft Word 2"},
    {DOCTYPE_WORD_FOR_WINDOWS, u"Word for Windows"},
    {DOCTYPE_MSEXCEL, u"Microsoft Excel"},
    {DOCTYPE_EXCEL4, u"Excel version 4  "},
    {DOCTYPE_EXCEL3, u"Excel version 3"},
    {DOCTYPE_EXCEL_OLD, u"Excel Windows Old Format"},
    {DOCTYPE_MSPOWERPOINT, u"Microsoft Power Point"},
    {DOCTYPE_POWERPOINT_MAC, u"PowerPoint for Mac"},
    {DOCTYPE_POWERPOINT_WINDOWS, u"PowerPoint for Windows"},
    {DOCTYPE_ACCESS, u"Access Database"},
    {DOCTYPE_PDF, u"PDF Portable Document Format"},
    {DOCTYPE_POSTSCRIPT, u"Post Script"},
    {DOCTYPE_EPS, u"Encapsulated Post Script"},
    {DOCTYPE_RTF, u"Rich Text Format"},
    {DOCTYPE_MIME_MESSAGE, u"MIME Message"},
    {DOCTYPE_WORDPERFECT, u"Word Perfect"},
    {DOCTYPE_TEXT, u"Text File"},
    {DOCTYPE_UNICODE_TEXT, u"Unicode Text"},
    {DOCTYPE_BYTE_ORDER_MARK, u"Unicode Text"},
    {DOCTYPE_MSWRITE, u"Microsoft Write"},
    {DOCTYPE_WINDOWS_HELP, u"Windows Help"},
    {DOCTYPE_CHM, u"Compiled HTML Help file"},
    {DOCTYPE_WORDPRO, u"WordPro"},
    {DOCTYPE_LOTUS123, u"Lotus 123"},
    {DOCTYPE_WORD_FOR_MAC, u"Word for Mac 5.1"},
    {DOCTYPE_CSV, u"Comma Separate Variable"},
    {DOCTYPE_PGP, u"PGP SIGNED MESSAGE"},
    {DOCTYPE_XML, u"XML"},
    {DOCTYPE_VIMBO_RECORD, u"Vimbo Record"},
    {DOCTYPE_VISIO, u"Microsoft Visio"},
    {DOCTYPE_ZIP, u"Compressed Zip"},
    {DOCTYPE_RAR, u"RAR File"},
    {DOCTYPE_TAR, u"TAR File"},
    {DOCTYPE_GZIP, u"G-Zip File"},
    {DOCTYPE_CAB, u"Cab compressed file"},
    {DOCTYPE_BINHEX, u"Bin Hex 4.0"},
    {DOCTYPE_STUFFIT, u"StuffIt"},
    {DOCTYPE_BMP, u"Windows Bitmap Images"},
    {DOCTYPE_GIF, u"Gif Images"},
    {DOCTYPE_PNG, u"PNG Images"},
    {DOCTYPE_TIFF, u"TIFF Images"},
    {DOCTYPE_JPEG, u"JPG, JFIF, JPEG Images"},
    {DOCTYPE_ICON, u"Windows Icons"},
    {DOCTYPE_NITF, u"National Image Transmission Format "},
    {DOCTYPE_WAV, u"Wav audio"},
    {DOCTYPE_MIDI, u"Midi sequence audio"},
    {DOCTYPE_PATCH, u"GUS/patch format"},
    {DOCTYPE_AVI, u"AVI Video"},
    {DOCTYPE_MPEG, u"Mpeg Video"},
    {DOCTYPE_QUICKTIME, u"Quick Time Video"},
    {DOCTYPE_AIFF, u"aiff Video"},
    {DOCTYPE_WVX, u"Windows Media Video Stream"},
    {DOCTYPE_WMV, u"Windows Media Video"},
    {DOCTYPE_SUN_AUDIO, u"Sun audio"},
    {DOCTYPE_EXE, u"Windows Binary file"},
    {DOCTYPE_REGISTRY, u"Windows Registry"},
    {DOCTYPE_TRUETYPE, u"True Type Fonts"},
    {DOCTYPE_JAVA, u"Java"},
    {DOCTYPE_OGG, u"Ogg Vorbis File Format"},
    {DOCTYPE_PCL, u"HP Printer Control Language"},
    {DOCTYPE_FRAMEMAKER, u"FrameMaker format"},
    {DOCTYPE_OTHER, u"Other document type"},
    {DOCTYPE_OLE_FILE, u"Ole not detected file"},
    {DOCTYPE_UNKNOWN, u"Unknown Type File"},
    {DOCTYPE_EMPTY, u"Empty File"},
    {DOCTYPE_RESERVED, u"Reserver Format - internal -"},
};

// The compile-time form of a row: plain values and pointers to literals, so that the list can be
// constexpr. Exactly one of stream and signature is set. With both null, Init would pass a null
// pointer to ParseSignature, which reads through it at once.
struct Row {
    DocumentTypes type;
    // Written without a leading dot. It must not be null, since Init assigns it to a string, but
    // it may be empty, as in the DOCTYPE_VIMBO_RECORD row.
    const char16_t* extension;
    // An OLE stream name, or null for a signature row.
    const char16_t* stream;
    // The signature as hexadecimal bytes separated by spaces.
    const char* signature;
    // Where the signature starts, counted in bytes: the tar row has 257, the wav row 8. OLE rows
    // carry 0 in both offsets.
    std::uint32_t offset;
    // Equal to offset when the signature has one fixed place. A larger value gives a range of
    // starts: 0 to 4 in the zip row, 0 to 65535 in the rows that use kWholePrefix.
    std::uint32_t lastOffset;
    // FileInfo takes this flag from the first row of the kind alone, so the rows of one kind have
    // to agree, as they do below.
    bool isDocument;
};

// The order matters twice. It is the order of the tests, and the first row of a kind answers the
// lookups: DOCTYPE_LOTUS123 reports wks although later rows say wk1 and wk4. Adding a row above an
// existing one of the same kind therefore changes what GetFileInfo returns. A new kind also needs
// an entry in kTypeNames, or its display name is empty.
constexpr Row kRows[] = {
    {DOCTYPE_MSWORD, u"doc", u"WordDocument", nullptr, 0, 0, true},
    {DOCTYPE_MSEXCEL, u"xls", u"Workbook", nullptr, 0, 0, true},
    {DOCTYPE_MSEXCEL, u"xls", u"Book", nullptr, 0, 0, true},
    {DOCTYPE_MSPOWERPOINT, u"ppt", u"PowerPoint Document", nullptr, 0, 0, true},
    {DOCTYPE_VISIO, u"vsd", u"VisioDocument", nullptr, 0, 0, false},
    {DOCTYPE_HTML, u"html", nullptr, "3C 48 54 4D 4C", 0, 0, true},
    {DOCTYPE_HTML, u"html", nullptr, "3C 68 74 6D 6C", 0, 0, true},
    {DOCTYPE_EPS, u"eps", nullptr, "20 45 50 53 46 2D", 0, 0, true},
    {DOCTYPE_RTF, u"rtf", nullptr, "7B 5C 72 74 66", 0, 0, true},
    {DOCTYPE_RTF, u"rtf", nullptr, "7B 5C 62 66 20", 0, 0, true},
    {DOCTYPE_WORDPERFECT, u"wp", nullptr, "FF 57 50 43", 0, 0, true},
    {DOCTYPE_WINDOWS_HELP, u"hlp", nullptr, "3F 5F", 0, 0, true},
    {DOCTYPE_CHM, u"chm", nullptr, "49 54 53 46", 0, 0, true},
    {DOCTYPE_MSWRITE, u"wri", nullptr, "31 BE", 0, 0, true},
    {DOCTYPE_MSWRITE, u"wri", nullptr, "32 BE", 0, 0, true},
    {DOCTYPE_ZIP, u"zip", nullptr, "50 4B 03 04", 0, 4, false},
    {DOCTYPE_MSWORD2, u"doc", nullptr, "DB A5 2D", 0, 0, true},
    {DOCTYPE_MIME_MESSAGE, u"eml", nullptr, "46 72 6F 6D", 0, 0, true},
    {DOCTYPE_MIME_MESSAGE, u"eml", nullptr, "58 2D 46 72 6F 6D 5F 3A", 0, 0, true},
    {DOCTYPE_MIME_MESSAGE, u"eml", nullptr, "50 61 74 68 3A 5F", 0, 0, true},
    {DOCTYPE_WORDPRO, u"lwp", nullptr, "57 6F 72 64 50 72 6F", 0, 0, true},
    {DOCTYPE_LOTUS123, u"wks", nullptr, "00 00 02 00 04 04", 0, 0, true},
    {DOCTYPE_LOTUS123, u"wks", nullptr, "FF 00 02 00 04 04", 0, 0, true},
    {DOCTYPE_LOTUS123, u"wk1", nullptr, "00 00 02 00 06 04 06", 0, 0, true},
    {DOCTYPE_LOTUS123, u"wk4", nullptr, "00 00 1A 00", 0, 0, true},
    {DOCTYPE_EXCEL4, u"xls", nullptr, "09 04 06 00 00 00 10 00", 0, 0, true},
    {DOCTYPE_EXCEL3, u"xls", nullptr, "09 02 06 00 00 00 10 00", 0, 0, true},
    {DOCTYPE_EXCEL_OLD, u"xls", nullptr, "09 00 04 00", 0, 0, true},
    {DOCTYPE_WORD_FOR_MAC, u"mcw", nullptr, "FE 37 00", 0, 0, true},
    {DOCTYPE_WORD_FOR_WINDOWS, u"doc", nullptr, "9B A5 21", 0, 0, true},
    {DOCTYPE_POWERPOINT_MAC, u"ppt", nullptr, "0B AD DE ED", 0, 0, true},
    {DOCTYPE_POWERPOINT_WINDOWS, u"ppt", nullptr, "ED DE AD 0B", 0, 0, true},
    {DOCTYPE_POSTSCRIPT, u"ps", nullptr, "25 21 21 0A 25 25", 0, 0, true},
    {DOCTYPE_JPEG, u"jpg", nullptr, "FF D8 FF E0", 0, 0, false},
    {DOCTYPE_BMP, u"bmp", nullptr, "42 4D", 0, 0, false},
    {DOCTYPE_GIF, u"gif", nullptr, "47 49 46 38", 0, 0, false},
    {DOCTYPE_PNG, u"png", nullptr, "89 50 4E 47", 0, 0, false},
    {DOCTYPE_TIFF, u"tiff", nullptr, "49 49 2A 00", 0, 0, false},
    {DOCTYPE_NITF, u"ntf", nullptr, "4E 49 54 46 30", 0, 0, false},
    {DOCTYPE_QUICKTIME, u"mov", nullptr, "6D 6F 6F 76", 4, 4, false},
    {DOCTYPE_AIFF, u"aiff", nullptr, "41 49 46 46", 8, 8, false},
    {DOCTYPE_AVI, u"avi", nullptr, "41 56 49 20 4C 49 53 54", 8, 8, false},
    {DOCTYPE_MPEG, u"mpeg", nullptr, "00 00 01 BA", 0, 0, false},
    {DOCTYPE_MPEG, u"mpeg", nullptr, "00 00 01 B3", 0, 0, false},
    {DOCTYPE_WVX, u"wvx", nullptr, "3C 41 53 58", 0, 0, false},
    {DOCTYPE_WMV, u"wmv", nullptr, "30 26 B2 75 8E 66 CF 11", 0, 0, false},
    {DOCTYPE_WAV, u"wav", nullptr, "57 41 56 45 66 6D 74", 8, 8, false},
    {DOCTYPE_MIDI, u"mid", nullptr, "4D 54 68 64", 0, 0, false},
    {DOCTYPE_SUN_AUDIO, u"au", nullptr, "2E 73 6E 64", 0, 0, false},
    {DOCTYPE_PATCH, u"pat", nullptr, "47 46 31 50 41 54 43 48 31", 0, 0, false},
    {DOCTYPE_ICON, u"ico", nullptr, "00 00 01 00", 0, 0, false},
    {DOCTYPE_ACCESS, u"mdb", nullptr, "00 01 00 00 53 74 61 6E", 0, 0, false},
    {DOCTYPE_GZIP, u"gz", nullptr, "1F 8B", 0, 0, false},
    {DOCTYPE_RAR, u"rar", nullptr, "52 61 72 21", 0, 0, false},
    {DOCTYPE_TAR, u"tar", nullptr, "75 73 74 61 72 20 20", 257, 257, false},
    {DOCTYPE_TRUETYPE, u"ttf", nullptr, "00 01 00 00 00", 0, 0, false},
    {DOCTYPE_EXE, u"exe", nullptr, "4D 5A", 0, 0, false},
    {DOCTYPE_CAB, u"cab", nullptr, "4D 53 43 46", 0, 0, false},
    {DOCTYPE_REGISTRY, u"reg", nullptr, "52 45 47 45 44 49 54", 0, 0, false},
    {DOCTYPE_XML, u"xml", nullptr, "BF BF BF", 0, 0, false},
    {DOCTYPE_JAVA, u"java", nullptr, "CA FE BA BE", 0, 0, false},
    {DOCTYPE_OGG, u"ogg", nullptr, "4F 67 67 53", 0, 0, false},
    {DOCTYPE_PCL, u"pcl", nullptr, "1B 26 6C", 0, 0, false},
    {DOCTYPE_PGP, u"pgp", nullptr, "2D 2D 2D 2D 2D 42 45 47 49 4E 20 50 47 50 20 53 49 47 4E 45 44",
     0, 0, false},
    {DOCTYPE_FRAMEMAKER, u"frame", nullptr, "3C 4D 61 6B 65 72 46 69 6C 65", 0, 0, false},
    {DOCTYPE_BINHEX, u"hqx", nullptr,
     "28 54 68 69 73 20 66 69 6C 65 20 6D 75 73 74 20 62 65 20 63 6F 6E 76 65 72 74 65 64 20 "
     "77 69 74 68 20 42 69 6E 48 65 78",
     0, 0, false},
    {DOCTYPE_STUFFIT, u"sit", nullptr, "53 74 75 66 66 49 74 20", 0, 0, false},
    {DOCTYPE_PDF, u"pdf", nullptr, "25 50 44 46 2D 31 2E", 0, kWholePrefix, true},
    {DOCTYPE_EPS, u"eps", nullptr, "45 50 53 46 2D", 0, kWholePrefix, true},
    {DOCTYPE_POSTSCRIPT, u"ps", nullptr, "25 21 50 53 2D 41 64 6F 62 65 2D", 0, kWholePrefix, true},
    {DOCTYPE_REGISTRY, u"reg", nullptr,
     "00 52 00 65 00 67 00 69 00 73 00 74 00 72 00 79 00 20 00 45 00 64 00 69 00 74 00 6F 00 "
     "72 00",
     0, kWholePrefix, false},
    {DOCTYPE_VIMBO_RECORD, u"", nullptr, "7B 2D 20 56 69 6D 62 6F 52 65 63 6F 72 64 20 76 3A", 0,
     kWholePrefix, false},
    {DOCTYPE_BYTE_ORDER_MARK, u"txt", nullptr, "FF FE", 0, 0, true},
    {DOCTYPE_BYTE_ORDER_MARK, u"txt", nullptr, "FE FF", 0, 0, true},
    {DOCTYPE_BYTE_ORDER_MARK, u"txt", nullptr, "EF BB BF", 0, 0, true},
    // Rows that only give their kinds an extension, a name and a flag: the signature is the one
    // of the XML row above, so they never match.
    {DOCTYPE_TEXT, u"txt", nullptr, "BF BF BF", 0, 0, true},
    {DOCTYPE_UNICODE_TEXT, u"txt", nullptr, "BF BF BF", 0, 0, true},
    {DOCTYPE_CSV, u"csv", nullptr, "BF BF BF", 0, 0, false},
    {DOCTYPE_OTHER, u"other", nullptr, "BF BF BF", 0, 0, false},
    {DOCTYPE_OLE_FILE, u"oleFile", nullptr, "BF BF BF", 0, 0, false},
    {DOCTYPE_EMPTY, u"empty", nullptr, "BF BF BF", 0, 0, false},
    {DOCTYPE_RESERVED, u"reserve", nullptr, "BF BF BF", 0, 0, false},
    {DOCTYPE_UNKNOWN, u"none", nullptr, "BF BF BF", 0, 0, false},
};

// Not every kind needs a pair. DOCTYPE_RAR, for one, has none and gets the fallback of MimeType.
struct MimePair {
    DocumentTypes type;
    const char16_t* mime;
};

// In this order; a kind keeps its first text.
constexpr MimePair kMimeTypes[] = {
    {DOCTYPE_TEXT, u"text/text"},
    {DOCTYPE_MSWORD, u"application/msword"},
    {DOCTYPE_MSEXCEL, u"application/vnd.ms-excel"},
    {DOCTYPE_MSPOWERPOINT, u"application/vnd.ms-powerpoint"},
    {DOCTYPE_HTML, u"text/html"},
    {DOCTYPE_EPS, u"application/postscript"},
    {DOCTYPE_POSTSCRIPT, u"application/postscript"},
    {DOCTYPE_RTF, u"application/rtf"},
    {DOCTYPE_WORDPERFECT, u"application/wordperfect"},
    {DOCTYPE_ZIP, u"application/zip"},
    {DOCTYPE_UNICODE_TEXT, u"text/text"},
    {DOCTYPE_MSWORD2, u"application/msword"},
    {DOCTYPE_MIME_MESSAGE, u"message/rfc822"},
    {DOCTYPE_LOTUS123, u"application/lotus-123"},
    {DOCTYPE_EXCEL4, u"application/vnd.ms-excel"},
    {DOCTYPE_EXCEL3, u"application/vnd.ms-excel"},
    {DOCTYPE_EXCEL_OLD, u"application/vnd.ms-excel"},
    {DOCTYPE_WORD_FOR_MAC, u"application/msword"},
    {DOCTYPE_WORD_FOR_WINDOWS, u"application/msword"},
    {DOCTYPE_POWERPOINT_MAC, u"application/vnd.ms-powerpoint"},
    {DOCTYPE_POWERPOINT_WINDOWS, u"application/vnd.ms-powerpoint"},
    {DOCTYPE_JPEG, u"image/jpeg"},
    {DOCTYPE_BMP, u"image/x-ms-bmp"},
    {DOCTYPE_GIF, u"image/gif"},
    {DOCTYPE_PNG, u"image/png"},
    {DOCTYPE_TIFF, u"image/tiff"},
    {DOCTYPE_QUICKTIME, u"video/quicktime"},
    {DOCTYPE_AIFF, u"audio/x-aiff"},
    {DOCTYPE_AVI, u"video/x-msvideo"},
    {DOCTYPE_MPEG, u"video/mpeg"},
    {DOCTYPE_WAV, u"audio/wav"},
    {DOCTYPE_MIDI, u"audio/mid"},
    {DOCTYPE_SUN_AUDIO, u"audio/basic"},
    {DOCTYPE_ACCESS, u"application/access"},
    {DOCTYPE_GZIP, u"application/gzip"},
    {DOCTYPE_TAR, u"application/x-tar"},
    {DOCTYPE_EXE, u"application/octet-stream"},
    {DOCTYPE_XML, u"text/xml"},
    {DOCTYPE_PDF, u"application/pdf"},
    {DOCTYPE_CSV, u"text/text"},
    {DOCTYPE_UNKNOWN, u""},
};

// Takes the digits 0 to 9 and the capitals A to F, so C gives 67 - 65 + 10 = 12. Nothing is
// checked: a lower-case a would give 42, so signatures have to be written in capitals.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return c - 'A' + 10;
}

// Needs two digits for each byte. A lone digit at the end would pair with the terminator, and the
// step of two would then carry the pointer past the end of the text. Spaces are skipped wherever
// they stand between pairs, so literals split over several source lines join without trouble.
std::string ParseSignature(const char* hex) {
    std::string bytes;
    for (const char* p = hex; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // For "3C" this is 3 * 16 + 12 = 60, the character <. Zero bytes are stored like any
        // other, so the length of the result counts and it must not be handled as a
        // zero-terminated string.
        bytes.push_back(static_cast<char>(HexValue(p[0]) * 16 + HexValue(p[1])));
        p += 2;
    }
    return bytes;
}

// A linear search in which the first match wins. It runs once per row while the tables are built;
// later lookups read the copy held in the row.
const char16_t* DisplayNameOf(DocumentTypes type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    // Reached only for a kind without a name. Every kind in kRows has one at present.
    return u"";
}

// The state behind all the lookups. Only Init changes it.
struct Tables {
    // Held by Init alone, so it keeps two Init calls apart but does not protect readers.
    std::mutex initLock;
    // Same order as kRows. Pointers and references to its elements end when Init clears and
    // refills it.
    std::vector<FileDetection::FileTypeDef> rows;
    // Sorted by the numeric value of the kind, which decides the entry that MimeType falls back
    // on.
    std::map<DocumentTypes, Vrel::WString> mimeTypes;
};

Tables& TheTables() {
    // A function-local static is constructed on first use, so Init finds the object ready even
    // while the library's other globals are still being set up. It starts out empty; the rows come
    // from Init.
    static Tables tables;
    return tables;
}

// Returns a pointer into the shared vector, valid until the next Init, or null when the kind has
// no row. The callers copy what they need out of it straight away, apart from testing for null.
const FileDetection::FileTypeDef* FirstRowOf(DocumentTypes type) {
    for (const FileDetection::FileTypeDef& row : TheTables().rows) {
        if (row.Type == type) {
            return &row;
        }
    }
    return nullptr;
}

// The tables are built when the library loads.
[[maybe_unused]] const bool g_initialised = (FileDetection::Init(), true);

}  // namespace

// Can be called again: the rows are rebuilt from scratch with the same content, and the MIME map
// is left as it was.
void FileDetection::Init() {
    Tables& tables = TheTables();
    const std::lock_guard<std::mutex> hold(tables.initLock);
    // Without this a second call would append every row again and double the list.
    tables.rows.clear();
    for (const Row& source : kRows) {
        FileTypeDef row;
        // The stream pointer alone decides the sort of row. The same test below fills either
        // StreamName or Signature and leaves the other as FileTypeDef creates it.
        row.IsOleRow = source.stream != nullptr;
        row.IsDocument = source.isDocument;
        row.Type = source.type;
        row.Extension = source.extension;
        row.DisplayName = DisplayNameOf(source.type);
        if (source.stream != nullptr) {
            row.StreamName = source.stream;
        } else {
            row.Signature = ParseSignature(source.signature);
        }
        row.Offset = source.offset;
        row.LastOffset = source.lastOffset;
        tables.rows.push_back(std::move(row));
    }
    for (const MimePair& pair : kMimeTypes) {
        // emplace does not replace an existing entry. That gives the first pair of a kind its
        // precedence, and on a repeated Init it leaves the strings in place to which MimeType has
        // handed out references.
        tables.mimeTypes.emplace(pair.type, pair.mime);
    }
}

// Hands out the live vector and not a copy, so a caller must not keep the reference in use across
// another Init.
const std::vector<FileDetection::FileTypeDef>& FileDetection::Rows() {
    return TheTables().rows;
}

// A kind without a row yields a default FileInfo, whose type is not necessarily the one asked for.
// DOCTYPE_UNKNOWN does have a row, so it gives the extension "none" and not the default.
FileDetection::FileInfo FileDetection::GetFileInfo(DocumentTypes type) {
    const FileTypeDef* row = FirstRowOf(type);
    if (row == nullptr) {
        return FileInfo{};
    }
    return FileInfo{row->Type, row->Extension, row->IsDocument};
}

Vrel::WString FileDetection::GetFileType(DocumentTypes type) {
    const FileTypeDef* row = FirstRowOf(type);
    if (row == nullptr) {
        // Only for kinds that have no row at all. DOCTYPE_UNKNOWN is answered with "Unknown Type
        // File" from its own row.
        return u"Not defined";
    }
    return row->DisplayName;
}

// Goes through GetFileInfo, so a kind without a row gets the extension of a default FileInfo and
// no text such as the one GetFileType returns.
Vrel::WString FileDetection::GetFileExt(DocumentTypes type) {
    return GetFileInfo(type).Extension;
}

// Returns a reference into the map. It stays usable after another Init, because entries are
// neither removed nor overwritten.
const Vrel::WString& FileDetection::MimeType(DocumentTypes type) {
    const std::map<DocumentTypes, Vrel::WString>& mimeTypes = TheTables().mimeTypes;
    const auto found = mimeTypes.find(type);
    if (found == mimeTypes.end()) {
        // The fallback is the text of the entry with the highest kind value, not of the last pair
        // in kMimeTypes. A new pair with a higher value would change the answer for every kind
        // without a text. The map must not be empty here, so Init has to have run.
        return mimeTypes.rbegin()->second;
    }
    return found->second;
}

}  // namespace VrelDetection
