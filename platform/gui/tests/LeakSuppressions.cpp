// Linked into the test executables that start Qt: fontconfig keeps its caches until the process
// ends and frees them never, which the leak checker of the sanitizer build would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
