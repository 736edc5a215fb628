// Images and data that a brand replaces by files in the branding folder: "<name>.bmp" for a
// bitmap resource, "<name>.ico" for an icon resource, a file of the resource's name for a data
// resource. Without the file, or when it cannot be read, the program's own resource of that
// name (registered with Zem::TModuleResource as "BITMAP", "ICON" or "RC_DATA") is used.
// Thread-safe: every call reads files and resources of its own; an image belongs to the caller.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Image.h"
#include "vcl/Stream.h"

namespace App {

// The branded ".bmp" when it exists: true when it loads; when it does not load, the bitmap
// resource is loaded instead and the answer is false. Without the file, the bitmap resource;
// true when it loaded. A name that is not a plain file name reads no file.
bool LoadBrandedGraphic(platform::Image& graphic, const std::string& name);
// The branded ".bmp" or else the bitmap resource, drawn over the background colour (Windows
// colour 0x00BBGGRR) into a 24-bit image of the same size.
void LoadBrandedBitmap(platform::Image& bitmap, const std::string& name, std::uint32_t background);
// The branded ".ico"; otherwise, or when it does not load, the data resource of the name as an
// icon, else the icon resource. False when none loaded.
bool LoadBrandedIcon(platform::Image& icon, const std::string& name);
// The branding folder's file of that name copied into the stream; otherwise, or when it cannot
// be read, the data resource. The stream is positioned at 0; false when neither was there.
bool LoadBrandedStream(vcl::TStream& stream, const std::string& name);

}  // namespace App
