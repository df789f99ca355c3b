// What the find bar needs besides its window: its remembered texts, its
// scopes and the walk over a folder scope.
//
// A history is one text of entries separated by line feeds, oldest first,
// at most kMaxFindHistory entries (the history settings group keeps three:
// find texts, replacement texts and folders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMemBuffer;

inline constexpr int kMaxFindHistory = 24;

// The non-empty entries of a history, oldest first.
std::vector<std::u16string> gSplitFindHistory(const char16_t* history);
// Adds a text as the newest entry: nothing for an empty text, a text that
// holds a line feed (it would break the history apart) or one that is in
// the history already (exactly, case and all); otherwise the oldest entries
// go so that at most kMaxFindHistory remain. Answers whether it changed.
bool gAddToFindHistory(CMemBuffer& history, const std::u16string& text);

// Search scopes of the find bar.
enum : int32_t {
    FIND_SCOPE_FOLDER = -1,
    FIND_SCOPE_DOCUMENT = 0,
    FIND_SCOPE_OPEN_DOCUMENTS = 1,
    FIND_SCOPE_PROJECT = 2,
    FIND_SCOPE_SOLUTION = 3,
    FIND_SCOPE_FIXED_COUNT = 4,
};
// The fixed scope entry as the scope list shows it ("<当前文档>" ...).
std::u16string gFindScopeEntry(int32_t scope);
// The scope a scope text names: a fixed entry, the current document for an
// empty text, else a folder.
int32_t gFindScopeOfText(const std::u16string& text);

// Every file below a folder (depth-first, names in byte order) whose
// extension (".9.png" counting as one) `accepts`, compared by the caller.
// Symbolic links are never followed, neither to files nor to folders.
template <typename Accepts>
void gCollectFolderFiles(const std::u16string& folder, Accepts accepts, std::vector<std::u16string>& files);
// The untemplated walk behind it.
void gCollectFolderFilesIf(const std::u16string& folder, bool (*accepts)(const std::u16string& extension, void* context),
                           void* context, std::vector<std::u16string>& files);

template <typename Accepts>
void gCollectFolderFiles(const std::u16string& folder, Accepts accepts, std::vector<std::u16string>& files) {
    gCollectFolderFilesIf(
        folder, [](const std::u16string& extension, void* context) { return (*static_cast<Accepts*>(context))(extension); },
        &accepts, files);
}
