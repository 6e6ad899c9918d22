// Listing a tree with the wide listing calls, no reparse point followed.
#include "platform/FileTree.h"

#include <windows.h>

#include "WidePath.h"
#include "platform/ErrorText.h"

namespace platform {

namespace {

bool ListFolder(const std::wstring& folder, const std::string& prefix, std::vector<TreeEntry>& entries,
                std::string& why) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        why = "the folder " + prefix + " cannot be read: " + LastErrorText();
        return false;
    }
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        TreeEntry item;
        item.path = prefix + Utf8FromWide(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            item.kind = TreeEntry::Kind::Link;
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            item.kind = TreeEntry::Kind::Folder;
        } else {
            item.kind = TreeEntry::Kind::File;
            item.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
        entries.push_back(item);
        if (item.kind == TreeEntry::Kind::Folder &&
            !ListFolder(folder + name + L"\\", item.path + "/", entries, why)) {
            ok = false;
            break;
        }
    } while (FindNextFileW(find, &found));
    if (ok && GetLastError() != ERROR_NO_MORE_FILES) {
        why = "the folder " + prefix + " cannot be read whole: " + LastErrorText();
        ok = false;
    }
    FindClose(find);
    return ok;
}

} // namespace

bool ListFileTree(const std::string& root, std::vector<TreeEntry>& entries, std::string& why) {
    entries.clear();
    return ListFolder(WideFromActive(root), std::string(), entries, why);
}

} // namespace platform
