// Named data resources linked into the module (program or library) that holds this code: a
// translation unit registers a resource of a type and a name with a static TModuleResource,
// and FindModuleResource looks it up. A branded build links a generated unit that registers its
// "CONFIGOVERRIDE" INI text this way.
// Thread-safe: the table has its own lock.
#pragma once

#include <cstddef>
#include <string>

namespace Zem {

class TModuleResource {
public:
    // Registers the bytes (not copied: they live as long as the object) under type and name,
    // both compared without ASCII case. A later registration of the same pair hides an earlier.
    TModuleResource(std::string type, std::string name, const void* data, std::size_t size);
    ~TModuleResource();
    TModuleResource(const TModuleResource&) = delete;
    TModuleResource& operator=(const TModuleResource&) = delete;

private:
    std::string m_type;
    std::string m_name;
    const void* m_data;
    std::size_t m_size;
};

// The content of the resource; false when the module has none of that type and name.
bool FindModuleResource(const std::string& type, const std::string& name, std::string& data);

}  // namespace Zem
