// The registry of option pages that the options dialog turns into tabs, the interface every
// option page offers the dialog (load on first view, check, save), and the base form of the
// options dialog (the requested page, the registry, the page being checked).
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"

namespace toolkit {

// What the options dialog and the setup wizard ask of a page.
class IOptionPage {
public:
    virtual ~IOptionPage() = default;
    // The page's own panel, made with the owner given to its factory.
    virtual platform::forms::TContainer& Panel() = 0;
    virtual bool GetLoaded() const = 0;
    virtual void SetLoaded(bool loaded) = 0;
    // Clears Loaded and fills the controls from the settings.
    virtual void LoadOptions() = 0;
    // Writes the controls back, only when loaded.
    virtual void SaveOptions() = 0;
    // False keeps the dialog open (the page said why).
    virtual bool ValidateOptions() = 0;
    virtual std::int32_t HelpContext() const = 0;
    // The natural size of the page at 96 dots per inch.
    virtual std::int32_t DesignWidth() const = 0;
    virtual std::int32_t DesignHeight() const = 0;
};

// A page class: its name (compared to find a requested page) and its constructor.
struct TOptionPageClass {
    std::string name;
    std::function<std::unique_ptr<IOptionPage>(platform::forms::TContainer* owner)> create;
    bool operator==(const TOptionPageClass& other) const { return name == other.name; }
};

struct TRegisteredOptionFrame {
    std::string Caption;
    // Empty name: no page class.
    TOptionPageClass PageClass;
    // Icon pixels (0xAARRGGBB), a copy of the caller's; empty without one.
    std::int32_t IconWidth = 0;
    std::int32_t IconHeight = 0;
    std::vector<std::uint32_t> Icon;
};

class TOptionManager {
public:
    // The entry's index.
    std::int32_t RegisterFrame(const std::string& caption, const TOptionPageClass& pageClass,
                               const std::vector<std::uint32_t>* icon = nullptr,
                               std::int32_t iconWidth = 0, std::int32_t iconHeight = 0);
    std::int32_t Count() const { return static_cast<std::int32_t>(m_frames.size()); }
    // std::out_of_range for an index out of range.
    const std::string& GetCaption(std::int32_t index) const;
    const TOptionPageClass& GetFrameClass(std::int32_t index) const;
    const TRegisteredOptionFrame& Frame(std::int32_t index) const;

private:
    std::vector<TRegisteredOptionFrame> m_frames;
};

// The options dialog's base form.
class TBaseOptionsFrm : public platform::forms::TForm {
public:
    // The page to show first (empty name: none).
    TOptionPageClass ActivePageClass;
    TOptionManager* OptionManager = nullptr;
    std::int32_t PageIndex = -1;
    // Shows the page at PageIndex.
    virtual void ShowPage() = 0;
};

}  // namespace toolkit
