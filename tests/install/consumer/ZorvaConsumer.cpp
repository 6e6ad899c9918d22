// Loads the installed ZORVA module by the path its package config gives and
// brings one driver from inactive to active. Exits 0 when every status is
// the expected one, 1 otherwise, with one line on standard error.
#include "IODriver.h"

#include <dlfcn.h>

#include <cstdio>

int main() {
    void* module = dlopen(ZORVA_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", ZORVA_MODULE, dlerror());
        return 1;
    }
    auto make = reinterpret_cast<IODNewFunction>(dlsym(module, "IOD_newZORVA"));
    auto destroy = reinterpret_cast<IODDeleteFunction>(dlsym(module, "IOD_deleteZORVA"));
    if (!make || !destroy) {
        std::fprintf(stderr, "%s lacks the factory pair\n", ZORVA_MODULE);
        return 1;
    }
    IODriver* driver = make();
    if (!driver) {
        std::fprintf(stderr, "IOD_newZORVA returned no driver\n");
        return 1;
    }
    const bool inactive = driver->Operation3() == IOD_ERR_NOT_ACTIVE;
    const bool reset = driver->Reset() == 0;
    const bool activated = driver->Activate(1, 2, 3, 4) == 0;
    const bool active = driver->Operation3() == 0;
    destroy(driver);
    if (!(inactive && reset && activated && active)) {
        std::fprintf(stderr, "unexpected status: inactive %d, reset %d, activate %d, active %d\n", inactive,
                     reset, activated, active);
        return 1;
    }
    std::printf("%s: driver made, reset, activated, deleted\n", ZORVA_MODULE);
    return 0;
}
