// The exported members of the two interfaces. Hosts and other modules derive
// their own classes from these, so they must stay out of line and exported.
#include "IODriver.h"

IODriver::IODriver() {}

IODriver::IODriver(const IODriver& other)
    : status(other.status), errorLatched(other.errorLatched), spareFlag(other.spareFlag) {}

// Member by member, never the whole object: a derived class may keep its own
// members in this class's tail padding (IODriverImpl::active does, under the
// Itanium C++ ABI), and those must survive an assignment.
IODriver& IODriver::operator=(const IODriver& other) {
    status = other.status;
    errorLatched = other.errorLatched;
    spareFlag = other.spareFlag;
    return *this;
}

IODriverConfig::IODriverConfig() {}

IODriverConfig::IODriverConfig(const IODriverConfig&) {}

IODriverConfig& IODriverConfig::operator=(const IODriverConfig&) {
    return *this;
}
