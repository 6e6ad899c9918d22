// The search for installed copies of the package's applications, and the
// acquisition of the whole target list.
//
// The searches walk the Uninstall registry key, keep the copies that pass
// the name, duplicate and version rules, and append one TargetInfo per copy.
// Applications are numbered in 8 bits, so only the first 256 of AppCount can
// add anything: both searches stop there (a huge AppCount cannot stall them).
// Progress: the display-name search sets the range 0 .. apps x entries + 2
// and steps once per application-and-entry pair; the GUID search sets
// 0 .. apps + 2 and steps once per application (apps: AppCount, at most 256). After each step the
// thread's messages are pumped, so windows stay alive during long scans.
#pragma once

#include <string>

#include "installer/discovery/SearchObserver.h"
#include "installer/discovery/SearchProgress.h"
#include "installer/discovery/TargetList.h"

class CPackageSettings;

// Both take `settings` bound to Install.INI and append to `targets` in
// discovery order (application first, then the Uninstall subkeys' order).
// SearchByDisplayName: false when the Uninstall key cannot be opened or has
// no subkey with a display name. SearchByGuid: false when the Uninstall key
// cannot be opened. An `observer` hears every decision on every copy that an
// application looks at; null (the installer with its run log off) hears nothing.
bool SearchByDisplayName(CPackageSettings& settings, TargetList& targets, ISearchProgress& progress,
                         ISearchObserver* observer = nullptr);
bool SearchByGuid(CPackageSettings& settings, TargetList& targets, ISearchProgress& progress,
                  ISearchObserver* observer = nullptr);

// Maker, protocol and version, each preceded by a blank unless it is the
// first part; a missing maker leaves the caption starting with a blank.
std::string ReadPackageCaption(CPackageSettings& settings);

// Binds `settings` to Install.INI in `exeFolder` (ending in a separator);
// false when there is no such file, and when `exeFolder` is empty (the
// installer's folder could not be found).
bool LocateInstallIni(CPackageSettings& settings, const std::string& exeFolder);

// The Version of Install.INI in `exeFolder`, as LocateInstallIni finds the
// file; empty when there is none or it names none.
std::string PackageVersion(const std::string& exeFolder);

// Runs the search that SearchMethod selects (none for a method of neither
// kind) and sorts `targets` by display name, whatever the search returned.
void SearchTargets(CPackageSettings& settings, TargetList& targets, ISearchProgress& progress,
                   ISearchObserver* observer = nullptr);

// The acquisition without its window: LocateInstallIni, ReadPackageCaption,
// progress.Begin(caption), SearchTargets. False, with nothing searched, when
// Install.INI is missing or Begin refuses; true otherwise, also when nothing
// was found.
bool AcquireTargets(CPackageSettings& settings, const std::string& exeFolder, TargetList& targets,
                    ISearchProgress& progress, ISearchObserver* observer = nullptr);
bool AcquireTargets(const std::string& exeFolder, TargetList& targets, ISearchProgress& progress,
                    ISearchObserver* observer = nullptr);
