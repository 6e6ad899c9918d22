// What makes a target unfit for an install before anything is copied: the
// source folder that a source section (or /p) names, the install folder that
// an Uninstall entry (or /p) names, and where the two lie against the
// package. The install operation refuses such a target; quarnel-check and the
// dry run give the same reasons beforehand.
#pragma once

#include <string>
#include <vector>

// Why `sourceFolder`, relative to the package folder as Install.INI writes
// it (either separator), cannot be a package tree; empty when it can. A tree
// is a folder below the package's "SRC" folder: the empty text, ".", the
// package folder itself, "SRC" itself (which holds every version's tree and
// the simulator data), a name outside "SRC", an absolute path or one whose
// ".." climbs out of the package are refused ("." and ".." are taken away
// first, as Windows takes them: "SRC\..\SRC\V3" is "SRC\V3").
std::string SourceFolderProblem(const std::string& sourceFolder);

// Why `installFolder` cannot be taken as the folder it names; empty when it
// can. The text is taken exactly as it is stored: a value that begins or
// ends with a quotation mark, with blanks at its start or end, or holding a %NAME% pair is refused
// rather than unquoted, trimmed or expanded (Windows' own tools do each of
// these differently, or not at all), and so is a relative folder, which
// would depend on the working folder. A `commandLineFolder` (the /p folder,
// which the administrator typed and the shell already unquoted) is taken as
// the system takes it: only an empty one is refused.
std::string InstallFolderProblem(const std::string& installFolder, bool commandLineFolder);

// Why a copy into `installFolder` would write into the package itself or
// around it: the install folder is the package folder, lies inside it, or
// holds it. Folders are told apart by identity (volume and file number), so
// other spellings of one folder are caught. Empty when neither holds the
// other, also when a folder cannot be identified (the copy then fails on
// its own).
std::string OverlapProblem(const std::string& packageFolder, const std::string& installFolder);

// Why the package's SRC folder (every version's tree and the simulator data)
// holds something that is no package file (WalkPackageTree, PackageTree.h),
// or is itself a link: such a package is refused wherever it goes, since a
// link is never followed out of it and a FIFO or device never opened. Empty
// when it holds only regular files and folders, or has no SRC.
std::string PackageFilesProblem(const std::string& packageFolder);

// All three, whether the two folders are there and usable as folders, and
// PackageFilesProblem: why the target cannot be installed at all, or empty
// when it can.
// `packageFolder` ends with a separator; `sourceFolder` is relative to it.
std::string TargetProblem(const std::string& packageFolder, const std::string& installFolder,
                          const std::string& sourceFolder, bool commandLineFolder);

// The first of `folders[0..index)` that is the same folder as
// folders[index] (platform::SamePath), or -1: the copies of one run, in its
// order, each installed once.
int EarlierSameFolder(const std::vector<std::string>& folders, std::size_t index);

// Why a copy is not installed again: a copy before it in the same run,
// `firstName`, has the same install folder (platform::SamePath), so the
// package is already there or has already failed there.
std::string SameFolderReason(const std::string& firstName);
