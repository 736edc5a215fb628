/* An integration library for the bridge's tests: counts the registrar calls it gets. */
#include <stdint.h>

static int32_t installs;
static int32_t uninstalls;

/* The exports return an HRESULT (a 32-bit signed result; 0 is S_OK), as the real library's do. */
int32_t InstallComponentRegister(void) {
    ++installs;
    return 0;
}

int32_t UninstallComponentRegister(void) {
    ++uninstalls;
    return 0;
}

int32_t RegistrarCalls(int32_t install) {
    return install ? installs : uninstalls;
}
