/*
 * Holds the behaviour shared by the search tabs: whether a tab is shown, kept in the user
 * settings, and how query text enters a tab. Text comes from the previously active tab in
 * Activate, or from outside through SetEncodedQueryText, which decodes it first.
 */
#include "search/SearchFrame.h"

#include "appconfig/AppConfig.h"

namespace search {

namespace {

App::TAppConfigUserConfigSection& UserSettings() {
    return App::GetAppConfig().UserSection();
}

}  // namespace

bool TIndexTabFrameClass::GetTabVisible() const {
    return UserSettings().GetBoolean(m_showTabKey);
}

void TIndexTabFrameClass::SetTabVisible(bool value) const {
    UserSettings().SetBoolean(m_showTabKey, value);
}

// Removes the stored value instead of writing one, so the user section no longer holds a choice
// for this tab.
void TIndexTabFrameClass::ResetTabVisible() const {
    App::TAppConfigUserConfigSection& user = UserSettings();
    user.DeleteValue(user.Key(m_showTabKey).name);
}

void TSearchFrm::SearchInCategory(const std::string& categoryName, const std::string& queryText) {
    if (OnSearchInCategory) {
        OnSearchInCategory(this, categoryName, queryText);
    }
}

// The query is carried over only if both frames accept it and the user setting is on. An empty
// previous query leaves this tab's own text alone.
void TSearchFrm::Activate(TSearchFrm* previousFrame) {
    m_active = true;
    UpdateView();
    if (!AcceptsQueryFromOtherTab() || previousFrame == nullptr ||
        !previousFrame->AcceptsQueryFromOtherTab()) {
        return;
    }
    if (!UserSettings().GetBoolean(App::UserKeys::KeepKeywordsInTabs)) {
        return;
    }
    std::string text;
    previousFrame->GetQueryText(text);
    if (!text.empty()) {
        SetQueryText(text);
    }
}

void TSearchFrm::SetEncodedQueryText(const std::string& text) {
    SetQueryText(DecodeExternalQuery(text));
}

void TSearchFrm::HandleShortcut(TKeyMessage& msg, bool& handled) {
    if ((msg.shift & gui::ssAlt) != 0 && msg.key == kVkLetterS) {
        FocusQuery();
        handled = true;
    } else if ((msg.shift & gui::ssCtrl) != 0 && msg.key == kVkF5) {
        handled = RefreshResults();
    }
}

// Skips leading blanks and empty "" pairs, then reads to the next blank outside quotes, dropping
// the quotes. For example, "" "annual report".pdf x gives annual report.pdf. A missing closing
// quote takes the rest of the text.
std::string FirstCommandLineToken(const std::string& text) {
    const auto code = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && code(i) != 0 && code(i) <= 32) {
            ++i;
        }
        if (i + 1 < n && text[i] == '"' && text[i + 1] == '"') {
            i += 2;
        } else {
            break;
        }
    }
    std::string token;
    while (i < n && code(i) > 32) {
        if (text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') {
                token += text[i];
                ++i;
            }
            if (i < n) {
                ++i;
            }
        } else {
            token += text[i];
            ++i;
        }
    }
    return token;
}

// Decodes %22 after the token is cut, so decoded quotes do not act as delimiters: "%22annual
// report%22" in plain quotes becomes the phrase "annual report" with its quotes. Other % sequences
// stay as they are.
std::string DecodeExternalQuery(const std::string& text) {
    std::string token = FirstCommandLineToken(text);
    std::string out;
    out.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token.compare(i, 3, "%22") == 0) {
            out += '"';
            i += 2;
        } else {
            out += token[i];
        }
    }
    return out;
}

}  // namespace search
