/*
 * Finds the installed copies that a package can serve. AcquireTargets locates the settings file,
 * opens the progress display and runs SearchTargets, which picks the search by display name or by
 * GUID. Both ways end in AddIfTarget, which applies the duplicate and version rules and fills the
 * target list. The list is sorted once the search is over, and an optional observer hears of each
 * decision on the way.
 */
#include "installer/discovery/TargetSearch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "installer/discovery/NameMatching.h"
#include "installer/discovery/UninstallReader.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/VersionNumber.h"
#include "platform/MessagePump.h"

namespace {

void StepProgress(ISearchProgress& progress) {
    progress.SetPos(progress.GetPos() + 1);
    // The search runs without returning to the message loop, so waiting messages are handled after
    // each step to keep the window alive.
    platform::PumpMessages();
}

// The progress bar takes ints; a range past INT_MAX is held at INT_MAX
// rather than overflowing.
int RangeUpper(unsigned long long units) {
    // The upper end lies 2 above the number of steps: 3 applications and 100 entries give 302 for
    // 300 steps. The sum is made in the wide type and compared before it is narrowed.
    unsigned long long upper = units + 2;
    return upper > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(upper);
}

void Decide(ISearchObserver* observer, std::uint8_t app, const UninstallEntry& entry,
            SearchDecision decision) {
    if (observer)
        observer->OnDecision(app, entry, decision);
}

// The duplicate rule, then the version rule; a copy that passes becomes a
// record with application `app`'s options.
void AddIfTarget(CPackageSettings& settings, std::uint8_t app, const UninstallEntry& entry,
                 TargetList& targets, ISearchObserver* observer) {
    // The list holds what earlier applications found too, so a copy that two of them match goes to
    // the one with the lower number.
    if (IsDuplicateTarget(entry.installLocation, entry.displayName, targets))
        return Decide(observer, app, entry, SearchDecision::Duplicate);
    if (!IsSupportedVersion(settings, app, entry.displayVersion))
        return Decide(observer, app, entry, SearchDecision::TooOld);
    TargetInfo target;
    target.displayName = entry.displayName;
    target.installFolder = entry.installLocation;
    // An empty result does not drop the copy. It still becomes a target, and the observer is told
    // of the missing folder below.
    target.sourceFolder = SelectSourceFolder(settings, app, entry.displayVersion);
    target.updateDriverInfo = settings.ReadUpdateInfo(app);
    target.installManual = settings.ReadManual(app);
    settings.ReadShareFolder(app, target.shareFolder, CPackageSettings::kShareSize);
    settings.ReadShareSubfolder(app, target.shareSubfolder, CPackageSettings::kShareSize);
    if (observer) {
        // OnTarget comes before the NoSourceFolder decision, and both before the move into the
        // list, which leaves `target` without its contents.
        observer->OnTarget(app, entry, target);
        if (target.sourceFolder.empty())
            observer->OnDecision(app, entry, SearchDecision::NoSourceFolder);
    }
    targets.push_back(std::move(target));
}

} // namespace

bool SearchByDisplayName(CPackageSettings& settings, TargetList& targets, ISearchProgress& progress,
                         ISearchObserver* observer) {
    // False means that the uninstall key could not be opened or held no entries. A search that ran
    // and matched nothing gives true with the list unchanged.
    std::vector<UninstallEntry> entries;
    {
        CUninstallReader registry;
        if (!registry.Open())
            return false;
        registry.Enumerate(entries);
        registry.Close();
    }
    if (entries.empty())
        return false;

    const unsigned appCount = std::min(settings.ReadAppCount(), CPackageSettings::kNumberCount);
    if (appCount == 0)
        return true;
    // Widened before the multiplication, so the product cannot overflow where size_t has 32 bits.
    progress.SetRange(0, RangeUpper(static_cast<unsigned long long>(appCount) * entries.size()));
    progress.SetPos(0);

    for (unsigned n = 0; n < appCount; ++n) {
        std::uint8_t app = static_cast<std::uint8_t>(n);
        for (const UninstallEntry& entry : entries) {
            switch (MatchDisplayName(settings, app, entry.displayName)) {
            case NameMatch::NoMatch:
                Decide(observer, app, entry, SearchDecision::NoMatch);
                break;
            case NameMatch::Excluded:
                Decide(observer, app, entry, SearchDecision::Excluded);
                break;
            case NameMatch::Candidate:
                AddIfTarget(settings, app, entry, targets, observer);
                break;
            }
            // One step for each pair of application and entry, whatever was decided, or the bar
            // would fall short of the range set above.
            StepProgress(progress);
        }
    }
    return true;
}

bool SearchByGuid(CPackageSettings& settings, TargetList& targets, ISearchProgress& progress,
                  ISearchObserver* observer) {
    // The key itself is not read, but a search that cannot open it finds
    // nothing; it stays open until the search is over.
    CUninstallReader registry;
    if (!registry.Open())
        return false;

    const unsigned appCount = std::min(settings.ReadAppCount(), CPackageSettings::kNumberCount);
    if (appCount == 0) {
        registry.Close();
        return true;
    }
    progress.SetRange(0, RangeUpper(appCount));
    progress.SetPos(0);

    for (unsigned n = 0; n < appCount; ++n) {
        std::uint8_t app = static_cast<std::uint8_t>(n);
        std::string guid;
        settings.ReadGuid(app, guid, CPackageSettings::kGuidSize);
        // Made anew for each application, so nothing of an earlier find can remain in it.
        UninstallEntry entry;
        if (CUninstallReader::FindByGuid(guid, entry)) {
            AddIfTarget(settings, app, entry, targets, observer);
        } else if (observer) {
            // Nothing was found to fill the entry, so the GUID is put in as the subkey to let the
            // observer tell which one was missing.
            entry.subkey = guid;
            observer->OnDecision(app, entry, SearchDecision::GuidNotFound);
        }
        StepProgress(progress);
    }
    registry.Close();
    return true;
}

std::string ReadPackageCaption(CPackageSettings& settings) {
    std::string caption;
    std::string part;
    // `part` is used again for each read, so it is taken over only when the read returned a
    // length. "Foo", "Bar" and "1.0" give "Foo Bar 1.0".
    if (settings.ReadMaker(part) != 0)
        caption = part;
    if (settings.ReadProtocol(part) != 0)
        caption += " " + part;
    if (settings.ReadVersion(part) != 0)
        caption += " " + part;
    return caption;
}

bool LocateInstallIni(CPackageSettings& settings, const std::string& exeFolder) {
    // Without the installer's own folder the name alone would find a file in
    // the working folder, which is not this package's.
    if (exeFolder.empty())
        return false;
    return settings.Locate("", exeFolder, "Install", ".INI");
}

std::string PackageVersion(const std::string& exeFolder) {
    std::string version;
    CPackageSettings settings;
    // The result stays empty when the settings file is not found.
    if (LocateInstallIni(settings, exeFolder))
        settings.ReadVersion(version);
    return version;
}

void SearchTargets(CPackageSettings& settings, TargetList& targets, ISearchProgress& progress,
                   ISearchObserver* observer) {
    // The results of the two searches are dropped: one that failed looks to the caller like one
    // that found nothing.
    switch (settings.ReadSearchMethod()) {
    case SearchMethod::Guid:
        SearchByGuid(settings, targets, progress, observer);
        break;
    case SearchMethod::DisplayName:
        SearchByDisplayName(settings, targets, progress, observer);
        break;
    case SearchMethod::None:
        break;
    }
    SortByDisplayName(targets);
}

bool AcquireTargets(CPackageSettings& settings, const std::string& exeFolder, TargetList& targets,
                    ISearchProgress& progress, ISearchObserver* observer) {
    if (!LocateInstallIni(settings, exeFolder))
        return false;
    // Begin has to come before the search, which sets the range and position of the same display.
    // When it returns false, nothing is searched.
    if (!progress.Begin(ReadPackageCaption(settings)))
        return false;
    SearchTargets(settings, targets, progress, observer);
    // True says that the search was started, not that it found a target, so callers have to look
    // at the list.
    return true;
}

bool AcquireTargets(const std::string& exeFolder, TargetList& targets, ISearchProgress& progress,
                    ISearchObserver* observer) {
    // These settings end with the call. A caller that needs them afterwards passes its own to the
    // other overload.
    CPackageSettings settings;
    return AcquireTargets(settings, exeFolder, targets, progress, observer);
}
