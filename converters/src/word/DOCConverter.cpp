#include "word/DOCConverter.h"

#include <algorithm>
#include <cstring>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "Vrel/LogEntry.h"
#include "VrelFile/DiskBuffer.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "word/DOCReaderState.h"

namespace DudovOduvuzaruvNS {

namespace {

// FIB offsets (Word 97 layout).
constexpr unsigned kFlags = 0x0A, kChs = 0x14, kFcMin = 0x18, kFcMac = 0x1C, kCcpText = 0x4C,
                   kFcStshf = 0xA2, kFcPlcfsed = 0xCA, kFcPlcfbteChpx = 0xFA,
                   kFcPlcfbtePapx = 0x102, kFcSttbfffn = 0x112, kFcPlcffldMom = 0x11A,
                   kFcClx = 0x1A2;
constexpr std::uint16_t kComplex = 0x0004, kEncrypted = 0x0100, kWhichTable = 0x0200,
                        kExtChar = 0x1000;

// Word 6 block groups moved into the Word 97 layout: from, length, to.
struct FibMove {
    unsigned from;
    unsigned length;
    unsigned to;
};
constexpr FibMove kWord6Moves[] = {
    {0x000, 32, 0x000},  {0x020, 4, 0x040}, {0x034, 32, 0x04C}, {0x058, 304, 0x09A},
    {0x18A, 2, 0x070},   {0x18C, 2, 0x07C}, {0x18E, 2, 0x074},  {0x190, 2, 0x080},
    {0x192, 4, 0x1CA},   {0x196, 2, 0x1CE}, {0x198, 4, 0x1D2},  {0x19C, 2, 0x1D6},
    {0x1AE, 248, 0x1EA},
};

std::unique_ptr<VrelFile::DiskBuffer> ReadStream(const VrelFile::OLE::Storage& storage,
                                                 const std::string& folder,
                                                 const Vrel::WString& name) {
    auto buffer = std::make_unique<VrelFile::DiskBuffer>(folder, 32768, 262144);
    storage.ReadStream(name, *buffer);
    buffer->ClearEnd();
    return buffer;
}

std::uint32_t ClampVersion(std::uint32_t nFib) {
    if (nFib == 192) {
        return 193;
    }
    if (nFib == 101 || nFib == 104 || nFib == 193 || nFib == 194) {
        return nFib;
    }
    if (nFib < 194) {
        return nFib < 105 ? 101 : 104;
    }
    return 193;
}

struct OpenedDocument {
    Vrel::SmartPtr<VrelFile::OLE::Storage> storage;
    std::unique_ptr<VrelFile::DiskBuffer> document;
    std::unique_ptr<VrelFile::DiskBuffer> table;
    std::unique_ptr<VrelFile::DiskBuffer> data;
};

void Open(const std::string& folder, Vrel::BinaryStreamBuf& input, DOCReaderState& state,
          OpenedDocument& opened) {
    input.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    try {
        opened.storage = new VrelFile::OLE::Storage(folder, input);
    } catch (const VrelFile::OLE::NotAStorageOLEException&) {
        throw UnsupportedVersionException();
    } catch (const VrelFile::OLE::OLEException&) {
        throw CorruptedDocumentException();
    } catch (const Vrel::BinaryStreamException&) {
        throw CorruptedDocumentException();
    }
    try {
        opened.document = ReadStream(*opened.storage, folder, u"WordDocument");
    } catch (const VrelFile::OLE::OLEException&) {
        throw CorruptedDocumentException();
    } catch (const Vrel::BinaryStreamException&) {
        throw CorruptedDocumentException();
    }
    state.document = std::make_unique<DOCStream>(*opened.document);
    const DOCStream& document = *state.document;
    std::uint16_t nFib = 0;
    if (document.Size() < 32 || !document.U16(2, nFib)) {
        throw CorruptedDocumentException();
    }
    if (nFib > 104) {
        document.Read(0, state.fib.bytes, DOCFib::kSize);
    } else {
        std::uint8_t word6[0x1AE + 248] = {};
        document.Read(0, word6, sizeof word6);
        for (const FibMove& move : kWord6Moves) {
            std::memcpy(state.fib.bytes + move.to, word6 + move.from, move.length);
        }
        state.fib.bytes[0x20] = 14;  // csw
        state.fib.bytes[0x21] = 0;
    }
    const std::uint16_t flags = state.fib.Flags();
    if ((flags & kEncrypted) != 0) {
        throw EncryptedDocumentException();
    }
    state.complex = (flags & kComplex) != 0;
    state.version = ClampVersion(nFib);
    state.word97 = state.version >= 193;
    if (state.word97) {
        try {
            opened.table = ReadStream(*opened.storage, folder,
                                      (flags & kWhichTable) != 0 ? u"1Table" : u"0Table");
        } catch (const VrelFile::OLE::OLEException&) {
            throw CorruptedDocumentException();
        } catch (const Vrel::BinaryStreamException&) {
            throw CorruptedDocumentException();
        }
        state.table = std::make_unique<DOCStream>(*opened.table);
    } else {
        state.table = std::make_unique<DOCStream>(*opened.document);
    }
    try {
        opened.data = ReadStream(*opened.storage, folder, u"Data");
        state.data = std::make_unique<DOCStream>(*opened.data);
    } catch (const Vrel::Exception&) {
        opened.data.reset();  // the document has no Data stream
    }
}

void ConvertOpened(DOCReaderState& state, OpenedDocument& opened) {
    OutputDevice& device = state.Device();
    const DOCFib& fib = state.fib;
    const DOCStream& table = *state.table;
    device.GetDocumentInfo()->ExtractOLEFields(*opened.storage);
    if (state.Stopped()) {
        return;
    }
    state.pieces =
        std::make_unique<DOCPieceTable>(state.word97, fib.U16(kChs), (fib.Flags() & kExtChar) != 0);
    state.pieces->BuildFromClx(table, fib.U32(kFcClx), fib.U32(kFcClx + 4));
    if (state.pieces->Pieces().empty()) {
        state.pieces->BuildSingle(fib.U32(kFcMin), fib.U32(kFcMac));
    }
    if (state.Stopped()) {
        return;
    }
    state.fields = DOCFieldTable::Read(table, fib.U32(kFcPlcffldMom), fib.U32(kFcPlcffldMom + 4));
    if (state.Stopped()) {
        return;
    }
    state.sections = DOCSectionTable::Read(state.word97, *state.document, table,
                                           fib.U32(kFcPlcfsed), fib.U32(kFcPlcfsed + 4));
    if (state.Stopped()) {
        return;
    }
    state.styles = std::make_unique<DOCStyleSheet>(table, fib.U32(kFcStshf), fib.U32(kFcStshf + 4),
                                                   state.version >= 105, state.data.get());
    if (state.Stopped()) {
        return;
    }
    state.paragraphs = std::make_unique<DOCFormattedPages>(
        DOCFormattedPages::PARAGRAPHS, state.word97, *state.document, table,
        fib.U32(kFcPlcfbtePapx), fib.U32(kFcPlcfbtePapx + 4));
    state.characters = std::make_unique<DOCFormattedPages>(
        DOCFormattedPages::CHARACTERS, state.word97, *state.document, table,
        fib.U32(kFcPlcfbteChpx), fib.U32(kFcPlcfbteChpx + 4));
    state.fonts = DOCFontTable::Read(state.word97, table, fib.U32(kFcSttbfffn),
                                     fib.U32(kFcSttbfffn + 4), device);
    if (state.Stopped()) {
        return;
    }
    OutputDevice::StartDocumentParams start;
    start.classes.push_back(HTMLStyleSheet::CSS_WORD_DOCUMENT);
    device.StartDocument(start);
    if (!state.Stopped()) {
        for (std::uint32_t& position : state.sections.positions) {
            position = state.pieces->CpToFc(position);
        }
    }
    if (!state.Stopped()) {
        state.totalRuns = state.characters->TotalRuns();
        state.reportInterval = std::max<std::uint32_t>(1, state.totalRuns / 30);
        state.runsConverted = 0;
        if (!state.params.log.IsNull()) {
            state.params.log->SetProgress(0.25);
            state.progress = new Vrel::LogEntryProgressWrapper(state.params.log, 0.25, 0.75);
        }
    }
    std::uint32_t ccp[8];
    for (unsigned i = 0; i < 8; ++i) {
        ccp[i] = fib.U32(kCcpText + 4 * i);
    }
    const std::uint32_t T = ccp[0], F = ccp[1], H = ccp[2], M = ccp[3], A = ccp[4], E = ccp[5],
                        X = ccp[6], Y = ccp[7];
    struct Story {
        std::uint32_t start;
        std::uint32_t length;
        unsigned flag;
    };
    const Story stories[] = {
        {0, T, 0},
        {T + F, H, 0x30},
        {T, F, 0x20},
        {T + F + H + M + A, E, 0x20},
        {T + F + H + M, A, 0x100},
        {T + F + H + M + A + E, X, 0x100},
        {T + F + H + M + A + E + X, Y, 0x130},
    };
    const bool secondary = (state.params.option & 0x01) != 0;
    for (std::size_t i = 0; i < std::size(stories) && !state.Stopped(); ++i) {
        const Story& story = stories[i];
        if (i != 0 && (!secondary || story.length == 0)) {
            continue;
        }
        ConvertStory(state, state.pieces->CpToFc(story.start),
                     state.pieces->CpToFc(story.start + story.length), story.flag);
    }
    device.EndDocument();
}

}  // namespace

DOCConverter::DOCConverter(const std::string& temporaryFolder)
    : BaseConverter(CONVERTER_DOC, u"doc", temporaryFolder,
                    {true, true, true, true, true, true, true}) {}

void DOCConverter::vConvert(const ConvertParams& params) const {
    if (params.input.Size() == 0) {
        return;
    }
    std::unique_ptr<VrelFile::MemoryBuffer> copy;
    Vrel::BinaryStreamBuf& input = SeekableInput(params, copy);
    DOCReaderState state(params);
    OpenedDocument opened;
    Open(TempFolder(), input, state, opened);
    // A walk may read each byte of the text a few times (fields, stories); a damaged piece
    // table that would make it read far more is cut off there.
    state.budget = static_cast<std::uint64_t>(state.document->Size()) * 8 + (1u << 20);
    ConvertOpened(state, opened);
}

}  // namespace DudovOduvuzaruvNS
