// The names of a stored tree's entries, shared by the merge records
// (tablefilerecords.cpp) and the merge (treemerge.cpp): a plain filter's
// chain ("a/b", the names of the filters down to it, empty for the top),
// the plain filters and the documents below a filter, and the name a file
// has now in a folder.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "foundation/textutil.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/tablefilerecords.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace treechains {
inline std::u16string JoinChain(const std::u16string& parent, const std::u16string& name) {
    return parent.empty() ? name : parent + u"/" + name;
}

inline std::u16string ParentChain(const std::u16string& chain) {
    const size_t at = chain.rfind(u'/');
    return at == std::u16string::npos ? std::u16string() : chain.substr(0, at);
}

inline std::u16string LastName(const std::u16string& chain) {
    const size_t at = chain.rfind(u'/');
    return at == std::u16string::npos ? chain : chain.substr(at + 1);
}

// The plain filters below `filter` by chain (a project is not entered).
template <class FILTER>
inline void CollectFilterChains(FILTER& filter, const std::u16string& chain, std::map<std::u16string, FILTER*>& filters) {
    for (int64_t i = 0; i < filter.GetChildCount(); ++i) {
        FILTER* child = filter.GetChild(i);
        if (child->GetType() != CQFilter::TYPE_FILTER) continue;
        const std::u16string below = JoinChain(chain, child->GetName());
        filters.emplace(below, child);
        CollectFilterChains(*child, below, filters);
    }
}

// The documents below `filter` by path (a project is not entered).
inline void CollectDocsBelow(const CQFilter& filter, std::map<std::u16string, const CQDocFile*>& docs) {
    for (int64_t i = 0; i < filter.GetDocFileCount(); ++i) docs.emplace(filter.GetDocFile(i)->GetPath(), filter.GetDocFile(i));
    for (int64_t i = 0; i < filter.GetChildCount(); ++i)
        if (filter.GetChild(i)->GetType() == CQFilter::TYPE_FILTER) CollectDocsBelow(*filter.GetChild(i), docs);
}

// The path under which the folder holds the file `id` now; empty when none
// of its entries is that file (by its birth time too: a new file that took
// a replaced one's inode, such as a project file written anew, is another).
inline std::u16string FindFileInFolder(const std::u16string& folder, const FILE_ID& id) {
    const std::string native = gNativePath(folder);
    DIR* dir = native.empty() ? nullptr : opendir(native.c_str());
    if (!dir) return {};
    std::u16string found;
    while (const dirent* entry = readdir(dir)) {
        struct stat st;
        if (uint64_t(entry->d_ino) != id.inode ||
            fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || uint64_t(st.st_dev) != id.device ||
            uint64_t(st.st_ino) != id.inode || !S_ISREG(st.st_mode))
            continue;
        // (and made when that file was: a new file may have the inode of
        // one that went)
        FILE_ID other;
        if (const std::u16string path = folder + gUtf8ToUtf16(entry->d_name); gFileIdOf(path, other) && other == id) {
            found = path;
            break;
        }
    }
    closedir(dir);
    return found;
}
}  // namespace treechains
