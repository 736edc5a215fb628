// The options link of a category tab: it shows or hides the tab's criteria box, stores the
// choice in the tab's setting, and resets the criteria it hides, so that none filters unseen.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace search {

class TBaseResultSearchFrm;

class TCriteriaOptionsLink {
public:
    // The setting is a user key (true: criteria shown).
    TCriteriaOptionsLink(TBaseResultSearchFrm& frame, std::int32_t settingKey)
        : m_frame(frame), m_settingKey(settingKey) {}
    // The box shown or hidden and the caption set; the box is laid out before it shows.
    void Show(bool show);
    // Shown or hidden as the setting says.
    void ShowAsStored();
    bool Stored() const;
    // The user's click: the box toggled, the choice stored, hidden criteria reset.
    void Click();
    const std::string& Caption() const { return m_caption; }

private:
    TBaseResultSearchFrm& m_frame;
    std::int32_t m_settingKey;
    std::string m_caption;
};

}  // namespace search
