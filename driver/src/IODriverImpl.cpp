/*
 * Answers each operation from three pieces of state: active, status and errorLatched. Activate and
 * Operation2 check their own word, while the other operations except Reset defer to StrictRule or
 * LenientRule. Errors are recorded through Latch, and Reset clears everything.
 */
#include "IODriverImpl.h"

IODriverImpl::IODriverImpl() : active(false) {
    // The base constructor leaves these members unset, so they get their values here.
    status = 0;
    errorLatched = false;
    spareFlag = false;
}

IODriverImpl::~IODriverImpl() {}

int32_t IODriverImpl::Reset() {
    status = 0;
    errorLatched = false;
    spareFlag = false;
    active = false;
    return 0;
}

int32_t IODriverImpl::Activate(IODWord, IODWord, IODWord c, IODWord) {
    if (errorLatched)
        return status;
    if (c == 0)
        return Latch(IOD_ERR_NULL_ARGUMENT);
    active = true;
    return 0;
}

int32_t IODriverImpl::Operation2(IODWord a) {
    if (errorLatched)
        return status;
    if (a == 0)
        return Latch(IOD_ERR_NULL_ARGUMENT);
    return 0;
}

int32_t IODriverImpl::Operation3() {
    return StrictRule();
}
int32_t IODriverImpl::Operation4() {
    return LenientRule();
}
int32_t IODriverImpl::Operation5(IODWord) {
    return StrictRule();
}
int32_t IODriverImpl::Operation6(IODWord) {
    return StrictRule();
}
int32_t IODriverImpl::Operation7() {
    return StrictRule();
}
int32_t IODriverImpl::Operation8() {
    return StrictRule();
}
int32_t IODriverImpl::Operation9() {
    return LenientRule();
}
int32_t IODriverImpl::Operation10(IODWord) {
    return StrictRule();
}

int32_t IODriverImpl::StrictRule() {
    if (active && !errorLatched)
        return 0;
    return Refuse();
}

int32_t IODriverImpl::LenientRule() {
    // After a good Activate, Operation2(0) latches 0x800D: Operation3 then returns 0x800D, but
    // Operation4 still returns 0.
    if (active)
        return 0;
    return Refuse();
}

int32_t IODriverImpl::Refuse() {
    // Keeps an earlier code from being overwritten by IOD_ERR_NOT_ACTIVE.
    if (status == 0)
        Latch(IOD_ERR_NOT_ACTIVE);
    return status;
}

int32_t IODriverImpl::Latch(int32_t code) {
    status = code;
    errorLatched = true;
    return code;
}
