/*
 * Explains in words why the machine's registry file cannot be used, or returns an empty text when
 * it parses. The checks run from the variable to the path, the file type, opening and parsing, and
 * the first that fails decides the message. The tree is built only for this test and then dropped.
 */
#include "platform/RegistryStatus.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RegistryFile.h"
#include "platform/ProductNames.h"
#include "platform/Text.h"

namespace platform {

std::string MachineRegistryProblem() {
    const std::string& variable = ProductNamesInUse().registryVariable;
    const char* path = VariableValue(variable);
    if (!path || !*path)
        return "no registry file is named: " + variable +
               " is not set, so the list of installed "
               "software is empty";
    const std::string file = std::string("the registry file ") + path + " (" + variable + ")";
    struct stat info;
    if (stat(path, &info) != 0)
        return file + " cannot be found: " + std::strerror(errno);
    // stat follows links, so a link to a plain file passes. A FIFO must be turned away before
    // open, which would wait for a writer.
    if (!S_ISREG(info.st_mode))
        return file + " is not a plain file";
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return file + " cannot be opened: " + std::strerror(errno);
    DescriptorSource source(fd);
    RegistryTree tree(ActiveCodePage());
    const bool parsed = ParseRegistry(source, tree, ActiveCodePage());
    close(fd);
    if (!parsed)
        return source.ReadError() != 0
                   ? file + " cannot be read: " + std::strerror(source.ReadError())
                   : file + " is not a registry file: its first line is none of REGEDIT4, "
                            "\"Windows Registry Editor Version 5.00\" and \"WINE REGISTRY Version 2\"";
    return std::string();
}

} // namespace platform
