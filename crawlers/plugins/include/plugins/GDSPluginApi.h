/* The C interface between the program and its indexing plug-ins: the event factory and the
 * events a plug-in creates, fills and sends while it handles a file. Plain C, so that a plug-in
 * may be written in any language; nothing the host does raises into a plug-in. Thread-safe:
 * a plug-in may call the host from any thread while its call lasts. */
#ifndef VREL_GDS_PLUGIN_API_H
#define VREL_GDS_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Value types: the VARIANT type numbers of the event schemas. */
enum {
    GDS_VALUE_EMPTY = 0,
    GDS_VALUE_I4 = 3,
    GDS_VALUE_R8 = 5,
    GDS_VALUE_DATE = 7, /* days since 1899-12-30, in r8 */
    GDS_VALUE_TEXT = 8, /* UTF-16 text in text/length */
    GDS_VALUE_BOOL = 11,
    GDS_VALUE_I8 = 20,
    GDS_VALUE_UI4 = 19,
    GDS_VALUE_UI8 = 21,
    GDS_VALUE_BYTES = 0x2011 /* an array of bytes in bytes/length */
};

/* A value handed to the host. A text with a null pointer and length 0 is a null text. */
typedef struct GDSValue {
    uint16_t type;
    uint16_t reserved;
    uint32_t length; /* characters of text, or bytes of bytes */
    union {
        int64_t i8;
        uint64_t ui8;
        double r8;
        int32_t boolean; /* not 0: true */
        const uint16_t* text;
        const uint8_t* bytes;
    } u;
} GDSValue;

typedef struct GDSEventFactory GDSEventFactory;
typedef struct GDSEvent GDSEvent;

/* What the host offers. Every call returns an HRESULT (0 or more: success). After a failure,
 * LastErrorMessage copies the failure's message of the calling thread (UTF-16, with a
 * terminator when room allows) and returns its length in characters. Identifiers and names
 * are UTF-16 with their lengths in characters. The events a factory made stay valid until the
 * plug-in's call ends; a factory or an event the host did not hand out (or no longer holds) is
 * refused with E_POINTER. */
typedef struct GDSHostApi {
    uint32_t size; /* sizeof(GDSHostApi) */
    int32_t (*CreateEvent)(GDSEventFactory* factory, const uint16_t* componentId,
                           uint32_t componentIdLength, const uint16_t* schemaName,
                           uint32_t schemaNameLength, GDSEvent** event);
    int32_t (*AddProperty)(GDSEvent* event, const uint16_t* name, uint32_t nameLength,
                           const GDSValue* value);
    int32_t (*Send)(GDSEvent* event, uint32_t flags);
    uint32_t (*LastErrorMessage)(uint16_t* buffer, uint32_t capacity);
} GDSHostApi;

/* What a plug-in library exports: handles the file (a UTF-16 path) by creating, filling and
 * sending events through the host's table before it returns; 0 or more on success. */
typedef int32_t (*GDSPluginHandleFileFunction)(const uint16_t* path, uint32_t pathLength,
                                               GDSEventFactory* factory, const GDSHostApi* host);
#define GDS_PLUGIN_HANDLE_FILE_EXPORT "GDSPluginHandleFile"

/* Event flags of Send. */
enum { GDS_EVENT_FLAG_INDEXABLE = 1, GDS_EVENT_FLAG_HISTORICAL = 16 };

#ifdef __cplusplus
}
#endif

#endif
