// The settings of the application configuration that the index engine reads, with their
// declared defaults. Stand-in for the application configuration (user section) until it is
// built; the later configuration replaces this provider.
// Thread-safe: values are atomics.
#pragma once

namespace IndexEngine {

// User setting UsePrefixSearch (default true): free words are prefix searches.
bool GetUsePrefixSearch();
void SetUsePrefixSearch(bool value);

}  // namespace IndexEngine
