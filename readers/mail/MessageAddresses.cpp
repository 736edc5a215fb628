#include "readers/mail/MessageAddresses.h"

#include <algorithm>
#include <typeinfo>

#include "Zem/StringHelpers.h"

namespace Readers {

void SplitEmailAddress(const std::string& text, std::string& name, std::string& address) {
    const std::size_t open = text.find('<');
    const std::size_t close = text.find('>');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        name = text;
        address.clear();
        return;
    }
    name = Zem::Trim(text.substr(0, open));
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    address = text.substr(open + 1, close - open - 1);
    if (name.empty()) {
        name = address;
    }
}

void SplitEmailAddressList(const std::string& text, std::string& addresses, std::string& names) {
    addresses.clear();
    names.clear();
    std::size_t from = 0;
    bool first = true;
    while (true) {
        const std::size_t semicolon = text.find(';', from);
        std::string piece = text.substr(
            from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
        if (!piece.empty()) {
            std::string name;
            std::string address;
            SplitEmailAddress(piece, name, address);
            piece = name;
            addresses += " " + address;
        }
        names += (first ? "" : "; ") + piece;
        first = false;
        if (semicolon == std::string::npos) {
            break;
        }
        from = semicolon + 1;
    }
}

std::int32_t FindMessageBodyPart(const std::vector<std::unique_ptr<TMBOXMessageBodyPart>>& parts,
                                 bool& isHTML) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (dynamic_cast<const TMBOXMessageHTMLBodyPart*>(parts[i].get()) != nullptr) {
            isHTML = true;
            return static_cast<std::int32_t>(i);
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TMBOXMessageBodyPart* part = parts[i].get();
        if (part != nullptr && typeid(*part) == typeid(TMBOXMessageTextBodyPart)) {
            isHTML = false;
            return static_cast<std::int32_t>(i);
        }
    }
    isHTML = false;
    return -1;
}

}  // namespace Readers
