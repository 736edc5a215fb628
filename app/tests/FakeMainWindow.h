// A main window that records what is asked of it, with a result list per category.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainWindowSeam.h"

namespace App::testing {

// Hands out the entries a test puts in and counts the walks over them, so a test can tell how
// often the results were read.
class TFakeFrame : public IResultFrame {
public:
    void ForEachResult(const std::function<bool(const TResultEntry&)>& visit) override {
        ++walks;
        for (const TResultEntry& entry : entries) {
            // The visitor answers false to stop early; the rest of the entries are then not
            // visited, but the walk is still counted.
            if (!visit(entry)) {
                return;
            }
        }
    }
    std::vector<TResultEntry> entries;
    int walks = 0;
};

// Stands in for the main window behind its interface. Requests are written to calls in the order
// they arrive, queries are answered from the public fields, and a few requests change those fields
// so that later queries agree with them.
class TFakeMainWindow : public IMainWindow {
public:
    bool Exists() const override { return exists; }
    bool IsFormVisible() const override { return visible; }
    void MinimizeToTray(bool silent) override {
        Log("MinimizeToTray", silent);
        // Keeps IsFormVisible in step with the request: hidden after this, visible again after
        // ShowMainWindow, whatever the flag.
        visible = false;
    }
    void Quit() override { Log("Quit"); }
    void ShowMainWindow(bool force) override {
        Log("ShowMainWindow", force);
        visible = true;
    }
    void ExecuteCommandLineText(const std::string& text) override {
        Log("ExecuteCommandLineText " + text);
    }
    bool SearchInCategory(const std::string& id, const std::string& query, bool activate,
                          std::string* error) override {
        // The call is logged before the outcome is chosen, so a search that throws or fails still
        // appears in calls. A search for "x" in "music" with activation gives "SearchInCategory
        // music x (1)".
        Log("SearchInCategory " + id + " " + query, activate);
        if (throwOnSearch) {
            throw std::runtime_error("frame failed");
        }
        // The failure needs a place to put its message. With a null error pointer the answer
        // depends on the frames alone.
        if (!searchError.empty() && error != nullptr) {
            *error = searchError;
            return false;
        }
        // A category exists exactly when the test has put a frame under its identifier.
        return frames.count(id) != 0;
    }
    bool SearchWeb(std::int32_t index, const std::string& query) override {
        Log("SearchWeb " + std::to_string(index) + " " + query);
        return webAvailable;
    }
    void OpenOptionsLater(std::int32_t page) override {
        Log("OpenOptionsLater " + std::to_string(page));
    }
    void ShowAboutLater() override { Log("ShowAboutLater"); }
    std::string DialogsUnseenReason() const override { return unseenReason; }
    void ShowIndexStatusWindow() override { Log("ShowIndexStatusWindow"); }
    void RefreshTopic(std::int32_t topic, bool full) override {
        Log("RefreshTopic " + std::to_string(topic), full);
    }
    bool IsIndexingPaused() const override { return paused; }
    void SetPausedByUser(bool value) override {
        Log("SetPausedByUser", value);
        // A later IsIndexingPaused reports the change, as a caller that toggles the pause expects.
        paused = value;
    }
    void UpdateStatus() override { Log("UpdateStatus"); }
    std::int32_t ApplicationHandle() const override { return 4242; }
    std::int32_t ActiveSearchControlHandle() const override { return 77; }
    std::string StatusMessage() const override { return message; }
    TIndexingState QueueState() const override { return state; }
    IResultFrame* FindResultFrame(const std::string& id) override {
        auto at = frames.find(id);
        // The pointer leads into the map and stays owned by it. Adding other frames leaves it
        // valid; erasing this one does not.
        return at == frames.end() ? nullptr : &at->second;
    }

    void Log(const std::string& text) { calls.push_back(text); }
    // Appends the flag to the text, so a test compares one string per call: ShowMainWindow(true)
    // is logged as "ShowMainWindow (1)".
    void Log(const std::string& text, bool flag) {
        calls.push_back(text + (flag ? " (1)" : " (0)"));
    }

    bool exists = true;
    bool visible = false;
    bool paused = false;
    bool webAvailable = false;
    bool throwOnSearch = false;
    // What a search answers as its failure (an invalid query), empty: it runs.
    std::string searchError;
    std::string message;
    std::string unseenReason;
    TIndexingState state = TIndexingState::kIdle;
    std::map<std::string, TFakeFrame> frames;
    std::vector<std::string> calls;
};

}  // namespace App::testing
