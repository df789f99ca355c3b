#include "ide/core/solution/tablefilerecords.h"

#include <fcntl.h>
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
    record.disk_known = gReadWholeFile(path, record.disk);
    record.files_read = true;
}

void CTableFileRecords::NoteWritten(const std::u16string& path, const std::string& bytes) {
    RECORD& record = records_[path];
    if (!writing_taken && (!record.model_known || record.model != bytes)) changed_.insert(path);
    record.disk_known = record.model_known = true;
    record.model_stale = false;
    record.disk = record.model = bytes;
}

void CTableFileRecords::NoteModel(const std::u16string& path, const std::string& bytes) {
    RECORD& record = records_[path];
    record.files_read = record.files_read || !record.model_known || record.model != bytes;
    record.model_known = true;
    record.model_stale = false;
    record.model = bytes;
}

void CTableFileRecords::NoteDocRenamed(const std::u16string& file, const std::u16string& new_path) {
    // (the file went with the name: the new name is that file's)
    if (FILE_ID id; gFileIdOf(new_path, id)) records_[file].doc_files[new_path] = latest_ids_[new_path] = id;
}

void CTableFileRecords::NoteDocFileReplaced(const std::u16string& path) {
    FILE_ID id;
    if (!gFileIdOf(path, id)) return;
    for (auto& [file, record] : records_)
        if (const auto at = record.doc_files.find(path); at != record.doc_files.end()) at->second = id;
    latest_ids_[path] = id;
}

bool gFileIdOf(const std::u16string& path, FILE_ID& id) {
    struct stat st;
    if (path.empty() || lstat(gNativePath(path).c_str(), &st) != 0) return false;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.birth = 0;
    struct statx sx;
    if (statx(AT_FDCWD, gNativePath(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) && sx.stx_ino == st.st_ino)
        id.birth = uint64_t(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec;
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
    record.doc_entries.clear();
    for (const auto& [doc_path, doc] : docs) record.doc_entries[doc->GetSerial()] = doc_path;
    for (const auto& [doc_path, doc] : docs)
        if (FILE_ID id; (record.files_read || !record.doc_files.count(doc_path)) && gFileIdOf(doc_path, id))
            record.doc_files[doc_path] = latest_ids_[doc_path] = id;
    record.files_read = false;
}

const FILE_ID* CTableFileRecords::FindDocFile(const std::u16string& path) const {
    const auto at = latest_ids_.find(path);
    return at == latest_ids_.end() ? nullptr : &at->second;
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
    if (records) records->NoteWritten(path, wanted);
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
