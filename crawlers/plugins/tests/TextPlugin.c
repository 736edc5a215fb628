/* A plug-in for the bridge's tests: reads the file it is given and sends a text file event
 * with its bytes as the content and a title ending in U+00E9. What it does besides is chosen
 * by the file's name: "media" sends a media file event, "other" names another file, "twice"
 * sends a second event, "fail" fails without an event, "html" says the content is HTML,
 * "upper" writes the format in capitals, "late" keeps an unsent event for a thread of its own
 * that tries to send it once the test calls TextPluginSendLate (after the plug-in's call has
 * ended). */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/GDSPluginApi.h"

/* Holds 38 units with no terminator, so its length is passed as sizeof kClassID / 2. It spells the
   same identifier that PluginCrawlTest registers. */
static const uint16_t kClassID[] = {'{', '6', 'A', '1', 'D', '3', 'C', '5', '2', '-', '0', 'F', '4',
                                    '3', '-', '4', 'C', '1', 'B', '-', '9', 'E', '2', 'A', '-', '5',
                                    'B', '7', 'D', '8', 'C', '9', 'E', '0', 'F', '1', '1', '}'};

/* Writes one 16-bit unit per byte and returns the count. No terminator is added, so callers must
   pass the length along, and out needs room for each character of text. */
static uint32_t Widen(const char* text, uint16_t* out) {
    uint32_t length = 0;
    for (; text[length] != 0; ++length) {
        /* Without the cast, a byte such as 0xE9 would be negative where char is signed and would
           widen to 0xFFE9 instead of 0x00E9. */
        out[length] = (unsigned char)text[length];
    }
    return length;
}

/* Adds one text property from a pointer and a length in units. The property name has to fit the 64
   units of wideName. */
static int32_t AddText(const GDSHostApi* host, GDSEvent* event, const char* name,
                       const uint16_t* text, uint32_t length) {
    uint16_t wideName[64];
    GDSValue value;
    memset(&value, 0, sizeof value);
    value.type = GDS_VALUE_TEXT;
    value.length = length;
    value.u.text = text;
    /* Widen fills wideName while the arguments are evaluated, which is complete before the host is
       entered, so the host sees the finished name. CreateEvent is called in the same way. */
    return host->AddProperty(event, wideName, Widen(name, wideName), &value);
}

/* For literals of up to 256 characters, since the widened text goes into a local buffer. */
static int32_t AddAscii(const GDSHostApi* host, GDSEvent* event, const char* name,
                        const char* text) {
    uint16_t wide[256];
    return AddText(host, event, name, wide, Widen(text, wide));
}

/* Creates an event, adds six properties and sends it, all within the call. The first negative
   result ends the work and is returned unchanged, so an event with a refused property is not sent. */
static int32_t SendOne(const GDSHostApi* host, GDSEventFactory* factory, const char* schema,
                       const uint16_t* uri, uint32_t uriLength, const uint16_t* content,
                       uint32_t contentLength, const char* format) {
    uint16_t wideSchema[64];
    GDSEvent* event = NULL;
    GDSValue date;
    uint16_t name[32];
    int32_t result = host->CreateEvent(factory, kClassID, sizeof kClassID / 2, wideSchema,
                                       Widen(schema, wideSchema), &event);
    if (result < 0) {
        return result;
    }
    memset(&date, 0, sizeof date);
    date.type = GDS_VALUE_DATE;
    /* A constant instead of the file's own time, so the property is the same on each run. */
    date.u.r8 = 45000.25;
    /* The || chain stops at the first failing call, and result then still holds that call's code. */
    if ((result = AddText(host, event, "content", content, contentLength)) < 0 ||
        (result = AddAscii(host, event, "format", format)) < 0 ||
        (result = AddText(host, event, "uri", uri, uriLength)) < 0 ||
        (result = AddAscii(host, event, "title", "Plug-in titl\xE9")) < 0 ||
        (result = AddAscii(host, event, "author", "Plug-in author")) < 0 ||
        (result = host->AddProperty(event, name, Widen("last_modified_time", name), &date)) < 0) {
        return result;
    }
    return host->Send(event, GDS_EVENT_FLAG_INDEXABLE);
}

/* State shared with the late thread, with room for one pending event. The host and event pointers
   are set before the thread starts, lateReleased is guarded by lateMutex, and lateResult is read
   after the thread has been joined. */
static const GDSHostApi* lateHost;
static GDSEvent* lateEvent;
static pthread_t lateThread;
static pthread_mutex_t lateMutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t lateGo = PTHREAD_COND_INITIALIZER;
static int lateReleased;
static int32_t lateResult;

static void* SendLate(void* unused) {
    (void)unused;
    pthread_mutex_lock(&lateMutex);
    /* The loop covers wake-ups without a signal, and also a release that came before the thread
       got here: it then does not wait at all. */
    while (!lateReleased) {
        pthread_cond_wait(&lateGo, &lateMutex);
    }
    pthread_mutex_unlock(&lateMutex);
    /* Sent after the mutex is released, so the host is not called with the lock held. */
    lateResult = lateHost->Send(lateEvent, GDS_EVENT_FLAG_INDEXABLE);
    return NULL;
}

/* Lets the kept event be sent from the plug-in's thread; returns what the host answered. */
int32_t TextPluginSendLate(void) {
    pthread_mutex_lock(&lateMutex);
    /* Set under the mutex, so the thread either sees the flag before waiting or is already waiting
       and receives the signal. */
    lateReleased = 1;
    pthread_cond_signal(&lateGo);
    pthread_mutex_unlock(&lateMutex);
    /* Joining guarantees that lateResult has been written. It needs a thread started by KeepLate
       and not yet joined, so this function is called once per kept event. */
    pthread_join(lateThread, NULL);
    return lateResult;
}

/* Builds a smaller event than SendOne does, with a text of its own, and starts a thread that holds
   it back until TextPluginSendLate. */
static int32_t KeepLate(const GDSHostApi* host, GDSEventFactory* factory, const uint16_t* path,
                        uint32_t pathLength) {
    uint16_t schema[64];
    int32_t result = host->CreateEvent(factory, kClassID, sizeof kClassID / 2, schema,
                                       Widen("Google.Desktop.TextFile", schema), &lateEvent);
    if (result < 0 || (result = AddAscii(host, lateEvent, "content", "late")) < 0 ||
        (result = AddAscii(host, lateEvent, "format", "text/plain")) < 0 ||
        (result = AddText(host, lateEvent, "uri", path, pathLength)) < 0) {
        return result;
    }
    lateHost = host;
    /* Cleared before the thread starts; a value left from an earlier round would let the new
       thread send at once. */
    lateReleased = 0;
    /* pthread_create reports failure as a positive error number, which callers testing for a
       negative result would take for success, so it is translated. */
    return pthread_create(&lateThread, NULL, SendLate, NULL) == 0 ? 0 : (int32_t)0x80004005u;
}

/* Converts the path, reads the file and picks the behaviour by searching the whole path, so folder
   names count too. Order matters: "fail" wins before the file is opened, then "late", "media" and
   "other" exclude one another. The remaining words combine: a path with both "html" and "twice"
   sends an HTML event and then a second one. */
int32_t GDSPluginHandleFile(const uint16_t* path, uint32_t pathLength, GDSEventFactory* factory,
                            const GDSHostApi* host) {
    char narrow[4096];
    uint16_t* content;
    uint32_t i;
    uint32_t length = 0;
    int c;
    int32_t result;
    FILE* file;
    /* The size check makes sure that the host's table has all the functions declared here. A path
       may have at most 4095 units, which leaves one byte for the terminator. */
    if (host == NULL || host->size < sizeof(GDSHostApi) || pathLength >= sizeof narrow) {
        return (int32_t)0x80004005u;
    }
    for (i = 0; i < pathLength; ++i) {
        /* Keeps the low byte of each unit, which is exact for ASCII paths. */
        narrow[i] = (char)path[i];
    }
    narrow[pathLength] = 0;
    if (strstr(narrow, "fail") != NULL) {
        return (int32_t)0x80004005u;
    }
    file = fopen(narrow, "rb");
    if (file == NULL) {
        return (int32_t)0x80004005u;
    }
    content = (uint16_t*)malloc(sizeof(uint16_t) * 65536);
    /* Reads at most 65536 bytes, one unit each; the rest of a longer file is ignored. The int c
       keeps a 0xFF byte distinct from EOF, and a failed allocation skips the loop so that the file
       is still closed below. */
    while (content != NULL && length < 65536 && (c = fgetc(file)) != EOF) {
        content[length++] = (uint16_t)c;
    }
    fclose(file);
    if (content == NULL) {
        return (int32_t)0x8007000Eu;
    }
    if (strstr(narrow, "late") != NULL) {
        result = KeepLate(host, factory, path, pathLength);
    } else if (strstr(narrow, "media") != NULL) {
        result = SendOne(host, factory, "Google.Desktop.MediaFile", path, pathLength, content,
                         length, "text/plain");
    } else if (strstr(narrow, "other") != NULL) {
        /* One unit less cuts the last character, so for "/t/other.note" the event names
           "/t/other.not". */
        result = SendOne(host, factory, "Google.Desktop.TextFile", path, pathLength - 1, content,
                         length, "text/plain");
    } else {
        result =
            SendOne(host, factory, "Google.Desktop.TextFile", path, pathLength, content, length,
                    strstr(narrow, "html") != NULL    ? "text/html"
                    : strstr(narrow, "upper") != NULL ? "TEXT/PLAIN"
                                                      : "text/plain");
        /* Sent only after the first event was accepted. The 12 characters of its text fit the 16
           units of the buffer. */
        if (result >= 0 && strstr(narrow, "twice") != NULL) {
            uint16_t second[16];
            result = SendOne(host, factory, "Google.Desktop.File", path, pathLength, second,
                             Widen("second event", second), "text/plain");
        }
    }
    /* The events sent above point into this buffer, so it is released after the sends. The late
       event does not use it. */
    free(content);
    return result;
}
