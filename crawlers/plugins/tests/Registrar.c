/* An integration library for the bridge's tests: counts the registrar calls it gets. */
#include <stdint.h>

static int32_t installs;
static int32_t uninstalls;

void InstallComponentRegister(void) {
    ++installs;
}

void UninstallComponentRegister(void) {
    ++uninstalls;
}

int32_t RegistrarCalls(int32_t install) {
    return install ? installs : uninstalls;
}
