// The helpers every provider shares: buffers, whole-table queries, compressed RTF, single
// properties and advise sinks bound to the advising thread.
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "mapi/CompressedRtf.h"
#include "mapi/MapiBinding.h"
#include "mapi/MsgOnStorage.h"
#include "platform/MainLoop.h"

namespace MailReaders {
namespace {

// Buffers: each root keeps the "more" blocks allocated against it; a block knows its root.
struct TBuffers {
    std::mutex mutex;
    std::unordered_map<void*, std::vector<void*>> roots;  // guarded by mutex
    std::unordered_map<void*, void*> rootOf;              // guarded by mutex
};

TBuffers& Buffers() {
    static TBuffers buffers;
    return buffers;
}

void* Allocate(std::uint32_t size) {
    return std::calloc(size == 0 ? 1 : size, 1);
}

thread_local platform::TMainLoop* t_notificationLoop = nullptr;

// Hands each batch of notifications to the sink on the loop of the thread that advised.
class TThreadAdviseSink : public IMapiAdviseSink {
public:
    TThreadAdviseSink(std::shared_ptr<IMapiAdviseSink> sink, platform::TMainLoop& loop)
        : m_sink(std::move(sink)), m_loop(loop) {}
    std::uint32_t OnNotify(const std::vector<TMapiNotification>& notifications) override {
        if (m_loop.IsLoopThread()) {
            return m_sink->OnNotify(notifications);
        }
        std::shared_ptr<IMapiAdviseSink> sink = m_sink;
        m_loop.Post([sink, notifications] { sink->OnNotify(notifications); });
        return 0;
    }

private:
    std::shared_ptr<IMapiAdviseSink> m_sink;
    platform::TMainLoop& m_loop;
};

}  // namespace

void SetNotificationLoop(platform::TMainLoop* loop) {
    t_notificationLoop = loop;
}

HRESULT IMapiProvider::AllocateBuffer(std::uint32_t size, void** buffer) {
    *buffer = Allocate(size);
    if (*buffer == nullptr) {
        return platform::E_OUTOFMEMORY;
    }
    TBuffers& buffers = Buffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    buffers.roots[*buffer];
    return S_OK;
}

HRESULT IMapiProvider::AllocateMore(std::uint32_t size, void* parent, void** buffer) {
    *buffer = nullptr;
    TBuffers& buffers = Buffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    auto owner = buffers.rootOf.find(parent);
    void* root = owner != buffers.rootOf.end() ? owner->second : parent;
    auto it = buffers.roots.find(root);
    if (it == buffers.roots.end()) {
        return MAPI_E_INVALID_PARAMETER;
    }
    *buffer = Allocate(size);
    if (*buffer == nullptr) {
        return platform::E_OUTOFMEMORY;
    }
    it->second.push_back(*buffer);
    buffers.rootOf[*buffer] = root;
    return S_OK;
}

HRESULT IMapiProvider::FreeBuffer(void* buffer) {
    if (buffer == nullptr) {
        return S_OK;
    }
    TBuffers& buffers = Buffers();
    std::vector<void*> blocks;
    {
        std::lock_guard<std::mutex> lock(buffers.mutex);
        auto it = buffers.roots.find(buffer);
        if (it == buffers.roots.end()) {
            return MAPI_E_INVALID_PARAMETER;  // not a root: a "more" block or a stranger
        }
        blocks = std::move(it->second);
        buffers.roots.erase(it);
        for (void* block : blocks) {
            buffers.rootOf.erase(block);
        }
    }
    for (void* block : blocks) {
        std::free(block);
    }
    std::free(buffer);
    return S_OK;
}

HRESULT IMapiProvider::QueryAllRows(IMapiTable* table, const std::vector<std::uint32_t>& tags,
                                    const TMapiRestriction* restriction,
                                    const TMapiSortOrder* sortOrder, std::int32_t rowLimit,
                                    std::vector<TMapiRow>& rows) {
    rows.clear();
    if (table == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    if (sortOrder != nullptr) {
        return MAPI_E_NO_SUPPORT;
    }
    HRESULT result = tags.empty() ? S_OK : table->SetColumns(tags);
    if (result >= 0) {
        result = table->Restrict(restriction);
    }
    std::uint32_t count = 0;
    if (result >= 0) {
        result = table->GetRowCount(count);
    }
    if (result < 0) {
        return result;
    }
    if (rowLimit > 0 && count > static_cast<std::uint32_t>(rowLimit)) {
        return MAPI_E_TABLE_TOO_BIG;
    }
    return count == 0 ? S_OK : table->QueryRows(static_cast<std::int32_t>(count), rows);
}

HRESULT IMapiProvider::WrapCompressedRTFStream(const std::shared_ptr<IMapiStream>& stream,
                                               std::uint32_t flags,
                                               std::shared_ptr<IMapiStream>& uncompressed) {
    uncompressed.reset();
    if (stream == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    if ((flags & MAPI_MODIFY) != 0) {
        return MAPI_E_NO_SUPPORT;  // read-only: the program never writes a message body
    }
    // The stream is read whole from where it stands: a store's property streams are small.
    std::string bytes;
    char piece[4096];
    for (;;) {
        std::uint32_t read = 0;
        const HRESULT result = stream->Read(piece, sizeof piece, &read);
        if (result < 0) {
            return result;
        }
        if (read == 0) {
            break;
        }
        bytes.append(piece, read);
    }
    std::string text;
    if (DecodeCompressedRtf(bytes, text) != TCompressedRtfStatus::Ok) {
        return MAPI_E_CORRUPT_DATA;
    }
    uncompressed = std::make_shared<TMapiMemoryStream>(std::move(text));
    return S_OK;
}

HRESULT IMapiProvider::GetOneProp(IMapiProp* object, std::uint32_t tag, TMapiPropValue& value) {
    if (object == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    TMapiRow values;
    const HRESULT result = object->GetProps({tag}, 0, values);
    if (result < 0) {
        return result;
    }
    for (const auto& candidate : values) {
        if (candidate.tag == tag) {
            value = candidate;
            return S_OK;
        }
        if (PROP_ID(candidate.tag) == PROP_ID(tag) && PROP_TYPE(candidate.tag) == PT_ERROR) {
            const auto* code = std::get_if<std::int32_t>(&candidate.value);
            return code != nullptr && *code < 0 ? *code : MAPI_E_NOT_FOUND;
        }
    }
    return MAPI_E_NOT_FOUND;
}

HRESULT IMapiProvider::ThisThreadAdviseSink(const std::shared_ptr<IMapiAdviseSink>& sink,
                                            std::shared_ptr<IMapiAdviseSink>& wrapped) {
    wrapped.reset();
    if (sink == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    if (t_notificationLoop == nullptr) {
        wrapped = sink;
    } else {
        wrapped = std::make_shared<TThreadAdviseSink>(sink, *t_notificationLoop);
    }
    return S_OK;
}

namespace {

// The allocator and the session of messages on storage: nothing of their own to keep here.
class TMsgMalloc : public IMapiMalloc {};
class TMsgSession : public IMsgSessionObject {};

}  // namespace

std::shared_ptr<IMapiMalloc> IMapiProvider::GetDefaultMalloc() {
    return std::make_shared<TMsgMalloc>();
}

HRESULT IMapiProvider::OpenIMsgSession(IMapiMalloc*, std::uint32_t,
                                       std::shared_ptr<IMsgSessionObject>& session) {
    session = std::make_shared<TMsgSession>();
    return S_OK;
}

void IMapiProvider::CloseIMsgSession(IMsgSessionObject*) {}

HRESULT IMapiProvider::OpenIMsgOnIStg(IMsgSessionObject* session, IMapiMalloc*,
                                      IMapiStorage* storage, std::uint32_t flags,
                                      std::shared_ptr<IMapiMessage>& message) {
    message.reset();
    if (session == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    return OpenMessageOnStorage(storage, flags, message);
}

}  // namespace MailReaders
