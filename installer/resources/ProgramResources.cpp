#include "installer/resources/ProgramResources.h"

#include "installer/resources/resource.h"
#include "platform/Resources.h"

namespace quarnel {

void UseProgramResources() {
    platform::UseResources(QuarnelResourceTables(),
                           {IDS_TERMINAL_YES, IDS_TERMINAL_NO, IDS_TERMINAL_OK, IDS_TERMINAL_KEYS});
}

} // namespace quarnel
