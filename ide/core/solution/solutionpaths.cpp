/*
 * Converts paths between the native in-memory form ('/' separators, absolute) and the stored form
 * ('\' separators, relative or drive paths). It also splits native paths into folder, name, base
 * name and extension, and matches extensions against project-type patterns. An absolute form is
 * built by choosing a folder (the root, the caller's base or the process's current directory) and
 * passing it with the path to gCombineNativePath. Extensions are compared through EqualsNoCase;
 * every other comparison is exact.
 */
#include "ide/core/solution/solutionpaths.h"

#include <unistd.h>

#include <vector>

#include "foundation/membuffer.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"

namespace {

// Gives the working directory with a trailing '/' so it can serve as a join folder. It is empty
// when getcwd fails, which includes a directory longer than the 4096-byte buffer.
std::u16string CurrentDirectory() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) return u"";
    std::u16string dir = gUtf8ToUtf16(buf.data());
    if (dir.empty() || dir.back() != u'/') dir += u'/';
    return dir;
}

// The size check comes first, so gTextNICmp compares exactly a.size() units of both strings and
// strings of different lengths never match.
bool EqualsNoCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && gTextNICmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

bool gIsAbsoluteStoredPath(const char16_t* path) {
    if (!path || !path[0]) return false;
    if (gIsPathSeparator(path[0])) return true;
    return ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) && path[1] == u':' &&
           gIsPathSeparator(path[2]);
}

std::u16string gMakeAbsoluteSolutionPath(const char16_t* path, const char16_t* base) {
    if (!path || !path[0]) return u"";
    // A path beginning with '/' is joined to "/" rather than to base, so base never affects it.
    // For example, "a/b" with base "/p/" is joined as "/p/" and "a/b".
    std::u16string folder = path[0] == u'/' ? u"/" : base && base[0] ? std::u16string(base) : CurrentDirectory();
    CMemBuffer buf;
    const char16_t* joined = gCombineNativePath(folder.c_str(), path, false, buf);
    // The joined text is read from buf and copied into the returned string before buf goes out of
    // scope; a null result gives an empty string.
    return joined ? std::u16string(joined) : std::u16string();
}

std::u16string gMakeAbsoluteStoredPath(const char16_t* stored, const char16_t* base) {
    if (!stored || !stored[0]) return u"";
    // "C:\x" is returned unchanged. "\x" is not returned here; it is converted to "/x" and joined
    // with the folder like any other stored path.
    if (gIsAbsoluteStoredPath(stored) && !gIsPathSeparator(stored[0])) return stored;  // a drive path, as written
    std::u16string folder = base && base[0] ? std::u16string(base) : CurrentDirectory();
    CMemBuffer buf;
    const char16_t* joined = gCombineNativePath(folder.c_str(), gNativeFromStoredPath(stored).c_str(), false, buf);
    return joined ? std::u16string(joined) : std::u16string();
}

std::u16string gNativeFromStoredPath(std::u16string stored) {
    for (char16_t& c : stored)
        if (c == u'\\') c = u'/';
    return stored;
}

std::u16string gFolderOfPath(const std::u16string& path) {
    // The folder keeps its trailing '/', so "/a/b.txt" gives "/a/", and a path with no '/' gives
    // "".
    size_t i = path.rfind(u'/');
    return i == std::u16string::npos ? std::u16string() : path.substr(0, i + 1);
}

std::u16string gFileNameOfPath(const std::u16string& path) {
    size_t i = path.rfind(u'/');
    return i == std::u16string::npos ? path : path.substr(i + 1);
}

std::u16string gBaseNameOfPath(const std::u16string& path) {
    std::u16string name = gFileNameOfPath(path);
    // The first dot is the one that counts, so "x.tar.gz" gives "x" and ".hidden" gives "".
    size_t dot = name.find(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

std::u16string gExtensionOfPath(const std::u16string& path) {
    std::u16string name = gFileNameOfPath(path);
    const char16_t* ext = gGetFileExtension(name.c_str());
    // Only a result that begins with '.' counts as an extension, and the dot is dropped from what
    // is returned.
    return ext && ext[0] == u'.' ? std::u16string(ext + 1) : std::u16string();
}

bool gIsPathBelowFolder(const std::u16string& path, const std::u16string& folder) {
    // Requiring a trailing '/' keeps "/ab" from counting as below "/a", and the length check
    // excludes the folder itself.
    if (folder.empty() || folder.back() != u'/') return false;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

std::u16string gToStoredSeparators(std::u16string path) {
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    return path;
}

std::u16string gMakeStoredRelativePath(const std::u16string& path, const std::u16string& folder) {
    CMemBuffer buf;
    const char16_t* rel = gMakeRelativeFilePath(path.c_str(), folder.c_str(), buf);
    // When no relative form comes back, the path itself is converted to stored separators.
    return gToStoredSeparators(rel ? rel : path.c_str());
}

bool gExtensionPatternAccepts(const char16_t* pattern, const std::u16string& path) {
    if (!pattern) return false;
    std::u16string ext = gExtensionOfPath(path);
    std::u16string list(pattern);
    size_t begin = 0;
    // The `<=` bound visits the item after the last separator, and an empty pattern is visited
    // once. Example: "*.cpp; .H" with "/a/x.h" gives "cpp", which fails, then "H", which equals
    // "h" ignoring case.
    while (begin <= list.size()) {
        size_t end = list.find_first_of(u";,|", begin);
        if (end == std::u16string::npos) end = list.size();
        std::u16string item = list.substr(begin, end - begin);
        while (!item.empty() && item.front() == u' ') item.erase(0, 1);
        while (!item.empty() && item.back() == u' ') item.pop_back();
        if (item == u"*" || item == u"*.*") return true;
        if (item.size() > 1 && item[0] == u'*' && item[1] == u'.') item.erase(0, 2);
        else if (!item.empty() && item[0] == u'.') item.erase(0, 1);
        // Empty items (such as the gap in ";;") and files without an extension never match here;
        // only "*" and "*.*" accept them.
        if (!item.empty() && !ext.empty() && EqualsNoCase(item, ext)) return true;
        begin = end + 1;
    }
    return false;
}

bool gIsDocGroupPath(const std::u16string& path) {
    static const std::u16string kExt = u".qgrp";
    // This is a suffix test, so "/a/b.QGRP" matches, and so does the bare text ".qgrp".
    return path.size() >= kExt.size() && EqualsNoCase(path.substr(path.size() - kExt.size()), kExt);
}
