// What the tests of the options dialog share: the offscreen application, the hands that act on
// each modal form by its caption, and the dialog run as the main window runs it (the indexing
// options taken before, compared after an OK).
#pragma once

#include <stdlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/options/OptionsDialog.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "platform/Forms.h"
#include "platform/ShellWindow.h"

namespace App::testing {

inline void MakeApplication() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    platform::shell::InitApplication(argc, argv);
}

// Acts on each modal form by its caption; a form without a hand is cancelled.
class THands {
public:
    THands() {
        platform::forms::SetModalDriver([this](platform::forms::TForm& form) {
            seen.push_back(form.Caption());
            const auto it = hands.find(form.Caption());
            if (it != hands.end()) {
                it->second(form);
            }
        });
    }
    ~THands() { platform::forms::SetModalDriver(nullptr); }
    std::map<std::string, std::function<void(platform::forms::TForm&)>> hands;
    std::vector<std::string> seen;
};

// The dialog as the main window runs it: the options taken before, compared after an OK, and
// the update handed what they were when they changed.
inline bool RunLikeTheWindow(
    std::int32_t page,
    const std::function<void(std::unique_ptr<Crawlers::TConfigSnapshot>)>& changed) {
    auto before = std::make_unique<Crawlers::TConfigSnapshot>();
    bool readable = true;
    try {
        before->LoadFromConfig();
    } catch (const std::exception&) {
        before = std::make_unique<Crawlers::TConfigSnapshot>();
        readable = false;
    }
    if (!RunOptionsDialog(page)) {
        return false;
    }
    Crawlers::TConfigSnapshot after;
    after.LoadFromConfig();
    if (!readable || !before->SameAs(after)) {
        changed(std::move(before));
    }
    return true;
}

}  // namespace App::testing
