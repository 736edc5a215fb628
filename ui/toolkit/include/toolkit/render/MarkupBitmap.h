// The picture of a "bitmap" element of row mark-up: a named resource of the program, Base64
// picture bytes given inline, or a picture file, read as data only; optionally transparent.
// UI thread only.
#pragma once

#include "gui/Bitmap.h"
#include "toolkit/viewbase/TableMarkup.h"

namespace toolkit {

// "transparent" and "transparentcolor" make the bitmap transparent; then "resourcename" names
// one of the program's own picture resources (a "resourcefile" naming a library is ignored: no
// library is ever loaded to read a picture), else "data" holds the Base64 bytes of a picture
// file, else "file" names a picture file. Anything missing, unreadable or no picture leaves the
// bitmap empty; false then.
bool LoadMarkupBitmap(const TAttributeLines& attributes, gui::TBitmap& bitmap);

}  // namespace toolkit
