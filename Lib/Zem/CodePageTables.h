// The compiled-in code page tables (CodePageTables.cpp, generated): registers their resources.
// Thread-safe: the resources are function-local statics.
#pragma once

namespace Zem {

void RegisterCodePageTables();

}  // namespace Zem
