// The driver model shared by a host and its I/O driver modules.
//
// A module named NAME (its file name without the extension) exports, by
// name, the two interface classes below with their constructors, copy
// constructors, assignment operators and dispatch tables, plus the factory
// pair IOD_newNAME / IOD_deleteNAME with C linkage. A host loads the module,
// resolves the factory pair and talks to the driver only through the
// virtual operations of IODriver.
//
// Binary contract: the order of the data members and of the virtual slots
// below is fixed; a host built against an older copy of this header must
// keep working. Neither interface has a virtual destructor: an object made
// by IOD_newNAME goes back to IOD_deleteNAME of the same module, never to
// `delete`.
#pragma once

// A C header on purpose: the freestanding Windows build of the module has no
// C++ library, only the compiler's own stdint.h.
#include <stdint.h>

#if defined(_WIN32)
#if defined(IOD_BUILDING_MODULE)
#define IOD_EXPORT __declspec(dllexport)
#else
#define IOD_EXPORT __declspec(dllimport)
#endif
#else
#define IOD_EXPORT __attribute__((visibility("default")))
#endif

// Status codes returned by the operations; 0 means accepted.
constexpr int32_t IOD_ERR_NOT_ACTIVE = 0x8002;    // needs an active driver
constexpr int32_t IOD_ERR_NULL_ARGUMENT = 0x800D; // a looked-at word is null

// One machine-word argument: a pointer or an integer, as wide as a pointer
// (32 bits in the 32-bit Windows build). Drivers never dereference it.
using IODWord = uintptr_t;

class IOD_EXPORT IODriver {
public:
    // Installs the dispatch table only; the data members are for the
    // derived class to set.
    IODriver();
    // Copy operations copy status, errorLatched and spareFlag, nothing of a
    // derived class; assignment leaves the dispatch table as it is.
    IODriver(const IODriver& other);
    IODriver& operator=(const IODriver& other);

    // Slot order is part of the host interface: do not reorder or insert.
    virtual int32_t Reset() = 0;                                              // slot 0
    virtual int32_t Activate(IODWord a, IODWord b, IODWord c, IODWord d) = 0; // slot 1
    virtual int32_t Operation2(IODWord a) = 0;                                // slot 2
    virtual int32_t Operation3() = 0;                                         // slot 3
    virtual int32_t Operation4() = 0;                                         // slot 4
    virtual int32_t Operation5(IODWord a) = 0;                                // slot 5
    virtual int32_t Operation6(IODWord a) = 0;                                // slot 6
    virtual int32_t Operation7() = 0;                                         // slot 7
    virtual int32_t Operation8() = 0;                                         // slot 8
    virtual int32_t Operation9() = 0;                                         // slot 9
    virtual int32_t Operation10(IODWord a) = 0;                               // slot 10

    int32_t status;    // last status code recorded; 0 while no error is recorded
    bool errorLatched; // an error code is held in status; cleared only by Reset
    bool spareFlag;    // cleared by Reset, copied by the copy operations, otherwise unused
};

// The configuration interface: four operations in a fixed order and no data.
// ZORVA neither implements nor calls them; their signatures are this
// header's choice and fix only the slot count and order.
class IOD_EXPORT IODriverConfig {
public:
    IODriverConfig();
    IODriverConfig(const IODriverConfig& other);
    IODriverConfig& operator=(const IODriverConfig& other);

    virtual int32_t ConfigOperation0() = 0; // slot 0
    virtual int32_t ConfigOperation1() = 0; // slot 1
    virtual int32_t ConfigOperation2() = 0; // slot 2
    virtual int32_t ConfigOperation3() = 0; // slot 3
};

// The factory pair as a host resolves it by name at run time.
using IODNewFunction = IODriver* (*)();
using IODDeleteFunction = void (*)(IODriver*);

extern "C" {
// A new, independent driver in its initial state, or null when memory ran out.
IOD_EXPORT IODriver* IOD_newZORVA();
// Destroys a driver made by IOD_newZORVA of this module; does nothing for null.
IOD_EXPORT void IOD_deleteZORVA(IODriver* driver);
}
