// An edit box for a whole number from Min to Max: it takes only digits and editing keys, keeps
// Value inside the range while the user types and writes the clamped value back when it loses
// the focus. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/EditBox.h"

namespace toolkit {

class TCustomNumInp {
public:
    TCustomNumInp();
    TCustomNumInp(const TCustomNumInp&) = delete;
    TCustomNumInp& operator=(const TCustomNumInp&) = delete;
    virtual ~TCustomNumInp() = default;

    std::int32_t Min() const { return m_min; }
    void SetMin(std::int32_t value);
    std::int32_t Max() const { return m_max; }
    void SetMax(std::int32_t value);
    std::int32_t Value() const { return m_value; }
    // Clamped to Min .. Max; also the value an emptied box falls back to.
    void SetValue(std::int32_t value);

    std::string Text() const { return m_edit.Text(); }
    void SetText(const std::string& text) { m_edit.SetText(text); }
    std::int32_t MaxLength() const { return m_edit.MaxLength(); }
    platform::EditBox& Edit() { return m_edit; }

    // While the control reads its properties from a form, Min and Max leave Value alone.
    bool reading = false;
    std::function<void(TCustomNumInp&)> onChange;

    // A typed character: 0 when discarded.
    virtual void KeyPress(char32_t& key);
    // The text changed (before onChange).
    virtual void Change();
    // The focus left.
    virtual void DoExit();

    // The text as a whole number of 0 or more; -1 when it is none.
    static std::int64_t ParseWholeNumber(const std::string& text);

private:
    std::int32_t Clamp(std::int64_t value) const;

    platform::EditBox m_edit;
    std::int32_t m_min = 0;
    std::int32_t m_max = 999;
    std::int32_t m_value = 0;
    std::int32_t m_lastSet = 0;
};

class TNumInp : public TCustomNumInp {};

}  // namespace toolkit
