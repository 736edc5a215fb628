// The bands' test fixture: a fresh registry store and branding folder, the user's program key
// (so that the desktop categories follow the shown tabs), and five stored web categories.
#pragma once

#include <gtest/gtest.h>

#include "BandFakes.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/ToolbarConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "integration/ToolbarCategories.h"

namespace Integration::testing {

inline TCategoryPtr WebCategory(const std::string& name, const std::string& url, std::int32_t index,
                                const std::string& shortcut = std::string(),
                                const std::string& post = std::string(),
                                const std::string& postType = std::string()) {
    TTalvorenToolbarCategory::TFields fields;
    fields.name = name;
    fields.url = url;
    fields.displayIndex = index;
    fields.icon = "ICO";
    fields.shortcutKey = shortcut;
    fields.postParams = post;
    fields.postParamsContentType = postType;
    return std::make_shared<TTalvorenToolbarCategory>(std::move(fields));
}

class BandTest : public App::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        FreeToolbarConfig();
        TTalvorenToolbarCategories::SetResetForTesting([] {});
        SetUserValue("IndexBrowser", 1);
        TTalvorenToolbarCategories list;
        list.AddCategory(WebCategory("TheWeb", "http://web.example/?q=%QUERY%", 1, "w"));
        list.AddCategory(WebCategory("News", "http://news.example/?q=%QUERY%", 2, "n"));
        list.AddCategory(WebCategory("Images", "http://images.example/?q=%QUERY%", 3));
        list.AddCategory(WebCategory("Maps", "http://maps.example/?q=%QUERY%", 4));
        list.AddCategory(WebCategory("Shop", "http://shop.example/find", 5, "", "q=%QUERY%"));
        ASSERT_EQ(list.Save(), platform::S_OK);
    }
    void TearDown() override {
        TTalvorenToolbarCategories::SetResetForTesting(nullptr);
        FreeToolbarConfig();
        ConfigTest::TearDown();
    }
    void SetUserValue(const std::string& name, std::int32_t value) {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(App::GetBaseRegistryKey(), true);
        registry.WriteInteger(name, value);
    }
};

}  // namespace Integration::testing
