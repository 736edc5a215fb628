// A module for the loader's tests: one entry point with a known answer.
extern "C" __attribute__((visibility("default"))) int ProgramModuleTestAnswer() {
    return 42;
}
