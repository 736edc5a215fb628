// COM as the libraries use it: GUIDs, HRESULT codes, and reference-counted interfaces as C++
// abstract classes with the Windows method order (IUnknown, ISequentialStream, IStream).
// An interface's thread rules are its implementation's.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform {

using HRESULT = std::int32_t;

// The sign bit carries the verdict: the codes written 0x8... turn negative as 32-bit signed
// values, while S_OK and S_FALSE stay at 0 and 1. E_FAIL, 0x80004005, is -2147467259.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);
constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x80030103u);

// Tests the sign only, so S_FALSE counts as success too. A caller that must tell S_FALSE from S_OK
// has to compare the code itself.
inline bool Succeeded(HRESULT result) {
    return result >= 0;
}

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
// The fields take 4 + 2 + 2 + 8 bytes, so a size of 16 proves there is no padding. The comparison
// below relies on this, since padding bytes could differ between equal values.
static_assert(sizeof(GUID) == 16);

inline bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using IID = GUID;

// Differs from IID_IStream in Data1 alone (0 against 0x0C), so identifiers have to be compared
// whole, never by their tail.
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The order of declaration fixes each method's place in the virtual table. Inserting, reordering
// or overloading virtual methods here shifts the places in every derived interface.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    // Protected, so that nobody can delete an object through an interface pointer: its lifetime
    // goes by AddRef and Release. Not virtual, because a virtual destructor would add entries to
    // the virtual table.
    ~IUnknown() = default;
};

// Its methods follow the three of IUnknown in the table, and those of IStream follow these two.
class ISequentialStream : public IUnknown {
public:
    virtual HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) = 0;
    virtual HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* written) = 0;

protected:
    ~ISequentialStream() = default;
};

constexpr std::uint32_t STREAM_SEEK_SET = 0;
constexpr std::uint32_t STREAM_SEEK_CUR = 1;
constexpr std::uint32_t STREAM_SEEK_END = 2;
constexpr std::uint32_t STGTY_STREAM = 2;
constexpr std::uint32_t LOCK_WRITE = 1;
constexpr std::uint32_t STATFLAG_DEFAULT = 0;
constexpr std::uint32_t STATFLAG_NONAME = 1;

struct STATSTG {
    char16_t* pwcsName;
    std::uint32_t type;
    std::uint64_t cbSize;
    std::uint64_t mtime;  // FILETIME
    std::uint64_t ctime;
    std::uint64_t atime;
    std::uint32_t grfMode;
    std::uint32_t grfLocksSupported;
    GUID clsid;
    std::uint32_t grfStateBits;
    std::uint32_t reserved;
};

class IStream : public ISequentialStream {
public:
    // The distance is signed so that a move can go backwards from the current position or the end,
    // while the resulting position is unsigned.
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t newSize) = 0;
    // Two counts are reported because the bytes taken from this stream and those the target
    // accepted can differ.
    virtual HRESULT CopyTo(IStream* target, std::uint64_t size, std::uint64_t* read,
                           std::uint64_t* written) = 0;
    virtual HRESULT Commit(std::uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t size, std::uint32_t type) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t size, std::uint32_t type) = 0;
    virtual HRESULT Stat(STATSTG* stat, std::uint32_t flags) = 0;
    virtual HRESULT Clone(IStream** clone) = 0;

protected:
    ~IStream() = default;
};

}  // namespace platform
