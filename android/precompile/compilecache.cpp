// The compile cache's run state, document stamps and names, and the paths of
// object files.
#include "android/precompile/compilecache.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "platform/cpus.h"
#include "platform/fileio.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

// Two independent 64-bit hashes over everything that decides whether a
// cached document may be reused.
class CSignature {
public:
    // Feeds each byte into both states by different rules: a_ by xor then multiply, b_ by adding
    // the byte plus one, multiplying and folding high bits down. Two signatures are equal only
    // when both states agree.
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            a_ = (a_ ^ p[i]) * 0x100000001B3ull;
            b_ = (b_ + p[i] + 1) * 0x9E3779B97F4A7C15ull;
            b_ ^= b_ >> 29;
        }
    }
    // Every integer is widened to 64 bits before hashing, so an int field and an int64_t field of
    // the same value sign alike.
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // Length first, so that neighbouring texts cannot run into each other.
    void Text(const char16_t* t) {
        // The length counts UTF-16 units, so twice that many bytes are hashed, without the
        // terminator.
        size_t n = gTextLen(t);
        Int(int64_t(n));
        Bytes(t, n * 2);
    }
    void Name(const BUILTIN_NAME& name) { Text(name.name); }
    // Copies both states out without resetting them; more input after this extends the same
    // sequence.
    void Finish(uint64_t out[2]) const {
        out[0] = a_;
        out[1] = b_;
    }

private:
    uint64_t a_ = 0xCBF29CE484222325ull;
    uint64_t b_ = 0x84222325CBF29CE4ull;
};

// Signs each attribute descriptor up to the one with id 0, and a null list as empty. Only whether
// a validator exists is signed, not which one it is.
void SignProjectData(const PREPROCESS_REQUEST& request, CSignature& sign) {
    int64_t count = 0;
    for (const ATTR_DESCRIPTOR* d = request.attribute_descriptors; d && d->id != 0; ++d) {
        sign.Int(d->id);
        sign.Name(d->name);
        sign.Int(d->flags);
        sign.Int(d->value_kind);
        sign.Text(d->class_type_name);
        sign.Text(d->choice_list);
        sign.Int(d->element_type);
        sign.Int(d->name_list_index);
        sign.Int(d->validator ? 1 : 0);
        ++count;
    }
    // The count closes the descriptor list, so a missing trailing descriptor cannot be mistaken
    // for what follows.
    sign.Int(count);
    // The declared class count is signed even when builtin_classes is null, in which case no names
    // follow.
    sign.Int(request.builtin_class_count);
    for (int64_t i = 0; request.builtin_classes && i < request.builtin_class_count; ++i)
        sign.Name(request.builtin_classes[i]);
}

// The run's documents as loaded: their cache names and the qualified names
// of their root classes, in list order.
void SignDocuments(const CCompilePreprocessor& context, CSignature& sign) {
    CPrgDocList* documents = context.documents;
    int64_t count = documents ? documents->GetCount() : 0;
    sign.Int(count);
    CMemBuffer name;
    for (int64_t d = 0; d < count; ++d) {
        const PRG_DOC_ENTRY* entry = documents->GetAt(d);
        // Every listed document is signed by its cache name, loaded or not; only loaded ones add
        // their classes.
        sign.Text(gMakeCacheDocumentName(context, entry->GetPath(), name));
        if (!entry->doc) continue;
        const CPrgElement* package = entry->doc->GetPackageElement();
        const CPrgElementGroup& root = entry->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            const CPrgElement* element = root.GetElementAt(i);
            // Only root elements of type PRG_CLASS count. Each is signed with the document's
            // package text, or an empty text without a package, so moving a class to another
            // package changes the signature.
            if (element->GetType() != PRG_CLASS) continue;
            sign.Text(package ? package->GetText() : u"");
            sign.Text(element->GetText());
        }
        // -1 closes each document's classes, so a class cannot seem to belong to the next
        // document.
        sign.Int(-1);
    }
}

// True only for a segment of exactly "." or ".."; "..." or ".a" count as plain names.
bool IsDotSegment(const char16_t* begin, const char16_t* end) {
    return (end - begin == 1 && begin[0] == u'.') || (end - begin == 2 && begin[0] == u'.' && begin[1] == u'.');
}

// Each folder between the object folder and the file: absent (made when
// asked), or a real folder, never a symbolic link.
bool CheckFoldersOnTheWay(const std::u16string& path, size_t folder_end, bool create) {
    // Starts after the object folder's slash, so that folder itself is never checked. For
    // "/obj/a/b.qobj" with folder_end 5, the slash at 6 is found and "/obj/a" is checked; the file
    // itself is not.
    for (size_t at = path.find(u'/', folder_end); at != std::u16string::npos; at = path.find(u'/', at + 1)) {
        std::string native = gNativePath(path.substr(0, at));
        struct stat st;
        // lstat does not follow a link, so a link to a folder is seen as a link and rejected.
        if (lstat(native.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return false;
        } else if (create && !gCreateDirectoryPath(path.substr(0, at).c_str())) {
            return false;
        }
    }
    return true;
}

}  // namespace

// --- run state ---

CRc4SharedKeystream* CCompileCacheRun::CWriter::GetDocumentKeystream() {
    // The attempt is made once per writer; a failure is remembered, so later calls return null
    // without asking for random bytes again.
    if (!document_keys_tried_) {
        document_keys_tried_ = true;
        RC4_STATE state;
        if (gRc4NewRandomState(&state)) document_keys_ = std::make_unique<CRc4SharedKeystream>(state);
    }
    return document_keys_.get();
}

// Stamps are taken as the documents are listed now, before any pass changes them. Entries without
// a loaded document get no record, so GetStamp returns false for them.
CCompileCacheRun::CCompileCacheRun(CCompilePreprocessor& context) {
    CPrgDocList* documents = context.documents;
    for (int64_t d = 0; documents && d < documents->GetCount(); ++d) {
        const PRG_DOC_ENTRY* entry = documents->GetAt(d);
        if (entry->doc) docs_[entry->doc].stamp = gMakeDocStamp(*entry);
    }
    const PREPROCESS_REQUEST& request = context.request;
    CSignature sign;
    // Every input below goes through the same two hashes in this order, so changing any of them,
    // or their order, changes the signature.
    sign.Int(kCompilerCacheVersion);
    sign.Int(request.debug_build ? 1 : 0);
    sign.Text(request.start_class_name);
    sign.Text(request.project_type_id);
    SignProjectData(request, sign);
    // The ascii name source is signed only when non-empty, so a null and an empty source sign
    // alike.
    if (request.ascii_name_source && request.ascii_name_source[0]) sign.Text(request.ascii_name_source);
    SignDocuments(context, sign);
    sign.Finish(signature_);
}

bool CCompileCacheRun::GetStamp(const CPrgDocData* doc, PRG_DOC_STAMP& stamp) const {
    auto found = docs_.find(doc);
    if (found == docs_.end()) return false;
    stamp = found->second.stamp;
    return true;
}

// A document not recorded by the constructor reads as 0.
int64_t CCompileCacheRun::GetLoopVariables(const CPrgDocData* doc) const {
    auto found = docs_.find(doc);
    return found == docs_.end() ? 0 : found->second.loop_variables;
}

// A document not recorded by the constructor is ignored, so a later GetLoopVariables still returns
// 0 for it.
void CCompileCacheRun::SetLoopVariables(const CPrgDocData* doc, int64_t count) {
    auto found = docs_.find(doc);
    if (found != docs_.end()) found->second.loop_variables = count;
}

// Ignores an unknown from, a null to and self-references. The linear scan keeps each target once,
// in first-added order. docs_ gains entries only in the constructor, so this lookup never reshapes
// the map, and calls for different from documents write different vectors.
void CCompileCacheRun::AddDependency(const CPrgDocData* from, const CPrgDocData* to) {
    auto found = docs_.find(from);
    if (found == docs_.end() || !to || to == from) return;
    std::vector<const CPrgDocData*>& list = found->second.dependencies;
    for (const CPrgDocData* d : list)
        if (d == to) return;
    list.push_back(to);
}

// Points into the map entry, so it stays valid while the run lives; null for an unknown document.
const std::vector<const CPrgDocData*>* CCompileCacheRun::GetDependencies(const CPrgDocData* doc) const {
    auto found = docs_.find(doc);
    return found == docs_.end() ? nullptr : &found->second.dependencies;
}

// Does nothing without a cache run or when either element is null. Two elements of one document
// add nothing, since AddDependency drops self-references.
void gRecordCacheDependency(CCompilePreprocessor& context, const CPrgElement* from, const CPrgElement* to) {
    if (context.compile_cache && from && to)
        context.compile_cache->AddDependency(from->GetDocument(), to->GetDocument());
}

namespace {

// The run's classes by name: for each name, the list indexes of the
// documents that hold a root class of that name.
using ClassDocuments = std::unordered_map<std::u16string_view, std::vector<int64_t>>;

// The documents a document names, each once: a mark per document of the
// list and the marked ones.
struct NamedDocuments {
    std::vector<char> marked;
    std::vector<int64_t> list;
    // marked must already hold one slot per listed document; the mark keeps list free of repeats
    // until the caller clears both.
    void Mark(int64_t d) {
        if (marked[size_t(d)]) return;
        marked[size_t(d)] = 1;
        list.push_back(d);
    }
};

// Notes the documents whose classes a text names: every longest run of name
// characters, which is how the checks read a name out of any text.
void NoteNamesIn(const char16_t* text, const ClassDocuments& classes, NamedDocuments& named) {
    if (!text) return;
    for (const char16_t* p = text; *p;) {
        if (!gIsNameCharW(*p)) {
            ++p;
            continue;
        }
        const char16_t* begin = p;
        while (*p && gIsNameCharW(*p)) ++p;
        // Each run is looked up whole: with classes "Foo" and "Bar", the text "Foo.Bar(x)" marks
        // both holders, while "FooBar" marks neither.
        auto found = classes.find(std::u16string_view(begin, size_t(p - begin)));
        if (found == classes.end()) continue;
        for (int64_t d : found->second) named.Mark(d);
    }
}

// Only the element's own texts and each attribute's name and value are read; the caller walks the
// child groups.
void NoteNamesOf(const CPrgElement& element, const ClassDocuments& classes, NamedDocuments& named) {
    NoteNamesIn(element.GetText(), classes, named);
    NoteNamesIn(element.GetTypeText(), classes, named);
    NoteNamesIn(element.GetRemarkText(), classes, named);
    NoteNamesIn(element.GetCommentText(), classes, named);
    for (int64_t a = 0; a < element.GetAttributeCount(); ++a) {
        const PRG_ELEMENT_ATTR* attribute = element.GetAttributeAt(a);
        NoteNamesIn(attribute->GetName(), classes, named);
        NoteNamesIn(attribute->GetValue(), classes, named);
    }
}

// Below this many documents the names are scanned one document after
// another; else side by side.
constexpr int64_t kSideBySideNameScans = 16;

}  // namespace

void gRecordNamedDependencies(CCompilePreprocessor& context) {
    CPrgDocList* documents = context.documents;
    CCompileCacheRun* run = context.compile_cache;
    if (!documents || !run) return;
    const int64_t count = documents->GetCount();
    // A restored document keeps the dependencies its object file lists:
    // only the documents checked anew are scanned.
    auto scanned = [documents](int64_t d) {
        const CPrgDocData* doc = documents->GetAt(d)->doc;
        // Scanned means loaded and without PRG_DOC_EXCLUDED in the flag word.
        return doc && !(doc->GetFlagWord() & PRG_DOC_EXCLUDED);
    };
    int64_t to_scan = 0;
    for (int64_t d = 0; d < count; ++d) to_scan += scanned(d) ? 1 : 0;
    if (to_scan == 0) return;
    ClassDocuments classes;
    // Classes are gathered from every loaded document, scanned or not, since a document checked
    // anew may name a class held by a restored one.
    for (int64_t d = 0; d < count; ++d) {
        const CPrgDocData* doc = documents->GetAt(d)->doc;
        if (!doc) continue;
        const CPrgElementGroup& root = doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            const CPrgElement* element = root.GetElementAt(i);
            // Nameless classes are skipped. Documents are visited in order, so comparing with the
            // last holder keeps each list free of repeats; a name held by two documents makes both
            // dependencies of whoever names it.
            if (element->GetType() != PRG_CLASS || !element->GetText()[0]) continue;
            std::vector<int64_t>& holders = classes[std::u16string_view(element->GetText())];
            if (holders.empty() || holders.back() != d) holders.push_back(d);
        }
    }
    // With no class names, no dependency can be found.
    if (classes.empty()) return;
    // Documents are scanned side by side where many, each worker with its
    // own scratch; each document's list is only touched by its worker.
    const size_t workers = to_scan >= kSideBySideNameScans ? kBuildStepWorkers : 1;
    struct Scratch {
        NamedDocuments named;
        std::vector<const CPrgElementGroup*> groups;
    };
    std::vector<Scratch> scratch(workers);
    // Each worker's marks are sized for the whole list, since Mark indexes by list position, not
    // by worker.
    for (Scratch& s : scratch) s.named.marked.assign(size_t(count), 0);
    gForEachSideBySide(size_t(count), workers, [&](size_t index, size_t worker) {
        const int64_t d = int64_t(index);
        if (!scanned(d)) return;
        const CPrgDocData* doc = documents->GetAt(d)->doc;
        NamedDocuments& named = scratch[worker].named;
        std::vector<const CPrgElementGroup*>& groups = scratch[worker].groups;
        // The root group seeds an explicit stack, so deep nesting costs heap rather than call
        // depth. Groups 0 and 1 are pushed in any order, since only the set of named documents is
        // kept.
        groups.assign(1, &doc->GetRootGroup());
        while (!groups.empty()) {
            const CPrgElementGroup* group = groups.back();
            groups.pop_back();
            for (int64_t i = 0; i < group->GetCount(); ++i) {
                const CPrgElement* element = group->GetElementAt(i);
                NoteNamesOf(*element, classes, named);
                for (int g = 0; g < 2; ++g)
                    if (const CPrgElementGroup* below = element->GetChildGroup(g)) groups.push_back(below);
            }
        }
        // In list order, so that the object file is the same whichever run
        // writes it.
        std::sort(named.list.begin(), named.list.end());
        // Clearing each mark as it is read leaves the worker's marks all zero for its next
        // document. A document naming its own class gets no dependency on itself.
        for (int64_t other : named.list) {
            named.marked[size_t(other)] = 0;
            if (other != d) run->AddDependency(doc, documents->GetAt(other)->doc);
        }
        named.list.clear();
    });
}

// --- stamps, names, paths ---

PRG_DOC_STAMP gMakeDocStamp(const PRG_DOC_ENTRY& entry) {
    // Element count and next id are known only for a loaded document; an unloaded one keeps zeros
    // there, so its stamp rests on file size and write time alone.
    PRG_DOC_STAMP stamp;
    if (entry.doc) {
        stamp.element_count = uint32_t(entry.doc->GetIdMapCount());
        stamp.next_id = uint64_t(entry.doc->GetNextId());
    }
    stamp.file_size = entry.file_size;
    // The high half is shifted up 32 bits and the low half or'ed in.
    stamp.write_time = uint64_t(entry.time_low) | (uint64_t(entry.time_high) << 32);
    return stamp;
}

const char16_t* gMakeCacheDocumentName(const CCompilePreprocessor& context, const char16_t* path, CMemBuffer& out) {
    return gMakeDebugDocumentName(context.request.project_folder, path, out);
}

bool gBuildObjectFilePath(const CCompilePreprocessor& context, const PRG_DOC_ENTRY& entry, CMemBuffer& out,
                          bool create_folders) {
    // out is emptied first, so every false return leaves it empty.
    out.Free();
    const char16_t* path = entry.GetPath();
    if (!*path) return false;
    CMemBuffer name;
    gMakeCacheDocumentName(context, path, name);
    const char16_t* rest = name.GetText();
    const char16_t* folder = context.request.object_folder;
    // A leading '*' marks a document inside the project folder: the rest is its relative path
    // under the object folder. Otherwise only the file name after the path's last separator is
    // kept, under the library object folder.
    if (rest[0] == u'*') {
        ++rest;
    } else {
        folder = context.request.library_object_folder;
        for (const char16_t* p = path; *p; ++p)
            if (gIsPathSeparator(*p)) rest = p + 1;
    }
    // Fails when the chosen folder is unset or empty, or the rest is empty, as for a path ending
    // in a separator.
    if (!folder || !*folder || !*rest) return false;
    // Every segment of the rest must be a plain name.
    for (const char16_t* begin = rest;;) {
        const char16_t* end = begin;
        while (*end && !gIsPathSeparator(*end)) ++end;
        if (end == begin || IsDotSegment(begin, end)) return false;
        if (!*end) break;
        begin = end + 1;
    }
    std::u16string full(folder);  // native
    // The folder is known to be non-empty here, so back() has an element.
    if (full.back() != u'/') full.push_back(u'/');
    // folder_end indexes that trailing slash: for folder "/obj" full is "/obj/" and folder_end is
    // 4.
    const size_t folder_end = full.size() - 1;
    // Backslashes become slashes: rest "src\a" gives "/obj/src/a.qobj".
    for (const char16_t* p = rest; *p; ++p) full.push_back(*p == u'\\' ? u'/' : *p);
    full += kObjectFileExtension;
    // The object folder is made whole, up to but not including its slash, before the folders below
    // it are checked; it is not itself checked for links.
    if (create_folders && !gCreateDirectoryPath(full.substr(0, folder_end).c_str())) return false;
    if (!CheckFoldersOnTheWay(full, folder_end + 1, create_folders)) return false;
    out.SetText(full.c_str());
    return true;
}
