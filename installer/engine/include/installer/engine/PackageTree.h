// A package tree as the install sees it before it copies anything: its files,
// and what in it is no part of a package. Only regular files and folders
// belong to a package; a symbolic link (on Windows a junction or other
// reparse point), a FIFO, a socket or a device anywhere in the tree is a
// package error, named with its path and never opened, and so is a folder
// that cannot be listed. quarnel-check, the dry run and the install all judge
// a tree by this one walk.
#pragma once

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
// folder is listed once, no link is followed.
PackageTreeFacts WalkPackageTree(const std::string& tree);

// The refusal for a tree with a problem: "the package holds <what> at
// <tree + path>", for the install's record and the dry run.
std::string PackageProblemText(const std::string& tree, const PackageProblem& problem);
