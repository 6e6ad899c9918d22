// A package tree as the install sees it before it copies anything: its files,
// and what in it is no part of a package. Only regular files and folders
// belong to a package; a symbolic link (on Windows a junction or other
// reparse point), a FIFO, a socket or a device anywhere in the tree is a
// package error, named with its path and never opened, and so is a folder
// that cannot be listed. quarnel-check, the dry run and the install all judge
// a tree by this one walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackageProblem {
    std::string path; // below the tree, with the native separator
    std::string what; // "a symbolic link", ... as a sentence's object
};

struct PackageTreeFacts {
    bool missing = false;           // the tree is not there at all
    std::vector<std::string> files; // every regular file, below the tree
    std::vector<PackageProblem> problems;
};

// Walks the folder `tree` (with or without a trailing separator): every
// folder is listed once, no link is followed. While a PackageWalkRun is
// open, each tree is walked once and later calls get that walk's facts.
PackageTreeFacts WalkPackageTree(const std::string& tree);

// The scope of one run's package walks (the check's, the dialog's, an
// install run's): the package is walked once for all that the run judges
// and counts by it. A source file is still opened once when it is copied, and
// must then still be what it was. Runs do not nest: an inner one leaves the
// outer one's walks in place.
class PackageWalkRun {
public:
    PackageWalkRun();
    ~PackageWalkRun();
    PackageWalkRun(const PackageWalkRun&) = delete;
    PackageWalkRun& operator=(const PackageWalkRun&) = delete;

private:
    bool outermost;
};

// The number of package files below the source folder `sourceFolder` of the
// package in `packageFolder` (which ends with a separator), told from the
// walk of the package's SRC folder when the source folder lies below it (the
// package walked once for every copy), else from a walk of its own.
std::int32_t CountPackageFiles(const std::string& packageFolder, const std::string& sourceFolder);

// The refusal for a tree with a problem: "the package holds <what> at
// <tree + path>", for the install's record and the dry run.
std::string PackageProblemText(const std::string& tree, const PackageProblem& problem);
