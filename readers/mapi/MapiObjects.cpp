#include "mapi/MapiObjects.h"

#include <algorithm>
#include <cstring>

namespace MailReaders {

bool IMapiObject::GetLastError(HRESULT, std::string&, std::string&, std::uint32_t&,
                               std::uint32_t&) {
    return false;
}

HRESULT IMapiProp::GetPropList(std::vector<std::uint32_t>& tags) {
    tags.clear();
    return MAPI_E_NO_SUPPORT;
}

HRESULT TMapiMemoryStream::Read(void* data, std::uint32_t size, std::uint32_t* read) {
    const std::uint64_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, left));
    if (count > 0) {
        std::memcpy(data, m_bytes.data() + m_position, count);
    }
    m_position += count;
    if (read != nullptr) {
        *read = count;
    }
    return S_OK;
}

HRESULT TMapiMemoryStream::Seek(std::int64_t move, std::uint32_t origin,
                                std::uint64_t* newPosition) {
    std::int64_t base = 0;
    if (origin == platform::STREAM_SEEK_CUR) {
        base = static_cast<std::int64_t>(m_position);
    } else if (origin == platform::STREAM_SEEK_END) {
        base = static_cast<std::int64_t>(m_bytes.size());
    } else if (origin != platform::STREAM_SEEK_SET) {
        return platform::STG_E_INVALIDFUNCTION;
    }
    if (move < -base) {
        return platform::STG_E_INVALIDFUNCTION;
    }
    m_position = static_cast<std::uint64_t>(base + move);
    if (newPosition != nullptr) {
        *newPosition = m_position;
    }
    return S_OK;
}

}  // namespace MailReaders
