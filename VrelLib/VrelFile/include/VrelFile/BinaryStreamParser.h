// A forward scanner over a byte stream, one 4,096-byte block at a time: finds a byte, a
// pattern or a class of bytes and hands the bytes it passes over to a keyword buffer, a record
// of everything fetched and a caller's sink. One scanner, with its source, per thread.
#pragma once

#include <string>
#include <vector>

#include "VrelBase/BinaryStream.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelFile/MemoryBuffer.h"

namespace VrelFile {

class BinaryStreamParser {
public:
    enum FetchMode { TO = 0, UNTIL_NOT = 1, UNTIL = 2 };

    static constexpr unsigned kBlockSize = 4096;
    static constexpr unsigned kKeywordSize = 4096;
    static constexpr unsigned kUnsavedSize = 128;

    BinaryStreamParser(Vrel::BinaryStreamBuf& source, bool caseSensitive);
    BinaryStreamParser(Vrel::BinaryStreamT<unsigned>& stream, bool caseSensitive);
    ~BinaryStreamParser();
    BinaryStreamParser(const BinaryStreamParser&) = delete;
    BinaryStreamParser& operator=(const BinaryStreamParser&) = delete;

    // Back to the source's start; the record buffer and the flags stay.
    void Reset();
    void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    bool IsCaseSensitive() const { return m_caseSensitive; }
    void IgnoreNulls(bool ignore) { m_ignoreNulls = ignore; }
    // Switching recording off empties the record buffer.
    void SetRecordFetching(bool on);

    // The byte at the current position, 0 at the end of the data.
    unsigned char GetCurrentChar();
    // Passes over the next n bytes; true when all n were there.
    bool Fetch(unsigned n, bool collect, bool clearRecord);

    bool FetchTo(unsigned char c, bool collect);
    bool FetchTo(unsigned char c, std::string& out);
    bool FetchBeyond(const std::string& pattern, bool collect);
    bool FetchBeyond(const std::string& pattern, std::string& out);
    bool FetchUntil(const std::string& set, bool collect);
    bool FetchUntil(const std::string& set, std::string& out);
    bool FetchUntilNot(const std::string& set, bool collect);
    bool FetchUntilNot(const std::string& set, std::string& out);

    bool FetchIntoTo(Vrel::RefCount<MemoryBuffer>& sink, const std::string& pattern,
                     const char* skipChars, bool dropNulls, bool spaceOnSkip);
    bool FetchIntoBeyond(Vrel::RefCount<MemoryBuffer>& sink, const std::string& pattern,
                         const char* skipChars, bool dropNulls, bool spaceOnSkip);
    bool FetchIntoUntil(Vrel::RefCount<MemoryBuffer>& sink, const std::string& set,
                        const char* skipChars, bool dropNulls, bool spaceOnSkip);
    bool FetchIntoUntilNot(Vrel::RefCount<MemoryBuffer>& sink, const std::string& set,
                           const char* skipChars, bool dropNulls, bool spaceOnSkip);

    // Positions the scanner so that the next byte is the one at `offset` of the source.
    void Seek(unsigned offset);

    const char* GetKeywordBuffer() const { return m_keyword; }
    unsigned GetKeywordLen() const { return m_keywordLength; }
    const char* GetUnsavedData() const { return m_unsaved; }
    unsigned GetUnsavedDataLen() const { return m_unsavedLength; }
    void SetKeywordBuffer(const char* text, unsigned length);
    unsigned GetCurrentStreamOffset() const { return m_streamOffset; }

    unsigned GetRecordFetchingSize() const;
    void GetRecordFetchingContent(MemoryBuffer& out, unsigned offset, unsigned length);
    void GetRecordFetchingContent(std::string& out, unsigned offset, unsigned length);
    void ClearFetchingBuffer();

private:
    struct SinkTarget;

    bool Scan(FetchMode mode, const std::string& pattern, bool collect, SinkTarget* sink);
    bool ScanInto(FetchMode mode, const std::string& pattern, Vrel::RefCount<MemoryBuffer>& sink,
                  const char* skipChars, bool dropNulls, bool spaceOnSkip);
    // Reads the next block; with keepRest the unread bytes of the current one stay in front.
    bool ReadBlock(bool keepRest);
    bool HasData();
    unsigned Left() const;
    void Pass(const unsigned char* piece, unsigned length, bool collect, SinkTarget* sink,
              bool stopFound);
    void PassStopByte(unsigned char byte, bool collect, SinkTarget* sink);
    void Record(const unsigned char* piece, unsigned length);
    void Collect(const unsigned char* piece, unsigned length);
    void ClearKeyword();
    bool Matches(unsigned char byte, unsigned char wanted, bool fold) const;

    Vrel::BinaryStreamBuf& m_source;
    Vrel::RefCount<MemoryBuffer> m_record;
    std::vector<unsigned char> m_block;  // kBlockSize, more only while a pattern straddles
    unsigned m_blockCount;
    unsigned m_current;  // index into m_block; m_blockCount when used up
    char m_keyword[kKeywordSize + 1];
    unsigned m_keywordLength;
    char m_unsaved[kUnsavedSize + 1];
    unsigned m_unsavedLength;
    bool m_caseSensitive;
    unsigned m_streamOffset;
    unsigned m_sourcePosition;
    bool m_recordFetching;
    bool m_ignoreNulls;
};

}  // namespace VrelFile
