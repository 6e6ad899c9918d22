// Windows: the program's texts and templates are the compiled Quarnel.rc
// linked into it, which the platform loads from the module; no tables.
#include "installer/resources/ProgramResources.h"

const platform::ResourceTables& QuarnelResourceTables() {
    static const platform::ResourceTables none;
    return none;
}
