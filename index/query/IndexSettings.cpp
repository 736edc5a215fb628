/*
 * Keeps one process-wide flag, true at start, as an atomic that threads may read and set
 * concurrently.
 */
#include "index/IndexSettings.h"

#include <atomic>

namespace IndexEngine {

namespace {

std::atomic<bool> g_usePrefixSearch{true};

}  // namespace

bool GetUsePrefixSearch() {
    return g_usePrefixSearch.load();
}

void SetUsePrefixSearch(bool value) {
    g_usePrefixSearch.store(value);
}

}  // namespace IndexEngine
