#include "ide/core/solution/tablefilerecords.h"

#include <sys/stat.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/textproptable.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/treechains.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

using namespace treechains;

namespace {
// The rows of a table file's bytes less those of the workspace (the open
// documents that a solution file records for the IDE that wrote it); false
// when the bytes do not read as a table.
bool ReadRowsBesideWorkspace(const std::string& bytes, std::vector<std::pair<std::u16string, std::u16string>>& rows) {
    rows.clear();
    CUniqueTextPropertyTable table;
    if (!gReadTableBytes(bytes, table)) return false;
    // the rows and the empty rows of the blocks that hold them
    static constexpr std::u16string_view kWorkspace = u"history.opened_files";
    for (int64_t i = 0; i < table.GetCount(); ++i) {
        const std::u16string_view key = table.GetKeyAt(i);
        const std::u16string_view value = table.GetValueAt(i);
        const bool workspace = (key.starts_with(kWorkspace) && (key.size() == kWorkspace.size() || key[kWorkspace.size()] == u'.')) ||
                               (kWorkspace.starts_with(key) && kWorkspace[key.size()] == u'.' && value.empty());
        if (!workspace) rows.emplace_back(key, value);
    }
    return true;
}

// Whether two versions of a table file differ in their workspace rows only.
bool DiffersInWorkspaceOnly(const std::string& a, const std::string& b) {
    std::vector<std::pair<std::u16string, std::u16string>> rows_a, rows_b;
    return ReadRowsBesideWorkspace(a, rows_a) && ReadRowsBesideWorkspace(b, rows_b) && rows_a == rows_b;
}
}  // namespace

void CTableFileRecords::NoteTreeReloaded() {
    tree_reloaded_ = true;
    ++reloads_;
}

void CTableFileRecords::NoteRead(const std::u16string& path) {
    RECORD& record = records_[path];
    record.just_written = false;
    const std::string before = std::move(record.disk);
    const bool known_before = record.disk_known;
    record.disk_known = gReadWholeFile(path, record.disk);
    if (!known_before || !record.disk_known || record.disk != before) record.written_without_file.clear();
}

void CTableFileRecords::NoteWritten(const std::u16string& path, const std::string& bytes, bool wrote) {
    RECORD& record = records_[path];
    record.just_written = wrote;
    // (a file found holding what this IDE wrote there last keeps what is
    // known of that write)
    if (!wrote && !(record.disk_known && record.disk == bytes)) record.written_without_file.clear();
    record.disk_known = record.model_known = true;
    record.model_stale = false;
    record.disk = record.model = bytes;
}

void CTableFileRecords::NoteModel(const std::u16string& path, const std::string& bytes) {
    RECORD& record = records_[path];
    record.just_written = false;
    record.model_known = true;
    record.model_stale = false;
    record.model = bytes;
}

bool gFileIdOf(const std::u16string& path, FILE_ID& id) {
    struct stat st;
    if (path.empty() || lstat(gNativePath(path).c_str(), &st) != 0) return false;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    return true;
}

void CTableFileRecords::NoteEntries(const std::u16string& path, const std::string& bytes, const CQFilter& top) {
    auto at = records_.find(path);
    if (at == records_.end() || !at->second.model_known || at->second.model != bytes) return;
    RECORD& record = at->second;
    std::map<std::u16string, const CQFilter*> filters;
    CollectFilterChains(top, u"", filters);
    record.filter_chains.clear();
    for (const auto& [chain, filter] : filters) record.filter_chains[filter->GetSerial()] = chain;
    std::map<std::u16string, const CQDocFile*> docs;
    CollectDocsBelow(top, docs);
    std::map<std::u16string, int64_t> since;
    for (const auto& [doc_path, doc] : docs) {
        FILE_ID id;
        const bool found = gFileIdOf(doc_path, id);
        if (found) record.doc_files[doc_path] = id;
        const auto listed = record.listed_since.find(doc_path);
        since[doc_path] = listed == record.listed_since.end() ? settled_ : listed->second;
        if (listed != record.listed_since.end() || !found) continue;
        // (a file the version before listed under a name it no longer has:
        // the listing is as old as that one, renamed)
        for (const auto& [old_path, old_since] : record.listed_since) {
            const FILE_ID* old_id = KnownFileOf(record, old_path);
            if (old_id && *old_id == id && !docs.count(old_path) && PathIsGone(old_path)) {
                since[doc_path] = old_since;
                break;
            }
        }
    }
    record.listed_since = std::move(since);
    if (std::exchange(record.just_written, false)) {
        record.written_without_file.clear();
        for (const auto& [doc_path, doc] : docs)
            if (PathIsGone(doc_path)) record.written_without_file.insert(doc_path);
    }
}

bool CTableFileRecords::ListsSettled(const std::u16string& file, const std::u16string& doc) const {
    const auto at = records_.find(file);
    if (at == records_.end()) return false;
    const RECORD& record = at->second;
    if (const auto listed = record.listed_since.find(doc); listed != record.listed_since.end())
        return listed->second < settled_;
    // (or under a name its file had there, which the model's entry has
    // followed since that version was noted)
    FILE_ID id;
    if (!gFileIdOf(doc, id)) return false;
    for (const auto& [path, since] : record.listed_since)
        if (const FILE_ID* known = KnownFileOf(record, path); known && *known == id && since < settled_) return true;
    return false;
}

const FILE_ID* CTableFileRecords::KnownFileOf(const RECORD& record, const std::u16string& path) const {
    // (known by that version, else by any other that listed it: a version
    // written after the file went knows it by no id)
    const auto at = record.doc_files.find(path);
    return at != record.doc_files.end() ? &at->second : FindDocFile(path);
}

const FILE_ID* CTableFileRecords::FindDocFile(const std::u16string& path) const {
    for (const auto& [file, record] : records_)
        if (const auto at = record.doc_files.find(path); at != record.doc_files.end()) return &at->second;
    return nullptr;
}

CTableFileRecords::RECORD* CTableFileRecords::Find(const std::u16string& path) {
    auto at = records_.find(path);
    return at == records_.end() ? nullptr : &at->second;
}

bool gWriteTableFileIfChanged(const CTextPropertyTable& table, const std::u16string& path, CMemBuffer& error,
                              CTableFileRecords* records) {
    CMemBuffer built;
    table.GetFileBytes(built);
    const std::string wanted(reinterpret_cast<const char*>(built.GetData()), size_t(built.GetLength()));
    if (records && records->recording_model) {
        records->NoteModel(path, wanted);
        return true;
    }
    std::string held;
    const bool exists = gReadWholeFile(path, held);
    // A file that already holds this is left alone (a read-only one too).
    if (exists && held == wanted) {
        if (records) records->NoteWritten(path, wanted);
        return true;
    }
    if (CTableFileRecords::RECORD* record = records ? records->Find(path) : nullptr) {
        // Nothing changed in memory since the file was read or written: what
        // is on disk now (another program's change) stays.
        if (record->model_known && record->model == wanted && !record->model_stale) return true;
        // Another IDE that wrote only its open documents' rows changed
        // nothing of the solution: this IDE's rows take their place.
        // A disk's version that differs from this one in those rows only holds
        // nothing that this write loses.
        if (exists && record->disk_known && held != record->disk && !DiffersInWorkspaceOnly(held, record->disk) &&
            !DiffersInWorkspaceOnly(held, wanted)) {
            const int answer = gAskYesNoCancelDefaultCancel(kMsgTableFileChangedOnDisk, path.c_str());
            if (answer == MESSAGE_BOX_NO) {
                records->NoteDiskKept(path);
                return true;
            }
            if (answer != MESSAGE_BOX_YES) {
                records->SetCancelled();
                return false;
            }
        }
    }
    if (gIsReadOnlyFile(path)) {
        gAppendErrorLine(error, gFormatIdeMessage(167, path.c_str()));
        return false;
    }
    gClearLastSaveError();
    if (!table.SaveToFile(path.c_str())) {
        gAppendSaveErrorReason(error, path);
        return false;
    }
    if (records) records->NoteWritten(path, wanted, true);
    return true;
}

std::string gTableRows(const CTextPropertyTable& table) {
    CMemBuffer bytes;
    table.GetFileBytes(bytes);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
}

std::string gSettingRows(CEditingPropTable& settings) {
    CUniqueTextPropertyTable table;
    settings.SaveToTable(u"", table, true);
    return gTableRows(table);
}
