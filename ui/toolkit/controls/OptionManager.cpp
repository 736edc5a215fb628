#include "toolkit/controls/OptionManager.h"

#include <stdexcept>

namespace toolkit {

std::int32_t TOptionManager::RegisterFrame(const std::string& caption,
                                           const TOptionPageClass& pageClass,
                                           const std::vector<std::uint32_t>* icon,
                                           std::int32_t iconWidth, std::int32_t iconHeight) {
    TRegisteredOptionFrame frame;
    frame.Caption = caption;
    frame.PageClass = pageClass;
    if (icon != nullptr) {
        frame.Icon = *icon;
        frame.IconWidth = iconWidth;
        frame.IconHeight = iconHeight;
    }
    m_frames.push_back(std::move(frame));
    return Count() - 1;
}

const TRegisteredOptionFrame& TOptionManager::Frame(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    return m_frames[static_cast<std::size_t>(index)];
}

const std::string& TOptionManager::GetCaption(std::int32_t index) const {
    return Frame(index).Caption;
}

const TOptionPageClass& TOptionManager::GetFrameClass(std::int32_t index) const {
    return Frame(index).PageClass;
}

}  // namespace toolkit
