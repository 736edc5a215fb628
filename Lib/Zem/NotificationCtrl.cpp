#include "Zem/NotificationCtrl.h"

#include "vcl/Exception.h"

namespace Zem {

bool TNotifyLink::Matches(std::int32_t id, vcl::TObject* sender) const {
    return lowId <= id && id <= highId && (senderFilter == nullptr || senderFilter == sender) &&
           enabled && !(pending && pendingAction == TPendingAction::paRemove);
}

TNotificationCtrl::~TNotificationCtrl() {
    for (TNotifyLink* link : m_links) {
        delete link;
    }
}

TNotifyLink* TNotificationCtrl::NewLink(std::int32_t lowId, std::int32_t highId,
                                        TNotifyHandler handler, vcl::TObject* senderFilter) {
    std::int32_t linkId = m_nextLinkId++;
    auto* link = new TNotifyLink();
    link->linkId = linkId;
    link->lowId = lowId;
    link->highId = highId;
    link->handler = handler;
    link->senderFilter = senderFilter;
    m_links.insert(link);
    return link;
}

void TNotificationCtrl::AddLink(TNotifyLink* link) {
    if (!m_dispatching) {
        m_ranges.AddObject(link->lowId, link->highId, link);
        return;
    }
    link->pendingAction = TPendingAction::paAdd;
    link->pending = true;
    m_pending.Add(link);
}

void TNotificationCtrl::RemoveLink(TNotifyLink*& link) {
    TNotifyLink* removed = link;
    link = nullptr;
    if (!m_dispatching) {
        m_ranges.RemoveObject(removed->lowId, removed->highId, removed);
        m_links.erase(removed);
        delete removed;
        return;
    }
    removed->pendingAction = TPendingAction::paRemove;
    if (!removed->pending) {
        removed->pending = true;
        m_pending.Add(removed);
    }
}

void TNotificationCtrl::Dispatch(std::int32_t id, vcl::TObject* sender, const TNotifyArgs& args) {
    const TNotifyArgs copied = args;
    const bool wasDispatching = m_dispatching;
    m_dispatching = true;
    struct Restore {
        TNotificationCtrl& ctrl;
        bool outer;
        ~Restore() {
            ctrl.m_dispatching = !outer;
            if (outer && ctrl.m_pending.Count() > 0) {
                ctrl.ApplyPendingLinks();
            }
        }
    } restore{*this, !wasDispatching};
    if (vcl::TObjectList* links = m_ranges.GetObjects(id)) {
        // The range list does not change during a dispatch: changes wait in the pending list.
        for (std::int32_t i = 0; i < links->Count(); ++i) {
            auto* link = static_cast<TNotifyLink*>(links->GetItem(i));
            if (link->Matches(id, sender)) {
                link->handler.code(link->handler.object, id, sender, copied);
            }
        }
    }
    for (std::int32_t i = 0; i < m_pending.Count(); ++i) {
        auto* link = static_cast<TNotifyLink*>(m_pending.Get(i));
        if (link->Matches(id, sender)) {
            link->handler.code(link->handler.object, id, sender, copied);
        }
    }
}

void TNotificationCtrl::ApplyPendingLinks() {
    for (std::int32_t i = 0; i < m_pending.Count(); ++i) {
        auto* link = static_cast<TNotifyLink*>(m_pending.Get(i));
        link->pending = false;
        if (link->pendingAction == TPendingAction::paAdd) {
            m_ranges.AddObject(link->lowId, link->highId, link);
        } else {
            m_ranges.RemoveObject(link->lowId, link->highId, link);
            m_links.erase(link);
            delete link;
        }
    }
    m_pending.Clear();
}

TNotificationCtrl& GetNotificationCtrl() {
    // Never destroyed: objects that end at the process's exit (a static's destructor) still
    // remove their links from it.
    static TNotificationCtrl& ctrl = *new TNotificationCtrl;
    return ctrl;
}

TNotifier::~TNotifier() {
    TNotificationCtrl& ctrl = GetNotificationCtrl();
    for (std::int32_t i = 0; i < m_links.Count(); ++i) {
        TNotifyLink* link = LinkAt(i);
        ctrl.RemoveLink(link);
    }
}

void TNotifier::Notify(std::int32_t id, const TNotifyArgs& args) {
    GetNotificationCtrl().Dispatch(id, m_sender, args);
}

void TNotifier::NotifyNoArgs(std::int32_t id) {
    Notify(id, {});
}

std::int32_t TNotifier::RegisterRange(std::int32_t lowId, std::int32_t highId,
                                      TNotifyHandler handler, vcl::TObject* senderFilter) {
    TNotificationCtrl& ctrl = GetNotificationCtrl();
    TNotifyLink* link = ctrl.NewLink(lowId, highId, handler, senderFilter);
    m_links.Add(link);
    ctrl.AddLink(link);
    return link->linkId;
}

std::int32_t TNotifier::Register(std::int32_t id, TNotifyHandler handler,
                                 vcl::TObject* senderFilter) {
    return RegisterRange(id, id, handler, senderFilter);
}

std::int32_t TNotifier::RegisterList(const std::vector<std::int32_t>& ids, TNotifyHandler handler,
                                     vcl::TObject* senderFilter) {
    std::int32_t linkId = -1;
    for (std::int32_t id : ids) {
        linkId = Register(id, handler, senderFilter);
    }
    return linkId;
}

std::int32_t TNotifier::FindLink(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                                 vcl::TObject* senderFilter, bool exact) const {
    for (std::int32_t i = m_links.Count() - 1; i >= 0; --i) {
        TNotifyLink* link = LinkAt(i);
        if (link->lowId == lowId && link->highId == highId && link->handler.code == handler.code &&
            (link->senderFilter == senderFilter || (!exact && senderFilter == nullptr))) {
            return i;
        }
    }
    return -1;
}

std::int32_t TNotifier::FindLinkById(std::int32_t linkId) const {
    for (std::int32_t i = m_links.Count() - 1; i >= 0; --i) {
        if (LinkAt(i)->linkId == linkId) {
            return i;
        }
    }
    return -1;
}

bool TNotifier::IsRegistered(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                             vcl::TObject* senderFilter) {
    return FindLink(lowId, highId, handler, senderFilter, true) >= 0;
}

void TNotifier::RemoveAt(std::int32_t index) {
    TNotifyLink* link = LinkAt(index);  // raises the list index error for -1
    m_links.Delete(index);
    GetNotificationCtrl().RemoveLink(link);
}

void TNotifier::UnregisterRange(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                                vcl::TObject* senderFilter) {
    RemoveAt(FindLink(lowId, highId, handler, senderFilter, false));
    for (std::int32_t index = FindLink(lowId, highId, handler, senderFilter, false); index >= 0;
         index = FindLink(lowId, highId, handler, senderFilter, false)) {
        RemoveAt(index);
    }
}

void TNotifier::Unregister(std::int32_t id, TNotifyHandler handler, vcl::TObject* senderFilter) {
    UnregisterRange(id, id, handler, senderFilter);
}

void TNotifier::UnregisterList(const std::vector<std::int32_t>& ids, TNotifyHandler handler,
                               vcl::TObject* senderFilter) {
    for (std::int32_t id : ids) {
        Unregister(id, handler, senderFilter);
    }
}

void TNotifier::UnregisterLink(std::int32_t linkId) {
    RemoveAt(FindLinkById(linkId));
}

void TNotifier::DisableHandler(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                               vcl::TObject* senderFilter) {
    LinkAt(FindLink(lowId, highId, handler, senderFilter, true))->enabled = false;
}

void TNotifier::EnableHandler(std::int32_t lowId, std::int32_t highId, TNotifyHandler handler,
                              vcl::TObject* senderFilter) {
    LinkAt(FindLink(lowId, highId, handler, senderFilter, true))->enabled = true;
}

void TNotifier::DisableLink(std::int32_t linkId) {
    LinkAt(FindLinkById(linkId))->enabled = false;
}

void TNotifier::EnableLink(std::int32_t linkId) {
    LinkAt(FindLinkById(linkId))->enabled = true;
}

void TNotifier::SetEnabledRange(std::int32_t lowId, std::int32_t highId, bool enabled) {
    for (std::int32_t i = 0; i < m_links.Count(); ++i) {
        TNotifyLink* link = LinkAt(i);
        if (lowId <= link->lowId && link->highId <= highId) {
            link->enabled = enabled;
        }
    }
}

void TNotifier::DisableRange(std::int32_t lowId, std::int32_t highId) {
    SetEnabledRange(lowId, highId, false);
}

void TNotifier::EnableRange(std::int32_t lowId, std::int32_t highId) {
    SetEnabledRange(lowId, highId, true);
}

void SendNotification(vcl::TObject* sender, std::int32_t id, const TNotifyArgs& args) {
    vcl::IPtr<TNotifier> notifier(new TNotifier(sender));
    notifier->Notify(id, args);
}

void SendNotificationNoArgs(vcl::TObject* sender, std::int32_t id) {
    SendNotification(sender, id, {});
}

bool CheckNotificationArgs(const TNotifyArgs&, const std::vector<vcl::TClass>&) {
    return true;
}

}  // namespace Zem
