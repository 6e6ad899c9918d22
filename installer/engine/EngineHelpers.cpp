/*
 * Totals the files of a folder tree by recursing through the shared walking frame; a subfolder
 * adds the count of its contents, not itself.
 */
#include "installer/engine/EngineHelpers.h"

#include "installer/engine/FolderWalk.h"

std::int32_t CountFiles(const std::string& folder) {
    std::int32_t count = 0;
    ForEachEntry(folder, folder,
                 [&](const platform::FolderEntry& entry, const std::string& path, const std::string&) {
                     count += entry.isFolder ? CountFiles(path) : 1;
                     return true;
                 });
    return count;
}
