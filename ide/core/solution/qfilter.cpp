/*
 * Implements the solution's filter tree. Each CQFilter owns its document entries and child filters
 * and destroys them with itself. It finds its solution and project by walking up parent links, and
 * most changes made through its public calls mark the solution modified. SaveFilter writes the
 * stored form under a key prefix, sorting entries so that the rows do not depend on insertion
 * order; LoadFilter reads the same keys back, checks counts and names, and builds CQFilter or
 * CQProject children by their "type" row. Adding documents goes through name checks that use a
 * DOC_NAME_INDEX cache. Free helpers build error messages, load versioned table files and join
 * keys.
 */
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

// Indexed by GetType(); a child without a "type" row reads as "normal".
const char16_t* const kTypeNames[] = {u"normal", u"project"};

std::u16string Message(int number, const std::u16string& a, const std::u16string& b = u"") {
    return gFormatIdeMessage(number, a.c_str(), b.c_str());
}

// The value is narrowed to int32_t before formatting.
std::u16string Number(const char16_t* format, int64_t n) {
    CMemBuffer buf;
    buf.Format(format, int32_t(n));
    return buf.GetText();
}

template <class T>
void DestroyAll(std::vector<T*>& items) {
    // The owner's vector is already empty while each Destroy runs, and each item is destroyed
    // once.
    std::vector<T*> taken;
    taken.swap(items);
    for (T* item : taken) item->Destroy();
}

// Document order of the stored form: path ignoring ASCII case, then exact
// (two paths that differ only in case are two documents).
bool DocFileBefore(const CQDocFile* a, const CQDocFile* b) {
    // "A.txt" and "a.txt" tie when case is ignored; the exact comparison then puts "A.txt" first,
    // so the saved order is always the same.
    int c = gTextICmp(a->GetPath().c_str(), b->GetPath().c_str());
    if (c != 0) return c < 0;
    return a->GetPath() < b->GetPath();
}

// Filter order of the stored form: name by 16-bit code units.
bool FilterBefore(const CQFilter* a, const CQFilter* b) { return a->GetName() < b->GetName(); }

}  // namespace

std::u16string gInvalidNameMessage(const std::u16string& name) { return Message(169, name); }

// Syntax and too-large errors name the line where loading stopped; any other error gives the
// general cannot-read message.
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
    // A table not loaded from a file gets the message unchanged.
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
    // The given message, when there is one, follows the location on the next line.
    return message.empty() ? where : where + u"\r\n" + message;
}

bool gLoadVersionedTableFile(const std::u16string& path, int32_t version, CTextPropertyTable& table,
                             CMemBuffer& error, StoredFileForm form) {
    // Must be set before loading, so that row lines are there for the messages below.
    table.KeepRowLines(true);
    if (!table.LoadFromFile(path.c_str())) {
        gAppendErrorLine(error, gTableFileErrorMessage(table, path));
        return false;
    }
    // A missing version row reads as 0 and fails unless version 0 is asked for.
    const int32_t found = table.GetInt(u"doc_format_version", 0);
    if (found != version) {
        const std::u16string message = gFormatVersionMessage(path, found, version);
        // The line is named only when the version row exists in the file.
        gAppendErrorLine(error, table.GetRowLine(u"doc_format_version") > 0
                                    ? gStoredRowMessage(table, u"doc_format_version", message)
                                    : message);
        return false;
    }
    // A key the reader would not take: its value would be lost at the next
    // save, so the file is not taken.
    const std::u16string unknown = gFindUnknownStoredKey(table, form);
    if (!unknown.empty()) {
        gAppendErrorLine(error, gUnknownStoredKeyMessage(table, unknown));
        return false;
    }
    return true;
}

// Empty messages are ignored, and lines are separated by CRLF with none before the first.
void gAppendErrorLine(CMemBuffer& error, const std::u16string& message) {
    if (message.empty()) return;
    if (!error.IsTextEmpty()) error.AppendText(u"\r\n");
    error.AppendText(message.c_str());
}

void gAppendSaveErrorReason(CMemBuffer& error, const std::u16string& path) {
    // Adds nothing when gLastSaveError gives 0.
    if (const int reason = gLastSaveError()) gAppendErrorLine(error, path + u": " + gSystemErrorText(reason));
}

// The bytes are cleared first, so a failed read leaves them empty. An empty file answers true with
// no bytes.
bool gReadWholeFile(const std::u16string& path, std::string& bytes) {
    CMemBuffer held;
    bytes.clear();
    if (held.LoadFile(path.c_str()) < 0) return false;
    if (held.GetLength() > 0) bytes.assign(reinterpret_cast<const char*>(held.GetData()), size_t(held.GetLength()));
    return true;
}

bool gReadTableBytes(const std::string& bytes, CTextPropertyTable& table) {
    // The bytes are taken as UTF-16 units in memory order; a last odd byte is not copied (5 bytes
    // give 2 units).
    std::u16string text(bytes.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    // A leading byte-order mark unit is skipped.
    const size_t skip = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
    return table.LoadFromText(text.data() + skip, text.data() + text.size()) != 0;
}

// Prefix "a" and key "name" give "a.name"; an empty prefix gives "name".
std::u16string gJoinKey(const std::u16string& prefix, const char16_t* key) {
    return prefix.empty() ? std::u16string(key) : prefix + u"." + key;
}

namespace {
std::atomic<uint64_t> gNextFilterSerial{1};
}  // namespace

CQFilter::CQFilter(CQFilter* parent, const std::u16string& name)
    : parent_(parent), serial_(gNextFilterSerial.fetch_add(1, std::memory_order_relaxed)), name_(name) {}

CQFilter::~CQFilter() { RemoveAll(); }

// Documents go first, then child filters with their subtrees.
void CQFilter::RemoveAll() {
    DestroyAll(docs_);
    DestroyAll(children_);
}

// The nearest filter, this one included, that has a solution set.
CQSolution* CQFilter::GetSolution() const {
    for (const CQFilter* f = this; f; f = f->parent_)
        if (f->solution_) return f->solution_;
    return nullptr;
}

// The nearest filter, this one included, whose type is TYPE_PROJECT; the cast relies on that type.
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
    // Rows are written only when they differ from what LoadFilter assumes when they are absent: no
    // "type" row for a plain filter, and no count row for zero.
    if (collapsed_) table.Add(gJoinKey(prefix, u"collapsed").c_str(), u"true");
    if (GetType() != TYPE_FILTER) table.Add(gJoinKey(prefix, u"type").c_str(), kTypeNames[GetType()]);
    if (!docs_.empty()) table.SetInt64(gJoinKey(prefix, u"files.num_files").c_str(), int64_t(docs_.size()));
    if (!children_.empty())
        table.SetInt64(gJoinKey(prefix, u"child_filter.num_child_filters").c_str(), int64_t(children_.size()));
    table.Add(gJoinKey(prefix, u"name").c_str(), name_.c_str());

    // Sorted copies leave the member order unchanged; only the stored numbering follows the sort.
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
    // Counts are checked before any entry is made, so a bad count creates nothing.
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
    // The name is assigned only once it has passed the check.
    name_ = name;

    for (int32_t i = 1; i <= count; ++i) {
        auto* doc = new CQDocFile(this);
        const std::u16string doc_prefix = gJoinKey(prefix, Number(u"files.file%d", i).c_str());
        // If Load fails without adding a message (no "file_name" row, or a path that does not
        // resolve), a generic one naming the row is added below.
        const int64_t said = error.GetTextLength();
        if (!doc->Load(doc_prefix, table, error)) {
            // The failed entry is destroyed; entries loaded before it stay in docs_.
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
        // The placeholder name is replaced when the child loads its own "name" row.
        if (type == kTypeNames[TYPE_FILTER]) child = new CQFilter(this, u"未知");
        else if (type == kTypeNames[TYPE_PROJECT]) child = new CQProject(this, solution);
        else return refuse(type_key, u"筛选器类型\"" + type + u"\"无效.");
        if (!child->Load(child_prefix, table, solution, base_folder, error)) {
            // A child that fails is destroyed; children loaded before it stay.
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
    // The base filter only passes notices on to every child.
    for (CQFilter* child : children_) child->OnProjectNameChanged(project, new_name);
}

void CQFilter::OnProjectRemoved(CQProject* project) {
    for (CQFilter* child : children_) child->OnProjectRemoved(project);
}

// ---------------------------------------------------------------------------
// Building the tree

CQFilter* CQFilter::FindOrAddFilterPath(const std::u16string& path, bool* all_existed, bool create_collapsed) {
    // Stays true until a segment has to be created.
    if (all_existed) *all_existed = true;
    CQFilter* node = this;
    // A leading '/' is skipped, and empty segments are skipped too, so "a//b/" walks a, then b.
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
            // AddChildFilter fails on an invalid name, a full child list or an unavailable
            // project. Filters made for earlier segments stay.
            if (!next) return nullptr;
            // Only filters made here take the flag; existing ones keep theirs.
            next->collapsed_ = create_collapsed;
            if (all_existed) *all_existed = false;
        }
        node = next;
    }
    return node;
}

CQDocFile* CQFilter::AddDocFile(const std::u16string& path) {
    // A full list or an unavailable project answers null without a message; callers add their own.
    if (int64_t(docs_.size()) >= kMaxDocFiles || IsInUnavailableProject()) return nullptr;
    std::u16string full = gMakeAbsoluteSolutionPath(path.c_str());
    if (full.empty()) return nullptr;
    auto* doc = new CQDocFile(this);
    docs_.push_back(doc);
    // The constructor already set the parent, so SetFileName can reach the project type and the
    // solution.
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
    // A fresh index, so the project's documents are collected for this one check.
    return CheckDocFileName(path, error, index);
}

namespace {
// Fills the project's part of the index on first use (or for another project).
void PrepareIndex(const CQProject* project, DOC_NAME_INDEX& index) {
    // Cached per project. Another project rebuilds the whole index, and the per-filter maps with
    // it.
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
    // Built from the filter's entries on first use; of two entries with one path, the first is
    // kept.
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
    // Under the program folder, only the same full path is a duplicate. Elsewhere, the same file
    // name anywhere in the project is one: "/home/u/a/x.q" is refused when "/home/u/b/x.q" is
    // listed.
    if (below_program ? index.paths.count(path) != 0 : index.file_names.count(file_name) != 0) {
        gAppendErrorLine(error, Message(165, below_program ? path : file_name, project->GetName()));
        return false;
    }
    std::u16string base = gBaseNameOfPath(path);
    // A document whose base name equals a child filter's name is refused as well.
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
    // This must come before FilterDocs takes its reference, because a rebuild would replace the
    // map that the reference points into.
    if (const CQProject* project = GetProject()) PrepareIndex(project, index);  // may start the index afresh
    std::unordered_map<std::u16string, CQDocFile*>& own = FilterDocs(this, index);
    // An entry the filter already lists is answered without a message; AddGroupFile tells it apart
    // by the count.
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
    // The index is kept in step, so later adds through the same index see this entry.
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
    // A group file is read into a filter below this one, with a visited set that lives for this
    // one add.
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
    // A linear search of this filter; each check builds a fresh index.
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
    // A full child list fails without a message.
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
    // The project file is written before the project joins the tree; when writing fails, the
    // project is destroyed and nothing is linked.
    if (!project->WriteProjectFile(error)) {
        project->Destroy();
        return nullptr;
    }
    children_.push_back(project);
    MarkModified();
    return project;
}

// The child is removed, not destroyed; the caller then owns it.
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
    // Walks this filter and its ancestors, so a filter cannot be moved below itself.
    for (const CQFilter* f = this; f; f = f->parent_)
        if (f == child) return false;  // never into itself or its own subtree
    if (int64_t(children_.size()) >= kMaxChildFilters || IsInUnavailableProject()) return false;
    // Detached from its old parent first, so it is listed under one parent only.
    if (child->parent_ && !child->parent_->DetachChildFilter(child)) return false;
    children_.push_back(child);
    child->parent_ = this;
    MarkModified();
    return true;
}

bool CQFilter::AdoptDocFile(CQDocFile* doc) {
    if (!doc || int64_t(docs_.size()) >= kMaxDocFiles || IsInUnavailableProject()) return false;
    // Adopting an entry into its own filter moves it to the end of the list.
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
    // A document counts only when its full path equals the name.
    return FindDocFileByPath(name) != nullptr;
}

std::u16string CQFilter::MakeUniqueChildName(const std::u16string& prefix) const {
    int64_t highest = 0;
    auto consider = [&](const std::u16string& name) {
        // Only names that are the prefix followed by digits count; the prefix alone does not.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return;
        int64_t n = 0;
        for (size_t i = prefix.size(); i < name.size(); ++i) {
            // Stops before the value can overflow, and such a name is ignored. Example: "Filter1"
            // and "Filter3" with prefix "Filter" give "Filter4".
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
        // Depth-first, each child before its subtree, and -1 matches any type. A skipped filter's
        // subtree is still searched.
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
    // Counts all descendant filters, not this filter itself.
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
    // Only plain filters clone, so a project anywhere in the subtree makes the whole clone fail
    // and the partial copy is destroyed.
    if (GetType() != TYPE_FILTER) return nullptr;
    auto* copy = new CQFilter(new_parent, name_);
    copy->collapsed_ = collapsed_;
    for (CQDocFile* doc : docs_) {
        auto* doc_copy = new CQDocFile(copy);
        copy->docs_.push_back(doc_copy);
        // Through SetFileName, so each copy gets its own serial and its own open document from the
        // table.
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
    // Only two plain filters under the same parent swap; their serials stay with the objects.
    if (&other == this || GetType() != TYPE_FILTER || other.GetType() != TYPE_FILTER || parent_ != other.parent_)
        return false;
    std::swap(collapsed_, other.collapsed_);
    name_.swap(other.name_);
    TakeEntriesOf(other);
    return true;
}

void CQFilter::TakeEntriesOf(CQFilter& other) {
    docs_.swap(other.docs_);
    children_.swap(other.children_);
    // Parent links are fixed on both sides, so every entry points at the filter that now lists it.
    for (CQFilter* f : {this, &other}) {
        for (CQDocFile* doc : f->docs_) doc->SetParent(f);
        for (CQFilter* child : f->children_) child->parent_ = f;
    }
    MarkModified();
}

bool CQFilter::ReplaceDocFile(CQDocFile* was, CQDocFile* now) {
    auto it = std::find(docs_.begin(), docs_.end(), was);
    // The old entry is not destroyed and is left without a parent; the caller owns it. The
    // solution is not marked modified here.
    if (it == docs_.end() || !now) return false;
    *it = now;
    now->SetParent(this);
    was->SetParent(nullptr);
    return true;
}

bool CQFilter::ReplaceChild(CQFilter* was, CQFilter* now) {
    auto it = std::find(children_.begin(), children_.end(), was);
    if (it == children_.end() || !now) return false;
    *it = now;
    now->parent_ = this;
    // As with documents, the old child is left without a parent for the caller.
    was->parent_ = nullptr;
    return true;
}
