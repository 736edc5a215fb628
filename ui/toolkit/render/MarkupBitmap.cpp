/*
 * Loads a bitmap described by markup attributes from a named resource, inline Base64 data or a
 * file, after emptying the bitmap and setting its transparency.
 */
#include "toolkit/render/MarkupBitmap.h"

#include "Zem/Base64Encoder.h"
#include "toolkit/render/GraphicalObject.h"
#include "toolkit/render/TableBuilder.h"

namespace toolkit {

bool LoadMarkupBitmap(const TAttributeLines& attributes, gui::TBitmap& bitmap) {
    bitmap.SetSize(0, 0);
    bitmap.transparent = HasBareWord(attributes, "transparent");
    gui::TColor key = 0;
    std::string value;
    // A valid key color turns transparency on even without the bare word.
    if (FindAttribute(attributes, "transparentcolor", value) && StringToColorValue(value, key)) {
        bitmap.transparentColor = key;
        bitmap.transparent = true;
    }
    // The first source present decides: a resource name that fails to load returns false without
    // trying data or file.
    if (FindAttribute(attributes, "resourcename", value)) {
        return LoadGlyphResource(value, bitmap) && !bitmap.Empty();
    }
    if (FindAttribute(attributes, "data", value)) {
        vcl::TMemoryStream bytes;
        Zem::TBase64Encoder decoder;
        if (!decoder.DecodeString(value, bytes) || bytes.GetSize() == 0) {
            return false;
        }
        return bitmap.LoadFromData(bytes.Memory(), static_cast<std::size_t>(bytes.GetSize()));
    }
    if (FindAttribute(attributes, "file", value) && !value.empty()) {
        return bitmap.LoadFromFile(value);
    }
    return false;
}

}  // namespace toolkit
