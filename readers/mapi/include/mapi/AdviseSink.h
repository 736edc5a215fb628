// Store notifications: a sink per message store on which the change monitor sets up to six
// handlers; the sink advises the store for exactly the events whose handlers are set (once per
// BeginUpdate/EndUpdate bracket) and turns each notification into a handler call, entry ids
// wrapped as TZemEntryID (owned by the sink until the handler returns).
// Threading: notifications arrive on the thread that advised (HrThisThreadAdviseSink), which
// runs a main loop; the sink takes no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "mapi/MapiBinding.h"

namespace MailReaders {

constexpr std::uint32_t fnevNewMail = 0x02;
constexpr std::uint32_t fnevObjectCreated = 0x04;
constexpr std::uint32_t fnevObjectDeleted = 0x08;
constexpr std::uint32_t fnevObjectModified = 0x10;
constexpr std::uint32_t fnevObjectMoved = 0x20;
constexpr std::uint32_t fnevObjectCopied = 0x40;
constexpr std::uint32_t fnevTableModified = 0x100;

// A read-only view of the changed property tags of a notification (none: count 0).
class TZemPropTagArray : public TZemExtendedMapiBase {
public:
    explicit TZemPropTagArray(const std::optional<std::vector<std::uint32_t>>* tags)
        : m_tags(tags) {}
    std::int32_t GetCount() const;
    bool ContainsAny(std::initializer_list<std::uint32_t> tags) const;

private:
    const std::optional<std::vector<std::uint32_t>>* m_tags;
};

class TZemAdviseSink : public TZemExtendedMapiBase {
public:
    using TNewMail = std::function<void(const TZemEntryID& id, const TZemEntryID& parent)>;
    using TObjectEvent =
        std::function<void(TMapiObjectType kind, const TZemEntryID& id, const TZemEntryID& parent)>;
    using TObjectMoved =
        std::function<void(TMapiObjectType kind, const TZemEntryID& id, const TZemEntryID& parent,
                           const TZemEntryID& oldID, const TZemEntryID& oldParent)>;
    using TObjectCopied =
        std::function<void(TMapiObjectType kind, const TZemEntryID& id, const TZemEntryID& parent,
                           const TZemEntryID& oldParent)>;
    using TObjectModified = std::function<void(TMapiObjectType kind, const TZemEntryID& id,
                                               const TZemPropTagArray& tags)>;

    ~TZemAdviseSink() override;

    void SetOnNewMail(TNewMail handler);
    void SetOnObjectCreated(TObjectEvent handler);
    void SetOnObjectDeleted(TObjectEvent handler);
    void SetOnObjectMoved(TObjectMoved handler);
    void SetOnObjectCopied(TObjectCopied handler);
    void SetOnObjectModified(TObjectModified handler);
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

    std::uint32_t Connection() const { return m_connection; }
    std::uint32_t EventMask() const { return m_eventMask; }
    // Hands notifications to their handlers; other event types are ignored. A handler's
    // exception is not caught.
    void Dispatch(const std::vector<TMapiNotification>& notifications);

protected:
    virtual std::uint32_t Advise(std::uint32_t eventMask) = 0;
    virtual void Unadvise(std::uint32_t connection) = 0;
    // Clears every handler (and so unadvises); a derived destructor calls it while its
    // Unadvise still exists.
    void ClearHandlers();

private:
    void Readvise();
    std::uint32_t m_connection = 0;
    std::uint32_t m_eventMask = 0;
    std::int32_t m_updateCount = 0;
    TNewMail m_onNewMail;
    TObjectEvent m_onObjectCreated;
    TObjectEvent m_onObjectDeleted;
    TObjectMoved m_onObjectMoved;
    TObjectCopied m_onObjectCopied;
    TObjectModified m_onObjectModified;
};

class TZemMsgStore;

class TZemMsgStoreAdviseSink : public TZemAdviseSink {
public:
    explicit TZemMsgStoreAdviseSink(TZemMsgStore& store) : m_store(store) {}
    ~TZemMsgStoreAdviseSink() override;

protected:
    // 0 (nothing advised) when the store cannot be opened.
    std::uint32_t Advise(std::uint32_t eventMask) override;
    void Unadvise(std::uint32_t connection) override;

private:
    TZemMsgStore& m_store;
    // Whether the sink still lives, shared with the interface object the store holds.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace MailReaders
