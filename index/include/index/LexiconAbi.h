// The C interface of the lexicon library as the index binds it: the 16-byte key record, the
// 20-byte value, the value sink and the 20 exports' signatures. Our own declaration until the
// lexicon's ABI header is committed; the binding then includes that header instead.
// Thread-safe: declarations only.
#pragma once

#include <cstdint>

extern "C" {

enum : std::uint16_t {
    kLexiconKeyNone = 0,
    kLexiconKeyInteger = 3,
    kLexiconKeyDate = 7,
    kLexiconKeyString = 0x4000
};

struct LexiconKeyRecord {
    std::uint16_t tag;
    std::uint8_t reserved[6];
    union {
        std::int32_t integer;
        double date;
        const char* string;
    } value;
};
static_assert(sizeof(LexiconKeyRecord) == 16);

constexpr int kLexiconValueSize = 20;

// A COM-style sink: QueryInterface, AddRef, Release, then Reserve and Add.
class ILexiconValueSink {
public:
    virtual std::int32_t QueryInterface(const void* iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual std::int32_t Reserve(std::int32_t count) = 0;
    virtual std::int32_t Add(const void* value) = 0;

protected:
    ~ILexiconValueSink() = default;
};

using LexiconHandle = void*;
using LexiconUpdateHandle = void*;

using LexiconCreateProc = LexiconHandle (*)(const char* textKeysPath, const char* integerKeysPath,
                                            const char* dateKeysPath, std::uint32_t textCache,
                                            std::uint32_t integerCache, std::uint32_t dateCache);
using LexiconDestroyProc = void (*)(LexiconHandle);
using LexiconGetCountProc = std::int32_t (*)(LexiconHandle, std::int32_t* count);
using LexiconHandleProc = std::int32_t (*)(LexiconHandle);
using LexiconFlagProc = std::int32_t (*)(LexiconHandle, std::int32_t* flag);
using LexiconIterationGetCurrentProc = std::int32_t (*)(LexiconHandle, std::int32_t* fieldID,
                                                        LexiconKeyRecord* key, void* value);
using LexiconAddProc = std::int32_t (*)(LexiconHandle, std::int32_t fieldID,
                                        const LexiconKeyRecord* key, const void* value);
using LexiconBeginUpdateProc = std::int32_t (*)(LexiconHandle, std::int32_t fieldID,
                                                const LexiconKeyRecord* key,
                                                LexiconUpdateHandle* update, void* value);
using LexiconEndUpdateProc = std::int32_t (*)(LexiconHandle, LexiconUpdateHandle update,
                                              const void* value);
using LexiconCancelUpdateProc = std::int32_t (*)(LexiconHandle, LexiconUpdateHandle update);
using LexiconFindProc = std::int32_t (*)(LexiconHandle, std::int32_t fieldID,
                                         const LexiconKeyRecord* key, std::int32_t* found,
                                         ILexiconValueSink* sink);
using LexiconFindRangeProc = std::int32_t (*)(LexiconHandle, std::int32_t fieldID,
                                              const LexiconKeyRecord* key, std::int32_t orEqual,
                                              std::int32_t* found, ILexiconValueSink* sink);
}
