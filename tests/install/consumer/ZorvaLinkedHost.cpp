// Linked to the installed ZORVA module (ZORVA::ZORVA), which brings the
// public header with it: makes one driver through the exported factory pair
// and brings it from inactive to active. Exits 0 when every status is the
// expected one, 1 otherwise, with one line on standard error.
#include "IODriver.h"

#include <cstdio>

int main() {
    IODriver* driver = IOD_newZORVA();
    if (!driver) {
        std::fprintf(stderr, "IOD_newZORVA returned no driver\n");
        return 1;
    }
    const bool inactive = driver->Operation3() == IOD_ERR_NOT_ACTIVE;
    const bool reset = driver->Reset() == 0;
    const bool activated = driver->Activate(1, 2, 3, 4) == 0;
    const bool active = driver->Operation3() == 0;
    IOD_deleteZORVA(driver);
    if (!(inactive && reset && activated && active)) {
        std::fprintf(stderr, "unexpected status: inactive %d, reset %d, activate %d, active %d\n", inactive,
                     reset, activated, active);
        return 1;
    }
    std::printf("linked to the installed module: driver made, reset, activated, deleted\n");
    return 0;
}
