// Message records for the library's exceptions, allocated where the base library frees them.
// Any thread.
#pragma once

#include "VrelBase/MessageInfo.h"
#include "VrelBase/RefCount.h"

namespace VrelCompression {

// A new record of a message of this library. The base library, which uses the process's global
// allocator and not the pool, releases the records of the exceptions it destroys; so the record
// comes from the global operator new, never from this library's pool operators.
Vrel::SmartPtr<Vrel::MessageInfo> NewMessageRecord(const char* module, int messageId,
                                                   const char* contextFile, int contextLine);

}  // namespace VrelCompression
