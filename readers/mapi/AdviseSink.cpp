#include "mapi/AdviseSink.h"

#include <algorithm>

#include "mapi/MapiSession.h"

namespace MailReaders {
namespace {

// The interface object the store calls: it hands notifications to its sink while the sink
// lives (the store may hold it past the sink's end).
class TMapiAdviseSinkImpl : public IMapiAdviseSink {
public:
    TMapiAdviseSinkImpl(TZemAdviseSink& sink, std::shared_ptr<bool> alive)
        : m_sink(sink), m_alive(std::move(alive)) {}
    std::uint32_t OnNotify(const std::vector<TMapiNotification>& notifications) override {
        if (*m_alive) {
            m_sink.Dispatch(notifications);
        }
        return 0;
    }

private:
    TZemAdviseSink& m_sink;
    std::shared_ptr<bool> m_alive;
};

}  // namespace

std::int32_t TZemPropTagArray::GetCount() const {
    return m_tags != nullptr && m_tags->has_value() ? static_cast<std::int32_t>((*m_tags)->size())
                                                    : 0;
}

bool TZemPropTagArray::ContainsAny(std::initializer_list<std::uint32_t> tags) const {
    if (GetCount() == 0) {
        return false;
    }
    const std::vector<std::uint32_t>& present = **m_tags;
    return std::any_of(tags.begin(), tags.end(), [&](std::uint32_t tag) {
        return std::find(present.begin(), present.end(), tag) != present.end();
    });
}

TZemAdviseSink::~TZemAdviseSink() = default;

void TZemAdviseSink::ClearHandlers() {
    BeginUpdate();
    m_onNewMail = nullptr;
    m_onObjectCreated = nullptr;
    m_onObjectDeleted = nullptr;
    m_onObjectMoved = nullptr;
    m_onObjectCopied = nullptr;
    m_onObjectModified = nullptr;
    EndUpdate();
}

void TZemAdviseSink::SetOnNewMail(TNewMail handler) {
    m_onNewMail = std::move(handler);
    Readvise();
}

void TZemAdviseSink::SetOnObjectCreated(TObjectEvent handler) {
    m_onObjectCreated = std::move(handler);
    Readvise();
}

void TZemAdviseSink::SetOnObjectDeleted(TObjectEvent handler) {
    m_onObjectDeleted = std::move(handler);
    Readvise();
}

void TZemAdviseSink::SetOnObjectMoved(TObjectMoved handler) {
    m_onObjectMoved = std::move(handler);
    Readvise();
}

void TZemAdviseSink::SetOnObjectCopied(TObjectCopied handler) {
    m_onObjectCopied = std::move(handler);
    Readvise();
}

void TZemAdviseSink::SetOnObjectModified(TObjectModified handler) {
    m_onObjectModified = std::move(handler);
    Readvise();
}

void TZemAdviseSink::EndUpdate() {
    if (--m_updateCount <= 0) {
        m_updateCount = 0;
        Readvise();
    }
}

void TZemAdviseSink::Readvise() {
    if (m_updateCount > 0) {
        return;
    }
    std::uint32_t mask = 0;
    mask |= m_onNewMail ? fnevNewMail : 0;
    mask |= m_onObjectCreated ? fnevObjectCreated : 0;
    mask |= m_onObjectDeleted ? fnevObjectDeleted : 0;
    mask |= m_onObjectMoved ? fnevObjectMoved : 0;
    mask |= m_onObjectCopied ? fnevObjectCopied : 0;
    mask |= m_onObjectModified ? fnevObjectModified : 0;
    if (mask == m_eventMask) {
        return;
    }
    m_eventMask = mask;
    if (m_connection != 0) {
        const std::uint32_t connection = m_connection;
        m_connection = 0;
        Unadvise(connection);
    }
    if (mask != 0) {
        m_connection = Advise(mask);
    }
}

void TZemAdviseSink::Dispatch(const std::vector<TMapiNotification>& notifications) {
    for (const auto& notification : notifications) {
        const TMapiObjectType kind = MapiObjectTypeToKind(notification.objectType);
        const TZemEntryID id = TZemEntryID::CreateFromBinary(notification.entryID);
        const TZemEntryID parent = TZemEntryID::CreateFromBinary(notification.parentID);
        switch (notification.eventType) {
            case fnevNewMail:
                if (m_onNewMail) {
                    m_onNewMail(id, parent);
                }
                break;
            case fnevObjectCreated:
                if (m_onObjectCreated) {
                    m_onObjectCreated(kind, id, parent);
                }
                break;
            case fnevObjectDeleted:
                if (m_onObjectDeleted) {
                    m_onObjectDeleted(kind, id, parent);
                }
                break;
            case fnevObjectModified:
                if (m_onObjectModified) {
                    const TZemPropTagArray tags(&notification.propTags);
                    m_onObjectModified(kind, id, tags);
                }
                break;
            case fnevObjectMoved:
                if (m_onObjectMoved) {
                    m_onObjectMoved(kind, id, parent,
                                    TZemEntryID::CreateFromBinary(notification.oldID),
                                    TZemEntryID::CreateFromBinary(notification.oldParentID));
                }
                break;
            case fnevObjectCopied:
                if (m_onObjectCopied) {
                    m_onObjectCopied(kind, id, parent,
                                     TZemEntryID::CreateFromBinary(notification.oldParentID));
                }
                break;
            default:
                break;
        }
    }
}

TZemMsgStoreAdviseSink::~TZemMsgStoreAdviseSink() {
    *m_alive = false;
    try {
        ClearHandlers();
    } catch (const EZemMapiError&) {
    }
}

std::uint32_t TZemMsgStoreAdviseSink::Advise(std::uint32_t eventMask) {
    IMapiMsgStore* store = m_store.GetMsgStoreIntf();
    if (store == nullptr) {
        return 0;
    }
    std::shared_ptr<IMapiAdviseSink> wrapped;
    CheckMapiResult(
        HrThisThreadAdviseSink(std::make_shared<TMapiAdviseSinkImpl>(*this, m_alive), wrapped),
        nullptr);
    std::uint32_t connection = 0;
    CheckMapiResult(store->Advise({}, eventMask, wrapped, connection), store);
    // Read once (its value is not used).
    TZemPropValues::Create(*store, {PR_TEST_LINE_SPEED});
    return connection;
}

void TZemMsgStoreAdviseSink::Unadvise(std::uint32_t connection) {
    if (IMapiMsgStore* store = m_store.GetMsgStoreIntf()) {
        CheckMapiResult(store->Unadvise(connection), store);
    }
}

}  // namespace MailReaders
