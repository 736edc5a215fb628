// A result search frame driven as the user would, on a fake clock, over whatever index the
// fixture base (Base) makes: the frame made and shown at 900 x 700, a search run as the user
// types, entries listed, the selection changed, and pictures of the frame saved to the build tree.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/Screen.h"
#include "search/ResultSearchFrame.h"
#include "uisearchtest/FakeSearchEnvironment.h"

namespace search::testing {

template <typename Frame, typename Item, typename Base>
class ResultFrameTest : public Base {
protected:
    void MakeFrame() {
        frame = std::make_unique<Frame>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->SetClientSize(900, 700);
    }
    void SearchNow(const std::string& text) {
        frame->QuerySearchListFrm().TypeText(text);
        Settle();
    }
    // Runs the timers until the search and the list's filling are done.
    void Settle() {
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }
    // Entries shown: "[group]" for headers, else the item's title.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.IsGroup(i)) {
                out.push_back("[" +
                              static_cast<TViewGroupItem*>(list.GetItem(i))->GetGroupIdentifier() +
                              "]");
            } else {
                std::string title;
                static_cast<TViewItem*>(list.GetItem(i))->GetTitle(title);
                out.push_back(title);
            }
        }
        return out;
    }
    // The listed item whose title is the text; null when none.
    Item* Find(const std::string& title, std::int32_t* row = nullptr) {
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            auto* item = list.IsGroup(i) ? nullptr : dynamic_cast<Item*>(list.GetItem(i));
            std::string text;
            if (item != nullptr && (item->GetTitle(text), text == title)) {
                if (row != nullptr) {
                    *row = i;
                }
                return item;
            }
        }
        return nullptr;
    }
    // Selects the entry (only it), tells the frame and lets the preview's delay pass.
    void Select(std::int32_t row) {
        toolkit::TCustomView& view = frame->ResultFrm().CustomView();
        view.ClearSelection();
        view.SelectItem(row, true);
        frame->SelectionChanged();
        environment.Advance(1000);
    }
    std::string LastHtml() {
        for (auto it = environment.browserLog.rbegin(); it != environment.browserLog.rend(); ++it) {
            if (it->rfind("html ", 0) == 0) {
                return *it;
            }
        }
        return std::string();
    }
    void SavePicture(const std::string& name) {
        gui::TBitmap picture;
        frame->PaintTo(picture);
        const std::filesystem::path folder = UI_SEARCH_ARTIFACT_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(picture.SaveToPng((folder / name).string()));
    }
    static std::string Property(const TItemPropertyList& list, const std::string& name) {
        for (const auto& [key, value] : list) {
            if (key == name) {
                return value;
            }
        }
        return "<none>";
    }

    TFakeClockEnvironment environment;
    std::unique_ptr<Frame> frame;
};

}  // namespace search::testing
