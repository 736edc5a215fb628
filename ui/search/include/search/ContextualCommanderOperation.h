// The actions a result item publishes as buttons: action id, icon index in the application icon
// list and caption, in the order they are offered. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace search {

struct TContextualCommanderOperation {
    std::int32_t ActionId = 0;
    std::uint8_t ImageIndex = 0;
    std::string Caption;
};

class TContextualCommanderOperationList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // vcl::EListError for an index out of range.
    const TContextualCommanderOperation& Get(std::int32_t index) const;
    void Add(std::unique_ptr<TContextualCommanderOperation> operation) {
        m_items.push_back(std::move(operation));
    }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TContextualCommanderOperation>> m_items;
};

void AddContextualCommanderOperation(TContextualCommanderOperationList& list, std::int32_t actionId,
                                     std::uint8_t imageIndex, const std::string& caption);

}  // namespace search
