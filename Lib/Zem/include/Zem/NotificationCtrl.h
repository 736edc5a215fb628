// The notification hub: a sender posts a numbered notification with object arguments, and
// every handler registered for a range of ids that holds it (for that sender or any sender)
// is called at once. TNotificationCtrl is the process-wide dispatcher; each participant holds
// a TNotifier that registers its handlers and removes them all when it is released. Changes
// made during a dispatch wait until the outermost dispatch ends.
// Not thread-safe: registration, removal and dispatch happen on one thread (the UI thread).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "Zem/ZemRangeList.h"
#include "vcl/List.h"
#include "vcl/Object.h"

namespace Zem {

using TNotifyArgs = std::vector<vcl::TObject*>;
using TNotifyCode = void (*)(void* object, std::int32_t id, vcl::TObject* sender,
                             const TNotifyArgs& args);

// A handler method: its code and its object; links compare handlers by code alone.
struct TNotifyHandler {
    TNotifyCode code;
    void* object;
};

// The handler of a method of C: MakeNotifyHandler<&C::Method>(object).
template <auto Method, typename C>
TNotifyHandler MakeNotifyHandler(C* object) {
    return TNotifyHandler{
        [](void* self, std::int32_t id, vcl::TObject* sender, const TNotifyArgs& args) {
            (static_cast<C*>(self)->*Method)(id, sender, args);
        },
        object};
}

enum class TPendingAction : std::uint8_t { paAdd = 0, paRemove = 1 };

class TNotifyLink : public vcl::TObject {
public:
    std::int32_t linkId = 0;
    std::int32_t lowId = 0;
    std::int32_t highId = 0;
    TNotifyHandler handler{};
    vcl::TObject* senderFilter = nullptr;
    bool enabled = true;
    TPendingAction pendingAction = TPendingAction::paAdd;
    bool pending = false;

    bool Matches(std::int32_t id, vcl::TObject* sender) const;
};

class TNotificationCtrl : public vcl::TObject {
public:
    TNotificationCtrl() = default;
    ~TNotificationCtrl() override;

    // A new enabled link with the next link id.
    TNotifyLink* NewLink(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                         vcl::TObject* senderFilter);
    void AddLink(TNotifyLink* link);
    // Frees the link now, or when the outermost dispatch ends; link becomes null either way.
    void RemoveLink(TNotifyLink*& link);
    void Dispatch(std::int32_t id, vcl::TObject* sender, const TNotifyArgs& args);
    void ApplyPendingLinks();
    bool Dispatching() const { return m_dispatching; }

private:
    vcl::TList m_pending;
    TZemRangeList m_ranges{1, nullptr};
    std::int32_t m_nextLinkId = 1;
    bool m_dispatching = false;
    std::unordered_set<TNotifyLink*> m_links;  // every live link, freed with the controller
};

// The process-wide controller, made on first use.
TNotificationCtrl& GetNotificationCtrl();

class INotifier : public virtual vcl::IInterface {
public:
    virtual void Notify(std::int32_t id, const TNotifyArgs& args) = 0;
    virtual void NotifyNoArgs(std::int32_t id) = 0;
    virtual std::int32_t Register(std::int32_t id, TNotifyHandler handler,
                                  vcl::TObject* senderFilter) = 0;
    virtual std::int32_t RegisterRange(std::int32_t lowId, std::int32_t highId,
                                       TNotifyHandler handler, vcl::TObject* senderFilter) = 0;
    virtual std::int32_t RegisterList(const std::vector<std::int32_t>& ids, TNotifyHandler handler,
                                      vcl::TObject* senderFilter) = 0;
    virtual bool IsRegistered(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                              vcl::TObject* senderFilter) = 0;
    virtual void Unregister(std::int32_t id, TNotifyHandler handler,
                            vcl::TObject* senderFilter) = 0;
    virtual void UnregisterRange(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                                 vcl::TObject* senderFilter) = 0;
    virtual void UnregisterList(const std::vector<std::int32_t>& ids, TNotifyHandler handler,
                                vcl::TObject* senderFilter) = 0;
    virtual void UnregisterLink(std::int32_t linkId) = 0;
    virtual void DisableHandler(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                                vcl::TObject* senderFilter) = 0;
    virtual void DisableLink(std::int32_t linkId) = 0;
    virtual void DisableRange(std::int32_t lowId, std::int32_t highId) = 0;
    virtual void EnableHandler(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                               vcl::TObject* senderFilter) = 0;
    virtual void EnableLink(std::int32_t linkId) = 0;
    virtual void EnableRange(std::int32_t lowId, std::int32_t highId) = 0;
};

class TNotifier : public vcl::TInterfacedObject, public INotifier {
public:
    explicit TNotifier(vcl::TObject* sender) : m_sender(sender) {}
    // Removes its links through the controller, in registration order.
    ~TNotifier() override;

    void Notify(std::int32_t id, const TNotifyArgs& args) override;
    void NotifyNoArgs(std::int32_t id) override;
    std::int32_t Register(std::int32_t id, TNotifyHandler handler,
                          vcl::TObject* senderFilter) override;
    std::int32_t RegisterRange(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                               vcl::TObject* senderFilter) override;
    // The link id of the last one, -1 for no ids.
    std::int32_t RegisterList(const std::vector<std::int32_t>& ids, TNotifyHandler handler,
                              vcl::TObject* senderFilter) override;
    bool IsRegistered(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                      vcl::TObject* senderFilter) override;
    // Removes every matching link (a nil filter matches any); none raises EListError.
    void Unregister(std::int32_t id, TNotifyHandler handler, vcl::TObject* senderFilter) override;
    void UnregisterRange(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                         vcl::TObject* senderFilter) override;
    void UnregisterList(const std::vector<std::int32_t>& ids, TNotifyHandler handler,
                        vcl::TObject* senderFilter) override;
    void UnregisterLink(std::int32_t linkId) override;
    void DisableHandler(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                        vcl::TObject* senderFilter) override;
    void DisableLink(std::int32_t linkId) override;
    void DisableRange(std::int32_t lowId, std::int32_t highId) override;
    void EnableHandler(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                       vcl::TObject* senderFilter) override;
    void EnableLink(std::int32_t linkId) override;
    void EnableRange(std::int32_t lowId, std::int32_t highId) override;

private:
    // Searches the notifier's links from the last registered: -1 when none matches.
    std::int32_t FindLink(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                          vcl::TObject* senderFilter, bool exact) const;
    std::int32_t FindLinkById(std::int32_t linkId) const;
    TNotifyLink* LinkAt(std::int32_t index) const {
        return static_cast<TNotifyLink*>(m_links.Get(index));
    }
    void RemoveAt(std::int32_t index);
    void SetEnabledRange(std::int32_t lowId, std::int32_t highId, bool enabled);

    vcl::TObject* m_sender;
    vcl::TList m_links;
};

// Notifies through a temporary notifier for sender.
void SendNotification(vcl::TObject* sender, std::int32_t id, const TNotifyArgs& args);
void SendNotificationNoArgs(vcl::TObject* sender, std::int32_t id);
// No check is made: always true.
bool CheckNotificationArgs(const TNotifyArgs& args, const std::vector<vcl::TClass>& expected);

// Values boxed as objects; whoever makes a box owns it.
class TStringWrapper : public vcl::TObject {
public:
    explicit TStringWrapper(std::string value) : value(std::move(value)) {}
    std::string value;
};

class TInterfaceWrapper : public vcl::TObject {
public:
    explicit TInterfaceWrapper(vcl::IPtr<vcl::IInterface> value) : value(std::move(value)) {}
    vcl::IPtr<vcl::IInterface> value;
};

class TIntegerWrapper : public vcl::TObject {
public:
    explicit TIntegerWrapper(std::int32_t value) : value(value) {}
    std::int32_t value;
};

class TBooleanWrapper : public vcl::TObject {
public:
    explicit TBooleanWrapper(bool value) : value(value) {}
    bool value;
};

}  // namespace Zem
