#include "ide/core/solution/qfilter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/sortarray.h"
#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/docgroup.h"
#include "ide/core/solution/qdocfile.h"
#include "platform/fileio.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {

const char16_t* const kTypeNames[] = {u"normal", u"project"};

std::u16string Message(int number, const std::u16string& a, const std::u16string& b = u"") {
    return gFormatIdeMessage(number, a.c_str(), b.c_str());
}

std::u16string Number(const char16_t* format, int64_t n) {
    CMemBuffer buf;
    buf.Format(format, int32_t(n));
    return buf.GetText();
}

template <class T>
void DestroyAll(std::vector<T*>& items) {
    std::vector<T*> taken;
    taken.swap(items);
    for (T* item : taken) item->Destroy();
}

// Document order of the stored form: path ignoring ASCII case, then exact
// (two paths that differ only in case are two documents).
bool DocFileBefore(const CQDocFile* a, const CQDocFile* b) {
    int c = gTextICmp(a->GetPath().c_str(), b->GetPath().c_str());
    if (c != 0) return c < 0;
    return a->GetPath() < b->GetPath();
}

// Filter order of the stored form: name by 16-bit code units.
bool FilterBefore(const CQFilter* a, const CQFilter* b) { return a->GetName() < b->GetName(); }

}  // namespace

std::u16string gInvalidNameMessage(const std::u16string& name) { return Message(169, name); }

std::u16string gTableFileErrorMessage(const CTextPropertyTable& table, const std::u16string& path) {
    std::u16string quoted = u"\"" + path + u"\"";
    std::u16string line = gUtf8ToUtf16(std::to_string(table.GetLoadErrorLine()));
    switch (table.GetLoadError()) {
    case CTextPropertyTable::LOAD_SYNTAX:
        return u"文件" + quoted + u"第" + line + u"行格式错误,文件可能已损坏.";
    case CTextPropertyTable::LOAD_TOO_LARGE:
        return u"文件" + quoted + u"第" + line + u"行的内容过长,文件可能已损坏.";
    default:
        return u"无法读取文件" + quoted + u"(文件不存在,不是普通文件或者过大).";
    }
}

std::u16string gFormatVersionMessage(const std::u16string& path, int64_t version, int64_t supported) {
    return u"文件\"" + path + u"\"的格式版本号为" + gUtf8ToUtf16(std::to_string(version)) +
           u",而当前系统所能支持的格式版本号为" + gUtf8ToUtf16(std::to_string(supported)) + u"(文件为空或者已损坏?).";
}

std::u16string gStoredRowMessage(const CTextPropertyTable& table, const std::u16string& key,
                                 const std::u16string& message) {
    const std::u16string& path = table.GetRowSource();
    if (path.empty()) return message;
    const int64_t line = table.GetRowLine(key.c_str());
    const std::u16string quoted = u"\"" + path + u"\"";
    std::u16string where;
    if (line > 0) {
        where = u"文件" + quoted + u"第" + gUtf8ToUtf16(std::to_string(line)) + u"行的内容无效,文件可能已损坏.";
    } else {
        // A row that is not there: the file ends (or its rows were lost) before it.
        const int64_t last = std::max<int64_t>(1, table.GetTextLineCount());
        where = u"文件" + quoted + u"读到第" + gUtf8ToUtf16(std::to_string(last)) + u"行结束,缺少\"" + key +
                u"\",文件可能已被截断或已损坏.";
    }
    return message.empty() ? where : where + u"\r\n" + message;
}

bool gLoadVersionedTableFile(const std::u16string& path, int32_t version, CTextPropertyTable& table,
                             CMemBuffer& error) {
    table.KeepRowLines(true);
    if (!table.LoadFromFile(path.c_str())) {
        gAppendErrorLine(error, gTableFileErrorMessage(table, path));
        return false;
    }
    const int32_t found = table.GetInt(u"doc_format_version", 0);
    if (found != version) {
        const std::u16string message = gFormatVersionMessage(path, found, version);
        gAppendErrorLine(error, table.GetRowLine(u"doc_format_version") > 0
                                    ? gStoredRowMessage(table, u"doc_format_version", message)
                                    : message);
        return false;
    }
    return true;
}

void gAppendErrorLine(CMemBuffer& error, const std::u16string& message) {
    if (message.empty()) return;
    if (!error.IsTextEmpty()) error.AppendText(u"\r\n");
    error.AppendText(message.c_str());
}

void gAppendSaveErrorReason(CMemBuffer& error, const std::u16string& path) {
    if (const int reason = gLastSaveError()) gAppendErrorLine(error, path + u": " + gSystemErrorText(reason));
}

bool gReadWholeFile(const std::u16string& path, std::string& bytes) {
    CMemBuffer held;
    bytes.clear();
    if (held.LoadFile(path.c_str()) < 0) return false;
    if (held.GetLength() > 0) bytes.assign(reinterpret_cast<const char*>(held.GetData()), size_t(held.GetLength()));
    return true;
}

bool gReadTableBytes(const std::string& bytes, CTextPropertyTable& table) {
    std::u16string text(bytes.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const size_t skip = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
    return table.LoadFromText(text.data() + skip, text.data() + text.size()) != 0;
}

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

namespace {
std::u16string JoinChain(const std::u16string& parent, const std::u16string& name) {
    return parent.empty() ? name : parent + u"/" + name;
}

std::u16string ParentChain(const std::u16string& chain) {
    const size_t at = chain.rfind(u'/');
    return at == std::u16string::npos ? std::u16string() : chain.substr(0, at);
}

std::u16string LastName(const std::u16string& chain) {
    const size_t at = chain.rfind(u'/');
    return at == std::u16string::npos ? chain : chain.substr(at + 1);
}

// The plain filters below `filter` by chain (a project is not entered).
template <class FILTER>
void CollectFilterChains(FILTER& filter, const std::u16string& chain, std::map<std::u16string, FILTER*>& filters) {
    for (int64_t i = 0; i < filter.GetChildCount(); ++i) {
        FILTER* child = filter.GetChild(i);
        if (child->GetType() != CQFilter::TYPE_FILTER) continue;
        const std::u16string below = JoinChain(chain, child->GetName());
        filters.emplace(below, child);
        CollectFilterChains(*child, below, filters);
    }
}

// The documents below `filter` by path (a project is not entered).
void CollectDocsBelow(const CQFilter& filter, std::map<std::u16string, const CQDocFile*>& docs) {
    for (int64_t i = 0; i < filter.GetDocFileCount(); ++i) docs.emplace(filter.GetDocFile(i)->GetPath(), filter.GetDocFile(i));
    for (int64_t i = 0; i < filter.GetChildCount(); ++i)
        if (filter.GetChild(i)->GetType() == CQFilter::TYPE_FILTER) CollectDocsBelow(*filter.GetChild(i), docs);
}

bool PathIsGone(const std::u16string& path) {
    FILE_ID ignored;
    return !gFileIdOf(path, ignored);
}

// The path under which the folder holds the file `id` now; empty when none
// of its entries is that file.
std::u16string FindFileInFolder(const std::u16string& folder, const FILE_ID& id) {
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
        found = folder + gUtf8ToUtf16(entry->d_name);
        break;
    }
    closedir(dir);
    return found;
}
}  // namespace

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
            const int answer = gAskYesNoCancelDefaultCancel(kMsgFileChangedOnDisk, path.c_str());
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

namespace {
void CollectPlacesBelow(const CQFilter& filter, const std::u16string& chain, TREE_PLACES& places) {
    for (int64_t i = 0; i < filter.GetDocFileCount(); ++i) places.docs[filter.GetDocFile(i)->GetPath()] = chain;
    for (int64_t i = 0; i < filter.GetChildCount(); ++i) {
        const CQFilter* child = filter.GetChild(i);
        if (child->GetType() == CQFilter::TYPE_PROJECT) {
            places.projects[static_cast<const CQProject*>(child)->GetProjectFile()] = chain;
            continue;
        }
        const std::u16string below = chain.empty() ? child->GetName() : chain + u"/" + child->GetName();
        places.filters.insert(below);
        CollectPlacesBelow(*child, below, places);
    }
}

// Answers whether `filter` holds anything once its empty filters are gone.
bool PruneFiltersBelow(CQFilter& filter, const std::u16string& chain, const std::set<std::u16string>& kept) {
    bool holds = filter.GetDocFileCount() > 0;
    for (int64_t i = filter.GetChildCount() - 1; i >= 0; --i) {
        CQFilter* child = filter.GetChild(i);
        if (child->GetType() != CQFilter::TYPE_FILTER) {
            holds = true;
            continue;
        }
        const std::u16string below = chain.empty() ? child->GetName() : chain + u"/" + child->GetName();
        const bool child_holds = PruneFiltersBelow(*child, below, kept);
        if (!child_holds && !kept.count(below) && filter.DetachChildFilter(child)) child->Destroy();
        holds = holds || child_holds;
    }
    return holds;
}
}  // namespace

void gCollectTreePlaces(const CQFilter& top, TREE_PLACES& places) { CollectPlacesBelow(top, u"", places); }

void gPruneEmptyFilters(CQFilter& top, const std::set<std::u16string>& kept) { PruneFiltersBelow(top, u"", kept); }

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

std::u16string gMergeConflictNote(const std::u16string& path, const std::u16string& what) {
    return u"文件\"" + path + u"\"中" + what + u"在本处和别处都有修改,保留了本处的修改.";
}

std::u16string gJoinKey(const std::u16string& prefix, const char16_t* key) {
    return prefix.empty() ? std::u16string(key) : prefix + u"." + key;
}

namespace {
std::atomic<uint64_t> gNextFilterSerial{1};
}  // namespace

CQFilter::CQFilter(CQFilter* parent, const std::u16string& name)
    : parent_(parent), serial_(gNextFilterSerial.fetch_add(1, std::memory_order_relaxed)), name_(name) {}

CQFilter::~CQFilter() { RemoveAll(); }

void CQFilter::RemoveAll() {
    DestroyAll(docs_);
    DestroyAll(children_);
}

CQSolution* CQFilter::GetSolution() const {
    for (const CQFilter* f = this; f; f = f->parent_)
        if (f->solution_) return f->solution_;
    return nullptr;
}

CQProject* CQFilter::GetProject() const {
    for (const CQFilter* f = this; f; f = f->parent_)
        if (f->GetType() == TYPE_PROJECT) return static_cast<CQProject*>(const_cast<CQFilter*>(f));
    return nullptr;
}

void CQFilter::MarkModified() const {
    if (CQSolution* solution = GetSolution()) solution->SetModified(true);
}

// ---------------------------------------------------------------------------
// Stored form

bool CQFilter::Save(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
                    CMemBuffer& error) const {
    return SaveFilter(prefix, table, base_folder, error);
}

bool CQFilter::Load(const std::u16string& prefix, const CTextPropertyTable& table, CQSolution* solution,
                    const std::u16string& base_folder, CMemBuffer& error) {
    return LoadFilter(prefix, table, solution, base_folder, error);
}

bool CQFilter::SaveFilter(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
                          CMemBuffer& error) const {
    if (collapsed_) table.Add(gJoinKey(prefix, u"collapsed").c_str(), u"true");
    if (GetType() != TYPE_FILTER) table.Add(gJoinKey(prefix, u"type").c_str(), kTypeNames[GetType()]);
    if (!docs_.empty()) table.SetInt64(gJoinKey(prefix, u"files.num_files").c_str(), int64_t(docs_.size()));
    if (!children_.empty())
        table.SetInt64(gJoinKey(prefix, u"child_filter.num_child_filters").c_str(), int64_t(children_.size()));
    table.Add(gJoinKey(prefix, u"name").c_str(), name_.c_str());

    std::vector<CQDocFile*> docs(docs_);
    std::stable_sort(docs.begin(), docs.end(), DocFileBefore);
    std::vector<CQFilter*> children(children_);
    std::stable_sort(children.begin(), children.end(), FilterBefore);
    for (size_t i = 0; i < docs.size(); ++i)
        if (!docs[i]->Save(gJoinKey(prefix, Number(u"files.file%d", int64_t(i) + 1).c_str()), table, error))
            return false;
    for (size_t j = 0; j < children.size(); ++j) {
        std::u16string child_prefix = gJoinKey(prefix, Number(u"child_filter.filter%d", int64_t(j) + 1).c_str());
        if (!children[j]->Save(child_prefix, table, base_folder, error)) return false;
    }
    return true;
}

bool CQFilter::LoadFilter(const std::u16string& prefix, const CTextPropertyTable& table, CQSolution* solution,
                          const std::u16string& base_folder, CMemBuffer& error) {
    collapsed_ = table.GetBool(gJoinKey(prefix, u"collapsed").c_str());
    // A value that reads but breaks a rule names its row's line.
    auto refuse = [&](const std::u16string& key, const std::u16string& message) {
        gAppendErrorLine(error, gStoredRowMessage(table, key, message));
        return false;
    };
    const std::u16string count_key = gJoinKey(prefix, u"files.num_files");
    int32_t count = table.GetInt(count_key.c_str(), 0);
    if (count < 0 || count > kMaxDocFiles)
        return refuse(count_key, u"文档数目" + Number(u"%d", count) + u"超出范围(0-" + Number(u"%d", kMaxDocFiles) + u").");
    const std::u16string children_key = gJoinKey(prefix, u"child_filter.num_child_filters");
    int32_t n = table.GetInt(children_key.c_str(), 0);
    if (n < 0 || n > kMaxChildFilters)
        return refuse(children_key,
                      u"筛选器数目" + Number(u"%d", n) + u"超出范围(0-" + Number(u"%d", kMaxChildFilters) + u").");
    const std::u16string name_key = gJoinKey(prefix, u"name");
    std::u16string name = table.GetText(name_key.c_str(), u"");
    if (!gIsValidName(name.c_str())) return refuse(name_key, gInvalidNameMessage(name));
    name_ = name;

    for (int32_t i = 1; i <= count; ++i) {
        auto* doc = new CQDocFile(this);
        const std::u16string doc_prefix = gJoinKey(prefix, Number(u"files.file%d", i).c_str());
        const int64_t said = error.GetTextLength();
        if (!doc->Load(doc_prefix, table, error)) {
            doc->Destroy();
            const std::u16string key = gJoinKey(doc_prefix, u"file_name");
            if (error.GetTextLength() == said)
                refuse(key, u"文档文件名\"" + std::u16string(table.GetText(key.c_str())) + u"\"无效.");
            return false;
        }
        docs_.push_back(doc);
    }
    for (int32_t j = 1; j <= n; ++j) {
        std::u16string child_prefix = gJoinKey(prefix, Number(u"child_filter.filter%d", j).c_str());
        const std::u16string type_key = gJoinKey(child_prefix, u"type");
        std::u16string type = table.GetText(type_key.c_str(), u"normal");
        CQFilter* child;
        if (type == kTypeNames[TYPE_FILTER]) child = new CQFilter(this, u"未知");
        else if (type == kTypeNames[TYPE_PROJECT]) child = new CQProject(this, solution);
        else return refuse(type_key, u"筛选器类型\"" + type + u"\"无效.");
        if (!child->Load(child_prefix, table, solution, base_folder, error)) {
            child->Destroy();
            return false;
        }
        children_.push_back(child);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Notices

void CQFilter::OnProjectNameChanged(CQProject* project, const std::u16string& new_name) {
    for (CQFilter* child : children_) child->OnProjectNameChanged(project, new_name);
}

void CQFilter::OnProjectRemoved(CQProject* project) {
    for (CQFilter* child : children_) child->OnProjectRemoved(project);
}

// ---------------------------------------------------------------------------
// Building the tree

CQFilter* CQFilter::FindOrAddFilterPath(const std::u16string& path, bool* all_existed, bool create_collapsed) {
    if (all_existed) *all_existed = true;
    CQFilter* node = this;
    size_t begin = !path.empty() && path[0] == u'/' ? 1 : 0;
    while (begin < path.size()) {
        size_t end = path.find(u'/', begin);
        if (end == std::u16string::npos) end = path.size();
        std::u16string name = path.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty()) continue;
        CQFilter* next = nullptr;
        for (CQFilter* child : node->children_)
            if (child->name_ == name) {
                next = child;
                break;
            }
        if (!next) {
            next = node->AddChildFilter(name);
            if (!next) return nullptr;
            next->collapsed_ = create_collapsed;
            if (all_existed) *all_existed = false;
        }
        node = next;
    }
    return node;
}

CQDocFile* CQFilter::AddDocFile(const std::u16string& path) {
    if (int64_t(docs_.size()) >= kMaxDocFiles || IsInUnavailableProject()) return nullptr;
    std::u16string full = gMakeAbsoluteSolutionPath(path.c_str());
    if (full.empty()) return nullptr;
    auto* doc = new CQDocFile(this);
    docs_.push_back(doc);
    doc->SetFileName(full);
    MarkModified();
    return doc;
}

bool CQFilter::ValidateDocFileName(const std::u16string& path, CMemBuffer& error) const {
    std::u16string base = gBaseNameOfPath(path);
    if (!gIsValidName(base.c_str())) {
        gAppendErrorLine(error, gInvalidNameMessage(base));
        return false;
    }
    return CheckDocFileName(path, error);
}

bool CQFilter::CheckDocFileName(const std::u16string& path, CMemBuffer& error) const {
    DOC_NAME_INDEX index;
    return CheckDocFileName(path, error, index);
}

namespace {
// Fills the project's part of the index on first use (or for another project).
void PrepareIndex(const CQProject* project, DOC_NAME_INDEX& index) {
    if (index.project == project) return;
    index = DOC_NAME_INDEX{};
    index.project = project;
    std::vector<CQDocFile*> docs;
    project->CollectDocFiles(docs);
    for (CQDocFile* doc : docs) {
        ++index.paths[doc->GetPath()];
        ++index.file_names[gFileNameOfPath(doc->GetPath())];
    }
}

std::unordered_map<std::u16string, CQDocFile*>& FilterDocs(const CQFilter* filter, DOC_NAME_INDEX& index) {
    auto [it, added] = index.filter_docs.try_emplace(filter);
    if (added)
        for (int64_t i = 0; i < filter->GetDocFileCount(); ++i)
            it->second.try_emplace(filter->GetDocFile(i)->GetPath(), filter->GetDocFile(i));
    return it->second;
}
}  // namespace

bool CQFilter::CheckDocFileName(const std::u16string& path, CMemBuffer& error, DOC_NAME_INDEX& index) const {
    CQProject* project = GetProject();
    if (!project) {
        gAppendErrorLine(error, gFormatIdeMessage(173));
        return false;
    }
    if (project->IsUnavailable()) {
        gAppendErrorLine(error, project->UnavailableMessage());
        return false;
    }
    PrepareIndex(project, index);
    CQSolution* solution = GetSolution();
    std::u16string program_folder = solution ? solution->GetProgramFolder() : std::u16string();
    bool below_program = gIsPathBelowFolder(path, program_folder);
    std::u16string file_name = gFileNameOfPath(path);
    if (below_program ? index.paths.count(path) != 0 : index.file_names.count(file_name) != 0) {
        gAppendErrorLine(error, Message(165, below_program ? path : file_name, project->GetName()));
        return false;
    }
    std::u16string base = gBaseNameOfPath(path);
    for (CQFilter* child : children_)
        if (child->name_ == base) {
            gAppendErrorLine(error, Message(170, base));
            return false;
        }
    return true;
}

CQDocFile* CQFilter::AddDocFileByName(const std::u16string& path, CMemBuffer& error, DOC_NAME_INDEX& index) {
    std::u16string full = gMakeAbsoluteSolutionPath(path.c_str());
    if (full.empty()) {
        gAppendErrorLine(error, Message(153, path));
        return nullptr;
    }
    if (const CQProject* project = GetProject()) PrepareIndex(project, index);  // may start the index afresh
    std::unordered_map<std::u16string, CQDocFile*>& own = FilterDocs(this, index);
    if (auto it = own.find(full); it != own.end()) return it->second;
    std::u16string base = gBaseNameOfPath(full);
    if (!gIsValidName(base.c_str())) {
        gAppendErrorLine(error, gInvalidNameMessage(base));
        return nullptr;
    }
    if (!CheckDocFileName(full, error, index)) return nullptr;
    CQDocFile* doc = AddDocFile(full);
    if (!doc) {
        gAppendErrorLine(error, Message(153, full));
        return nullptr;
    }
    own.try_emplace(doc->GetPath(), doc);
    ++index.paths[doc->GetPath()];
    ++index.file_names[gFileNameOfPath(doc->GetPath())];
    return doc;
}

bool CQFilter::AddExistingFile(const std::u16string& path, CMemBuffer& error) {
    if (path.empty()) {
        gAppendErrorLine(error, gFormatIdeMessage(151));
        return false;
    }
    if (gIsDocGroupPath(path)) {
        CDocGroupVisitedSet visited;
        return gAddDocGroup(this, gMakeAbsoluteSolutionPath(path.c_str()), error, visited) != nullptr;
    }
    return AddDocFileByName(path, error) != nullptr;
}

CQDocFile* CQFilter::AddDocFileByName(const std::u16string& path, CMemBuffer& error) {
    std::u16string full = gMakeAbsoluteSolutionPath(path.c_str());
    if (full.empty()) {
        gAppendErrorLine(error, Message(153, path));
        return nullptr;
    }
    if (CQDocFile* doc = FindDocFileByPath(full)) return doc;
    if (!ValidateDocFileName(full, error)) return nullptr;
    CQDocFile* doc = AddDocFile(full);
    if (!doc) gAppendErrorLine(error, Message(153, full));
    return doc;
}

CQFilter* CQFilter::AddChildFilter(const std::u16string& name, CMemBuffer* error) {
    if (!gIsValidName(name.c_str())) {
        if (error) gAppendErrorLine(*error, gInvalidNameMessage(name));
        return nullptr;
    }
    if (int64_t(children_.size()) >= kMaxChildFilters) return nullptr;
    if (CQProject* project = GetProject(); project && project->IsUnavailable()) {
        if (error) gAppendErrorLine(*error, project->UnavailableMessage());
        return nullptr;
    }
    auto* child = new CQFilter(this, name);
    children_.push_back(child);
    MarkModified();
    return child;
}

CQProject* CQFilter::CreateProject(CQSolution* solution, const PROJECT_TYPE* type, const std::u16string& name,
                                   const std::u16string& project_file, CMemBuffer& error) {
    if (!gIsValidName(name.c_str())) {
        gAppendErrorLine(error, gInvalidNameMessage(name));
        return nullptr;
    }
    if (project_file.empty() || int64_t(children_.size()) >= kMaxChildFilters) return nullptr;
    auto* project = new CQProject(this, solution);
    project->SetName(name);
    project->SetProjectType(type);
    project->SetProjectFile(project_file);
    if (!project->WriteProjectFile(error)) {
        project->Destroy();
        return nullptr;
    }
    children_.push_back(project);
    MarkModified();
    return project;
}

bool CQFilter::DetachChildFilter(CQFilter* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return false;
    children_.erase(it);
    MarkModified();
    return true;
}

bool CQFilter::DetachDocFile(CQDocFile* doc) {
    auto it = std::find(docs_.begin(), docs_.end(), doc);
    if (it == docs_.end()) return false;
    docs_.erase(it);
    MarkModified();
    return true;
}

bool CQFilter::IsInUnavailableProject() const {
    const CQProject* project = GetProject();
    return project && project->IsUnavailable();
}

bool CQFilter::AdoptChildFilter(CQFilter* child) {
    if (!child || child == this) return false;
    for (const CQFilter* f = this; f; f = f->parent_)
        if (f == child) return false;  // never into itself or its own subtree
    if (int64_t(children_.size()) >= kMaxChildFilters || IsInUnavailableProject()) return false;
    if (child->parent_ && !child->parent_->DetachChildFilter(child)) return false;
    children_.push_back(child);
    child->parent_ = this;
    MarkModified();
    return true;
}

bool CQFilter::AdoptDocFile(CQDocFile* doc) {
    if (!doc || int64_t(docs_.size()) >= kMaxDocFiles || IsInUnavailableProject()) return false;
    if (doc->GetParent() && !doc->GetParent()->DetachDocFile(doc)) return false;
    docs_.push_back(doc);
    doc->SetParent(this);
    MarkModified();
    return true;
}

// ---------------------------------------------------------------------------
// Lookups

int64_t CQFilter::FindItemIndex(const CQFilter* child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : int64_t(it - children_.begin());
}

int64_t CQFilter::FindItemIndex(const CQDocFile* doc) const {
    auto it = std::find(docs_.begin(), docs_.end(), doc);
    return it == docs_.end() ? -1 : int64_t(it - docs_.begin());
}

bool CQFilter::IsNameTaken(const std::u16string& name) const {
    for (CQFilter* child : children_)
        if (child->name_ == name) return true;
    return FindDocFileByPath(name) != nullptr;
}

std::u16string CQFilter::MakeUniqueChildName(const std::u16string& prefix) const {
    int64_t highest = 0;
    auto consider = [&](const std::u16string& name) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return;
        int64_t n = 0;
        for (size_t i = prefix.size(); i < name.size(); ++i) {
            if (!gIsAsciiDigit(name[i]) || n > 100000000) return;
            n = n * 10 + (name[i] - u'0');
        }
        highest = std::max(highest, n);
    };
    for (CQFilter* child : children_) consider(child->name_);
    for (CQDocFile* doc : docs_) consider(gBaseNameOfPath(doc->GetPath()));
    return prefix + Number(u"%d", highest + 1);
}

CQFilter* CQFilter::FindFilterByName(const std::u16string& name, int type, const CQFilter* skip) const {
    for (CQFilter* child : children_) {
        if (child != skip && child->name_ == name && (type == -1 || child->GetType() == type)) return child;
        if (CQFilter* found = child->FindFilterByName(name, type, skip)) return found;
    }
    return nullptr;
}

CQProject* CQFilter::FindProjectByFile(const std::u16string& path) const {
    for (CQFilter* child : children_) {
        if (child->GetType() == TYPE_PROJECT && static_cast<CQProject*>(child)->GetProjectFile() == path)
            return static_cast<CQProject*>(child);
        if (CQProject* found = child->FindProjectByFile(path)) return found;
    }
    return nullptr;
}

CQProject* CQFilter::FindFirstProject() const {
    for (CQFilter* child : children_) {
        if (child->GetType() == TYPE_PROJECT) return static_cast<CQProject*>(child);
        if (CQProject* found = child->FindFirstProject()) return found;
    }
    return nullptr;
}

CQDocFile* CQFilter::FindDocFileByPath(const std::u16string& path) const {
    for (CQDocFile* doc : docs_)
        if (doc->GetPath() == path) return doc;
    return nullptr;
}

CQDocFile* CQFilter::FindDocFileInTree(const std::u16string& path) const {
    if (CQDocFile* doc = FindDocFileByPath(path)) return doc;
    for (CQFilter* child : children_)
        if (CQDocFile* doc = child->FindDocFileInTree(path)) return doc;
    return nullptr;
}

void CQFilter::CollectDocFileNames(CUniqueStringArray& names) const {
    for (CQDocFile* doc : docs_) names.Add(doc->GetPath().c_str());
    for (CQFilter* child : children_) child->CollectDocFileNames(names);
}

void CQFilter::CollectFilters(std::vector<CQFilter*>& filters) const {
    for (CQFilter* child : children_) {
        filters.push_back(child);
        child->CollectFilters(filters);
    }
}

int64_t CQFilter::CountFilters() const {
    int64_t n = 0;
    for (CQFilter* child : children_) n += 1 + child->CountFilters();
    return n;
}

void CQFilter::CollectProjects(std::vector<CQProject*>& projects) const {
    for (CQFilter* child : children_) {
        if (child->GetType() == TYPE_PROJECT) projects.push_back(static_cast<CQProject*>(child));
        child->CollectProjects(projects);
    }
}

void CQFilter::CollectDocFiles(std::vector<CQDocFile*>& docs) const {
    docs.insert(docs.end(), docs_.begin(), docs_.end());
    for (CQFilter* child : children_) child->CollectDocFiles(docs);
}

// ---------------------------------------------------------------------------
// Copies

CQFilter* CQFilter::Clone(CQFilter* new_parent) const {
    if (GetType() != TYPE_FILTER) return nullptr;
    auto* copy = new CQFilter(new_parent, name_);
    copy->collapsed_ = collapsed_;
    for (CQDocFile* doc : docs_) {
        auto* doc_copy = new CQDocFile(copy);
        copy->docs_.push_back(doc_copy);
        doc_copy->SetFileName(doc->GetPath());
        doc_copy->GetSettings().CopyFrom(doc->GetSettings());
        doc_copy->SetReadOnlyLink(doc->IsReadOnlyLink());
    }
    for (CQFilter* child : children_) {
        CQFilter* child_copy = child->Clone(copy);
        if (!child_copy) {
            copy->Destroy();
            return nullptr;
        }
        copy->children_.push_back(child_copy);
    }
    return copy;
}

bool CQFilter::SwapContents(CQFilter& other) {
    if (&other == this || GetType() != TYPE_FILTER || other.GetType() != TYPE_FILTER || parent_ != other.parent_)
        return false;
    std::swap(collapsed_, other.collapsed_);
    name_.swap(other.name_);
    docs_.swap(other.docs_);
    children_.swap(other.children_);
    for (CQFilter* f : {this, &other}) {
        for (CQDocFile* doc : f->docs_) doc->SetParent(f);
        for (CQFilter* child : f->children_) child->parent_ = f;
    }
    MarkModified();
    return true;
}

// ---------------------------------------------------------------------------
// Merges by entry

namespace {
// A chain in another version's names: the longest chain of whole names
// that `names` holds at its start is replaced.
std::u16string TranslateChain(const std::map<std::u16string, std::u16string>& names, const std::u16string& chain) {
    for (std::u16string head = chain;; head = ParentChain(head)) {
        if (const auto at = names.find(head); at != names.end()) {
            if (head.size() == chain.size()) return at->second;
            return JoinChain(at->second, chain.substr(head.empty() ? 0 : head.size() + 1));
        }
        if (head.empty()) return chain;
    }
}

// The extension of a path, ASCII letters folded (a rename keeps it).
std::u16string FoldedExtension(const std::u16string& path) {
    const std::u16string name = gFileNameOfPath(path);
    const size_t dot = name.rfind(u'.');
    std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return ext;
}

// The places of a scratch version in the model's names.
void TranslatePlaces(const TREE_PLACES& found, const std::map<std::u16string, std::u16string>& paths,
                     const std::map<std::u16string, std::u16string>& chains, TREE_PLACES& places) {
    for (const auto& [path, chain] : found.docs) {
        const auto renamed = paths.find(path);
        places.docs[renamed == paths.end() ? path : renamed->second] = TranslateChain(chains, chain);
    }
    for (const auto& [file, chain] : found.projects) places.projects[file] = TranslateChain(chains, chain);
    for (const std::u16string& chain : found.filters) places.filters.insert(TranslateChain(chains, chain));
}
}  // namespace

CTreeMerge::CTreeMerge(CQFilter& top, const CQFilter& base, const CQFilter& disk, CTableFileRecords::RECORD& record,
                       const std::u16string& file)
    : top_(top), base_top_(base), disk_top_(disk), record_(record), file_(file) {}

CQDocFile* CTreeMerge::BaseDoc(const std::u16string& path) const {
    const auto at = base_docs_.find(path);
    return at == base_docs_.end() ? nullptr : at->second;
}

CQDocFile* CTreeMerge::DiskDoc(const std::u16string& path) const {
    const auto at = disk_docs_.find(path);
    return at == disk_docs_.end() ? nullptr : at->second;
}

std::set<std::u16string> CTreeMerge::KeptFilters() const {
    std::set<std::u16string> kept = disk.filters;
    for (const std::u16string& chain : own.filters)
        if (!base.filters.count(chain)) kept.insert(chain);
    return kept;
}

void CTreeMerge::Prepare(std::vector<std::u16string>& both_changed) {
    gCollectTreePlaces(base_top_, base_places_found_);
    gCollectTreePlaces(disk_top_, disk_places_found_);
    MatchDocs();
    MatchFilters(both_changed);
}

bool CTreeMerge::ListedSettledWhereHeld(const CQDocFile& doc) const {
    CQSolution* solution = top_.GetSolution();
    if (!solution) return false;
    const CQProject* holder = doc.GetParent() ? doc.GetParent()->GetProject() : nullptr;
    const std::u16string holder_file = holder ? holder->GetProjectFile() : solution->GetPath();
    return solution->GetFileRecords().ListsSettled(holder_file, doc.GetPath());
}

bool CTreeMerge::ListedHereBeforeUnderAnotherName(const std::u16string& path,
                                                  const std::map<std::u16string, const CQDocFile*>& own) const {
    FILE_ID id;
    if (!gFileIdOf(path, id)) return false;
    bool before = false;
    for (const auto& [known, known_id] : record_.doc_files) {
        if (known == path || known_id != id || !PathIsGone(known)) continue;
        if (own.count(known)) return false;  // (still listed here under that name)
        before = true;
    }
    return before;
}

void CTreeMerge::MatchDocs() {
    CQSolution* solution = top_.GetSolution();
    std::map<std::u16string, const CQDocFile*> base_found, disk_found, own_found;
    CollectDocsBelow(base_top_, base_found);
    CollectDocsBelow(disk_top_, disk_found);
    CollectDocsBelow(top_, own_found);
    std::vector<CQDocFile*> everywhere;
    if (solution) solution->GetRoot().CollectDocFiles(everywhere);
    else top_.CollectDocFiles(everywhere);
    auto held_anywhere = [&](const std::u16string& path) {
        return std::any_of(everywhere.begin(), everywhere.end(), [&](const CQDocFile* doc) { return doc->GetPath() == path; });
    };
    // The path each version's document has in the model's names.
    std::map<std::u16string, std::u16string> base_paths, disk_paths;

    // (the names this IDE gave the documents the other program lists under
    // a name they had before: one of them is still there for it)
    std::set<std::u16string> disk_renamed_to;
    for (const auto& [path, doc] : disk_found)
        if (const std::u16string now = solution ? solution->RenamedPathOf(path) : path; now != path)
            disk_renamed_to.insert(now);
    // This IDE's renames, as it made them (the file went with the name).
    for (const auto& [path, doc] : base_found) {
        const std::u16string now = solution ? solution->RenamedPathOf(path) : path;
        if (now == path || base_found.count(now)) continue;
        if (disk_found.count(path)) {
            disk_paths[path] = now;
        } else if (own_found.count(now) && !disk_renamed_to.count(now) &&
                   !(solution && solution->ListedInAnotherProjectFile(path, file_))) {
            // the other program took it out: the renamed document stays
            if (solution) solution->NoteRenameKeptOverRemoval(now, file_);
            continue;
        }
        base_paths[path] = now;
    }
    // (a document the other program put here, which this IDE renamed where
    // it held it)
    for (const auto& [path, doc] : disk_found)
        if (!base_found.count(path) && !disk_paths.count(path))
            if (const std::u16string now = solution ? solution->RenamedPathOf(path) : path;
                now != path && !disk_found.count(now))
                disk_paths[path] = now;
    // The other program's: a document whose file is gone, and a new one that
    // is the same file (else the one new document of the same kind in its
    // folder).
    std::vector<std::u16string> gone, came;
    for (const auto& [path, doc] : base_found)
        if (!disk_found.count(path) && !base_paths.count(path) && PathIsGone(path)) gone.push_back(path);
    // (also a document this IDE put here or moved from here to another
    // project since the version it last knew, whose file is gone: where the
    // other program renamed it, the new name follows it, and one moved away
    // does not come here; unless the file it went to listed it before this
    // save began: the move was on disk for the other program to see, and a
    // version of this file that lists it again is the other program's
    // change, taken as any other)
    std::set<std::u16string> moved_away;
    std::map<std::u16string, FILE_ID> known_files;
    CTableFileRecords* records = solution ? &solution->GetFileRecords() : nullptr;
    for (const CQDocFile* doc : everywhere) {
        const std::u16string& path = doc->GetPath();
        if (disk_found.count(path) && !base_found.count(path) && !own_found.count(path) &&
            ListedHereBeforeUnderAnotherName(path, own_found) && !ListedSettledWhereHeld(*doc)) {
            // (one this IDE moved from here to another project in the change
            // this save writes, which the other program, that could not see
            // the move, renamed and so listed here anew under its new name:
            // the model's entry followed the file there already, and the
            // place is this IDE's)
            left_out_.insert(path);
            continue;
        }
        if (base_found.count(path) || disk_found.count(path) || known_files.count(path) || !PathIsGone(path)) continue;
        // (one held elsewhere counts only where this file listed it before:
        // a document the other program moved here after it renamed it is
        // taken here)
        const auto own_known = record_.doc_files.find(path);
        const bool here = own_found.count(path) != 0;
        const FILE_ID* known = own_known != record_.doc_files.end() ? &own_known->second
                               : records && here                    ? records->FindDocFile(path)
                                                                    : nullptr;
        if (!known) continue;
        known_files[path] = *known;
        if (!here && !ListedSettledWhereHeld(*doc)) moved_away.insert(path);
        gone.push_back(path);
    }
    for (const auto& [path, doc] : disk_found)
        if (!base_found.count(path) && !disk_paths.count(path) && !own_found.count(path) && !left_out_.count(path) &&
            !PathIsGone(path))
            came.push_back(path);
    std::map<std::u16string, std::u16string> theirs;
    std::set<std::u16string> taken;
    auto known_file_of = [&](const std::u16string& path) -> const FILE_ID* {
        if (const auto at = record_.doc_files.find(path); at != record_.doc_files.end()) return &at->second;
        if (const auto found = known_files.find(path); found != known_files.end()) return &found->second;
        return nullptr;
    };
    for (const std::u16string& path : gone) {
        const FILE_ID* known = known_file_of(path);
        if (!known) continue;
        for (const std::u16string& to : came)
            if (FILE_ID id; !taken.count(to) && gFileIdOf(to, id) && id == *known) {
                theirs[path] = to;
                taken.insert(to);
                break;
            }
    }
    // Else the one new document of the same kind in its folder; but not
    // where the folder holds its file under another name (it went there:
    // one this IDE put here follows it, and where this file lists it under
    // that name already, the two are one entry, in the place this IDE gave
    // the one it put here), nor one whose file a version of some file
    // listed under that very path (a document moved here, not a file
    // renamed).
    std::set<std::u16string> found_elsewhere;
    for (const std::u16string& path : gone) {
        const FILE_ID* known = theirs.count(path) ? nullptr : known_file_of(path);
        const std::u16string now = known ? FindFileInFolder(gFolderOfPath(path), *known) : std::u16string();
        if (now.empty() || now == path) continue;
        found_elsewhere.insert(path);
        const bool put_here = own_found.count(path) && !base_found.count(path);
        if (!put_here) {
            // (one the other program took out of this file: where this IDE
            // lists it, it follows its file)
            if (!own_found.count(now) && !base_found.count(now) && !disk_found.count(now)) theirs[path] = now;
            // (one the model lists under its new name already, which the
            // merge of another file that listed it gave it, where the other
            // program lists it so too: the same document, whose changes
            // there, its place among the filters, are the other program's)
            else if (own_found.count(now) && !base_found.count(now) && disk_found.count(now))
                base_paths[path] = now;
            continue;
        }
        if (const auto listed_at = own_found.find(now); listed_at != own_found.end()) {
            auto* put = const_cast<CQDocFile*>(own_found.at(path));
            auto* listed = const_cast<CQDocFile*>(listed_at->second);
            CQFilter* place = put->GetParent();
            if (!place || !place->DetachDocFile(put)) continue;
            std::erase(everywhere, put);
            put->Destroy();
            if (place != listed->GetParent()) place->AdoptDocFile(listed);
            own_found.erase(path);
            continue;
        }
        theirs[path] = now;
    }
    auto known_as_is = [&](const std::u16string& path) {
        const FILE_ID* known = records ? records->FindDocFile(path) : nullptr;
        FILE_ID id;
        return known && gFileIdOf(path, id) && id == *known;
    };
    std::map<std::u16string, std::pair<std::vector<std::u16string>, std::vector<std::u16string>>> by_folder;
    for (const std::u16string& path : gone)
        if (!theirs.count(path) && !found_elsewhere.count(path))
            by_folder[gFolderOfPath(path) + u"|" + FoldedExtension(path)].first.push_back(path);
    for (const std::u16string& path : came)
        if (!taken.count(path) && !known_as_is(path))
            by_folder[gFolderOfPath(path) + u"|" + FoldedExtension(path)].second.push_back(path);
    for (const auto& [folder, pair] : by_folder)
        if (pair.first.size() == 1 && pair.second.size() == 1 && !moved_away.count(pair.first.front()))
            theirs[pair.first.front()] = pair.second.front();
    for (const auto& [path, to] : theirs) {
        const bool held_here = own_found.count(path) != 0, held = held_anywhere(path);
        // The model follows the rename wherever it lists the file.
        for (CQDocFile* doc : everywhere)
            if (doc->GetPath() == path && doc->GetParent() && !doc->GetParent()->FindDocFileByPath(to))
                doc->SetFileName(to);
        // (a document removed here entirely comes back under its new name,
        // as the file changed with it; one moved to another project here
        // stays there)
        if (held_here || held) base_paths[path] = to;
        if (moved_away.count(path)) left_out_.insert(to);
        // (one held in another project here is known by its new name too:
        // the other program may rename it again in this file)
        if (held && !held_here)
            if (FILE_ID id; gFileIdOf(to, id)) record_.doc_files[to] = id;
    }

    for (const auto& [path, doc] : base_found) {
        const auto renamed = base_paths.find(path);
        base_docs_[renamed == base_paths.end() ? path : renamed->second] = const_cast<CQDocFile*>(doc);
    }
    for (const auto& [path, doc] : disk_found) {
        if (left_out_.count(path)) continue;
        const auto renamed = disk_paths.find(path);
        disk_docs_[renamed == disk_paths.end() ? path : renamed->second] = const_cast<CQDocFile*>(doc);
    }
    base_paths_ = std::move(base_paths);
    disk_paths_ = std::move(disk_paths);
}

void CTreeMerge::MatchFilters(std::vector<std::u16string>& both_changed) {
    std::map<std::u16string, const CQFilter*> base_found, disk_found;
    std::map<std::u16string, CQFilter*> own_found;
    CollectFilterChains(base_top_, u"", base_found);
    CollectFilterChains(disk_top_, u"", disk_found);
    CollectFilterChains(top_, u"", own_found);

    // This IDE's: the filter that carried each chain of the version last
    // read or written, found by its serial (by its chain where the record
    // knows none).
    std::map<uint64_t, CQFilter*> own_by_serial;
    for (const auto& [chain, filter] : own_found) own_by_serial[filter->GetSerial()] = filter;
    std::map<std::u16string, CQFilter*> mine;
    std::set<std::u16string> known_chains;
    for (const auto& [serial, chain] : record_.filter_chains) {
        if (!base_found.count(chain)) continue;
        known_chains.insert(chain);
        if (const auto at = own_by_serial.find(serial); at != own_by_serial.end()) mine[chain] = at->second;
    }
    std::set<const CQFilter*> claimed;
    for (const auto& [chain, filter] : mine) claimed.insert(filter);
    for (const auto& [chain, filter] : base_found)
        if (!known_chains.count(chain))
            if (const auto at = own_found.find(chain); at != own_found.end() && !claimed.count(at->second)) {
                mine[chain] = at->second;
                claimed.insert(at->second);
            }

    // The other program's: each chain of the version last read or written
    // by the same name below the same filter, else a filter new there
    // beside it that holds most of what it held (parents first).
    std::map<std::u16string, std::u16string> theirs;
    std::set<std::u16string> disk_claimed;
    auto moved_into = [&](const std::u16string& from, const std::u16string& to) {
        int64_t count = 0;
        for (const auto& [path, chain] : base_places_found_.docs) {
            if (chain != from && !chain.starts_with(from + u"/")) continue;
            const auto renamed = base_paths_.find(path);
            const std::u16string& now = renamed == base_paths_.end() ? path : renamed->second;
            for (const auto& [disk_path, disk_chain] : disk_places_found_.docs) {
                const auto disk_renamed = disk_paths_.find(disk_path);
                if ((disk_renamed == disk_paths_.end() ? disk_path : disk_renamed->second) == now &&
                    disk_chain == to + chain.substr(from.size()))
                    ++count;
            }
        }
        return count;
    };
    for (const auto& [chain, filter] : base_found) {
        const std::u16string parent = ParentChain(chain);
        std::u16string disk_parent;
        if (!parent.empty()) {
            const auto at = theirs.find(parent);
            if (at == theirs.end()) continue;  // gone there with its parent
            disk_parent = at->second;
        }
        const std::u16string same = JoinChain(disk_parent, LastName(chain));
        if (disk_found.count(same) && !disk_claimed.count(same)) {
            theirs[chain] = same;
            disk_claimed.insert(same);
            continue;
        }
        std::u16string best;
        int64_t best_count = 0;
        bool tie = false;
        for (const auto& [disk_chain, disk_filter] : disk_found) {
            if (disk_claimed.count(disk_chain) || ParentChain(disk_chain) != disk_parent) continue;
            if (base_found.count(JoinChain(parent, LastName(disk_chain)))) continue;  // a filter both knew
            const int64_t count = moved_into(chain, disk_chain);
            if (count > best_count) {
                best = disk_chain;
                best_count = count;
                tie = false;
            } else if (count == best_count && count > 0) {
                tie = true;
            }
        }
        if (best_count > 0 && !tie) {
            theirs[chain] = best;
            disk_claimed.insert(best);
        }
    }

    // A filter the other program renamed takes its name here where this IDE
    // left the name as it was.
    CQSolution* solution = top_.GetSolution();
    for (const auto& [chain, filter] : mine) {
        const auto at = theirs.find(chain);
        if (at == theirs.end()) continue;
        const std::u16string was = LastName(chain), their_name = LastName(at->second);
        if (their_name == was || filter->GetName() == their_name) continue;
        if (filter->GetName() != was) {
            both_changed.push_back(gFormatWideText(u"筛选器\"%s\"的名称", chain.c_str()));
            continue;
        }
        CQFilter* parent = filter->GetParent();
        if (parent && parent->IsNameTaken(their_name)) continue;
        filter->SetName(their_name);
        if (solution) solution->SetModified(true);
    }

    // The chains of the three versions in the model's names.
    std::map<std::u16string, std::u16string> base_chains, disk_chains;
    auto chain_of = [&](const CQFilter* filter) {
        std::u16string chain;
        for (const CQFilter* f = filter; f && f != &top_; f = f->GetParent())
            chain = chain.empty() ? f->GetName() : f->GetName() + u"/" + chain;
        return chain;
    };
    for (const auto& [chain, filter] : mine) {
        const std::u16string now = chain_of(filter);
        base_chains[chain] = now;
        if (const auto at = theirs.find(chain); at != theirs.end()) disk_chains[at->second] = now;
    }
    gCollectTreePlaces(top_, own);
    TranslatePlaces(base_places_found_, base_paths_, base_chains, base);
    TranslatePlaces(disk_places_found_, disk_paths_, disk_chains, disk);
    for (const std::u16string& path : left_out_) disk.docs.erase(path);
}
