/*
 * Fills and reads the list of actions offered for a search result: one helper builds an entry and
 * hands its ownership to the list, and indexed reading checks the range first.
 */
#include "search/ContextualCommanderOperation.h"

#include "vcl/Exception.h"

namespace search {

const TContextualCommanderOperation& TContextualCommanderOperationList::Get(
    std::int32_t index) const {
    // The check comes before the cast, since -1 as a size_t would become a huge index.
    if (index < 0 || index >= Count()) {
        throw vcl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return *m_items[static_cast<std::size_t>(index)];
}

void AddContextualCommanderOperation(TContextualCommanderOperationList& list, std::int32_t actionId,
                                     std::uint8_t imageIndex, const std::string& caption) {
    auto operation = std::make_unique<TContextualCommanderOperation>();
    operation->ActionId = actionId;
    operation->ImageIndex = imageIndex;
    operation->Caption = caption;
    list.Add(std::move(operation));
}

}  // namespace search
