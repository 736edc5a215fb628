// Locating the document inside the "PowerPoint Document" stream (Current User, user edits,
// persist directories) and the walk of its record tree into pages and shapes.
#include <algorithm>
#include <cstring>

#include "ConverterExceptions.h"
#include "Vrel/LogEntry.h"
#include "VrelFile/DiskBuffer.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "powerpoint/PPTDocument.h"
#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {

namespace {

// Both tokens are compared with the 32-bit value at byte 12 of the "Current User" record in
// ReadCurrentUser: the first lets the conversion go on, the second ends it with
// EncryptedDocumentException.
constexpr std::uint32_t kPlainToken = 0xE391C05Fu;
constexpr std::uint32_t kEncryptedToken = 0xF3D1C4DFu;

// The document stream is read by seeking all over it; a disk buffer reloads its whole memory
// window at each access outside it. Streams up to this size are held in memory instead.
constexpr std::uint32_t kInMemoryStream = 16u << 20;

constexpr std::uint8_t kNoBytes = 0;  // where an empty stream in memory points

// The size of the named stream, or none when the storage has no such stream.
std::uint32_t StreamSize(const VrelFile::OLE::Storage& storage, const Vrel::WString& name) {
    for (const VrelFile::OLE::Storage::Item& item : storage.Streams()) {
        if (item.name == name) {
            return item.size;
        }
    }
    // The largest value, so that a missing stream compares as too big for memory.
    // ReadStreamIntoMemory then returns false and CopyStream takes the disk buffer, which leaves
    // it to ReadStream to deal with the unknown name.
    return 0xFFFFFFFFu;
}

// Runs `read`, turning the compound-file reader's and the buffers' failures into a damaged
// document.
template <class Read>
void ReadStorage(Read read) {
    try {
        read();
    } catch (const VrelFile::OLE::OLEException&) {
        throw CorruptedDocumentException();
    } catch (const Vrel::BinaryStreamOperationStopped&) {
        // Handlers are tried in order, so this one has to stay ahead of the general stream
        // handler: a conversion that was stopped must leave as a stop and not as a damaged
        // document.
        throw;
    } catch (const Vrel::BinaryStreamException&) {
        throw CorruptedDocumentException();
    }
}

// Copies the stream whole, so the result can still be read after the storage is released. A stream
// of exactly 16 MiB still goes to memory; one byte more, or a missing stream, takes the disk
// buffer in `folder`.
std::unique_ptr<Vrel::BinaryStreamBuf> CopyStream(const VrelFile::OLE::Storage& storage,
                                                  const std::string& folder,
                                                  const Vrel::WString& name) {
    std::unique_ptr<Vrel::BinaryStreamBuf> buffer;
    ReadStorage([&] {
        if (StreamSize(storage, name) <= kInMemoryStream) {
            buffer = std::make_unique<VrelFile::MemoryBuffer>(65536);
        } else {
            buffer = std::make_unique<VrelFile::DiskBuffer>(folder, 32768, 262144);
        }
        storage.ReadStream(name, *buffer);
        buffer->ClearEnd();
    });
    return buffer;
}

// Reads the named stream into `bytes` in one piece and sets `size` to what it holds; false
// (and nothing read) when it is larger than what is held in memory.
bool ReadStreamIntoMemory(const VrelFile::OLE::Storage& storage, const Vrel::WString& name,
                          std::unique_ptr<std::uint8_t[]>& bytes, std::uint32_t& size) {
    const std::uint32_t declared = StreamSize(storage, name);
    // A missing stream leaves here too, since its size is reported as 0xFFFFFFFF. Convert then
    // falls back to CopyStream for both cases.
    if (declared > kInMemoryStream) {
        return false;
    }
    ReadStorage([&] {
        // Not cleared first: only the bytes the stream fills are used.
        bytes.reset(new std::uint8_t[declared == 0 ? 1 : declared]);
        VrelFile::StaticMemoryBuffer buffer(bytes.get(), declared);
        storage.ReadStream(name, buffer);
        // A chain of sectors that ends early gives a shorter stream.
        size = buffer.TellP();
    });
    return true;
}

}  // namespace

// The buffer is kept by pointer and not owned, so it must outlive this object. The budget grows
// with the stream: 1 MiB gives 16 MiB + 4 MiB = 20 MiB. It is computed in 64 bits because size *
// 16 no longer fits 32 bits from 256 MiB up.
PPTStream::PPTStream(Vrel::BinaryStreamBuf& buffer)
    : m_buffer(&buffer),
      m_size(buffer.Size()),
      m_budget(static_cast<std::uint64_t>(m_size) * 16 + (4u << 20)) {}

// Reads straight from the caller's bytes without copying them, so they must stay allocated as long
// as this object is used; Convert keeps them in m_bytes for that reason. A null pointer is
// replaced so that m_data always points somewhere.
PPTStream::PPTStream(const std::uint8_t* data, std::uint32_t size)
    : m_data(data != nullptr ? data : &kNoBytes),
      m_size(size),
      m_budget(static_cast<std::uint64_t>(m_size) * 16 + (4u << 20)) {}

// The position stops at 0xFFFFFFFF instead of wrapping. At 0xFFFFFFF0 a skip of 0x20 would
// otherwise land at 0x10, and a damaged length could send the reader back to data it has already
// seen.
void PPTStream::Skip(std::uint32_t count) {
    m_position = count > 0xFFFFFFFFu - m_position ? 0xFFFFFFFFu : m_position + count;
}

// The bytes are returned in a scratch area that grows but does not shrink and is overwritten by
// the next call. Callers must decode what they need before they read again, as ReadHeader does.
const std::uint8_t* PPTStream::TakeFromBuffer(std::uint32_t at, std::uint32_t count) {
    if (m_scratch.size() < count) {
        m_scratch.resize(count);
    }
    m_buffer->SeekG(at, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    m_buffer->Read(m_scratch.data(), count);
    return m_scratch.data();
}

void PPTStream::ThrowOverBudget() {
    throw CorruptedDocumentException();
}

// The style readers catch this exception type to keep what they have read so far, while
// ReadUserEdits turns it into a damaged document. Changing the type would break both.
void PPTStream::ThrowPastEnd() {
    throw Vrel::BinaryStreamGetEOFException();
}

// Reads what is there and leaves the rest zero, so short atoms need no special case: with 12 bytes
// left, a 20-byte atom gets 12 bytes from the stream and 8 zeros. The result is the number of
// bytes really read.
std::uint32_t PPTStream::ReadUpTo(void* out, std::uint32_t count) {
    std::memset(out, 0, count);
    // The position may lie past the end after a seek or a long skip; the comparison gives 0 then,
    // where a plain unsigned subtraction would wrap to a huge count.
    const std::uint32_t left = m_position < m_size ? m_size - m_position : 0;
    const std::uint32_t take = std::min(count, left);
    Read(out, take);
    return take;
}

PPTDocument::~PPTDocument() = default;

// Lets the record readers work on a buffer that belongs to the caller, which must keep it alive
// while m_stream is in use.
void PPTDocument::AttachStream(Vrel::BinaryStreamBuf& buffer) {
    m_stream = std::make_unique<PPTStream>(buffer);
}

// The flag is a plain bool of the caller, so it is loaded atomically to make the loops that poll
// it see a change made by another thread. Until Convert has set m_stop, the answer is false.
bool PPTDocument::Stopped() const {
    return m_stop != nullptr && __atomic_load_n(m_stop, __ATOMIC_ACQUIRE);
}

// Takes the 8 bytes at the current position and leaves the stream at the record's body. The first
// word holds two fields: 0x0031 gives version 1 (the low 4 bits) and instance 3 (the upper 12).
PPTRecordHeader PPTDocument::ReadHeader() {
    PPTRecordHeader header;
    header.offset = m_stream->Tell();
    const std::uint8_t* bytes = m_stream->Take(8);
    const std::uint16_t word = GetU16(bytes);
    header.version = word & 0x0F;
    header.instance = word >> 4;
    header.type = GetU16(bytes + 2);
    header.length = GetU32(bytes + 4);
    return header;
}

// Advances `consumed` past the child's header but not past its body. The caller adds the body
// length to go to the next sibling, or adds nothing to enter the child, whose own first record is
// then found next. Since the position is set anew on each call, callers may seek anywhere in
// between.
bool PPTDocument::NextChild(Walk& walk, PPTRecordHeader& header) {
    // The first test guards the subtraction: callers that step over an atom by a fixed size, such
    // as 40 or 24 bytes, can take `consumed` beyond the length of a short container.
    if (walk.consumed >= walk.length || walk.length - walk.consumed < 8) {
        return false;
    }
    m_stream->Seek(static_cast<std::uint32_t>(walk.base + walk.consumed));
    header = ReadHeader();
    walk.consumed += 8;
    // A child longer than what is left of its container ends the walk.
    return header.length <= walk.length - walk.consumed;
}

// Clips the container to the stream, so that a false length cannot lead a walk outside it: in a
// stream of 1000 bytes, a base of 900 with a length of 500 gives a walk of 100. A base at or past
// the end gives an empty walk.
PPTDocument::Walk PPTDocument::MakeWalk(std::uint32_t base, std::uint64_t length) const {
    const std::uint32_t size = m_stream->Size();
    Walk walk;
    walk.base = base;
    walk.length = base >= size ? 0 : std::min<std::uint64_t>(length, size - base);
    return walk;
}

// Counts characters, not bytes: type 0x0FA0 stores two bytes for each, the other text types one.
// The body is first clipped to the stream, and an odd last byte is dropped, so 11 bytes of 0x0FA0
// are 5 characters.
std::uint32_t PPTDocument::TextLength(const PPTRecordHeader& text) const {
    const std::uint32_t size = m_stream->Size();
    const std::uint32_t body = text.Body() <= size ? std::min(text.length, size - text.Body()) : 0;
    return text.type == 0x0FA0 ? body / 2 : body;
}

// The steps build on each other: the current user record gives the offset of the newest edit, the
// edits give the table of persist offsets, and that table leads to the document record whose pages
// are written at the end. `stop` is kept by address and must stay valid throughout.
void PPTDocument::Convert(const Vrel::WString& uri, const std::string& tempFolder,
                          Vrel::BinaryStreamBuf& input, unsigned option, const bool& stop,
                          OutputDevice& device,
                          const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& log) {
    m_stop = &stop;
    input.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    Vrel::SmartPtr<VrelFile::OLE::Storage> storage;
    ReadStorage([&] {
        try {
            storage = new VrelFile::OLE::Storage(tempFolder, input);
        } catch (const VrelFile::OLE::NotAStorageOLEException&) {
            // Caught inside the callback, before ReadStorage can see it as a general OLE failure:
            // input that is no compound file at all is reported as an unsupported version, not as
            // a damaged document.
            throw UnsupportedVersionException();
        }
    });
    device.GetDocumentInfo()->ExtractOLEFields(*storage);
    const std::uint32_t currentEdit = ReadCurrentUser(*storage, tempFolder);
    std::uint32_t held = 0;
    if (ReadStreamIntoMemory(*storage, u"PowerPoint Document", m_bytes, held)) {
        m_stream = std::make_unique<PPTStream>(m_bytes.get(), held);
    } else {
        m_buffer = CopyStream(*storage, tempFolder, u"PowerPoint Document");
        m_stream = std::make_unique<PPTStream>(*m_buffer);
    }
    // The properties, the current user and the document stream have been taken out by now, so the
    // storage can go before the long part of the work starts.
    storage = Vrel::SmartPtr<VrelFile::OLE::Storage>();
    m_persist.clear();
    ReadUserEdits(currentEdit);
    // Bit 0x10 asks for a dump of the records in place of pages. It is tested after ReadUserEdits,
    // so the persist table is filled in this case too.
    if ((option & 0x10) != 0) {
        WriteDump(uri, device);
        return;
    }
    for (const auto& [id, offset] : m_persist) {
        // Offsets come from the file. One without room for an 8-byte header behind it is passed
        // over, so a single bad entry does not stop the search for the document record.
        if (offset >= m_stream->Size() || m_stream->Size() - offset < 8) {
            continue;
        }
        m_stream->Seek(offset);
        const PPTRecordHeader header = ReadHeader();
        if (header.type == 0x03E8) {
            Vrel::SmartPtr<Vrel::LogEntryCallInterface> progress;
            if (!log.IsNull()) {
                progress = new Vrel::LogEntryProgressWrapper(log, 0.0, 0.3);
            }
            ReadDocument(header.Body(), header.length, progress);
            // The first document record found is used and the rest are ignored. If there is none,
            // WriteDocument still runs, with nothing read into the page lists.
            break;
        }
    }
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> progress;
    if (!log.IsNull()) {
        progress = new Vrel::LogEntryProgressWrapper(log, 0.3, 0.7);
    }
    WriteDocument(device, progress);
}

// Returns the value at byte 16 of the record, which ReadUserEdits takes as the stream offset of
// the newest edit. The 26 bytes must be there in full, since the token and that offset lie inside
// them.
std::uint32_t PPTDocument::ReadCurrentUser(const VrelFile::OLE::Storage& storage,
                                           const std::string& tempFolder) {
    const std::unique_ptr<Vrel::BinaryStreamBuf> buffer =
        CopyStream(storage, tempFolder, u"Current User");
    std::uint8_t record[26] = {};
    if (buffer->Size() < sizeof record) {
        throw CorruptedDocumentException();
    }
    buffer->SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    buffer->Read(record, sizeof record);
    const std::uint32_t token = GetU32(record + 12);
    // An encrypted presentation says so by its token alone: it is told before the record is
    // checked, so that it is not taken for a damaged one.
    if (token == kEncryptedToken) {
        throw EncryptedDocumentException();
    }
    if (GetU16(record + 2) != 0x0FF6 || token != kPlainToken) {
        throw CorruptedDocumentException();
    }
    return GetU32(record + 16);
}

// Follows the chain of edits from the newest back to the oldest and fills m_persist from their
// directories. A wrong record type or an early end of the stream is fatal here, because without
// these offsets no page can be located.
void PPTDocument::ReadUserEdits(std::uint32_t offset) {
    std::set<std::uint32_t> edits;
    std::set<std::uint32_t> directories;
    const std::uint32_t size = m_stream->Size();
    try {
        // Each edit and each persist directory is read once: a chain that comes back to an
        // offset it has seen ends there.
        while (edits.insert(offset).second) {
            m_stream->Seek(offset);
            if (ReadHeader().type != 0x0FF5) {
                throw CorruptedDocumentException();
            }
            std::uint8_t edit[26];
            m_stream->Read(edit, sizeof edit);
            const std::uint32_t previous = GetU32(edit + 8);
            const std::uint32_t directory = GetU32(edit + 12);
            m_stream->Seek(directory);
            const PPTRecordHeader header = ReadHeader();
            if (header.type != 0x1772) {
                throw CorruptedDocumentException();
            }
            if (directories.insert(directory).second) {
                // The header has just been read, so its body starts at or before the end of the
                // stream and the subtraction cannot wrap. A directory that claims more is cut to
                // what the stream holds.
                const std::uint32_t length =
                    std::min<std::uint32_t>(header.length, size - header.Body());
                std::uint32_t consumed = 0;
                while (length - consumed >= 4) {
                    // One word describes a run of consecutive ids: the low 20 bits are the first
                    // id, the upper 12 the count. 0x00300001 means ids 1, 2 and 3, and three
                    // 4-byte offsets follow.
                    const std::uint32_t group = m_stream->U32();
                    consumed += 4;
                    const std::uint32_t first = group & 0xFFFFF;
                    const std::uint32_t count = group >> 20;
                    for (std::uint32_t i = 0; i < count && length - consumed >= 4; ++i) {
                        const std::uint32_t at = m_stream->U32();
                        consumed += 4;
                        m_persist.emplace(first + i, at);  // the newest edit, read first, wins
                    }
                }
            }
            // An offset of 0 marks the oldest edit and is not followed.
            if (previous == 0) {
                break;
            }
            offset = previous;
        }
    } catch (const Vrel::BinaryStreamGetEOFException&) {
        throw CorruptedDocumentException();
    }
}

// Walks the children twice, because slides depend on things that may be stored after them. The
// first pass collects fonts, styles, header and footer defaults and masters; the second reads the
// slide and notes lists, which copy those defaults and resolve their text styles at once.
void PPTDocument::ReadDocument(std::uint32_t base, std::uint32_t length,
                               const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& progress) {
    PPTRecordHeader header;
    Walk first = MakeWalk(base, length);
    while (!Stopped() && NextChild(first, header)) {
        switch (header.type) {
            case 0x03E9:
                m_stream->ReadUpTo(m_documentAtom.data(), 40);
                first.consumed += 40;
                continue;
            case 0x03F2:
                ReadEnvironment(header.Body(), header.length);
                break;
            case 0x0FD9:
                if (header.instance == 3 || header.instance == 4) {
                    ReadHeadersFooters(header.Body(), header.length, header.instance, nullptr,
                                       nullptr);
                }
                break;
            case 0x0FF0:
                if (header.instance == 1) {
                    ReadMasterList(header);
                }
                break;
            default:
                break;
        }
        first.consumed += header.length;
    }
    if (!progress.IsNull()) {
        progress->SetProgress(0.05);
    }
    Walk second = MakeWalk(base, length);
    while (!Stopped() && NextChild(second, header)) {
        // Both kinds of list share one reader: ReadSlideContainer tells slides from notes by the
        // first record of each container.
        if (header.type == 0x0FF0 && (header.instance == 0 || header.instance == 2)) {
            ReadSlideList(header);
        }
        second.consumed += header.length;
        if (!progress.IsNull() && second.length != 0) {
            // The first pass counts as 0.05 and this one spreads over the rest: 500 of 1000 bytes
            // walked gives 0.05 + 0.475 = 0.525.
            progress->SetProgress(0.05 + 0.95 * static_cast<double>(second.consumed) /
                                             static_cast<double>(second.length));
        }
    }
}

// The list holds references, not masters: the first field of each atom is a persist id that
// m_persist turns into an offset. A reference that cannot be resolved is skipped.
void PPTDocument::ReadMasterList(const PPTRecordHeader& list) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(list.Body(), list.length);
    while (!Stopped() && NextChild(walk, header)) {
        if (header.type == 0x03F3) {
            std::uint8_t atom[20];
            m_stream->ReadUpTo(atom, sizeof atom);
            const auto found = m_persist.find(GetU32(atom));
            const std::uint32_t size = m_stream->Size();
            // The insertion comes last in the condition, so an offset is marked as read after it
            // has proved usable. It also keeps a container that is referenced twice from being
            // read twice.
            if (found != m_persist.end() && found->second < size && size - found->second >= 8 &&
                m_readContainers.insert(found->second).second) {
                m_stream->Seek(found->second);
                const PPTRecordHeader master = ReadHeader();
                if (master.type == 0x03F8) {
                    ReadMainMaster(master.Body(), master.length);
                    ReadNotesMaster(GetU32(atom + 12));
                } else if (master.type == 0x03EE) {
                    ReadTitleMaster(master.Body(), master.length);
                }
            }
        }
        walk.consumed += header.length;
    }
}

// The list is flat: a 0x03F3 atom opens a group, and the text records after it belong to that
// group until the next such atom. A slide can therefore be read only when its group is complete,
// which is at the next atom or after the loop.
void PPTDocument::ReadSlideList(const PPTRecordHeader& list) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(list.Body(), list.length);
    bool inGroup = false;
    std::uint8_t atom[20] = {};
    std::map<unsigned, TextEntry> texts;
    unsigned current = 0;
    unsigned headers = 0;
    while (!Stopped() && NextChild(walk, header)) {
        if (header.type == 0x03F3) {
            std::uint8_t next[20];
            // Read into a second array before ReadSlide is called: that call still needs the
            // previous atom, and it moves the stream away from this one.
            m_stream->ReadUpTo(next, sizeof next);
            if (inGroup) {
                ReadSlide(atom, texts);
            }
            inGroup = true;
            texts.clear();
            std::memcpy(atom, next, sizeof atom);
            current = 0;
            headers = 0;
        } else if (inGroup) {
            if (header.type == 0x0F9F) {
                // Texts are numbered by their place in the group, as outline text references
                // count them (the header's instance field is 0 in most files).
                std::uint8_t type[4];
                m_stream->ReadUpTo(type, 4);
                current = headers++;
                TextEntry entry;
                entry.textType = GetU32(type);
                texts.emplace(current, entry);
            } else if (header.type == 0x0FA0 || header.type == 0x0FA8 || header.type == 0x0FA1) {
                // A text or style record that comes before the group's first 0x0F9F finds no entry
                // and is ignored. What is stored is the offset of the record's header, so that
                // ReadShape can read the header again later.
                const auto found = texts.find(current);
                if (found != texts.end()) {
                    if (header.type == 0x0FA1) {
                        found->second.stylePosition = header.offset;
                        found->second.hasStyle = true;
                    } else {
                        found->second.textPosition = header.offset;
                    }
                }
            }
        }
        walk.consumed += header.length;
    }
    // No atom follows the last group, so it is read here. After a stop its texts may be
    // incomplete, and it is left out.
    if (inGroup && !Stopped()) {
        ReadSlide(atom, texts);
    }
}

void PPTDocument::ReadSlide(const std::uint8_t persistAtom[20],
                            const std::map<unsigned, TextEntry>& texts) {
    const auto found = m_persist.find(GetU32(persistAtom));
    const std::uint32_t size = m_stream->Size();
    if (found == m_persist.end() || found->second >= size || size - found->second < 8) {
        return;
    }
    m_stream->Seek(found->second);
    const PPTRecordHeader header = ReadHeader();
    // The type is tested before the offset is marked as read. The set is shared with
    // ReadMasterList, so a title master that was read there does not come back as a slide.
    if ((header.type == 0x03EE || header.type == 0x03F0) &&
        m_readContainers.insert(found->second).second) {
        ReadSlideContainer(header.Body(), header.length, persistAtom, texts);
    }
}

// The first child decides what the container becomes: 0x03EF makes a slide, 0x03F1 a notes page,
// and anything else leaves the page lists unchanged. One of `slide` and `notes` is then set, which
// tells ReadHeadersFooters where its values go.
void PPTDocument::ReadSlideContainer(std::uint32_t base, std::uint32_t length,
                                     const std::uint8_t persistAtom[20],
                                     const std::map<unsigned, TextEntry>& texts) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    if (!NextChild(walk, header)) {
        return;
    }
    auto page = std::make_shared<Page>();
    page->ownId = GetU32(persistAtom + 12);
    Page* slide = nullptr;
    Page* notes = nullptr;
    if (header.type == 0x03EF) {
        std::uint8_t atom[24];
        m_stream->ReadUpTo(atom, sizeof atom);
        page->referencedId = GetU32(atom + 16);
        // The document's defaults apply first; a 0x0FD9 container of the page's own, met later in
        // the walk, overwrites them.
        page->formatId = m_slideFormat;
        page->flags = m_slideFlags;
        m_slides.push_back(page);
        slide = page.get();
        walk.consumed += 24;
    } else if (header.type == 0x03F1) {
        std::uint8_t atom[8];
        m_stream->ReadUpTo(atom, sizeof atom);
        page->referencedId = GetU32(atom);
        page->formatId = m_notesFormat;
        page->flags = m_notesFlags;
        m_notes.push_back(page);
        notes = page.get();
        walk.consumed += 8;
    } else {
        return;
    }
    // Groups are entered in this same loop and not by recursion, so shapes from nested groups end
    // up in one list in stream order, and deep nesting costs no stack.
    while (NextChild(walk, header)) {
        switch (header.type) {
            case 0x040C:
            case 0xF002:
            case 0xF003:
                continue;  // entered: their children follow in this walk
            case 0x0FD9:
                ReadHeadersFooters(header.Body(), header.length, 0, slide, notes);
                break;
            case 0xF004:
                ReadShape(header.Body(), header.length, *page, texts);
                break;
            default:
                break;
        }
        walk.consumed += header.length;
    }
}

// Expects the stream at the body of the anchor. The two forms differ in width and also in order:
// 0xF00F has left, top, right, bottom in 32 bits, 0xF010 has top, left, right, bottom in 16. An
// anchor that is too short leaves the values as they were.
void PPTDocument::ReadAnchor(const PPTRecordHeader& header, std::int32_t& left, std::int32_t& right,
                             std::int32_t& top, std::int32_t& bottom) {
    if (header.type == 0xF00F && header.length >= 16) {
        left = m_stream->I32();
        top = m_stream->I32();
        right = m_stream->I32();
        bottom = m_stream->I32();
    } else if (header.type == 0xF010 && header.length >= 8) {
        top = m_stream->I16();
        left = m_stream->I16();
        right = m_stream->I16();
        bottom = m_stream->I16();
    }
}

// Collects anchor, properties and text of one shape in a single walk. The style reader uses the
// text type and length found so far, so it relies on those records coming before the style record.
void PPTDocument::ReadShape(std::uint32_t base, std::uint32_t length, Page& page,
                            const std::map<unsigned, TextEntry>& texts) {
    auto shape = std::make_shared<Shape>();
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    bool hasProperties = false;
    while (NextChild(walk, header)) {
        switch (header.type) {
            case 0xF00F:
            case 0xF010:
                ReadAnchor(header, shape->left, shape->right, shape->top, shape->bottom);
                break;
            case 0xF00B:
                ReadShapeProperties(header.Body(), header.instance, header.length,
                                    shape->properties);
                hasProperties = true;
                break;
            case 0xF00D:
                continue;  // entered
            case 0x0F9F:
                if (header.length >= 4) {
                    shape->textType = m_stream->U32();
                }
                break;
            case 0x0FA0:
            case 0x0FA8:
                shape->textPosition = header.offset;
                shape->textLength = TextLength(header);
                shape->hasText = true;
                break;
            case 0x0FA1:
                ReadTextStyle(header.offset, shape->characterRuns, shape->paragraphRuns,
                              shape->textLength, shape->textType);
                shape->hasStyle = true;
                break;
            case 0x0F9E: {
                if (header.length < 4) {
                    break;
                }
                // The value is the number of a text within the slide's group, counted from 0 by
                // ReadSlideList. A number without an entry, or an entry whose header had no text
                // after it, leaves the shape without text.
                const auto found = texts.find(m_stream->U32());
                if (found == texts.end() || found->second.textPosition == 0) {
                    break;
                }
                const TextEntry& entry = found->second;
                m_stream->Seek(entry.textPosition);
                const PPTRecordHeader text = ReadHeader();
                shape->textPosition = entry.textPosition;
                shape->textLength = TextLength(text);
                shape->textType = entry.textType;
                shape->hasText = true;
                if (entry.hasStyle) {
                    ReadTextStyle(entry.stylePosition, shape->characterRuns, shape->paragraphRuns,
                                  shape->textLength, shape->textType);
                } else {
                    DefaultRuns(shape->textType, shape->textLength, shape->characterRuns,
                                shape->paragraphRuns);
                }
                shape->hasStyle = true;
                break;
            }
            default:
                break;
        }
        walk.consumed += header.length;
    }
    // With neither text nor a property table, for example with an anchor alone, there is nothing
    // to draw and the shape is dropped.
    if (shape->textPosition == 0 && !hasProperties) {
        return;
    }
    if (shape->hasText && !shape->hasStyle) {
        DefaultRuns(shape->textType, shape->textLength, shape->characterRuns, shape->paragraphRuns);
    }
    page.shapes.push_back(std::move(shape));
}

// The target depends on the caller: a page, if one is passed, otherwise the document-wide defaults
// for slides (instance 3) or notes (instance 4). The texts are kept as offsets of their records
// and not read here.
void PPTDocument::ReadHeadersFooters(std::uint32_t base, std::uint32_t length, unsigned instance,
                                     Page* slidePage, Page* notesPage) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    while (NextChild(walk, header)) {
        if (header.type == 0x0FDA) {
            std::uint8_t atom[4];
            m_stream->ReadUpTo(atom, sizeof atom);
            const std::uint16_t format = GetU16(atom);
            const std::uint16_t flags = GetU16(atom + 2);
            Page* page = slidePage != nullptr ? slidePage : notesPage;
            if (page != nullptr) {
                page->formatId = format;
                page->flags = flags;
            } else if (instance == 3) {
                m_slideFormat = format;
                m_slideFlags = flags;
            } else if (instance == 4) {
                m_notesFormat = format;
                m_notesFlags = flags;
            }
            walk.consumed += 4;
            continue;
        }
        if (header.type == 0x0FBA) {
            const std::uint32_t at = header.offset;
            // The instance tells the texts apart: 0 is the date, 1 the header and 2 the footer.
            // Slides have no header, so 1 is ignored for them.
            const unsigned kind = header.instance;
            if (slidePage != nullptr) {
                if (kind == 2) {
                    slidePage->footerText = at;
                } else if (kind == 0) {
                    slidePage->dateText = at;
                }
            } else if (notesPage != nullptr) {
                if (kind == 1) {
                    notesPage->headerText = at;
                } else if (kind == 2) {
                    notesPage->footerText = at;
                } else if (kind == 0) {
                    notesPage->dateText = at;
                }
            } else if (instance == 3) {
                if (kind == 2) {
                    m_placeholders[SLIDE_FOOTER].defaultTextPosition = at;
                } else if (kind == 0) {
                    m_placeholders[SLIDE_DATE].defaultTextPosition = at;
                }
            } else if (instance == 4) {
                if (kind == 1) {
                    m_placeholders[NOTES_HEADER].defaultTextPosition = at;
                } else if (kind == 2) {
                    m_placeholders[NOTES_FOOTER].defaultTextPosition = at;
                } else if (kind == 0) {
                    m_placeholders[NOTES_DATE].defaultTextPosition = at;
                }
            }
        }
        walk.consumed += header.length;
    }
}

// Takes the font table and the text styles of type 4. Styles of that type that are already there
// are kept, so the first filled set wins.
void PPTDocument::ReadEnvironment(std::uint32_t base, std::uint32_t length) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    while (NextChild(walk, header)) {
        if (header.type == 0x07D5 && header.instance == 0) {
            ReadFontCollection(header.Body(), header.length);
        } else if (header.type == 0x0FA3 && header.instance == 4 &&
                   (!m_levels[4] || m_levels[4]->empty())) {
            ReadMasterTextStyle(4, header.Body(), header.length);
        }
        walk.consumed += header.length;
    }
}

}  // namespace DudovOduvuzaruvNS
