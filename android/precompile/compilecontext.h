// The compile context of one build: the program documents, the request the
// pre-processor works from, the element walker its passes run on, the
// output-name generator and the run counters.
//
// The compiler driver builds the context on its stack over the documents it
// loaded, fills the request, runs the pre-processor and then hands the same
// documents, with the compiling data the passes hung on their elements, to
// the code generator.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "android/precompile/messageouter.h"
#include "android/precompile/outputnames.h"
#include "android/precompile/prepasses.h"
#include "ide/core/targetlanguage.h"
#include "foundation/membuffer.h"
#include "progdoc/compilingdata.h"
#include "progdoc/elementwalk.h"

class CCompileCacheRun;
class CCompilePackageIndex;
class CPrgDocList;
class CPrgElement;
struct START_UP_HOLDER;

// The part of the compile request the pre-processor reads.
struct PREPROCESS_REQUEST {
    const char16_t* project_type_id = u"";
    const TARGET_LANGUAGE_DESC* target_language = nullptr;
    // The build's message sink and its error count, from which the run's
    // result is read.
    IMessageOuter* message_sink = nullptr;
    const int64_t* error_count = nullptr;
    int32_t debug_build = 0;              // non-zero for a debug build
    const void* short_names = nullptr;    // non-null: short generated names
    const char16_t* start_class_name = u"";  // empty: the class named "启动类"
    // The project type's project data.
    intptr_t project_data_reserved = 0;
    const ATTR_DESCRIPTOR* attribute_descriptors = nullptr;
    int64_t builtin_class_count = 0;
    const BUILTIN_NAME* builtin_classes = nullptr;
    // Folders of the build (each with a trailing separator), for the code
    // generator and the compile cache.
    const char16_t* project_folder = u"";
    const char16_t* reserved_folder1 = u"";
    const char16_t* reserved_folder2 = u"";
    const char16_t* plugin_data_folder = u"";
    const char16_t* object_folder = u"";
    const char16_t* library_object_folder = u"";
    const char16_t* debug_info_folder = u"";
    const char16_t* target_project_folder = u"";
    const char16_t* output_folder = u"";
    // An incremental Run over documents that are all as they were in the
    // last run without any message restores nothing: it answers at once and
    // the documents are brought back by RestoreDeferred, when something
    // needs them. Off: such a run restores them as any other.
    bool defer_unchanged = false;
    // What makes the ASCII output names besides the names themselves (the
    // driver's text for its pinyin helper's module and that file's stamp;
    // empty: nothing beyond the message sink). Part of the build signature,
    // so that other names make every compile cache stale.
    const char16_t* ascii_name_source = u"";
};

class CCompilePreprocessor;
class CPrgDocData;
class CCompilingDataReserve;

// Walks the elements of the context's documents. While skip_restored is
// set, documents restored from their compile cache (flag value 4) are left
// out.
struct PRG_ELEMENT_WALK_CONTEXT {
    CPrgDocList* documents = nullptr;
    CCompilePreprocessor* context = nullptr;
    bool skip_restored = false;

    // kind: -1 every element, 0..6 one element type (2 and 3: root elements
    // only); flags: PRG_WALK_* bits. The callback gets the context as its
    // first argument. True when a callback stopped the walk.
    bool Walk(int32_t kind, uint32_t flags, PrgWalkCallback callback, intptr_t arg1 = 0, intptr_t arg2 = 0) const;

    // From BeginDeclarationList to EndDeclarationList the first walk over
    // the declarations (kind -1, flags PRG_WALK_DECLARATIONS_ONLY) lists
    // the declarations it calls back for, and the later ones call back for
    // the listed ones instead of walking every element again. The caller
    // makes sure that meanwhile no pass adds, removes or moves a
    // declaration. A callback's PRG_WALK_SKIP skips the listed elements
    // below the element, PRG_WALK_STOP ends the walk, as in a walk.
    void BeginDeclarationList() const;
    void EndDeclarationList() const;

private:
    bool WalkListedDeclarations(PrgWalkCallback callback, intptr_t arg1, intptr_t arg2) const;

    enum class ListState { kOff, kCollect, kListed };
    mutable ListState list_state_ = ListState::kOff;
    mutable bool list_skip_restored_ = false;
    mutable std::vector<CPrgElement*> declarations_;
};

class CCompilePreprocessor : public CCommonBase {
public:
    // compiler: the build's helper (ASCII names); target: the reserved names
    // (its keyword list, up to the first empty text; null: none);
    // short_names: non-null for short generated names.
    CCompilePreprocessor(ICompileHelper* compiler, const TARGET_LANGUAGE_DESC* target, const void* short_names);
    CCompilePreprocessor(const CCompilePreprocessor&) = delete;
    CCompilePreprocessor& operator=(const CCompilePreprocessor&) = delete;

    // Runs the passes over the documents. full_rebuild null: use the compile
    // caches. Answers 1 when the sink counted no error, else 0.
    int Run(const void* full_rebuild, START_UP_HOLDER* start_up);
    // True after a Run that found nothing changed and restored nothing
    // (request.defer_unchanged), until RestoreDeferred. Meanwhile the
    // documents are as loaded and the start-up holder is unfilled.
    bool IsDeferred() const { return deferred_; }
    // Runs the deferred run's passes now: the compile caches restore the
    // documents (a document whose cache fails is checked again) and the
    // start-up holder is filled. Answers as Run; without a deferred run it
    // answers from the error count at once.
    int RestoreDeferred();

    // The documents (the driver's), the request, the walker.
    CPrgDocList* documents = nullptr;
    PREPROCESS_REQUEST request;
    PRG_ELEMENT_WALK_CONTEXT walker;
    COutputNameGenerator names;
    // Run counters, both 1 at the start of a run; the loop-variable counter
    // starts again at each document's statement lines.
    int64_t loop_variable_counter = 1;
    uint64_t flow_walk_stamp = 1;
    // The documents in which the checks of this run left texts for the
    // output-name pass to write out (class output names, names in inline
    // target code); restored documents may hold more of their own. Outside
    // a run nothing is noted, and any document may hold such texts.
    std::unordered_set<const CPrgDocData*> final_text_documents;
    bool final_texts_noted = false;
    void NoteFinalText(const CPrgElement* element);
    // The passes; the defaults unless replaced before Run.
    PREPROCESS_PASSES passes;
    // The start-up holder of the current Run (null outside a run): the
    // output-name pass records the names in its debug information.
    START_UP_HOLDER* start_up = nullptr;
    // The compile cache's state of the current Run (null outside a run):
    // the documents as they were loaded and the build's signature.
    CCompileCacheRun* compile_cache = nullptr;
    // While the member declarations are checked: the compiling data made
    // ahead for them.
    CCompilingDataReserve* compiling_data_reserve = nullptr;
    // The documents' package names split into their parts, made on first
    // use in a run (name resolution asks it for every dotted name).
    std::shared_ptr<CCompilePackageIndex> package_index;

    // The sink's error count (0 when the request names none).
    int64_t GetErrorCount() const { return request.error_count ? *request.error_count : 0; }

private:
    // may_defer: a run whose record is stored already restores nothing and
    // is deferred.
    int RunPasses(const void* full_rebuild, START_UP_HOLDER* start_up, bool may_defer);

    bool deferred_ = false;
    START_UP_HOLDER* deferred_start_up_ = nullptr;
};

// The text of a resolved type for messages: the basic type's keyword, or the
// class's package name, "." (only for a package name longer than one
// character) and its name, or "" without a type; then, for arrays, a blank
// and "[size]" ("[]" for an unspecified size) per dimension.
const char16_t* gFormatResolvedTypeText(const CPrgElementCompilingData& data, CMemBuffer& out);

// The variable a statement assigns: its record's, or for a member access
// (13) the last and for an array access (14) the first of its operands' when
// it has at least two operands. Null when none.
CPrgElement* gGetAssignedVariable(const CPrgElement* statement);
// Whether that lookup yields a variable element (type 5).
bool gAssignsVariable(const CPrgElement* statement);
