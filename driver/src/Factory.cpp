// The factory pair. Nothing may escape into the host as an exception: the
// allocation is nothrow and the driver's members cannot throw.
#include "IODriverImpl.h"
#include "Memory.h"

extern "C" IODriver* IOD_newZORVA() {
    return new (std::nothrow) IODriverImpl();
}

extern "C" void IOD_deleteZORVA(IODriver* driver) {
    // The caller hands back only what IOD_newZORVA returned; without run-time
    // type information there is nothing to check that against. The delete
    // goes through the twelfth slot, IODriverImpl's virtual destructor.
    delete static_cast<IODriverImpl*>(driver);
}
