#include "appconfig/BrandedResources.h"

#include <sys/stat.h>

#include <fstream>

#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "Zem/ModuleResource.h"
#include "appconfig/Branding.h"

namespace App {

namespace {

// A branded file bigger than this is not read (images and data of a brand are small).
constexpr std::int64_t kMaxBrandedFileBytes = 64 << 20;

// The branding folder's file of a plain name, when it is a regular file.
bool BrandedFile(const std::string& name, std::string& path) {
    if (!Zem::IsPlainComponent(name)) {
        return false;
    }
    path = GetBrandingFolder() + name;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFile(const std::string& path, std::string& bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size > kMaxBrandedFileBytes) {
        Zem::LogError("Branding", "\"" + path + "\" could not be read");
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file || file.gcount() != static_cast<std::streamsize>(bytes.size())) {
        Zem::LogError("Branding", "\"" + path + "\" could not be read");
        return false;
    }
    return true;
}

bool LoadResourceImage(platform::Image& image, const char* type, const std::string& name) {
    std::string bytes;
    return Zem::FindModuleResource(type, name, bytes) && image.LoadData(bytes);
}

bool LoadFileImage(platform::Image& image, const std::string& path) {
    if (image.LoadFile(path)) {
        return true;
    }
    Zem::LogError("Branding", "\"" + path + "\" is not an image that can be read");
    return false;
}

}  // namespace

bool LoadBrandedGraphic(platform::Image& graphic, const std::string& name) {
    std::string path;
    if (BrandedFile(name + ".bmp", path)) {
        if (LoadFileImage(graphic, path)) {
            return true;
        }
        LoadResourceImage(graphic, "BITMAP", name);
        return false;
    }
    return LoadResourceImage(graphic, "BITMAP", name);
}

void LoadBrandedBitmap(platform::Image& bitmap, const std::string& name, std::uint32_t background) {
    platform::Image layered;
    LoadBrandedGraphic(layered, name);
    bitmap = layered.OverBackground(background);
}

bool LoadBrandedIcon(platform::Image& icon, const std::string& name) {
    std::string path;
    if (BrandedFile(name + ".ico", path) && LoadFileImage(icon, path)) {
        return true;
    }
    return LoadResourceImage(icon, "RC_DATA", name) || LoadResourceImage(icon, "ICON", name);
}

bool LoadBrandedStream(vcl::TStream& stream, const std::string& name) {
    std::string bytes;
    std::string path;
    const bool loaded = (BrandedFile(name, path) && ReadFile(path, bytes)) ||
                        Zem::FindModuleResource("RC_DATA", name, bytes);
    if (loaded) {
        stream.SetSize(0);
        stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    stream.SetPosition(0);
    return loaded;
}

}  // namespace App
