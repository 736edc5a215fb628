// What the automation kernel and the command words need of the main window, and what they read
// of a category's search frame: an interface that the main window implements (tests give a fake
// one). The search frames are reached through IResultFrame only.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace App {

// One entry of a frame's result list: a group heading or an item with its properties.
struct TResultEntry {
    bool group = false;
    std::string title;
    std::string location;
    std::vector<std::pair<std::string, std::string>> properties;  // name, value (UTF-8)
};

class IResultFrame {
public:
    virtual ~IResultFrame() = default;
    // Walks the current results from the first entry until visit answers false.
    virtual void ForEachResult(const std::function<bool(const TResultEntry&)>& visit) = 0;
};

// The queue's states as the window reports them.
enum class TIndexingState { kRunning, kPaused, kIdle, kCommitting, kUnknown };

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // False while the window does not exist or is being destroyed.
    virtual bool Exists() const = 0;
    virtual bool IsFormVisible() const = 0;
    virtual void MinimizeToTray(bool silent) = 0;
    virtual void Quit() = 0;
    virtual void ShowMainWindow(bool force) = 0;
    virtual void ExecuteCommandLineText(const std::string& text) = 0;
    // False when there is no such category or its search failed (error, when given, then
    // says why: the query's error text; never a box that waits).
    virtual bool SearchInCategory(const std::string& identifier, const std::string& query,
                                  bool activate, std::string* error = nullptr) = 0;
    virtual bool SearchWeb(std::int32_t webTabIndex, const std::string& query) = 0;
    virtual void OpenOptionsLater(std::int32_t page) = 0;
    virtual void ShowAboutLater() = 0;
    // Why a dialog asked for now would be seen by nobody (a display marked unseen, a platform
    // without windows on screen); empty when it would be seen.
    virtual std::string DialogsUnseenReason() const { return {}; }
    virtual void ShowIndexStatusWindow() = 0;
    virtual void RefreshTopic(std::int32_t topic, bool fullCleanUp) = 0;
    virtual bool IsIndexingPaused() const = 0;
    virtual void SetPausedByUser(bool paused) = 0;
    virtual void UpdateStatus() = 0;
    virtual std::int32_t ApplicationHandle() const = 0;
    virtual std::int32_t ActiveSearchControlHandle() const = 0;
    virtual std::string StatusMessage() const = 0;
    virtual TIndexingState QueueState() const = 0;
    // The frame of a category that lists results (never the web); null when none.
    virtual IResultFrame* FindResultFrame(const std::string& identifier) = 0;
};

}  // namespace App
