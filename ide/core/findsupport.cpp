/*
 * Keeps the find bar's history text, maps scope-list texts to scope numbers and lists the files
 * below a folder scope. gAddToFindHistory reads the history through gSplitFindHistory, checks for
 * a duplicate, drops the oldest entries and writes the joined text back. gCollectFolderFilesIf
 * checks the named folder once, then WalkFolder recurses with a depth count and asks the caller's
 * predicate about each regular file's extension.
 */
#include "ide/core/findsupport.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "foundation/membuffer.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

// Indexed by the fixed scope numbers 0 to 3; gFindScopeEntry wraps each name in angle brackets.
const char16_t* const kScopeNames[FIND_SCOPE_FIXED_COUNT] = {u"当前文档", u"所有打开的文档", u"当前项目",
                                                            u"当前解决方案"};

}  // namespace

std::vector<std::u16string> gSplitFindHistory(const char16_t* history) {
    std::vector<std::u16string> entries;
    std::u16string text = history ? history : u"";
    size_t begin = 0;
    // Testing with <= lets the last entry, which has no line feed after it, be read. An empty
    // stretch between two line feeds is skipped, so "a\n\nb" gives two entries.
    while (begin <= text.size()) {
        size_t end = text.find(u'\n', begin);
        if (end == std::u16string::npos) end = text.size();
        if (end > begin) entries.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return entries;
}

bool gAddToFindHistory(CMemBuffer& history, const std::u16string& text) {
    if (text.empty() || text.find(u'\n') != std::u16string::npos) return false;
    std::vector<std::u16string> entries = gSplitFindHistory(history.GetText());
    for (const std::u16string& entry : entries)
        if (entry == text) return false;
    // One place is kept for the new text. With 24 entries, first is 1, so the 23 newest stay and
    // the new text makes 24 again.
    size_t keep = kMaxFindHistory - 1;
    size_t first = entries.size() > keep ? entries.size() - keep : 0;
    std::u16string joined;
    for (size_t i = first; i < entries.size(); ++i) {
        joined += entries[i];
        joined += u'\n';
    }
    joined += text;
    history.SetText(joined.c_str());
    return true;
}

std::u16string gFindScopeEntry(int32_t scope) {
    // FIND_SCOPE_FOLDER (-1) is outside this range, so it gives the empty text.
    if (scope < 0 || scope >= FIND_SCOPE_FIXED_COUNT) return std::u16string();
    return std::u16string(u"<") + kScopeNames[scope] + u">";
}

int32_t gFindScopeOfText(const std::u16string& text) {
    // Any other text that is not exactly one of the bracketed fixed entries is taken as a folder
    // path.
    if (text.empty()) return FIND_SCOPE_DOCUMENT;
    for (int32_t scope = 0; scope < FIND_SCOPE_FIXED_COUNT; ++scope)
        if (text == gFindScopeEntry(scope)) return scope;
    return FIND_SCOPE_FOLDER;
}

namespace {

constexpr int kMaxFolderDepth = 64;

void WalkFolder(const std::string& folder, int depth, bool (*accepts)(const std::u16string&, void*), void* context,
                std::vector<std::u16string>& files) {
    // Folders deeper than this are skipped without a report, which bounds the recursion.
    if (depth > kMaxFolderDepth) return;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    // All names are read and the handle is closed before recursing, so only one directory is open
    // at a time.
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        struct stat st;
        // lstat: a link is neither a folder nor a file to search.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            WalkFolder(path, depth + 1, accepts, context, files);
        } else if (S_ISREG(st.st_mode)) {
            std::u16string wide = gUtf8ToUtf16(path);
            std::u16string extension = gExtensionOfPath(wide);
            if (!extension.empty() && accepts(extension, context)) files.push_back(wide);
        }
    }
}

}  // namespace

void gCollectFolderFilesIf(const std::u16string& folder, bool (*accepts)(const std::u16string& extension, void* context),
                           void* context, std::vector<std::u16string>& files) {
    std::string native = gNativePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) return;
    struct stat st;
    // The folder the user named may itself be a link; nothing below it is followed.
    if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    WalkFolder(native, 0, accepts, context, files);
}
