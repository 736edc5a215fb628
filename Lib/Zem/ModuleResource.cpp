#include "Zem/ModuleResource.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "vcl/StringCompare.h"

namespace Zem {

namespace {

struct Registered {
    const TModuleResource* owner;
    std::string type;
    std::string name;
    const void* data;
    std::size_t size;
};

struct Table {
    std::mutex mutex;
    std::vector<Registered> entries;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

TModuleResource::TModuleResource(std::string type, std::string name, const void* data,
                                 std::size_t size)
    : m_type(std::move(type)), m_name(std::move(name)), m_data(data), m_size(size) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.mutex);
    table.entries.push_back(Registered{this, m_type, m_name, m_data, m_size});
}

TModuleResource::~TModuleResource() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.mutex);
    std::erase_if(table.entries, [this](const Registered& r) { return r.owner == this; });
}

bool FindModuleResource(const std::string& type, const std::string& name, std::string& data) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.mutex);
    for (auto it = table.entries.rbegin(); it != table.entries.rend(); ++it) {
        if (vcl::SameText(it->type, type) && vcl::SameText(it->name, name)) {
            data.assign(static_cast<const char*>(it->data), it->size);
            return true;
        }
    }
    return false;
}

}  // namespace Zem
