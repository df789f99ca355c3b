/*
 * Keeps a table of entries that each tie an absolute path to a loaded document, and tells whether
 * the file on disk is still the one that was read. When an entry reads its file it stamps the
 * file's size, write time, device and inode, any link text and the folder the path leads through;
 * StateSinceRead compares that stamp with what the path reaches now. Refresh loads the document
 * through the first manager type whose extension matches. CQinComDocTable finds entries by path,
 * opens new ones, moves documents between entries when files are renamed, and purges entries that
 * only the table still references.
 */
#include "ide/core/solution/qincomdoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>

#include "ide/core/messagetable.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fileio.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"

namespace {

// Replaces the whole error text; a null argument is formatted as an empty one.
void SetError(CMemBuffer& error, int number, const char16_t* arg) {
    error.SetText(gFormatIdeMessage(number, arg ? arg : u"").c_str());
}

// Lengths are compared first, so a mere prefix never matches; a null `a` never matches.
bool EqualsNoCase(const char16_t* a, const std::u16string& b) {
    return a && gTextLen(a) == b.size() && gTextNICmp(a, b.c_str(), b.size()) == 0;
}

// A manager's type list ends at an entry whose four strings are all null or empty.
bool IsEndOfDocTypes(const DOC_TYPE& type) {
    auto empty = [](const char16_t* t) { return !t || !t[0]; };
    return empty(type.id) && empty(type.version) && empty(type.category) && empty(type.extension);
}

}  // namespace

// ---------------------------------------------------------------------------
// CQinComDoc

CQinComDoc::CQinComDoc(const std::u16string& path) : path_(path), path_hash_(HashPath(path)) {}

CQinComDoc::~CQinComDoc() { ReleaseDocument(); }

// Case-blind hash, so it only narrows the search before an exact compare. For example, "ab" gives
// 65, then 65*5+66 = 391. Setting bit 0 and clearing bit 31 keeps the result odd and positive, so
// it is never zero.
uint32_t CQinComDoc::HashPath(const std::u16string& path) {
    uint32_t h = 0;
    for (char16_t c : path) h = h * 5 + uint32_t(gAsciiUpper(c));
    return (h | 1) & 0x7FFFFFFF;
}

// Clears the pointer after releasing it, so a second call does not release again.
void CQinComDoc::ReleaseDocument() {
    if (document_) document_->Release();
    document_ = nullptr;
}

// Clearing the stamp makes StateSinceRead answer kAsRead and forces the next Refresh to load the
// file again.
void CQinComDoc::ForgetDocument() {
    ReleaseDocument();
    file_size_ = 0;
    write_time_ = 0;
    file_id_ = FILE_ID{};
}

namespace {

// The text of a symbolic link (empty when it cannot be read).
std::string LinkTextOf(const std::string& native_path) {
    // readlink does not add a terminator and may cut the text short, so a result that fills the
    // buffer is read again at double size. For example, 300 bytes of link text fill 256, then fit
    // in 512 and are trimmed to 300.
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = readlink(native_path.c_str(), text.data(), text.size());
        if (n < 0) return std::string();
        if (size_t(n) < text.size()) {
            text.resize(size_t(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// The folder a native path leads through to its last name, as stat finds it
// (through links); false when it cannot be looked at.
bool StatFolderOf(const std::string& native_path, struct stat& st) {
    // For "/a/b" this gives "/a"; "b" gives "."; "/b" gives "/".
    const size_t slash = native_path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : native_path.substr(0, slash);
    return stat(folder.c_str(), &st) == 0;
}

// A file's size (as the stamp keeps it) and last write time in nanoseconds;
// false for a missing file and for anything that is not a regular file (a
// folder, a FIFO, a device, a socket), which is never opened: opening a
// FIFO would wait for a writer. `other` tells the second case; `id` gets
// which file it is and how the path reaches it.
bool StatFile(const std::u16string& path, uint32_t& size, int64_t& time, bool* other = nullptr,
              CQinComDoc::FILE_ID* id = nullptr) {
    struct stat st;
    if (other) *other = false;
    const std::string native = gNativePath(path);
    if (stat(native.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        if (other) *other = true;
        return false;
    }
    // Keeps only the low 32 bits of the size, the same way StateSinceRead compares it.
    size = uint32_t(uint64_t(st.st_size));
    // For example, 2 s and 5 ns give 2000000005.
    time = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (id) {
        *id = CQinComDoc::FILE_ID{uint64_t(st.st_dev), uint64_t(st.st_ino), false, std::string()};
        struct stat link_st;
        if (lstat(native.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
            id->through_link = true;
            id->link_text = LinkTextOf(native);
        }
        struct stat folder_st;
        // When the folder cannot be stat'd, its fields keep their initial values, which
        // LeadsThroughAnotherFolder may read as unknown.
        if (StatFolderOf(native, folder_st)) {
            id->folder_device = uint64_t(folder_st.st_dev);
            id->folder_inode = uint64_t(folder_st.st_ino);
        }
    }
    return true;
}

}  // namespace

// Empty for a regular file and for a missing one; a message only for something that exists but is
// not a regular file.
std::u16string gNotRegularFileMessage(const std::u16string& path) {
    uint32_t size = 0;
    int64_t time = 0;
    bool not_regular = false;
    if (StatFile(path, size, time, &not_regular) || !not_regular) return std::u16string();
    return gFormatIdeMessage(156, path.c_str()) + u": " + kNotRegularFileReason;
}

// The id is reset first; on failure the size and time are left as they were, which TakeDocument
// then clears.
bool CQinComDoc::StampFile() {
    file_id_ = FILE_ID{};
    return StatFile(path_, file_size_, write_time_, nullptr, &file_id_);
}

// With no document or no stamp there is nothing to compare. An lstat error other than "missing"
// also answers kAsRead, since nothing can be told. The checks run in order: the folder, then the
// link, then the target. Only a regular file that still exists can come out as kChanged.
CQinComDoc::PathState CQinComDoc::StateSinceRead() const {
    if (!document_ || (file_size_ == 0 && write_time_ == 0)) return PathState::kAsRead;
    const std::string native = gNativePath(path_);
    struct stat link_st;
    if (lstat(native.c_str(), &link_st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathState::kGone : PathState::kAsRead;
    // A link where the file stood, or one that now names another place, or
    // a path that leads through another folder: the file read is no longer
    // what the path reaches.
    if (LeadsThroughAnotherFolder()) return PathState::kOtherThing;
    const bool link = S_ISLNK(link_st.st_mode);
    if (link != file_id_.through_link || (link && LinkTextOf(native) != file_id_.link_text))
        return PathState::kOtherThing;
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return PathState::kOtherThing;
    const int64_t time = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // A different device or inode means another file now stands at the same path; this counts as
    // changed, not as gone.
    if (uint64_t(st.st_dev) != file_id_.device || uint64_t(st.st_ino) != file_id_.inode ||
        uint32_t(uint64_t(st.st_size)) != file_size_ || time != write_time_)
        return PathState::kChanged;
    return PathState::kAsRead;
}

// kOtherThing is not a change here; FileGoneSinceRead counts it as gone instead.
bool CQinComDoc::FileChangedSinceRead() const { return StateSinceRead() == PathState::kChanged; }

bool CQinComDoc::FileGoneSinceRead() const {
    const PathState state = StateSinceRead();
    return state == PathState::kGone || state == PathState::kOtherThing;
}

// Checks the path as it is now, whether or not a document is loaded.
bool CQinComDoc::HoldsLinkNotRead() const {
    const std::string native = gNativePath(path_);
    struct stat link_st;
    if (lstat(native.c_str(), &link_st) != 0 || !S_ISLNK(link_st.st_mode)) return false;
    return !file_id_.through_link || LinkTextOf(native) != file_id_.link_text;
}

bool CQinComDoc::LeadsThroughAnotherFolder() const {
    // Zero folder ids mean the folder is unknown (cleared by FollowFileTo or TakeDocument); a
    // folder that cannot be read also gives false.
    if (file_id_.folder_device == 0 && file_id_.folder_inode == 0) return false;
    struct stat st;
    if (!StatFolderOf(gNativePath(path_), st)) return false;
    return uint64_t(st.st_dev) != file_id_.folder_device || uint64_t(st.st_ino) != file_id_.folder_inode;
}

// Fills in both outputs even when it returns false.
bool CQinComDoc::GetFileRead(uint64_t& device, uint64_t& inode) const {
    device = file_id_.device;
    inode = file_id_.inode;
    return document_ && (device != 0 || inode != 0);
}

bool CQinComDoc::FileReadIsAt(const std::u16string& path) const {
    uint32_t size = 0;
    int64_t time = 0;
    FILE_ID id;
    return document_ && StatFile(path, size, time, nullptr, &id) && id.device == file_id_.device &&
           id.inode == file_id_.inode && size == file_size_ && time == write_time_;
}

// Keeps the size and time of the stamp. It takes the new path's link and folder details only when
// that path reaches the same device and inode; otherwise it clears the folder so the folder check
// is skipped.
void CQinComDoc::FollowFileTo(const std::u16string& path) {
    path_ = path;
    path_hash_ = HashPath(path);
    // the path reaches the file read as its own: how, and through which folder
    FILE_ID here;
    uint32_t size = 0;
    int64_t time = 0;
    const bool found = StatFile(path_, size, time, nullptr, &here);
    if (found && here.device == file_id_.device && here.inode == file_id_.inode) {
        file_id_ = here;
    } else {
        file_id_.folder_device = 0;
        file_id_.folder_inode = 0;
    }
}

// The source's stamp is copied before ForgetDocument clears this entry. The caller's reference to
// `document` passes to this entry, and any document held before is released.
void CQinComDoc::TakeDocument(CComQDocument* document, const CQinComDoc* stamped_from) {
    const uint32_t size = stamped_from ? stamped_from->file_size_ : 0;
    const int64_t time = stamped_from ? stamped_from->write_time_ : 0;
    const FILE_ID id = stamped_from ? stamped_from->file_id_ : FILE_ID{};
    ForgetDocument();
    document_ = document;
    if (!document_) return;
    if (stamped_from) {
        file_size_ = size;
        write_time_ = time;
        // the renamed file is the one read; the path reaches it as its own
        FILE_ID here;
        uint32_t size_here = 0;
        int64_t time_here = 0;
        const bool found = StatFile(path_, size_here, time_here, nullptr, &here);
        // Prefers the fresh id, whose link details belong to the new path, when it is still the
        // same file.
        file_id_ = found && here.device == id.device && here.inode == id.inode ? here : id;
        // the path leads through the folder the file was renamed into
        file_id_.folder_device = found ? here.folder_device : 0;
        file_id_.folder_inode = found ? here.folder_inode : 0;
    } else if (!StampFile()) {
        file_size_ = 0;
        write_time_ = 0;
    }
}

// While a view shows the document it is never reloaded. A missing file or something that is not a
// regular file drops the document. An unchanged size and time keep it; anything else reloads it.
bool CQinComDoc::Refresh(const std::vector<IComQDocManager*>& managers, CMemBuffer& error) {
    error.Free();
    if (view_count_ > 0 && document_) return true;

    uint32_t size;
    int64_t time;
    bool not_regular = false;
    FILE_ID id;
    if (!StatFile(path_, size, time, &not_regular, &id)) {
        ReleaseDocument();
        file_size_ = 0;
        write_time_ = 0;
        if (not_regular)
            error.SetText(gNotRegularFileMessage(path_).c_str());
        else
            SetError(error, 168, path_.c_str());
        return false;
    }
    // Only the size and time decide here; the device and inode are not compared.
    if (document_ && size == file_size_ && time == write_time_) return true;
    ReleaseDocument();
    file_size_ = 0;
    write_time_ = 0;

    std::u16string ext = gExtensionOfPath(path_);
    if (ext.empty()) {
        SetError(error, 115, u"");
        return false;
    }
    // Managers and their types are tried in order; the first extension that matches decides, and a
    // failure there ends the search.
    for (IComQDocManager* manager : managers) {
        const DOC_TYPE* types = manager ? manager->GetDocumentTypes() : nullptr;
        for (const DOC_TYPE* type = types; type && !IsEndOfDocTypes(*type); ++type) {
            if (!EqualsNoCase(type->extension, ext)) continue;
            CComObject* created = nullptr;
            // A nonzero result or a null object is error 116; any object returned is released.
            if (manager->CreateDocument(type->extension, &created) != 0 || !created) {
                if (created) created->Release();
                SetError(error, 116, ext.c_str());
                return false;
            }
            // An object that is not a CComQDocument leaves this null, which is treated as failure
            // 117.
            CComQDocument* document = created->IsKindOf(CComQDocument::ClassName())
                                          ? static_cast<CComQDocument*>(created)
                                          : nullptr;
            int failure = 0;
            // Checked in order: 117 no document or data, 118 no viewer, 150 load failed. Only 150
            // names the path and may add where the load failed.
            if (!document || !document->GetDocData(nullptr)) failure = 117;
            else if (!document->HasViewer()) failure = 118;
            else if (!document->LoadDocument(path_.c_str())) failure = 150;
            if (failure) {
                // which way the file is not a document of its type, and where
                std::u16string why;
                CComObject* data = failure == 150 ? document->GetDocData(nullptr) : nullptr;
                if (data && data->IsKindOf(CComDocData::ClassName()))
                    why = gDescribeLoadFailure(path_.c_str(), *static_cast<CComDocData*>(data), type->display_name);
                // Releasing `created` also releases `document`, since both point to one object.
                created->Release();
                SetError(error, failure, failure == 150 ? path_.c_str() : ext.c_str());
                if (!why.empty()) error.AppendText((u": " + why).c_str());
                return false;
            }
            // Keeps the reference the manager made. The stamp comes from the stat taken before
            // loading.
            document_ = document;
            file_size_ = size;
            write_time_ = time;
            file_id_ = id;
            return true;
        }
    }
    // No manager offered a type for this extension.
    SetError(error, 115, ext.c_str());
    return false;
}

// ---------------------------------------------------------------------------
// CQinComDocTable

int64_t CQinComDocTable::Now() const {
    // A tick source that is set replaces the steady clock; both give milliseconds.
    if (ticks_) return ticks_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

CQinComDoc* CQinComDocTable::Find(const std::u16string& path) const {
    // The hash ignores case but the path compare is exact, so paths that differ only in case are
    // separate entries.
    uint32_t hash = CQinComDoc::HashPath(path);
    for (CQinComDoc* doc : docs_)
        if (doc->GetPathHash() == hash && doc->GetPath() == path) return doc;
    return nullptr;
}

const std::vector<IComQDocManager*>& CQinComDocTable::Managers() const {
    static const std::vector<IComQDocManager*> kNoManagers;
    return managers_ ? *managers_ : kNoManagers;
}

// With the document gone the view check in Refresh no longer applies, so the file is always read
// again; errors are dropped.
void CQinComDocTable::DiscardChanges(CQinComDoc* doc) {
    if (!doc) return;
    doc->ForgetDocument();
    CMemBuffer ignored;
    doc->Refresh(Managers(), ignored);
}

// Uses the entry already at `to_path`, or lists a new one. The document gets an extra reference
// because `from` still holds its own until DiscardChanges. With `renamed` the stamp moves along;
// otherwise the file at `to_path` is stamped now. The result carries a reference for the caller.
CQinComDoc* CQinComDocTable::MoveDocument(CQinComDoc* from, const std::u16string& to_path, bool renamed) {
    if (!from || to_path.empty() || to_path == from->GetPath()) return nullptr;
    CQinComDoc* to = Find(to_path);
    if (!to) {
        to = new CQinComDoc(to_path);
        docs_.push_back(to);
    }
    CComQDocument* document = from->GetDocument();
    if (document) document->AddRef();
    to->TakeDocument(document, renamed ? from : nullptr);
    DiscardChanges(from);
    to->AddRef();
    return to;
}

void CQinComDocTable::FollowRenamedFiles(const std::vector<std::pair<CQinComDoc*, std::u16string>>& moves) {
    // Moves with a null entry, an empty target or an unchanged path are left out.
    std::vector<std::pair<CQinComDoc*, std::u16string>> made;
    for (const auto& move : moves)
        if (move.first && !move.second.empty() && move.second != move.first->GetPath()) made.push_back(move);
    const auto moving = [&](const CQinComDoc* doc) {
        return std::any_of(made.begin(), made.end(), [&](const auto& move) { return move.first == doc; });
    };
    // An entry that stays where another's file went and that a window shows
    // keeps its place: that move is not made (nor one onto its path).
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (size_t i = made.size(); i-- > 0;) {
            const CQinComDoc* there = Find(made[i].second);
            if (!there || moving(there) || there->GetViewCount() == 0) continue;
            made.erase(made.begin() + ptrdiff_t(i));
            dropped = true;
        }
    }
    // Any other entry that stays there holds a document of the file that was
    // there: it leaves the table.
    for (size_t i = docs_.size(); i-- > 0;) {
        CQinComDoc* doc = docs_[i];
        if (moving(doc) || std::none_of(made.begin(), made.end(),
                                        [&](const auto& move) { return move.second == doc->GetPath(); }))
            continue;
        docs_.erase(docs_.begin() + ptrdiff_t(i));
        doc->Release();
    }
    // Paths change only after every conflict is settled.
    for (const auto& [doc, path] : made) doc->FollowFileTo(path);
}

// An empty or unresolvable path gives null with no error text. A new entry that fails to load is
// released and never listed. A success returns with a reference for the caller.
CQinComDoc* CQinComDocTable::FindOrOpen(const char16_t* path, CMemBuffer& error) {
    error.Free();
    if (!path || !path[0]) return nullptr;
    std::u16string full = gMakeAbsoluteSolutionPath(path);
    if (full.empty()) return nullptr;
    const std::vector<IComQDocManager*>& managers = Managers();
    if (CQinComDoc* doc = Find(full)) {
        if (!doc->Refresh(managers, error)) return nullptr;
        doc->AddRef();
        return doc;
    }
    auto* doc = new CQinComDoc(full);
    if (!doc->Refresh(managers, error)) {
        doc->Release();
        return nullptr;
    }
    doc->AddRef();
    docs_.push_back(doc);
    return doc;
}

// Runs at most once per kPurgeIntervalMs. A count of 1 means only the table's own reference is
// left.
void CQinComDocTable::Purge() {
    int64_t now = Now();
    if (now < next_purge_) return;
    next_purge_ = now + kPurgeIntervalMs;
    for (size_t i = docs_.size(); i-- > 0;) {
        if (docs_[i]->RefCount() == 1) {
            CQinComDoc* doc = docs_[i];
            docs_.erase(docs_.begin() + ptrdiff_t(i));
            doc->Release();
        }
    }
}

// Swaps the list out first, so the table is already empty while entries are released.
void CQinComDocTable::ReleaseAll() {
    std::vector<CQinComDoc*> docs;
    docs.swap(docs_);
    for (CQinComDoc* doc : docs) doc->Release();
}

// Matches either the entry itself or its document; the text returned belongs to the entry's path.
const char16_t* CQinComDocTable::GetOpenDocumentPath(void* object) {
    if (!object) return nullptr;
    for (CQinComDoc* doc : docs_) {
        if (static_cast<void*>(doc) == object) return doc->GetPath().c_str();
        if (doc->GetDocument() && static_cast<void*>(doc->GetDocument()) == object) return doc->GetPath().c_str();
    }
    return nullptr;
}
