/* The exported interface of the lexicon library LexiconBTree200: a dictionary of field values
   (strings, integers, dates) of the full-text index, each with a 20-byte payload, kept in three
   transactional B-tree files. The index engine loads the library and binds these 20 functions by
   name. Every function but LexiconCreate and LexiconDestroy returns 1 on success and 0 when a
   failure arose inside; nothing is thrown across this interface.
   Threads: a handle, its enumeration and its update handles belong to one thread at a time; the
   caller serialises every call on one handle. */
#ifndef LEXICON_LEXICONAPI_H
#define LEXICON_LEXICONAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Type codes of a key value. */
enum {
    LEXICON_KEY_INTEGER = 3,    /* i32 at offset 8: the integers map */
    LEXICON_KEY_DATE = 7,       /* f64 at offset 8: the dates map */
    LEXICON_KEY_NONE = 10,      /* output only: no current entry (value 0x8000FFFF) */
    LEXICON_KEY_STRING = 0x4000 /* pointer to a NUL-terminated 8-bit string: the strings map */
};

/* A key value: 16 bytes, the type at offset 0, the value at offset 8. */
typedef struct LexiconKeyValue {
    uint16_t type;
    uint16_t reserved[3];
    union {
        int32_t integer;
        double date;
        const char* string;
        int32_t error;
    } value;
} LexiconKeyValue;

/* The payload of an entry, copied in and out unchanged. */
typedef struct BTreeValue {
    unsigned char bytes[20];
} BTreeValue;

/* A caller's sink: an object whose first member points to a table of functions; for every
   entry found the library calls the function at index 4 as LexiconSinkFunction with the sink
   and a copy of the payload (valid during the call only) and ignores its result. */
typedef int32_t (*LexiconSinkFunction)(void* sink, const void* payload);

typedef struct LexiconHandle LexiconHandle;

LexiconHandle* LexiconCreate(const char* stringsPath, const char* integersPath,
                             const char* datesPath, int stringsCache, int integersCache,
                             int datesCache);
void LexiconDestroy(LexiconHandle* handle);
int LexiconGetCount(LexiconHandle* handle, int* count);
int LexiconIterationStart(LexiconHandle* handle);
int LexiconIterationAtEnd(LexiconHandle* handle, int* atEnd);
int LexiconIterationGetCurrent(LexiconHandle* handle, int* field, LexiconKeyValue* key,
                               BTreeValue* payload);
int LexiconIterationNext(LexiconHandle* handle, int* atEnd);
int LexiconIterationFinish(LexiconHandle* handle);
int LexiconPreCommit(LexiconHandle* handle);
int LexiconCommit(LexiconHandle* handle);
int LexiconRollback(LexiconHandle* handle);
int LexiconAdd(LexiconHandle* handle, int field, const LexiconKeyValue* key,
               const BTreeValue* payload);
int LexiconBeginUpdate(LexiconHandle* handle, int field, const LexiconKeyValue* key, void** update,
                       BTreeValue* current);
int LexiconEndUpdate(LexiconHandle* handle, void* update, const BTreeValue* payload);
int LexiconCancelUpdate(LexiconHandle* handle, void* update);
int LexiconFind(LexiconHandle* handle, int field, const LexiconKeyValue* key, int* found,
                void* sink);
int LexiconFindPrefix(LexiconHandle* handle, int field, const LexiconKeyValue* key, int* found,
                      void* sink);
int LexiconFindLowerThan(LexiconHandle* handle, int field, const LexiconKeyValue* key,
                         int inclusive, int* found, void* sink);
int LexiconFindHigherThan(LexiconHandle* handle, int field, const LexiconKeyValue* key,
                          int inclusive, int* found, void* sink);
int LexiconFindNotEqual(LexiconHandle* handle, int field, const LexiconKeyValue* key, int* found,
                        void* sink);

/* The types of the functions, for binding them by name. */
typedef LexiconHandle* (*LexiconCreateFunction)(const char*, const char*, const char*, int, int,
                                                int);
typedef void (*LexiconDestroyFunction)(LexiconHandle*);
typedef int (*LexiconGetCountFunction)(LexiconHandle*, int*);
typedef int (*LexiconHandleFunction)(LexiconHandle*);
typedef int (*LexiconAtEndFunction)(LexiconHandle*, int*);
typedef int (*LexiconGetCurrentFunction)(LexiconHandle*, int*, LexiconKeyValue*, BTreeValue*);
typedef int (*LexiconAddFunction)(LexiconHandle*, int, const LexiconKeyValue*, const BTreeValue*);
typedef int (*LexiconBeginUpdateFunction)(LexiconHandle*, int, const LexiconKeyValue*, void**,
                                          BTreeValue*);
typedef int (*LexiconEndUpdateFunction)(LexiconHandle*, void*, const BTreeValue*);
typedef int (*LexiconCancelUpdateFunction)(LexiconHandle*, void*);
typedef int (*LexiconFindFunction)(LexiconHandle*, int, const LexiconKeyValue*, int*, void*);
typedef int (*LexiconFindRangeFunction)(LexiconHandle*, int, const LexiconKeyValue*, int, int*,
                                        void*);

#ifdef __cplusplus
} /* extern "C" */
static_assert(sizeof(LexiconKeyValue) == 16, "the key value is a 16-byte record");
static_assert(sizeof(BTreeValue) == 20, "the payload is 20 bytes");
#endif

#endif /* LEXICON_LEXICONAPI_H */
