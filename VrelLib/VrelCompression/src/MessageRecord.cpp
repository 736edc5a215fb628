/*
 * Builds a message record in memory from the process's global allocator, found at run time by
 * symbol name, so that the block matches the global delete that later frees it.
 */
#include "MessageRecord.h"

#include <dlfcn.h>

#include <new>

namespace VrelCompression {

namespace {

using GlobalNew = void* (*)(std::size_t);
using GlobalDelete = void (*)(void*);

// This library's own operators are local to it, so the global lookup finds the process's.
template <class Function>
Function GlobalOperator(const char* name) {
    void* symbol = dlsym(RTLD_DEFAULT, name);
    if (symbol == nullptr) {
        throw std::bad_alloc();
    }
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

Vrel::SmartPtr<Vrel::MessageInfo> NewMessageRecord(const char* module, int messageId,
                                                   const char* contextFile, int contextLine) {
    // Looked up once, and both before anything is allocated, so a failed lookup leaves nothing to
    // free.
    static const GlobalNew globalNew = GlobalOperator<GlobalNew>("_Znwm");
    static const GlobalDelete globalDelete = GlobalOperator<GlobalDelete>("_ZdlPv");
    void* block = globalNew(sizeof(Vrel::MessageInfo));
    Vrel::MessageInfo* record = nullptr;
    try {
        // The global placement form constructs in the block without allocating; if the constructor
        // throws, the same allocator takes the block back.
        record = ::new (block) Vrel::MessageInfo(module, messageId, contextFile, contextLine);
    } catch (...) {
        globalDelete(block);
        throw;
    }
    return Vrel::SmartPtr<Vrel::MessageInfo>(record);
}

}  // namespace VrelCompression
