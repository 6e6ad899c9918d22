// The factory pair. Nothing may escape into the host as an exception: the
// allocation is nothrow and the driver's members cannot throw.
#include <new>

#include "IODriverImpl.h"

extern "C" IODriver* IOD_newZORVA() {
    return new (std::nothrow) IODriverImpl();
}

extern "C" void IOD_deleteZORVA(IODriver* driver) {
    // The caller hands back only what IOD_newZORVA returned; without run-time
    // type information there is nothing to check that against.
    delete static_cast<IODriverImpl*>(driver);
}
