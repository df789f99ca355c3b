#include "ide/core/solution/qincomdoc.h"

#include <sys/stat.h>

#include <cerrno>

#include <chrono>

#include "ide/core/messagetable.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fileio.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"

namespace {

void SetError(CMemBuffer& error, int number, const char16_t* arg) {
    error.SetText(gFormatIdeMessage(number, arg ? arg : u"").c_str());
}

bool EqualsNoCase(const char16_t* a, const std::u16string& b) {
    return a && gTextLen(a) == b.size() && gTextNICmp(a, b.c_str(), b.size()) == 0;
}

bool IsEndOfDocTypes(const DOC_TYPE& type) {
    auto empty = [](const char16_t* t) { return !t || !t[0]; };
    return empty(type.id) && empty(type.version) && empty(type.category) && empty(type.extension);
}

}  // namespace

// ---------------------------------------------------------------------------
// CQinComDoc

CQinComDoc::CQinComDoc(const std::u16string& path) : path_(path), path_hash_(HashPath(path)) {}

CQinComDoc::~CQinComDoc() { ReleaseDocument(); }

uint32_t CQinComDoc::HashPath(const std::u16string& path) {
    uint32_t h = 0;
    for (char16_t c : path) h = h * 5 + uint32_t(gAsciiUpper(c));
    return (h | 1) & 0x7FFFFFFF;
}

void CQinComDoc::ReleaseDocument() {
    if (document_) document_->Release();
    document_ = nullptr;
}

void CQinComDoc::ForgetDocument() {
    ReleaseDocument();
    file_size_ = 0;
    write_time_ = 0;
}

namespace {

// A file's size (as the stamp keeps it) and last write time in nanoseconds;
// false for a missing file and for anything that is not a regular file (a
// folder, a FIFO, a device, a socket), which is never opened: opening a
// FIFO would wait for a writer. `other` tells the second case.
bool StatFile(const std::u16string& path, uint32_t& size, int64_t& time, bool* other = nullptr) {
    struct stat st;
    if (other) *other = false;
    if (stat(gNativePath(path).c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        if (other) *other = true;
        return false;
    }
    size = uint32_t(uint64_t(st.st_size));
    time = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace

std::u16string gNotRegularFileMessage(const std::u16string& path) {
    uint32_t size = 0;
    int64_t time = 0;
    bool not_regular = false;
    if (StatFile(path, size, time, &not_regular) || !not_regular) return std::u16string();
    return gFormatIdeMessage(156, path.c_str()) + u": " + kNotRegularFileReason;
}

bool CQinComDoc::StampFile() { return StatFile(path_, file_size_, write_time_); }

bool CQinComDoc::FileChangedSinceRead() const {
    if (!document_ || (file_size_ == 0 && write_time_ == 0)) return false;
    uint32_t size;
    int64_t time;
    if (!StatFile(path_, size, time)) return false;
    return size != file_size_ || time != write_time_;
}

bool CQinComDoc::FileGoneSinceRead() const {
    if (!document_ || (file_size_ == 0 && write_time_ == 0)) return false;
    struct stat st;
    return lstat(gNativePath(path_).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void CQinComDoc::TakeDocument(CComQDocument* document, const CQinComDoc* stamped_from) {
    const uint32_t size = stamped_from ? stamped_from->file_size_ : 0;
    const int64_t time = stamped_from ? stamped_from->write_time_ : 0;
    ForgetDocument();
    document_ = document;
    if (!document_) return;
    if (stamped_from) {
        file_size_ = size;
        write_time_ = time;
    } else if (!StampFile()) {
        file_size_ = 0;
        write_time_ = 0;
    }
}

bool CQinComDoc::Refresh(const std::vector<IComQDocManager*>& managers, CMemBuffer& error) {
    error.Free();
    if (view_count_ > 0 && document_) return true;

    uint32_t size;
    int64_t time;
    bool not_regular = false;
    if (!StatFile(path_, size, time, &not_regular)) {
        ReleaseDocument();
        file_size_ = 0;
        write_time_ = 0;
        if (not_regular)
            error.SetText(gNotRegularFileMessage(path_).c_str());
        else
            SetError(error, 168, path_.c_str());
        return false;
    }
    if (document_ && size == file_size_ && time == write_time_) return true;
    ReleaseDocument();
    file_size_ = 0;
    write_time_ = 0;

    std::u16string ext = gExtensionOfPath(path_);
    if (ext.empty()) {
        SetError(error, 115, u"");
        return false;
    }
    for (IComQDocManager* manager : managers) {
        const DOC_TYPE* types = manager ? manager->GetDocumentTypes() : nullptr;
        for (const DOC_TYPE* type = types; type && !IsEndOfDocTypes(*type); ++type) {
            if (!EqualsNoCase(type->extension, ext)) continue;
            CComObject* created = nullptr;
            if (manager->CreateDocument(type->extension, &created) != 0 || !created) {
                if (created) created->Release();
                SetError(error, 116, ext.c_str());
                return false;
            }
            CComQDocument* document = created->IsKindOf(CComQDocument::ClassName())
                                          ? static_cast<CComQDocument*>(created)
                                          : nullptr;
            int failure = 0;
            if (!document || !document->GetDocData(nullptr)) failure = 117;
            else if (!document->HasViewer()) failure = 118;
            else if (!document->LoadDocument(path_.c_str())) failure = 150;
            if (failure) {
                // which way the file is not a document of its type, and where
                std::u16string why;
                CComObject* data = failure == 150 ? document->GetDocData(nullptr) : nullptr;
                if (data && data->IsKindOf(CComDocData::ClassName()))
                    why = gDescribeLoadFailure(path_.c_str(), *static_cast<CComDocData*>(data), type->display_name);
                created->Release();
                SetError(error, failure, failure == 150 ? path_.c_str() : ext.c_str());
                if (!why.empty()) error.AppendText((u": " + why).c_str());
                return false;
            }
            document_ = document;
            file_size_ = size;
            write_time_ = time;
            return true;
        }
    }
    SetError(error, 115, ext.c_str());
    return false;
}

// ---------------------------------------------------------------------------
// CQinComDocTable

int64_t CQinComDocTable::Now() const {
    if (ticks_) return ticks_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

CQinComDoc* CQinComDocTable::Find(const std::u16string& path) const {
    uint32_t hash = CQinComDoc::HashPath(path);
    for (CQinComDoc* doc : docs_)
        if (doc->GetPathHash() == hash && doc->GetPath() == path) return doc;
    return nullptr;
}

const std::vector<IComQDocManager*>& CQinComDocTable::Managers() const {
    static const std::vector<IComQDocManager*> kNoManagers;
    return managers_ ? *managers_ : kNoManagers;
}

void CQinComDocTable::DiscardChanges(CQinComDoc* doc) {
    if (!doc) return;
    doc->ForgetDocument();
    CMemBuffer ignored;
    doc->Refresh(Managers(), ignored);
}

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

void CQinComDocTable::ReleaseAll() {
    std::vector<CQinComDoc*> docs;
    docs.swap(docs_);
    for (CQinComDoc* doc : docs) doc->Release();
}

const char16_t* CQinComDocTable::GetOpenDocumentPath(void* object) {
    if (!object) return nullptr;
    for (CQinComDoc* doc : docs_) {
        if (static_cast<void*>(doc) == object) return doc->GetPath().c_str();
        if (doc->GetDocument() && static_cast<void*>(doc->GetDocument()) == object) return doc->GetPath().c_str();
    }
    return nullptr;
}
