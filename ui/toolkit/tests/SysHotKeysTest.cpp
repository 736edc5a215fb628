/*
 * Checks when a hot key item is registered with the desktop and how its modifiers and key convert
 * to a single short cut value. A fake desktop engine stands behind the real THotKeyEngine and
 * records what it is given. Setters on an item take effect at once, so the tests read the fake's
 * map straight after each change, and they play a key press by calling the stored callback.
 */
#include "toolkit/controls/SysHotKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace toolkit {
namespace {

// The desktop's engine: what is registered now, and a combination another program holds.
class FakeDesktop : public platform::IHotKeyEngine {
public:
    // The engine has no other way here to make the map shrink, so an item that drops out of it
    // went through a full clear, after which the remaining ones have to be added again.
    void Clear() override {
        keys.clear();
        ++clears;
    }
    bool Add(std::int32_t id, std::uint32_t modifiers, std::uint32_t virtualKey,
             std::function<void()> pressed) override {
        // Refuses only if both parts match, as a desktop does when another program owns the
        // combination. Nothing is stored then, and the item has to report itself as unregistered.
        if (modifiers == heldModifiers && virtualKey == heldKey) {
            return false;
        }
        keys[id] = {modifiers, virtualKey, std::move(pressed)};
        return true;
    }
    std::string LastError() const override { return {}; }
    struct Key {
        std::uint32_t modifiers;
        std::uint32_t virtualKey;
        std::function<void()> pressed;
    };
    std::map<std::int32_t, Key> keys;
    int clears = 0;
    std::uint32_t heldModifiers = 0;
    std::uint32_t heldKey = 0;
};

TEST(SysHotKeysTest, OnlyCompleteEnabledItemsOfAnActiveEngineAreRegistered) {
    // Shared, so that the test can look into the fake while the engine uses it.
    auto desktop = std::make_shared<FakeDesktop>();
    THotKeyEngine engine(desktop);
    std::vector<std::int32_t> pressed;
    engine.OnHotKey = [&](THotKeyEngine&, std::int32_t ident) { pressed.push_back(ident); };
    TSysHotKey& key = engine.Add();
    key.SetIdent(0);
    key.SetVirtKey('C');
    EXPECT_FALSE(key.Registered());  // its modifiers are not set
    EXPECT_TRUE(desktop->keys.empty());
    key.SetModifiers(platform::kModWin);
    EXPECT_TRUE(key.Registered());
    // Fatal, because operator[] below would create a missing entry with an empty callback, and
    // calling that throws.
    ASSERT_EQ(desktop->keys.count(0), 1u);
    EXPECT_EQ(desktop->keys[0].virtualKey, static_cast<std::uint32_t>('C'));
    desktop->keys[0].pressed();
    EXPECT_EQ(pressed, std::vector<std::int32_t>{0});

    // A new key of a registered item: registered again with it.
    key.SetVirtKey('D');
    EXPECT_TRUE(key.Registered());
    EXPECT_EQ(desktop->keys[0].virtualKey, static_cast<std::uint32_t>('D'));
    key.SetEnabled(false);
    EXPECT_FALSE(key.Registered());
    EXPECT_TRUE(desktop->keys.empty());
    // Enabled again first, so that the inactive engine is the only reason left for the item to be
    // unregistered.
    key.SetEnabled(true);
    engine.SetActive(false);
    EXPECT_FALSE(key.Registered());
    EXPECT_TRUE(desktop->keys.empty());
    engine.SetActive(true);
    EXPECT_TRUE(key.Registered());
}

TEST(SysHotKeysTest, ACombinationTheDesktopRefusesStaysUnregistered) {
    auto desktop = std::make_shared<FakeDesktop>();
    desktop->heldModifiers = platform::kModWin;
    desktop->heldKey = 'F';
    THotKeyEngine engine(desktop);
    TSysHotKey& held = engine.Add();
    // The first reference is still used after this second Add, so items must keep their address as
    // the collection grows.
    TSysHotKey& other = engine.Add();
    held.SetIdent(1);
    held.SetModifiers(platform::kModWin);
    held.SetVirtKey('F');
    other.SetIdent(2);
    // Sets modifiers and key in one call. The cast is needed because the | yields an int.
    other.SetShortCut(static_cast<std::uint16_t>(TSysHotKey::kShortCutCtrl | 'G'));
    EXPECT_FALSE(held.Registered());
    EXPECT_TRUE(other.Registered());
    EXPECT_EQ(desktop->keys.size(), 1u);
    // Without a desktop engine nothing is ever registered.
    THotKeyEngine none(nullptr);
    TSysHotKey& lone = none.Add();
    // Assign copies the settings, here ident 2, but not the registered state: the source is
    // registered with its own engine, the copy has none.
    lone.Assign(other);
    EXPECT_EQ(lone.Ident(), 2);
    EXPECT_FALSE(lone.Registered());
}

TEST(SysHotKeysTest, TheShortCutValueAndBack) {
    THotKeyEngine engine(nullptr);
    TSysHotKey& key = engine.Add();
    // The low byte is the key and the high bits are the modifiers: 0x20 Shift, 0x40 Ctrl, 0x80
    // Alt. All three add up to 0xE0, hence 0xE041 with key 0x41.
    const struct {
        std::uint16_t modifiers;
        std::uint16_t shortCut;
    } rows[] = {
        {platform::kModWin | platform::kModShift, 0x2041},  // the Windows key has no bit
        {platform::kModControl, 0x4041},
        {platform::kModAlt | platform::kModControl | platform::kModShift, 0xE041},
        {0, 0x0041},
    };
    for (const auto& row : rows) {
        key.SetVirtKey(0x41);
        key.SetModifiers(row.modifiers);
        EXPECT_EQ(key.ShortCut(), row.shortCut) << row.modifiers;
    }
    key.SetModifiers(platform::kModWin);
    key.SetShortCut(0xC05A);  // Ctrl+Alt+Z: the Windows key set before is cleared
    EXPECT_EQ(key.VirtKey(), 0x5A);
    EXPECT_EQ(key.Modifiers(), platform::kModControl | platform::kModAlt);
}

}  // namespace
}  // namespace toolkit
