#include "toolkit/controls/SysHotKeys.h"

namespace toolkit {

void TSysHotKey::SetEnabled(bool enabled) {
    if (m_enabled != enabled) {
        m_enabled = enabled;
        Changed();
    }
}

void TSysHotKey::SetIdent(std::int32_t ident) {
    if (m_ident != ident) {
        m_ident = ident;
        Changed();
    }
}

void TSysHotKey::SetVirtKey(std::uint16_t key) {
    if (m_virtKey != key) {
        m_virtKey = key;
        Changed();
    }
}

void TSysHotKey::SetModifiers(std::uint16_t modifiers) {
    if (m_modifiers != modifiers) {
        m_modifiers = modifiers;
        Changed();
    }
}

std::uint16_t TSysHotKey::ShortCut() const {
    std::uint16_t value = m_virtKey;
    if ((m_modifiers & platform::kModShift) != 0) {
        value = static_cast<std::uint16_t>(value + kShortCutShift);
    }
    if ((m_modifiers & platform::kModControl) != 0) {
        value = static_cast<std::uint16_t>(value + kShortCutCtrl);
    }
    if ((m_modifiers & platform::kModAlt) != 0) {
        value = static_cast<std::uint16_t>(value + kShortCutAlt);
    }
    return value;
}

void TSysHotKey::SetShortCut(std::uint16_t shortCut) {
    m_virtKey = static_cast<std::uint16_t>(shortCut & 0x1FFF);
    std::uint16_t modifiers = 0;
    if ((shortCut & kShortCutShift) != 0) {
        modifiers |= platform::kModShift;
    }
    if ((shortCut & kShortCutCtrl) != 0) {
        modifiers |= platform::kModControl;
    }
    if ((shortCut & kShortCutAlt) != 0) {
        modifiers |= platform::kModAlt;
    }
    m_modifiers = modifiers;
    Changed();
}

void TSysHotKey::Assign(const TSysHotKey& source) {
    SetIdent(source.m_ident);
    SetVirtKey(source.m_virtKey);
    SetModifiers(source.m_modifiers);
}

void TSysHotKey::Changed() {
    m_engine.ItemChanged(*this);
}

bool TSysHotKey::Complete() const {
    return m_enabled && m_ident != -1 && m_virtKey != kNotSet && m_modifiers != kNotSet;
}

THotKeyEngine::THotKeyEngine(std::shared_ptr<platform::IHotKeyEngine> system)
    : m_system(std::move(system)) {}

THotKeyEngine::~THotKeyEngine() {
    OnHotKey = nullptr;
    SetActive(false);
}

void THotKeyEngine::SetActive(bool active) {
    if (m_active != active) {
        m_active = active;
        UpdateAll();
    }
}

TSysHotKey& THotKeyEngine::Add() {
    m_items.push_back(std::unique_ptr<TSysHotKey>(new TSysHotKey(*this)));
    return *m_items.back();
}

void THotKeyEngine::Clear() {
    m_items.clear();
    UpdateAll();
}

void THotKeyEngine::ItemChanged(TSysHotKey& item) {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == &item) {
            UpdateHotKey(static_cast<std::int32_t>(i));
            return;
        }
    }
}

void THotKeyEngine::UpdateHotKey(std::int32_t) {
    UpdateAll();
}

void THotKeyEngine::UpdateAll() {
    if (m_updating) {
        return;
    }
    m_updating = true;
    // Every registration goes, then each registrable item, in index order, is asked for again.
    if (m_system) {
        m_system->Clear();
    }
    for (auto& item : m_items) {
        item->m_registered = false;
        if (!m_active || !m_system || !item->Complete()) {
            continue;
        }
        const std::int32_t ident = item->m_ident;
        item->m_registered =
            m_system->Add(ident, item->m_modifiers, item->m_virtKey, [this, ident] {
                if (OnHotKey) {
                    OnHotKey(*this, ident);
                }
            });
    }
    m_updating = false;
}

}  // namespace toolkit
