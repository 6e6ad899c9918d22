// A package copied from Windows may spell its own files in any case; Linux
// finds them as Windows does, and the exact spelling wins when there are two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/package/PackageSettings.h"
#include "package/PackageFixtures.h"

namespace {

TEST(PackageFilesAnyCase, SettingsFilesAreFoundWhateverTheirCase) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // in the package folder
        const char* name;               // asked for, with ".INI"
        bool found;
        std::string path; // the file read, below the folder
    };
    const Case cases[] = {
        {"exact", {"Install.INI"}, "Install", true, "Install.INI"},
        {"small letters", {"install.ini"}, "Install", true, "install.ini"},
        {"capitals", {"INSTALL.INI"}, "Install", true, "INSTALL.INI"},
        {"the exact spelling wins",
         {"install.ini", "Install.INI", "INSTALL.INI"},
         "Install",
         true,
         "Install.INI"},
        {"else the first in byte order", {"install.ini", "INSTALL.ini"}, "Install", true, "INSTALL.ini"},
        {"Extend.INI too", {"extend.ini"}, "Extend", true, "extend.ini"},
        {"a longer name is another file", {"Install.INI.bak", "install.in"}, "Install", false, "Install.INI"},
        {"none", {}, "Install", false, "Install.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::PackageFolder folder;
        for (const std::string& file : c.files)
            folder.Write(file, "[Install]\nVersion=" + file + "\n");
        CPackageSettings settings;
        EXPECT_EQ(settings.Locate("", folder.ExeFolder(), c.name, ".INI"), c.found);
        EXPECT_EQ(settings.Path(), folder.ExeFolder() + c.path);
        if (c.found) {
            std::string version;
            settings.ReadVersion(version);
            EXPECT_EQ(version, c.path) << "the settings come from the file found";
        }
    }
}

} // namespace
