// Entry points for the runner's tests: one writes what it was called with into the file its
// command line names.
#include <cstdint>
#include <cstdio>

extern "C" __attribute__((visibility("default"))) void WriteCall(void* window, void* instance,
                                                                 const char* commandLine,
                                                                 std::int32_t show) {
    std::FILE* file = std::fopen(commandLine, "w");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "window=%s instance=%s show=%d", window == nullptr ? "none" : "set",
                 instance == nullptr ? "none" : "set", static_cast<int>(show));
    std::fclose(file);
}
