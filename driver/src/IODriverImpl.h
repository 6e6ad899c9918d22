// ZORVA's driver object: checks the order and arguments of the host's calls
// and answers with status codes; it touches no device.
#pragma once

#include "IODriver.h"

// Not exported. Errors are sticky: the first code stored in status stays
// there until Reset, and errorLatched == (status != 0) after every operation.
class IODriverImpl : public IODriver {
public:
    IODriverImpl();

    int32_t Reset() override;
    // Only the third word is looked at: null latches IOD_ERR_NULL_ARGUMENT.
    int32_t Activate(IODWord a, IODWord b, IODWord c, IODWord d) override;
    // Null latches IOD_ERR_NULL_ARGUMENT; never looks at `active`.
    int32_t Operation2(IODWord a) override;
    int32_t Operation3() override;                // strict
    int32_t Operation4() override;                // lenient
    int32_t Operation5(IODWord unused) override;  // strict
    int32_t Operation6(IODWord unused) override;  // strict
    int32_t Operation7() override;                // strict
    int32_t Operation8() override;                // strict
    int32_t Operation9() override;                // lenient
    int32_t Operation10(IODWord unused) override; // strict

    // The twelfth slot. Owns nothing; it is virtual so that IOD_deleteZORVA
    // destroys through this class, since IODriver has no virtual destructor.
    virtual ~IODriverImpl();

private:
    // Accepted when active with no error latched.
    int32_t StrictRule();
    // Accepted when active, even with an error latched.
    int32_t LenientRule();
    // Latches IOD_ERR_NOT_ACTIVE unless an earlier error is held; returns the held code.
    int32_t Refuse();
    int32_t Latch(int32_t code);

    bool active; // set by a successful Activate, cleared only by Reset
};
