// Small writes at scattered places of a file, kept in memory and written together in order of
// position, neighbours joined into one read-modify-write of the span that holds them: the many
// small fills of a flush cost a few calls instead of one each.
// Threading: none of its own; its owner's write lock guards it and the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace IndexEngine {

class TGatheredWrites {
public:
    // The file the writes go to: exact reads and writes at a position (they raise on failure).
    class IFile {
    public:
        virtual ~IFile() = default;
        virtual void ReadAt(void* buffer, std::int64_t position, std::int32_t count) = 0;
        virtual void WriteAt(const void* buffer, std::int64_t position, std::int32_t count) = 0;
    };

    // Writes joined into one span when at most maxGap bytes lie between them and the span stays
    // within maxSpan bytes (a write longer than that is written alone).
    TGatheredWrites(std::int64_t maxGap, std::int64_t maxSpan)
        : m_maxGap(maxGap), m_maxSpan(maxSpan) {}

    // Keeps a copy of the bytes for position; a later write over the same bytes wins.
    void Add(const std::uint8_t* bytes, std::int64_t position, std::size_t count);
    bool Empty() const { return m_pieces.empty(); }
    std::size_t Bytes() const { return m_bytes.size(); }
    // Writes everything kept, in order of position, and forgets it; on a failure the rest is
    // forgotten too (the caller's rollback repairs the file).
    void WriteTo(IFile& file);
    void Clear();

private:
    struct Piece {
        std::int64_t position;
        std::size_t at;  // in m_bytes
        std::size_t count;
    };
    std::int64_t m_maxGap;
    std::int64_t m_maxSpan;
    std::vector<Piece> m_pieces;  // in the order added
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace IndexEngine
