// Package names: every document of a run needs a usable package, since the
// generated classes live in it and Android tells applications apart by it.
// A document whose package cannot be used leaves the run.
#include <string>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// A reserved word of the target language (javac refuses it in a package line).
bool IsTargetKeyword(const CCompilePreprocessor& context, const std::u16string& segment) {
    const TARGET_LANGUAGE_DESC* target = context.request.target_language;
    if (!target || !target->keywords) return false;
    for (const BUILTIN_NAME* entry = target->keywords; entry->name && entry->name[0]; ++entry)
        if (segment == entry->name) return true;
    return false;
}

// 54 for the first segment that is a keyword of the language or of the
// target language; true when none is.
bool CheckSegments(CCompilePreprocessor& context, CPrgElement* package) {
    const char16_t* name = package->GetText();
    for (const char16_t* p = name; *p;) {
        const char16_t* end = p;
        while (*end && *end != u'.') ++end;
        if (end > p) {
            std::u16string segment(p, end - p);
            if (const BUILTIN_KEYWORD* keyword =
                    gLookupBuiltinKeyword(segment.c_str(), int64_t(segment.size()), 0, kBuiltinKeywordCount - 1)) {
                gReportPreprocessMessage(&context, package, 54, name, keyword->name);
                return false;
            }
            if (IsTargetKeyword(context, segment)) {
                gReportPreprocessMessage(&context, package, 54, name, segment.c_str());
                return false;
            }
        }
        p = *end ? end + 1 : end;
    }
    return true;
}

// False when the document must leave the run.
bool CheckDocumentPackage(CCompilePreprocessor& context, CPrgDocData& doc) {
    CPrgElement* package = doc.GetPackageElement();
    if (!package) {
        CPrgElementGroup& root = doc.GetRootGroup();
        gReportPreprocessMessage(&context, root.IsEmpty() ? nullptr : root.GetElementAt(0), 48);
        return false;
    }
    package->TrimTexts();
    if (package->GetText()[0] == 0) {
        if (!context.request.debug_build) gReportPreprocessMessage(&context, package, 186);
        package->SetText(kDefaultPackageName);
    }
    // "//" comments an element out, a package line with its whole document.
    if (package->IsTextEmptyOrComment()) return false;
    if (!gIsFullDottedName(package->GetText())) {
        gReportPreprocessMessage(&context, package, 51, package->GetText());
        return false;
    }
    if (!CheckSegments(context, package)) return false;
    if (!package->IsPlacementValid()) {
        gReportPreprocessMessage(&context, package, 49);
        return false;
    }
    return true;
}

}  // namespace

void gCheckPackageNames(CCompilePreprocessor& context) {
    CPrgDocList* documents = context.documents;
    if (!documents) return;
    for (int64_t d = documents->GetCount() - 1; d >= 0; --d) {
        CPrgDocData* doc = documents->GetAt(d)->doc;
        if (!doc || (doc->GetFlagWord() & PRG_DOC_EXCLUDED)) continue;
        if (!CheckDocumentPackage(context, *doc)) documents->RemoveAt(d);
    }
}
