#include "installer/check/QuarnelCheck.h"

#include <filesystem>
#include <system_error>

#include "installer/check/CheckReport.h"
#include "installer/check/DiscoveryCheck.h"
#include "installer/check/PackageCheck.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

const char kUsage[] =
    "usage: quarnel-check [--json] [PACKAGE_FOLDER]\n"
    "Checks the package in PACKAGE_FOLDER (default: the current folder) and shows which\n"
    "installed copies the installer would offer. Exit code 0: no error; 1: an error; 2: usage.\n";

} // namespace

int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::string folder;
    bool haveFolder = false;
    for (const std::string& argument : arguments) {
        if (argument == "--json" && !json) {
            json = true;
        } else if (argument == "--help" || argument == "-h") {
            out << kUsage;
            return kCheckClean;
        } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
            err << "quarnel-check: unknown option " << argument << "\n" << kUsage;
            return kCheckUsage;
        } else if (!haveFolder && !argument.empty()) {
            folder = argument;
            haveFolder = true;
        } else {
            err << "quarnel-check: one package folder at most\n" << kUsage;
            return kCheckUsage;
        }
    }
    if (!haveFolder) {
        std::error_code ec;
        folder = std::filesystem::current_path(ec).string();
        if (ec) {
            err << "quarnel-check: the current folder cannot be found\n";
            return kCheckUsage;
        }
    }
    platform::AddTrailingSeparator(folder);
    platform::FolderListing listing;
    if (!listing.Open(folder)) {
        err << "quarnel-check: " << folder << " is not a folder\n" << kUsage;
        return kCheckUsage;
    }

    CheckReport report;
    report.package = folder;
    if (CheckPackageFiles(folder, report))
        CheckDiscovery(folder, report);
    out << (json ? FormatJson(report) : FormatHuman(report));
    out.flush();
    return report.HasError() ? kCheckFoundError : kCheckClean;
}
