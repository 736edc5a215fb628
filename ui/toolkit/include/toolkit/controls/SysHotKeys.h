// System hot keys of a form: a collection of key combinations that reach the program whatever
// window has the focus, each registered with the desktop's hot key engine while the engine is
// active and the item is enabled and complete; OnHotKey tells which one was pressed.
// The desktop's engine forgets keys only all at once: a change of one item registers every
// registrable item again (each item's Registered says whether the desktop took it).
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/HotKeys.h"

namespace toolkit {

class THotKeyEngine;

class TSysHotKey {
public:
    static constexpr std::uint16_t kNotSet = 0xFFFF;
    // The shortcut value's modifier bits.
    static constexpr std::uint16_t kShortCutShift = 0x2000;
    static constexpr std::uint16_t kShortCutCtrl = 0x4000;
    static constexpr std::uint16_t kShortCutAlt = 0x8000;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    std::int32_t Ident() const { return m_ident; }
    void SetIdent(std::int32_t ident);
    std::uint16_t VirtKey() const { return m_virtKey; }
    void SetVirtKey(std::uint16_t key);
    // platform::kModAlt, kModControl, kModShift, kModWin combined.
    std::uint16_t Modifiers() const { return m_modifiers; }
    void SetModifiers(std::uint16_t modifiers);
    // The combination as a menu shortcut value: the key plus the Shift, Ctrl and Alt bits (the
    // Windows key has none and is dropped); set, it replaces key and modifiers at once.
    std::uint16_t ShortCut() const;
    void SetShortCut(std::uint16_t shortCut);
    // The desktop took the last registration.
    bool Registered() const { return m_registered; }
    // Ident, key and modifiers of another item (not Enabled).
    void Assign(const TSysHotKey& source);

private:
    friend class THotKeyEngine;
    explicit TSysHotKey(THotKeyEngine& engine) : m_engine(engine) {}
    void Changed();
    bool Complete() const;

    THotKeyEngine& m_engine;
    bool m_enabled = true;
    std::int32_t m_ident = -1;
    std::uint16_t m_virtKey = kNotSet;
    std::uint16_t m_modifiers = kNotSet;
    bool m_registered = false;
};

class THotKeyEngine {
public:
    // system: the desktop's engine (null: none, nothing is ever registered).
    explicit THotKeyEngine(std::shared_ptr<platform::IHotKeyEngine> system);
    // Unregisters every item.
    ~THotKeyEngine();
    THotKeyEngine(const THotKeyEngine&) = delete;
    THotKeyEngine& operator=(const THotKeyEngine&) = delete;

    bool Active() const { return m_active; }
    // A change registers or unregisters every item.
    void SetActive(bool active);
    TSysHotKey& Add();
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    TSysHotKey& GetItem(std::int32_t index) { return *m_items.at(static_cast<std::size_t>(index)); }
    // Unregisters and removes every item.
    void Clear();
    void UpdateAll();
    // The item's registration after a change of it (every item's, see above).
    void UpdateHotKey(std::int32_t index);

    // A registered combination was pressed: the item's Ident.
    std::function<void(THotKeyEngine& sender, std::int32_t ident)> OnHotKey;

private:
    friend class TSysHotKey;
    void ItemChanged(TSysHotKey& item);

    std::shared_ptr<platform::IHotKeyEngine> m_system;
    std::vector<std::unique_ptr<TSysHotKey>> m_items;
    bool m_active = true;
    bool m_updating = false;
};

}  // namespace toolkit
