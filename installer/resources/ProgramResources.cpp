/*
 * Hands the platform layer the program's product names first, then its resource tables with the
 * four string ids for terminal prompts.
 */
#include "installer/resources/ProgramResources.h"

#include "installer/resources/resource.h"
#include "platform/ProductNames.h"
#include "platform/Resources.h"

namespace quarnel {

void UseProgramResources() {
    platform::ProductNames names;
    names.name = "quarnel";
    names.registryVariable = "QUARNEL_REGISTRY";
    names.commonDocumentsVariable = "QUARNEL_COMMON_DOCUMENTS";
    names.commonAppDataVariable = "QUARNEL_COMMON_APPDATA";
    names.commonFoldersRoot = "/srv/quarnel";
    platform::UseProductNames(names);
    // In the Windows build the tables are empty, because the texts come from the module itself.
    platform::UseResources(QuarnelResourceTables(),
                           {IDS_TERMINAL_YES, IDS_TERMINAL_NO, IDS_TERMINAL_OK, IDS_TERMINAL_KEYS});
}

} // namespace quarnel
