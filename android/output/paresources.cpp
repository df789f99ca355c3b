// Resource files of the generated project: values of resource-typed
// constants and attributes, the copies of the files they name (with their
// qualified alternatives), external jars and native libraries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "android/output/paoutputgen.h"
#include "android/messages/pamessages.h"
#include "android/names/panames.h"
#include "android/designer/androidqualifier.h"
#include "foundation/namecheck.h"
#include "foundation/pathutil.h"
#include "platform/fileio.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Compares without regard to case by folding only ASCII A–Z to lowercase (adding 32), so "JAR"
// equals "jar", while every other character must match exactly; strings of different length fail
// at once.
bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Returns the text after the last path separator: "res/drawable/icon.png" gives "icon.png", a path
// without a separator comes back whole, and a path ending with a separator gives "".
std::u16string FileNamePart(const std::u16string& path) {
    size_t at = path.size();
    while (at > 0 && !gIsPathSeparator(path[at - 1])) --at;
    return path.substr(at);
}

// Keeps everything up to and including the last separator, so FolderPart(p) + FileNamePart(p)
// equals p; a bare name gives "".
std::u16string FolderPart(const std::u16string& path) {
    size_t at = path.size();
    while (at > 0 && !gIsPathSeparator(path[at - 1])) --at;
    return path.substr(0, at);
}

// Name of the last folder of a folder path ending with a separator.
std::u16string LastFolderName(const std::u16string& folder) {
    // Trailing separators are stripped first, since FileNamePart of "a/b/" would be empty; "a/b/"
    // yields "b".
    std::u16string f = folder;
    while (!f.empty() && gIsPathSeparator(f.back())) f.pop_back();
    return FileNamePart(f);
}

// Copies a file without ever replacing one: 0 copied, 1 source missing,
// 2 target exists, 3 another failure (its errno value in `error`), 4 the
// target's folder is missing.
int CopyExclusive(const std::u16string& source, const std::u16string& target, int& error) {
    error = 0;
    const int in = open(gNativePath(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = errno;
        return error == ENOENT ? 1 : 3;
    }
    struct stat st;
    // Only regular files are copied; a folder is refused with EISDIR and result 3.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : errno ? errno : EINVAL;
        close(in);
        return 3;
    }
    const std::string native_target = gNativePath(target);
    // O_CREAT with O_EXCL makes the open fail with EEXIST if anything already stands at the target
    // (result 2), and O_NOFOLLOW refuses a symbolic link as the last component; when
    // gClearLinksOnWritePath returns false the open is skipped and the errno left at that point
    // picks the result.
    const int out = gClearLinksOnWritePath(native_target)
                        ? open(native_target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644)
                        : -1;
    if (out < 0) {
        error = errno;
        close(in);
        // The source is already open here, so ENOENT means a folder on the target path is missing,
        // which CopyFileChecked answers by creating the folders and retrying.
        return error == EEXIST ? 2 : (error == ENOENT ? 4 : 3);
    }
    char buffer[65536];
    bool ok = true;
    // Copies in 64 KiB chunks until read returns 0 at end of file; a read interrupted by a signal
    // is retried.
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false, error = errno;
            break;
        }
        // Handles short writes by advancing `done`; a write of zero bytes is taken as ENOSPC, so
        // the loop cannot spin without progress.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false, error = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    // close can report a delayed write error, so it counts only when no earlier error was
    // recorded.
    if (close(out) != 0 && ok) ok = false, error = errno;
    // A partly written target is removed, so a later copy does not meet it as an existing file and
    // fail with result 2.
    if (!ok) unlink(native_target.c_str());
    return ok ? 0 : 3;
}

bool HasExtensionNoCase(const std::u16string& ext, const char16_t* wanted) { return EqualNoCase(ext, wanted); }

}  // namespace

// Builds "R.<folder>.<name>" with ASCII capitals of the name lowered, e.g. folder "drawable" and
// name "Icon" give "R.drawable.icon". The "<app_package_>." prefix is added only when the element
// sits in a package other than app_package_element_ and app_package_ is set.
std::u16string CPAOutputGenerator::MakeResourceReference(const CPrgElement* element, const char16_t* folder,
                                                         const char16_t* name) const {
    std::u16string out;
    const CPrgElement* package = element ? element->GetPackageElement() : nullptr;
    if (package && app_package_element_ && package != app_package_element_ && !app_package_.empty())
        out = app_package_ + u".";
    out += u"R.";
    out += folder;
    out += u'.';
    for (const char16_t* p = name; p && *p; ++p) out += (*p >= u'A' && *p <= u'Z') ? char16_t(*p + 32) : *p;
    return out;
}

// A relative name resolves against the folder of the document holding the element; with no
// element, no document list, or a document not in the list, project_ is the base. Null input or a
// failed combine gives "", which callers treat as not found.
std::u16string CPAOutputGenerator::ResolveElementPath(const CPrgElement* element, const char16_t* file) const {
    if (!file) return u"";
    std::u16string base = project_;
    if (element && input_.documents) {
        const int64_t index = input_.documents->IndexOf(element->GetDocument());
        if (index >= 0) base = FolderPart(input_.documents->GetAt(index)->GetPath());
    }
    CMemBuffer out;
    return gCombineNativePath(base.c_str(), file, true, out) ? std::u16string(out.GetText()) : std::u16string();
}

// Creates the target folders only on demand: result 4 builds the whole folder path and copies once
// more. Each failure is reported against the element and gives false, including a target that
// already exists, since CopyExclusive never replaces a file.
bool CPAOutputGenerator::CopyFileChecked(CPrgElement* element, const char16_t* display_name,
                                         const std::u16string& source, const std::u16string& target_folder,
                                         const std::u16string& target_name) {
    const std::u16string target = target_folder + target_name;
    NoteRead(PA_READ_FILE, source);
    int error = 0;
    int result = CopyExclusive(source, target, error);
    if (result == 4) {
        if (!gCreateDirectoryPath(target_folder.c_str())) {
            ReportWithReason(element, 84, errno, target_folder.c_str());
            return false;
        }
        result = CopyExclusive(source, target, error);
    }
    switch (result) {
        case 0: return true;
        case 1: Report(element, 78, display_name, source.c_str()); return false;
        case 2: Report(element, 94, source.c_str(), target.c_str()); return false;
        default: ReportWithReason(element, 95, error, source.c_str(), target.c_str()); return false;
    }
}

// A value starting with '@' names a resource directly and must pass gIsValidName after the '@';
// any other value is a file path, allowed only for kinds up to kLastFileResourceKind and imported
// by CollectResources, which supplies the name. Both outputs are optional: `reference` gets the R
// form, `at_form` the "@folder/name" form such as "@drawable/icon".
bool CPAOutputGenerator::PrepareResourceValue(CPrgElement* element, const char16_t* display_name,
                                              const char16_t* value, int32_t kind, std::u16string* reference,
                                              std::u16string* at_form) {
    const char16_t* folder = gResourceFolderOfKind(kind);
    if (!folder) return false;
    if (!display_name) display_name = gGetBuildMessageText(element ? 3 : 1);
    // A null value is handled as empty; an empty value reaches CollectResources, which returns
    // false without a report.
    if (!value) value = u"";
    std::u16string name;
    if (value[0] == u'@') {
        if (!gIsValidName(value + 1)) {
            Report(element, 86, display_name, value);
            return false;
        }
        name = value + 1;
    } else if (kind > kLastFileResourceKind) {
        Report(element, 87, display_name, value);
        return false;
    } else if (!CollectResources(element, display_name, value, 0, kind, name)) {
        return false;
    }
    if (reference) *reference = MakeResourceReference(element, folder, name.c_str());
    if (at_form) *at_form = std::u16string(u"@") + folder + u"/" + name;
    return true;
}

// registry_ keeps the first file and element seen for each key. A new key is stored and accepted;
// the same key with the same path sets `known` so the caller skips the copy; the same key with
// another path is a clash, reported at the new element and at the first one (or without an element
// when the first had none).
bool CPAOutputGenerator::RegisterResource(CPrgElement* element, const char16_t* display_name,
                                          const std::u16string& key, const std::u16string& path,
                                          const std::u16string& reference_name, bool& known) {
    known = false;
    auto it = registry_.find(key);
    if (it == registry_.end()) {
        registry_[key] = REGISTERED_FILE{path, element};
        return true;
    }
    if (it->second.file == path) {
        known = true;
        return true;
    }
    Report(element, 91, display_name, path.c_str(), reference_name.c_str());
    if (it->second.element) Report(it->second.element, 92, reference_name.c_str(), it->second.file.c_str());
    else Report(nullptr, 93, reference_name.c_str(), it->second.file.c_str());
    return false;
}

// file_kind selects the category: 0 is a resource file placed under res_ in the folder of `kind`,
// 1 a native library placed under libs_ in an ABI folder, 2 a jar copied unchanged into libs_. The
// steps run in order: extension check, path resolution and stat, qualifier parsing, registration,
// the main copy, then alternatives. On success reference_name gets the base name, also when the
// file was already registered.
bool CPAOutputGenerator::CollectResources(CPrgElement* element, const char16_t* display_name, const char16_t* file,
                                          int32_t file_kind, int32_t kind, std::u16string& reference_name) {
    if (!file || !file[0]) return false;
    const char16_t* folder = file_kind == 0 ? gResourceFolderOfKind(kind) : nullptr;
    if (file_kind == 0 && !folder) return false;
    const std::u16string name_part = FileNamePart(file);
    const char16_t* dot = gGetFileExtension(name_part.c_str());
    const std::u16string extension = dot ? dot + 1 : u"";

    bool accepted = false;
    // Jars need "jar", libraries "so"; resource files of kind 8 take any extension, "xml" is
    // accepted for every kind, and kind 6 also takes the listed image extensions. The extension
    // has no dot and is empty when the name has none.
    if (file_kind == 2) accepted = HasExtensionNoCase(extension, u"jar");
    else if (file_kind == 1) accepted = HasExtensionNoCase(extension, u"so");
    else if (kind == 8 || HasExtensionNoCase(extension, u"xml")) accepted = true;
    else if (kind == 6)
        for (const char16_t* image : {u"png", u"9.png", u"jpg", u"gif"}) accepted |= HasExtensionNoCase(extension, image);
    if (!accepted) {
        Report(element, 88, display_name, file, extension.c_str());
        return false;
    }

    const std::u16string path = ResolveElementPath(element, file);
    if (!path.empty()) NoteRead(PA_READ_FILE, path);
    struct stat st;
    // A folder or an unresolvable name is reported just like a missing file.
    if (path.empty() || stat(gNativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Report(element, 78, display_name, file);
        return false;
    }

    std::u16string qualifier_text;
    std::u16string base_name;
    if (file_kind == 2) {
        // Jars keep their whole name and are not parsed for qualifiers; the base drops
        // ".<extension>", so "lib.jar" gives "lib".
        base_name = name_part.substr(0, name_part.size() - extension.size() - 1);
    } else {
        CAndroidQualifier qualifier(file_kind == 1 ? QUALIFIER_MODE_ABI : QUALIFIER_MODE_CONFIG);
        CMemBuffer rejected, base, ext, built;
        const char16_t* bad = qualifier.ParseResourceName(name_part.c_str(), rejected, base, ext, file_kind == 1);
        // A non-empty return names the part of the file name that could not be accepted, and the
        // whole file is rejected.
        if (bad && bad[0]) {
            Report(element, 89, display_name, file, bad);
            return false;
        }
        base_name = base.GetText();
        qualifier_text = qualifier.BuildText(built);
        // If the last folder does not parse as a non-empty ABI, the qualifier stays empty and the
        // library later goes to the default ABI folder.
        if (file_kind == 1 && qualifier_text.empty()) {
            // A library in a folder named by an ABI is that ABI's.
            CAndroidQualifier folder_abi(QUALIFIER_MODE_ABI);
            CMemBuffer folder_rejected, folder_built;
            const std::u16string folder_name = LastFolderName(FolderPart(path));
            if (!folder_abi.Parse(folder_name.c_str(), folder_rejected)[0] && !folder_abi.IsEmpty())
                qualifier_text = folder_abi.BuildText(folder_built);
        }
    }
    // Only resource files become R fields, so only their base name must pass gIsValidName;
    // libraries and jars are not checked.
    if (file_kind == 0 && !gIsValidName(base_name.c_str())) {
        Report(element, 90, display_name, file, base_name.c_str());
        return false;
    }

    // A resource key is "<folder>.<base>", e.g. "drawable.icon", so files differing only in
    // extension or qualifier share one key; libraries and jars use "*so." or "*jar." plus the full
    // file name.
    const std::u16string key = std::u16string(file_kind == 0 ? folder : (file_kind == 1 ? u"*so" : u"*jar")) + u"." +
                               (file_kind == 0 ? base_name : name_part);
    bool known = false;
    if (!RegisterResource(element, display_name, key, path, base_name, known)) return false;
    reference_name = base_name;
    // An identical file registered earlier has already been copied together with its alternatives.
    if (known) return true;

    std::u16string target_folder;
    // The qualifier parsed from the source name moves into the target folder
    // ("<folder>-<qualifier>"), and the target name keeps only base and extension.
    std::u16string target_name = base_name + u"." + extension;
    if (file_kind == 2) {
        target_folder = libs_;
        target_name = name_part;
    } else if (file_kind == 1) {
        // A library with no ABI qualifier goes into "armeabi-v7a".
        target_folder = libs_ + (qualifier_text.empty() ? u"armeabi-v7a" : qualifier_text) + u"/";
    } else {
        target_folder = res_ + folder + (qualifier_text.empty() ? u"" : u"-" + qualifier_text) + u"/";
    }
    if (!CopyFileChecked(element, display_name, path, target_folder, target_name)) return false;
    if (file_kind != 2) CopyAlternatives(element, display_name, path, file_kind, folder, base_name, extension);
    return true;
}

// Finds other versions of the resource in two places and copies each under its qualifier: files
// beside the source that parse to the same base with a matching extension, and the same file name
// in sibling folders when the source's own folder is the resource folder (or an ABI). Failures are
// reported and do not stop the search.
void CPAOutputGenerator::CopyAlternatives(CPrgElement* element, const char16_t* display_name,
                                          const std::u16string& path, int32_t file_kind, const char16_t* folder,
                                          const std::u16string& reference_name, const std::u16string& extension) {
    const int32_t mode = file_kind == 1 ? QUALIFIER_MODE_ABI : QUALIFIER_MODE_CONFIG;
    const std::u16string own_folder = FolderPart(path);
    const std::u16string own_name = FileNamePart(path);
    auto target_of = [&](const std::u16string& qualifier) {
        if (file_kind == 1) return libs_ + (qualifier.empty() ? u"armeabi-v7a" : qualifier) + u"/";
        return res_ + folder + (qualifier.empty() ? u"" : u"-" + qualifier) + u"/";
    };
    // For resource files an xml sibling also matches, whatever the main file's extension.
    auto matches = [&](const std::u16string& base, const std::u16string& ext) {
        if (base != reference_name) return false;
        return EqualNoCase(ext, extension) || (file_kind == 0 && EqualNoCase(ext, u"xml"));
    };

    // 1. Qualified siblings in the same folder.
    CMemBlockArray names;
    NoteRead(PA_READ_NAMES, own_folder);
    const int64_t count = gListDirectoryEntries(own_folder.c_str(), u"*", false, names);
    for (int64_t i = 0; i < count; ++i) {
        const std::u16string sibling = names.GetTextAt(i);
        if (sibling == own_name) continue;
        CAndroidQualifier qualifier(mode);
        CMemBuffer rejected, base, ext, built;
        const char16_t* bad = qualifier.ParseResourceName(sibling.c_str(), rejected, base, ext, false);
        // Matching is checked before the parse error, so unrelated files in the folder produce no
        // report.
        if (!matches(base.GetText(), ext.GetText())) continue;
        if (bad && bad[0]) {
            Report(element, 96, display_name, path.c_str(), sibling.c_str(), bad);
            continue;
        }
        const std::u16string qualifier_text = qualifier.BuildText(built);
        // An unqualified sibling would map to the main copy's own folder.
        if (qualifier_text.empty()) continue;
        NoteRead(PA_READ_FILE, own_folder + sibling);
        // The target keeps the sibling's extension, so an xml alternative stays ".xml".
        CopyFileChecked(element, display_name, own_folder + sibling, target_of(qualifier_text),
                        reference_name + u"." + std::u16string(ext.GetText()));
    }

    // 2. The file's folder is named after the resource folder (or an ABI):
    // the same file in its qualified sibling folders.
    const std::u16string folder_name = LastFolderName(own_folder);
    std::u16string own_qualifier;
    if (file_kind == 1) {
        CAndroidQualifier abi(QUALIFIER_MODE_ABI);
        CMemBuffer rejected;
        // For libraries the folder must parse fully as a non-empty ABI, or no sibling folders are
        // searched.
        if (abi.Parse(folder_name.c_str(), rejected)[0] || abi.IsEmpty()) return;
    } else {
        // The folder must be the resource folder name (ASCII case ignored), optionally followed by
        // "-qualifiers": "drawable-hdpi" passes for "drawable", while "drawables" fails on the
        // character after the prefix. A bad qualifier is reported and ends the search.
        const std::u16string head = folder_name.substr(0, std::u16string(folder).size());
        if (!EqualNoCase(head, folder)) return;
        const std::u16string rest = folder_name.substr(head.size());
        if (!rest.empty() && rest[0] != u'-') return;
        if (!rest.empty()) {
            CAndroidQualifier q(QUALIFIER_MODE_CONFIG);
            CMemBuffer rejected;
            const char16_t* bad = q.Parse(rest.c_str() + 1, rejected);
            if (bad[0]) {
                Report(element, 97, display_name, path.c_str(), folder_name.c_str(), bad);
                return;
            }
        }
    }
    // Trailing separators are stripped so FolderPart gives the parent with its separator, which
    // lets parent + sibling form a path; a source with no parent folder ends the search.
    std::u16string parent = own_folder;
    while (!parent.empty() && gIsPathSeparator(parent.back())) parent.pop_back();
    parent = FolderPart(parent);
    if (parent.empty()) return;
    CMemBlockArray folders;
    NoteRead(PA_READ_NAMES, parent);
    const int64_t folder_count = gListDirectoryEntries(parent.c_str(), u"*", true, folders);
    for (int64_t i = 0; i < folder_count; ++i) {
        const std::u16string sibling = folders.GetTextAt(i);
        // The own folder holds the file already copied.
        if (sibling == folder_name) continue;
        std::u16string qualifier_text;
        CAndroidQualifier q(mode);
        CMemBuffer rejected, built;
        if (file_kind == 1) {
            // For libraries every other folder under the parent must parse as an ABI, or it is
            // reported and skipped.
            if (q.Parse(sibling.c_str(), rejected)[0]) {
                Report(element, 98, display_name, path.c_str(), sibling.c_str(), rejected.GetText());
                continue;
            }
        } else {
            const std::u16string head = sibling.substr(0, std::u16string(folder).size());
            if (!EqualNoCase(head, folder)) continue;
            const std::u16string rest = sibling.substr(head.size());
            if (!rest.empty() && rest[0] != u'-') continue;
            if (!rest.empty() && q.Parse(rest.c_str() + 1, rejected)[0]) {
                Report(element, 98, display_name, path.c_str(), sibling.c_str(), rejected.GetText());
                continue;
            }
        }
        // An unqualified folder gives empty text, which target_of maps to the plain resource
        // folder or to "armeabi-v7a".
        qualifier_text = q.BuildText(built);
        const std::u16string candidate = parent + sibling + u"/" + own_name;
        NoteRead(PA_READ_FILE, candidate);
        struct stat st;
        if (stat(gNativePath(candidate).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (file_kind == 0 && qualifier_text.empty()) continue;  // the main copy already stands there
        CopyFileChecked(element, display_name, candidate, target_of(qualifier_text), reference_name + u"." + extension);
    }
}

// Walks every document's element tree, and for each constant or variable that is not a parameter
// and whose compiling class maps to a resource kind, prepares its unquoted remark text as a
// resource value. On success the element's value text becomes the R reference and the element
// joins prepared_elements_; on failure the element is left unchanged.
void CPAOutputGenerator::PrepareResourceConstants() {
    if (!input_.documents) return;
    struct Walker {
        CPAOutputGenerator* self;
        void Visit(CPrgElementGroup* group, int depth) {
            // Recursion depth is capped at 64.
            if (!group || depth > 64) return;
            for (int64_t i = 0; i < group->GetCount(); ++i) {
                CPrgElement* e = group->GetElementAt(i);
                const int32_t type = e->GetType();
                if ((type == PRG_CONSTANT || type == PRG_VARIABLE) && e->GetRole() != PRG_ROLE_PARAMETER) {
                    const CPrgElementCompilingData* data = e->GetCompilingData();
                    const int32_t kind = data ? GetAndroidClassIndex(data->constant_class) : -1;
                    if (kind >= kFirstResourceKind && kind <= kLastResourceKind) {
                        CMemBuffer value;
                        std::u16string reference;
                        if (self->PrepareResourceValue(e, e->GetText(), gUnquoteTextLiteral(e->GetRemarkText(), value),
                                                       kind, &reference, nullptr)) {
                            self->prepared_elements_.insert(e);
                            e->SetValueText(reference.c_str());
                        }
                    }
                }
                // Children are visited for every element, not only for those that hold resources.
                Visit(e->GetChildGroup(1), depth + 1);
            }
        }
    } walker{this};
    // Documents are walked in list order, so the first one to register a resource name keeps it,
    // and a different file under that name from a later document is reported as a clash.
    for (int64_t d = 0; d < input_.documents->GetCount(); ++d)
        walker.Visit(&input_.documents->GetAt(d)->doc->GetRootGroup(), 0);
}
