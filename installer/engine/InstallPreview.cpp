#include "installer/engine/InstallPreview.h"

#include "installer/engine/FolderWalk.h"
#include "installer/engine/InstallJob.h"
#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

// The walk of one preview: the copy's rules over the source tree, counting
// instead of copying. The first certain failure ends it.
class Preview {
public:
    Preview(const InstallRequest& request, bool overwriteNewer)
        : request(request), overwriteNewer(overwriteNewer) {}

    TargetPreview Run() {
        result.why = InstallRefusal(request);
        if (result.why.empty())
            Walk(request.packageFolder + request.sourceFolder, request.installFolder, WalkMode::Package);
        if (!result.why.empty())
            result.verdict = TargetPreview::Verdict::WouldFail;
        else if (result.files > 0)
            result.verdict = TargetPreview::Verdict::WouldChange;
        return result;
    }

private:
    bool Failed() const { return !result.why.empty(); }
    void Fail(const std::string& why) {
        if (!Failed())
            result.why = why;
    }

    // One file that the copy would write unless it already is the same.
    void File(const std::string& from, const std::string& to) {
        const platform::FileComparison was = platform::CompareFiles(from, to);
        if (was == platform::FileComparison::Same)
            return;
        if (!platform::FitsPathLimit(from) || !platform::FitsPathLimit(to))
            return Fail(to + ": the path does not fit the system's limit");
        if (!platform::CanReplaceFile(to))
            return Fail(to + ": " + platform::LastErrorText());
        ++result.files;
    }

    // Whether the database-file rule holds `from` back; a path too long to
    // tell fails, as in the copy.
    bool HeldBack(const std::string& from, const std::string& to) {
        if (request.allowDatabaseFile)
            return false;
        const CInstallJob::Answer held = CInstallJob::FindDatabaseFile(from);
        if (held == CInstallJob::Answer::Unknown)
            Fail(to + ": the path does not fit the system's limit");
        return held != CInstallJob::Answer::No;
    }

    // The destination folder of a package folder: false (and a failure) when
    // something else than a folder stands there; a missing one would be made.
    bool Destination(const std::string& to) {
        std::string path = to;
        platform::AddTrailingSeparator(path);
        platform::FolderListing listing;
        if (listing.Open(path) || platform::LookUpPath(to) == platform::PathState::Absent)
            return true;
        Fail(to + (listing.Failed() ? ": " + platform::LastErrorText()
                                    : ": not a folder, where the package has one"));
        return false;
    }

    void Listed(Listing listing, const std::string& source) {
        if (listing == Listing::Failed)
            Fail("the package folder " + source + " cannot be listed");
    }

    // As the copy's search: whether the target holds a file newer than the
    // package's anywhere below (a unit .PAK of the target's left out); what
    // cannot be listed counts as newer.
    bool HasNewer(const std::string& source, const std::string& destination) {
        bool found = false;
        const Listing listing = ForEachEntry(
            source, destination,
            [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                if (entry.isFolder)
                    found = !CInstallJob::HasPakFile(to) && HasNewer(from, to);
                else
                    found = platform::CompareFiles(from, to) == platform::FileComparison::Newer;
                return !found;
            });
        return found || listing == Listing::Failed;
    }

    // The answer to "overwrite the newer files?" for a file or a folder.
    bool Approved(bool newer) {
        if (!newer || overwriteNewer)
            return true;
        ++result.kept;
        return false;
    }

    // A unit (a folder with its .PAK, in the package or the target) is
    // copied whole after the newer-folder question. False when `from` is no
    // unit; an unknown answer fails.
    bool Unit(const std::string& from, const std::string& to) {
        const CInstallJob::Answer inSource = CInstallJob::FindPakFile(from);
        const CInstallJob::Answer inTarget = CInstallJob::FindPakFile(to);
        if (inSource == CInstallJob::Answer::Yes || inTarget == CInstallJob::Answer::Yes) {
            if (Approved(HasNewer(from, to)))
                Walk(from, to, WalkMode::Everything);
            return true;
        }
        if (inSource == CInstallJob::Answer::Unknown || inTarget == CInstallJob::Answer::Unknown) {
            Fail(to + ": the path does not fit the system's limit");
            return true;
        }
        return false;
    }

    // The one walk, as the copy's: each file and each folder (whose
    // destination is a folder or would be made) by the mode's rule.
    void Walk(const std::string& source, const std::string& destination, WalkMode mode) {
        Listed(ForEachEntry(
                   source, destination,
                   [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                       if (!entry.isFolder)
                           WalkFile(from, to, mode);
                       else if (Destination(to))
                           WalkFolder(from, to, entry.name, mode);
                       return !Failed();
                   }),
               source);
    }

    void WalkFile(const std::string& from, const std::string& to, WalkMode mode) {
        switch (mode) {
        case WalkMode::Package:
            if (!HeldBack(from, to) &&
                Approved(platform::CompareFiles(from, to) == platform::FileComparison::Newer))
                File(from, to);
            break;
        case WalkMode::Approved:
            // An approved folder's own files pass without the database-file rule.
            File(from, to);
            break;
        case WalkMode::Declined:
            break;
        case WalkMode::Everything:
        case WalkMode::Shared:
            if (!HeldBack(from, to))
                File(from, to);
            break;
        }
    }

    void WalkFolder(const std::string& from, const std::string& to, const std::string& name, WalkMode mode) {
        switch (mode) {
        case WalkMode::Package:
            if (Unit(from, to))
                return;
            if (platform::EqualsNoCase(name, "Protocol") ||
                (platform::EqualsNoCase(name, "Manual") && request.installManual && HasInstalledManual(to))) {
                Walk(from, to, Approved(HasNewer(from, to)) ? WalkMode::Approved : WalkMode::Declined);
                return;
            }
            // A Manual folder of a host without its manual is left alone.
            if (!platform::EqualsNoCase(name, "Manual"))
                Walk(from, to, WalkMode::Package);
            return;
        case WalkMode::Approved:
            if (!Unit(from, to))
                Walk(from, to, WalkMode::Everything);
            return;
        case WalkMode::Declined:
            Unit(from, to);
            return;
        case WalkMode::Everything:
        case WalkMode::Shared:
            Walk(from, to, mode);
            return;
        }
    }

    const InstallRequest& request;
    const bool overwriteNewer;
    TargetPreview result;
};

} // namespace

TargetPreview PreviewTarget(const InstallRequest& request, bool overwriteNewer) {
    return Preview(request, overwriteNewer).Run();
}
