// The queue file "Operations.dat": the execution queue's runnable and waiting operations, kept
// across restarts, written right after each index commit. Written to "Operations.dat.tmp"
// first (synced), then renamed over the file and the folder synced.
//
//   offset  size  content
//   0       4     "ZS" 01 00 (compressed-stream header)
//   4       rest  zlib stream (RFC 1950, level 1) of the filer stream below
//
// A file without the header is read as an uncompressed filer stream. The filer stream (value
// tags as in vcl/Filer.h):
//   "TPF0" | string "OFSS" | integer 4 | active list | pending list
// A list is 0x01, its entries, 0x00; an entry is the class name (string value), the
// operation's properties (a list of name + value entries, then its defined properties), and
// the time as a date value: the age number (active list) or the due time as a local date-time
// (pending list).
// The file is read and replaced through the file system the queue is given (one replacement:
// platform::FileEnv::ReplaceFile).
// Reading: an entry of a class that is not registered (or is no indexing operation) is skipped
// with a log line and the rest of the file is kept. A damaged file (bad tag or version, a value
// that does not read, a stream that ends early) loads nothing.
// Threading: no state; the lists passed in belong to the caller for the call's duration.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileEnv.h"
#include "queue/ExecutionLists.h"
#include "vcl/Stream.h"

namespace IndexEngine {

constexpr char kQueueFileName[] = "Operations.dat";
constexpr char kQueueTempSuffix[] = ".tmp";
// Where a damaged queue file is set aside (replacing an older one).
constexpr char kQueueDamagedSuffix[] = ".damaged";

// The uncompressed filer stream of the two lists.
void WriteQueueStream(vcl::TStream& stream, const TExecutionList& active,
                      const TExecutionList& pending);
// Reads a filer stream into the two (empty) lists. False, both lists emptied and the reason in
// error, when the stream is damaged; skipped holds the number of entries of unknown classes.
bool ReadQueueStream(vcl::TStream& stream, TExecutionList& active, TExecutionList& pending,
                     std::string& error, std::int32_t& skipped);

// The file's bytes: the header, then the filer stream compressed at level 1.
std::string EncodeQueueFile(const std::string& filerStream);
// The filer stream of a file's bytes (compressed or not); false when the compressed data is
// damaged or would inflate beyond what such a file can hold.
bool DecodeQueueFile(const std::string& bytes, std::string& filerStream, std::string& error);

enum class TQueueFileRead { kRead, kMissing, kDamaged };
TQueueFileRead LoadQueueFile(platform::FileEnv& env, const std::string& path,
                             TExecutionList& active, TExecutionList& pending, std::string& error);

// Writes path + ".tmp" (synced), renames it over path and syncs the folder. False with the
// reason in error on failure; the temporary file is then removed.
bool SaveQueueFileBytes(platform::FileEnv& env, const std::string& path,
                        const std::string& fileBytes, std::string& error);

// One operation as the file holds it (class name and properties), to be made again later as a
// new instance; null when its class is no longer registered or the bytes do not read.
std::string EncodeOperation(TIndexingOperation& operation);
TIndexingOperation* DecodeOperation(const std::string& bytes);

}  // namespace IndexEngine
