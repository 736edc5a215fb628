// A library with an embedded message table (the table comes from the message compiler).
#include "VrelTestMessages.h"

extern "C" const char* TestMessagesModule() {
    return VrelTestMessages::kModule;
}
