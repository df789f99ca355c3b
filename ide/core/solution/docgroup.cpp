/*
 * Reads document-group files as property tables in row order, and either adds their files to a
 * filter tree or formats a text summary of them. ReadGroupFile is the shared gate: both
 * gAddDocGroup and gDescribeDocGroupFile call it first, and only a file with the expected format
 * version and a valid name goes on. gAddDocGroup walks the rows and carries a pending sub-filter
 * name from a "file.filter" row to the next "file.name" row. It collects dependency paths in a
 * set, then reads dependent groups through the caller's visited set and DOC_NAME_INDEX.
 * AddGroupFile is where each file enters the tree and where entries outside the solution's folder
 * get flagged.
 */
#include "ide/core/solution/docgroup.h"

#include <vector>

#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"

namespace {

// Splits a comma-separated value and trims code units at or below a space from both ends of each
// item; empty items are dropped. Example: " a, ,b," gives {"a", "b"}, and "" gives no item.
std::vector<std::u16string> SplitList(const std::u16string& text) {
    std::vector<std::u16string> items;
    size_t begin = 0;
    // The condition is "<=" so the part after the last comma is looked at too. After that part,
    // begin passes the size and the loop ends.
    while (begin <= text.size()) {
        size_t end = text.find(u',', begin);
        if (end == std::u16string::npos) end = text.size();
        std::u16string item = text.substr(begin, end - begin);
        while (!item.empty() && item.front() <= u' ') item.erase(0, 1);
        while (!item.empty() && item.back() <= u' ') item.pop_back();
        if (!item.empty()) items.push_back(item);
        begin = end + 1;
    }
    return items;
}

// Reads a group file and checks its version and name; the failure message
// otherwise.
bool ReadGroupFile(const std::u16string& path, CNotSortedTextPropertyTable& table, std::u16string& name,
                   std::u16string& message) {
    // An empty path is refused before any read is tried.
    if (path.empty()) {
        message = gFormatIdeMessage(151);
        return false;
    }
    if (!table.LoadFromFile(path.c_str())) {
        message = gFormatIdeMessage(150, path.c_str());
        return false;
    }
    // A file without the version row reads as 0, which never equals kDocGroupFormatVersion (1), so
    // such a file is refused.
    int32_t version = table.GetInt(u"doc_format_version", 0);
    if (version != kDocGroupFormatVersion) {
        message = gFormatIdeMessage(203, path.c_str(), version, kDocGroupFormatVersion);
        return false;
    }
    // The name is checked here because gAddDocGroup makes it a filter name below the target.
    name = table.GetText(u"name");
    if (!gIsValidName(name.c_str())) {
        message = gInvalidNameMessage(name);
        return false;
    }
    return true;
}

// Adds one file of a group; a new entry outside the solution's folder only
// links the file.
void AddGroupFile(CQFilter* into, const std::u16string& file, CMemBuffer& error, DOC_NAME_INDEX& index) {
    // AddDocFileByName also returns an entry that the filter already lists. The count before and
    // after tells such an entry from a new one, so only new entries get the read-only-link flag,
    // and an entry already there keeps its own.
    int64_t before = into->GetDocFileCount();
    CQDocFile* doc = into->AddDocFileByName(file, error, index);
    if (!doc || into->GetDocFileCount() == before) return;  // listed already
    CQSolution* solution = into->GetSolution();
    std::u16string folder = solution ? solution->GetFolder() : std::u16string();
    if (!gIsPathBelowFolder(doc->GetPath(), folder)) doc->SetReadOnlyLink(true);
}

}  // namespace

// Uses a fresh index, so nothing is cached beyond this one call and the groups it reads.
CQFilter* gAddDocGroup(CQFilter* target, const std::u16string& group_path, CMemBuffer& error,
                       CDocGroupVisitedSet& visited) {
    DOC_NAME_INDEX index;
    return gAddDocGroup(target, group_path, error, visited, index);
}

CQFilter* gAddDocGroup(CQFilter* target, const std::u16string& group_path, CMemBuffer& error,
                       CDocGroupVisitedSet& visited, DOC_NAME_INDEX& index) {
    if (!target) return nullptr;
    // Made absolute so that entries in the visited set compare in one form.
    std::u16string path = gMakeAbsoluteSolutionPath(group_path.c_str());
    CNotSortedTextPropertyTable table;
    std::u16string name, message;
    if (!ReadGroupFile(path, table, name, message)) {
        gAppendErrorLine(error, message);
        return nullptr;
    }
    // Marked visited only after a successful read. Because dependencies are inserted before
    // recursing, A depending on B and B on A reads each group once.
    visited.insert(path);
    std::u16string folder = gFolderOfPath(path);

    // The set removes duplicate dependencies and orders them, so they are added in set order
    // rather than file order.
    std::set<std::u16string> dependencies;
    CQFilter* group_filter = nullptr;
    std::u16string pending;
    bool added = false;
    for (int64_t i = 0; i < table.GetCount(); ++i) {
        std::u16string key = table.GetKeyAt(i);
        std::u16string value = table.GetValueAt(i);
        if (key == u"dependence") {
            for (const std::u16string& item : SplitList(value)) {
                std::u16string dependency = gMakeAbsoluteStoredPath(item.c_str(), folder.c_str());
                if (!dependency.empty()) dependencies.insert(dependency);
            }
        } else if (key == u"file.filter") {
            // An invalid filter name is reported, and pending keeps what it held; since each
            // "file.name" row clears pending, that is usually empty.
            if (value.empty() || gIsValidName(value.c_str())) pending = value;
            else gAppendErrorLine(error, gInvalidNameMessage(value));
        } else if (key == u"file.name" && !value.empty()) {
            // The group's filter is made on the first "file.name" row. A group with no file rows
            // adds no filter and answers null.
            if (!group_filter) {
                group_filter = target->FindOrAddFilterPath(name, nullptr, true);
                if (!group_filter) {
                    gAppendErrorLine(error, gFormatIdeMessage(204, name.c_str()));
                    // Stops reading rows. Dependencies are still handled if a file row came before
                    // this point.
                    break;
                }
            }
            CQFilter* into = group_filter;
            if (!pending.empty()) {
                into = group_filter->FindOrAddFilterPath(pending, nullptr, true);
                if (!into) {
                    gAppendErrorLine(error, gFormatIdeMessage(204, pending.c_str()));
                    break;
                }
            }
            // Cleared so that a "file.filter" row applies to one file only.
            pending.clear();
            std::u16string file = gMakeAbsoluteStoredPath(value.c_str(), folder.c_str());
            if (file.empty()) gAppendErrorLine(error, gFormatIdeMessage(153, value.c_str()));
            else AddGroupFile(into, file, error, index);
            // Set even when the path could not be resolved, so any "file.name" row with a value
            // lets the dependencies be added.
            added = true;
        }
    }

    if (added) {
        for (const std::u16string& dependency : dependencies) {
            // Plain dependency files go straight into the target filter, not into the group's
            // filter.
            if (!gIsDocGroupPath(dependency)) AddGroupFile(target, dependency, error, index);
            else if (visited.insert(dependency).second) gAddDocGroup(target, dependency, error, visited, index);
        }
    }
    return group_filter;
}

// The buffer is emptied first, so it ends up holding either the summary or the failure message.
void gDescribeDocGroupFile(const std::u16string& group_path, CMemBuffer& text) {
    text.Free();
    // An empty path stays empty, so ReadGroupFile gives its empty-path message.
    std::u16string path = group_path.empty() ? group_path : gMakeAbsoluteSolutionPath(group_path.c_str());
    CNotSortedTextPropertyTable table;
    std::u16string name, message;
    if (!ReadGroupFile(path, table, name, message)) {
        text.SetText(message.c_str());
        return;
    }

    std::u16string author = table.GetText(u"author");
    std::u16string require = table.GetText(u"require");
    std::u16string author_part = author.empty() ? u"" : gGetIdeMessage(95) + author;
    std::u16string require_part = require.empty() ? u"" : gGetIdeMessage(96) + require + u"\r\n";
    std::u16string dependencies;
    std::u16string pending;
    std::vector<std::u16string> files;
    for (int64_t i = 0; i < table.GetCount(); ++i) {
        std::u16string key = table.GetKeyAt(i);
        std::u16string value = table.GetValueAt(i);
        // Dependencies are shown as written, joined with ", ", and are not resolved to paths.
        if (key == u"dependence") {
            if (!dependencies.empty()) dependencies += u", ";
            dependencies += value;
        } else if (key == u"file.filter") {
            // Unlike gAddDocGroup, an invalid filter name is dropped here without a message.
            if (value.empty() || gIsValidName(value.c_str())) pending = value;
        } else if (key == u"file.name" && !value.empty()) {
            // A file in a sub-filter shows as "[sub] a.txt".
            files.push_back(pending.empty() ? value : u"[" + pending + u"] " + value);
            pending.clear();
        }
    }
    std::u16string dependency_part = dependencies.empty() ? u"" : gGetIdeMessage(97) + dependencies + u"\r\n";
    std::u16string summary =
        gFormatIdeMessage(92, name.c_str(), table.GetInt(u"version", 1), author_part.c_str(), require_part.c_str(),
                          dependency_part.c_str(), table.GetText(u"explain", u"无"), int32_t(files.size()));
    text.SetText(summary.c_str());
    // Files are numbered from 1, giving lines such as "  1. [sub] a.txt".
    for (size_t i = 0; i < files.size(); ++i) text.AppendFormat(u"  %d. %s\r\n", int32_t(i + 1), files[i].c_str());
}
