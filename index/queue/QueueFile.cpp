/*
 * Turns the two execution lists of a queue, active and pending, into bytes on disk and back.
 * Saving runs WriteQueueStream, EncodeQueueFile and SaveQueueFileBytes as separate steps, while
 * LoadQueueFile does the whole way back itself: read, inflate, parse. The written order is
 * signature, tag, version, active list, pending list, and the reader depends on that same order.
 * Operations are rebuilt by class name through the class repository, and a name that yields no
 * usable class costs only its own entry, not the load. EncodeOperation and DecodeOperation carry a
 * single operation in the same form, without date or file header.
 */
#include "queue/QueueFile.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "Zem/ClassRepository.h"
#include "Zem/ErrorLog.h"
#include "platform/File.h"
#include "platform/SystemError.h"
#include "vcl/Exception.h"
#include "vcl/Filer.h"

namespace IndexEngine {
namespace {

constexpr char kTag[] = "OFSS";
constexpr std::int32_t kVersion = 4;
// Marks a compressed file. DecodeQueueFile takes content that does not start with these four bytes
// as an uncompressed stream.
constexpr std::uint8_t kHeader[4] = {'Z', 'S', 1, 0};
// Level-1 deflate never packs more than about 1,030 bytes into one; anything that inflates
// further is not a file we wrote.
constexpr std::size_t kMaxInflateRatio = 1100;
// Floor for the inflate limit, so that tiny files are not refused: it applies up to 953 bytes of
// input (953 * 1100 = 1,048,300), and from 954 bytes on the ratio gives the larger limit.
constexpr std::size_t kMinInflateLimit = 1 << 20;
// Nested lists in a skipped entry deeper than this are damage.
constexpr int kMaxSkipDepth = 32;

// Each entry is class name, property list, date. ReadList and its skipping branch rely on exactly
// this order, so a change here needs the same change there and a new kVersion.
void WriteList(vcl::TWriter& writer, const TExecutionList& list) {
    writer.WriteListBegin();
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const TOperationEntry& entry = list.Entry(i);
        writer.WriteString(entry.operation->ClassName());
        Zem::WritePersistentProperties(writer, *entry.operation);
        writer.WriteDate(entry.time);
    }
    writer.WriteListEnd();
}

// Consumes the bytes through a scratch buffer, so a large count needs no large allocation: 10,000
// bytes go as 4096, 4096 and 1808.
void SkipBytes(vcl::TReader& reader, std::uint64_t count) {
    std::uint8_t buffer[4096];
    while (count > 0) {
        const auto n = static_cast<std::int32_t>(std::min<std::uint64_t>(count, sizeof buffer));
        reader.Read(buffer, n);
        count -= static_cast<std::uint64_t>(n);
    }
}

// Least significant byte first: 10 01 00 00 in hex gives 16 + 256 = 272. The casts come before the
// shifts because a plain byte would be promoted to signed int, where shifting by 24 can reach the
// sign bit.
std::uint32_t ReadLength32(vcl::TReader& reader) {
    std::uint8_t bytes[4];
    reader.Read(bytes, 4);
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Declared ahead because SkipValue and SkipPropertyList call each other for collections.
void SkipValue(vcl::TReader& reader, int depth);

// Expects the list's opening tag to be consumed already; reads name and value pairs and then
// consumes the end marker.
void SkipPropertyList(vcl::TReader& reader, int depth) {
    while (!reader.EndOfList()) {
        reader.ReadStr();
        SkipValue(reader, depth);
    }
    reader.ReadListEnd();
}

// Passes over one value of any tag the format knows.
void SkipValue(vcl::TReader& reader, int depth) {
    // Bounds the recursion, since the nesting comes from the file. A property of the entry itself
    // starts at depth 0, so depth 32 still passes and 33 throws.
    if (depth > kMaxSkipDepth) {
        throw vcl::EReadError("Property values nested too deeply");
    }
    // This consumes the tag, so each case below has to pass over the payload only.
    const vcl::TValueType type = reader.ReadValue();
    std::uint8_t length = 0;
    switch (type) {
        case vcl::TValueType::vaNull:
        case vcl::TValueType::vaFalse:
        case vcl::TValueType::vaTrue:
        case vcl::TValueType::vaNil:
            return;
        case vcl::TValueType::vaList:
            while (!reader.EndOfList()) {
                SkipValue(reader, depth + 1);
            }
            reader.ReadListEnd();
            return;
        case vcl::TValueType::vaInt8:
            SkipBytes(reader, 1);
            return;
        case vcl::TValueType::vaInt16:
            SkipBytes(reader, 2);
            return;
        case vcl::TValueType::vaInt32:
            SkipBytes(reader, 4);
            return;
        case vcl::TValueType::vaExtended:
            SkipBytes(reader, 10);
            return;
        case vcl::TValueType::vaDate:
            SkipBytes(reader, 8);
            return;
        case vcl::TValueType::vaString:
        case vcl::TValueType::vaIdent:
            reader.Read(&length, 1);
            SkipBytes(reader, length);
            return;
        case vcl::TValueType::vaBinary:
        case vcl::TValueType::vaLString:
            SkipBytes(reader, ReadLength32(reader));
            return;
        case vcl::TValueType::vaWString:
            // The length counts two-byte characters. The 64-bit factor keeps the product from
            // wrapping: 0x80000000 characters would come to 0 bytes in 32 bits.
            SkipBytes(reader, 2ull * ReadLength32(reader));
            return;
        // A set is a run of names closed by an empty one.
        case vcl::TValueType::vaSet:
            while (!reader.ReadStr().empty()) {
            }
            return;
        case vcl::TValueType::vaCollection:
            while (!reader.EndOfList()) {
                // An item may carry an integer before its property list; it is read only when the
                // next tag is an integer one.
                const vcl::TValueType next = reader.NextValue();
                if (next == vcl::TValueType::vaInt8 || next == vcl::TValueType::vaInt16 ||
                    next == vcl::TValueType::vaInt32) {
                    reader.ReadInteger();
                }
                reader.ReadListBegin();
                SkipPropertyList(reader, depth + 1);
            }
            reader.ReadListEnd();
            return;
    }
    // Without a known tag the size of the value is unknown, so the next entry cannot be found and
    // the whole load has to fail.
    throw vcl::EReadError("Invalid property value");
}

// The registered operation class of that name, or null.
vcl::TClass OperationClass(const std::string& className) {
    vcl::TClass cls = Zem::GetRepositoryClass(className);
    // The name comes from the file, so it may belong to a registered class that is no operation.
    // The descent test is what the static_cast in ReadOperation relies on.
    if (cls == nullptr ||
        !vcl::TObject::ClassInheritsFrom(cls, TIndexingOperation::StaticClass()) ||
        cls->constructorKind != vcl::TConstructorKind::kVirtual) {
        return nullptr;
    }
    return cls;
}

// A new operation of the class with the properties that follow in the stream.
std::unique_ptr<TIndexingOperation> ReadOperation(vcl::TReader& reader, vcl::TClass cls) {
    std::unique_ptr<TIndexingOperation> operation(
        static_cast<TIndexingOperation*>(vcl::ConstructInstance(cls)));
    Zem::ReadPersistentProperties(reader, *operation);
    // Runs after the properties are in place, so that it works on the loaded values and not on the
    // constructor's defaults.
    operation->RefreshTopics();
    return operation;
}

void ReadList(vcl::TReader& reader, TExecutionList& list, std::int32_t& skipped) {
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const std::string className = reader.ReadString();
        vcl::TClass cls = OperationClass(className);
        if (cls == nullptr) {
            // The entry is consumed to its end, properties and date, which leaves the reader at
            // the next class name.
            reader.ReadListBegin();
            SkipPropertyList(reader, 0);
            reader.ReadDate();
            Zem::LogError("TExecutionQueue.LoadQueueFile",
                          "Skipped an operation of the unknown class " + className);
            ++skipped;
            continue;
        }
        std::unique_ptr<TIndexingOperation> operation = ReadOperation(reader, cls);
        // Read while the unique_ptr still owns the operation, so a stream that ends here does not
        // leak it.
        const double time = reader.ReadDate();
        list.AppendLoaded(TOperationEntry{operation.release(), time});
    }
    reader.ReadListEnd();
    // Reached only when the list was read to its end; if an exception cuts it short,
    // ReadQueueStream clears both lists instead.
    list.EndLoading();
}

std::string LastError(const char* what) {
    return std::string(what) + ": " + platform::SystemErrorText(platform::GetLastError());
}

}  // namespace

void WriteQueueStream(vcl::TStream& stream, const TExecutionList& active,
                      const TExecutionList& pending) {
    Zem::TPersistentWriter writer(stream);
    writer.WriteSignature();
    writer.WriteString(kTag);
    writer.WriteInteger(kVersion);
    WriteList(writer, active);
    WriteList(writer, pending);
    writer.FlushBuffer();
}

// On false both lists are empty and error says why. skipped counts the passed-over entries of both
// lists together and does not make the result false.
bool ReadQueueStream(vcl::TStream& stream, TExecutionList& active, TExecutionList& pending,
                     std::string& error, std::int32_t& skipped) {
    skipped = 0;
    active.ClearAll();
    pending.ClearAll();
    try {
        Zem::TPersistentReader reader(stream);
        reader.ReadSignature();
        const std::string tag = reader.ReadString();
        const std::int32_t version = reader.ReadInteger();
        if (tag != kTag || version != kVersion) {
            error = "not a queue file of version 4";
            return false;
        }
        ReadList(reader, active, skipped);
        ReadList(reader, pending, skipped);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The exception may have come after some entries were appended, so the partial content is
    // dropped.
    active.ClearAll();
    pending.ClearAll();
    return false;
}

std::string EncodeQueueFile(const std::string& filerStream) {
    // Worst-case size for this input. compress2 replaces it with the real length, to which the
    // string is then cut.
    uLongf size = compressBound(static_cast<uLong>(filerStream.size()));
    std::string bytes(4 + size, '\0');
    std::memcpy(bytes.data(), kHeader, 4);
    if (compress2(reinterpret_cast<Bytef*>(bytes.data() + 4), &size,
                  reinterpret_cast<const Bytef*>(filerStream.data()),
                  static_cast<uLong>(filerStream.size()), 1) != Z_OK) {
        throw vcl::Exception("The queue could not be compressed");
    }
    bytes.resize(4 + size);
    return bytes;
}

bool DecodeQueueFile(const std::string& bytes, std::string& filerStream, std::string& error) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kHeader, 4) != 0) {
        filerStream = bytes;
        return true;
    }
    // A 500-byte file may inflate to 1,048,576 bytes, a 2,000-byte one to 2,200,000.
    const std::size_t limit = std::max(kMinInflateLimit, bytes.size() * kMaxInflateRatio);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "zlib could not start";
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + 4));
    z.avail_in = static_cast<uInt>(bytes.size() - 4);
    filerStream.clear();
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        filerStream.append(buffer, sizeof buffer - z.avail_out);
        // Tested after each block, so the output passes the limit by at most one buffer. The
        // overwritten status ends the loop and counts as damage even if the stream had just
        // finished.
        if (filerStream.size() > limit) {
            status = Z_DATA_ERROR;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0) {
            break;
        }
    }
    inflateEnd(&z);
    // Only a complete stream ends with Z_STREAM_END; a truncated one runs out of input first and
    // is refused here.
    if (status != Z_STREAM_END) {
        error = "the compressed queue is damaged or truncated";
        return false;
    }
    return true;
}

// kMissing leaves error untouched; kDamaged comes with a text. Both lists are empty in either
// case.
TQueueFileRead LoadQueueFile(platform::FileEnv& env, const std::string& path,
                             TExecutionList& active, TExecutionList& pending, std::string& error) {
    active.ClearAll();
    pending.ClearAll();
    const platform::HANDLE file =
        env.OpenFile(path.c_str(), platform::GENERIC_READ, platform::FILE_SHARE_READ,
                     platform::OPEN_EXISTING, 0);
    if (file == platform::INVALID_HANDLE_VALUE) {
        const std::uint32_t code = platform::GetLastError();
        if (code == platform::kErrorFileNotFound || code == platform::kErrorPathNotFound) {
            return TQueueFileRead::kMissing;
        }
        error = LastError("cannot open");
        return TQueueFileRead::kDamaged;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        std::uint32_t done = 0;
        if (!env.Read(file, buffer, sizeof buffer, &done)) {
            // The error text is taken before Close, which could change the last error code.
            error = LastError("cannot read");
            env.Close(file);
            return TQueueFileRead::kDamaged;
        }
        if (done == 0) {
            break;
        }
        bytes.append(buffer, done);
    }
    env.Close(file);
    std::string filer;
    if (!DecodeQueueFile(bytes, filer, error)) {
        return TQueueFileRead::kDamaged;
    }
    vcl::TMemoryStream stream;
    if (!filer.empty()) {
        stream.Write(filer.data(), static_cast<std::int32_t>(filer.size()));
    }
    // Writing left the position at the end, and the reader starts from the current one.
    stream.SetPosition(0);
    std::int32_t skipped = 0;
    return ReadQueueStream(stream, active, pending, error, skipped) ? TQueueFileRead::kRead
                                                                    : TQueueFileRead::kDamaged;
}

// Writes the bytes as given; compression is up to the caller.
bool SaveQueueFileBytes(platform::FileEnv& env, const std::string& path,
                        const std::string& fileBytes, std::string& error) {
    if (!env.ReplaceFile(path, path + kQueueTempSuffix, fileBytes.data(), fileBytes.size())) {
        error = LastError("cannot replace the queue file");
        return false;
    }
    return true;
}

std::string EncodeOperation(TIndexingOperation& operation) {
    vcl::TMemoryStream stream;
    {
        // The inner scope ends the writer before the stream is measured and read back.
        Zem::TPersistentWriter writer(stream);
        writer.WriteString(operation.ClassName());
        Zem::WritePersistentProperties(writer, operation);
        writer.FlushBuffer();
    }
    std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty()) {
        stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    return bytes;
}

// The caller owns the result. Null means an unusable class name, or an exception while reading,
// which is logged.
TIndexingOperation* DecodeOperation(const std::string& bytes) {
    vcl::TMemoryStream stream;
    if (!bytes.empty()) {
        stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    stream.SetPosition(0);
    try {
        Zem::TPersistentReader reader(stream);
        vcl::TClass cls = OperationClass(reader.ReadString());
        return cls == nullptr ? nullptr : ReadOperation(reader, cls).release();
    } catch (const std::exception& e) {
        Zem::LogUnexpectedException("TExecutionQueue.DecodeOperation", &e);
        return nullptr;
    }
}

}  // namespace IndexEngine
