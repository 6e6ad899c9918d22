// The memory that reading a registry file takes: for each file named on the
// command line, a child process opens the Uninstall key and lists it (the
// registry alone), another runs the whole display-name search over it with
// the package's Install.INI (discovery), and each child's peak resident size
// beyond that of a child that does nothing is printed beside the file's size.
//   registry_peak PACKAGE_FOLDER FILE...
// One line per file and case: "<file> <case> <file bytes> <peak bytes> <ratio>".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "installer/discovery/TargetSearch.h"
#include "installer/discovery/UninstallReader.h"
#include "installer/package/PackageSettings.h"
#include "installer/resources/ProgramResources.h"
#include "platform/Registry.h"

namespace {

class NoProgress : public ISearchProgress {
public:
    void SetRange(int, int) override {}
    void SetPos(int value) override { pos = value; }
    int GetPos() const override { return pos; }
    int pos = 0;
};

enum class Work { Nothing, List, Discover };

// The child's exit code says whether it did its work: 0 when it did.
int Run(Work work, const std::string& package) {
    if (work == Work::List) {
        platform::RegistryKey key;
        if (!key.OpenMachineKey(CUninstallReader::kUninstallPath))
            return 1;
        std::string name;
        std::uint32_t count = 0;
        while (key.EnumerateSubkey(count, name) == platform::RegistryKey::EnumResult::Ok)
            ++count;
        return count > 0 ? 0 : 1;
    }
    if (work == Work::Discover) {
        CPackageSettings settings;
        if (!LocateInstallIni(settings, package))
            return 1;
        TargetList targets;
        NoProgress progress;
        return SearchByDisplayName(settings, targets, progress) && !targets.empty() ? 0 : 1;
    }
    return 0;
}

// The child's peak resident size in bytes, -1 when it failed.
long Peak(Work work, const std::string& package) {
    const pid_t child = fork();
    if (child == 0)
        _exit(Run(work, package));
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss * 1024L;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: registry_peak PACKAGE_FOLDER FILE...\n");
        return 2;
    }
    quarnel::UseProgramResources();
    const std::string package = std::string(argv[1]) + "/";
    for (int i = 2; i < argc; ++i) {
        struct stat info;
        if (stat(argv[i], &info) != 0) {
            std::fprintf(stderr, "registry_peak: no file %s\n", argv[i]);
            return 1;
        }
        setenv("QUARNEL_REGISTRY", argv[i], 1);
        const long base = Peak(Work::Nothing, package);
        for (Work work : {Work::List, Work::Discover}) {
            const long peak = Peak(work, package);
            if (base < 0 || peak < 0) {
                std::fprintf(stderr, "registry_peak: %s could not be read\n", argv[i]);
                return 1;
            }
            const long more = peak - base;
            std::printf("%s %s %lld %ld %.2f\n", argv[i], work == Work::List ? "registry" : "discovery",
                        static_cast<long long>(info.st_size), more,
                        static_cast<double>(more) / static_cast<double>(info.st_size));
        }
    }
    return 0;
}
