#include "ide/core/workspacestate.h"

#include <algorithm>

#include "foundation/numutil.h"
#include "foundation/textproptable.h"
#include "platform/wformat.h"

namespace {

std::u16string Key(int64_t n, const char16_t* field) {
    return gFormatWideText(u"opened_files.file%I64d.%s", n, field);
}

}  // namespace

void gWriteWorkspaceState(CTextPropertyTable& table, const std::vector<WORKSPACE_DOCUMENT>& documents) {
    int64_t n = 0;
    for (const WORKSPACE_DOCUMENT& d : documents) {
        ++n;
        table.Add(Key(n, u"name").c_str(), d.path.c_str());
        table.SetInt64(Key(n, u"pos").c_str(), d.position);
        if (d.active) table.Add(Key(n, u"active").c_str(), u"true");
        if (!d.project.empty()) table.Add(Key(n, u"inside_project").c_str(), d.project.c_str());
    }
    if (n >= 1) table.SetInt64(u"opened_files.num_files", n);
}

int64_t gRestoreWorkspaceState(const CTextPropertyTable& table, IWorkspaceOpener& opener) {
    int64_t count = table.GetInt(u"opened_files.num_files", 0);
    // Every entry needs a row of its own, so a damaged count cannot run past the table.
    if (count > table.GetCount()) count = table.GetCount();
    int64_t opened = 0;
    void* to_activate = nullptr;
    for (int64_t n = 1; n <= count; ++n) {
        const char16_t* name = table.GetText(Key(n, u"name").c_str(), u"");
        if (!name[0]) continue;
        const char16_t* project = table.GetText(Key(n, u"inside_project").c_str(), nullptr);
        void* document = opener.OpenWorkspaceDocument(name, project && project[0] ? project : nullptr);
        if (!document) continue;
        ++opened;
        if (table.GetBool(Key(n, u"active").c_str())) to_activate = document;
        if (const char16_t* pos = table.GetText(Key(n, u"pos").c_str(), nullptr))
            opener.MoveWorkspaceDocument(document, gTextToInt64(pos));
    }
    if (to_activate) opener.ActivateWorkspaceDocument(to_activate);
    return opened;
}

// ---------------------------------------------------------------------------
// Recent solutions

namespace {
std::u16string RecentSolutionKey(size_t n) { return gFormatWideText(u"recent.file%I64d", int64_t(n)); }
}  // namespace

void CRecentSolutionList::Add(const std::u16string& path) {
    if (path.empty()) return;
    Remove(path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

void CRecentSolutionList::Remove(const std::u16string& path) { std::erase(entries_, path); }

void CRecentSolutionList::Load(const CTextPropertyTable& table) {
    entries_.clear();
    for (size_t n = 1; n <= kMaxEntries; ++n) {
        std::u16string path = table.GetText(RecentSolutionKey(n).c_str(), u"");
        if (path.empty() || std::find(entries_.begin(), entries_.end(), path) != entries_.end()) continue;
        entries_.push_back(path);
    }
}

void CRecentSolutionList::Save(CTextPropertyTable& table) const {
    for (size_t i = 0; i < entries_.size(); ++i) table.Add(RecentSolutionKey(i + 1).c_str(), entries_[i].c_str());
}
