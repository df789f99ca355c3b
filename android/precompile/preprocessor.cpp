// CCompilePreprocessor::Run: the fixed order of the pre-processor's passes.
// Errors never end the sequence; every pass runs, each check reports what it
// finds, and the result is read from the sink's error count at the end, so
// that one compile lists every error of the project.
#include <memory>

#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "android/precompile/datareserve.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/methodchecks.h"
#include "android/precompile/prepasses.h"
#include "android/precompile/stmtchecks.h"
#include "foundation/sortarray.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Two top bits 10: an attribute that served the checks only.
constexpr uint32_t kCompileTimeAttributeMask = 0xC0000000u;
constexpr uint32_t kCompileTimeAttributeBits = 0x80000000u;

// Sets an index of the documents' classes on the list while it lives.
class CPrgDocListClassIndexScope {
public:
    explicit CPrgDocListClassIndexScope(CPrgDocList* documents) : documents_(documents) {
        if (!documents_ || documents_->GetClassIndex()) {
            documents_ = nullptr;
            return;
        }
        index_ = std::make_unique<CPrgClassIndex>(*documents_);
        documents_->SetClassIndex(index_.get());
    }
    ~CPrgDocListClassIndexScope() {
        if (documents_) documents_->SetClassIndex(nullptr);
    }
    CPrgDocListClassIndexScope(const CPrgDocListClassIndexScope&) = delete;
    CPrgDocListClassIndexScope& operator=(const CPrgDocListClassIndexScope&) = delete;

private:
    CPrgDocList* documents_;
    std::unique_ptr<CPrgClassIndex> index_;
};

bool IsRestored(const PRG_DOC_ENTRY& entry) { return entry.doc && (entry.doc->GetFlagWord() & PRG_DOC_EXCLUDED); }

// The full name of a restored class into the shared tables; false when the
// name is taken already.
bool RegisterRestoredClass(CPrgElement* element, CUniqueStringArray& class_names, CMemBuffer& class_elements) {
    CPrgElement* package = element->GetPackageElement();
    CMemBuffer full_name;
    full_name.SetText(package ? package->GetText() : u"");
    full_name.AppendChar(u'.');
    full_name.AppendText(element->GetText());
    int64_t index = -1;
    if (class_names.InsertUnique(full_name.GetText(), &index) < 0) return false;
    class_elements.InsertPointerAt(index, element);
    return true;
}

void CheckClassDefinitions(CCompilePreprocessor& context) {
    CUniqueStringArray class_names(256 * 8);
    CMemBuffer class_elements(256 * 8);
    CPrgDocList* documents = context.documents;
    for (int64_t d = 0; documents && d < documents->GetCount(); ++d) {
        PRG_DOC_ENTRY* entry = documents->GetAt(d);
        if (!entry->doc) continue;
        const bool restored = context.walker.skip_restored && IsRestored(*entry);
        CPrgElementGroup& root = entry->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount();) {
            CPrgElement* element = root.GetElementAt(i);
            if (element->GetType() != PRG_CLASS) {
                ++i;
                continue;
            }
            // A restored class was checked when its cache was written: it
            // only takes its name, so that a new class of the same name is
            // still found out. Should the name be taken already, the class
            // is checked as any other and reported.
            if (restored && RegisterRestoredClass(element, class_names, class_elements)) {
                ++i;
                continue;
            }
            int answer = context.passes.class_definition(context, element, element->GetCompilingData(), class_names,
                                                         class_elements);
            if (answer == PRG_WALK_STOP) return;
            if (answer == PRG_WALK_SKIP) root.RemoveElements(i, 1);
            else ++i;
        }
    }
}

// Statement lines, document by document. The loop-variable counter starts
// again at each document: a document's own loops alone decide the names of
// its loop variables, so that a restored document keeps the names a full
// run gives it whatever the documents before it gained or lost.
void CheckStatementLines(CCompilePreprocessor& context) {
    CPrgDocList* documents = context.documents;
    CCompileCacheRun* cache = context.compile_cache;
    PRG_ELEMENT_WALKER walker;
    walker.callback = context.passes.statement_lines;
    walker.context = &context;
    walker.type_filter = PRG_STATEMENT;
    for (int64_t d = 0; documents && walker.callback && d < documents->GetCount(); ++d) {
        PRG_DOC_ENTRY* entry = documents->GetAt(d);
        if (!entry->doc) continue;
        if (context.walker.skip_restored && IsRestored(*entry)) continue;
        context.loop_variable_counter = 1;
        const bool stopped = gWalkGroupElements(walker, &entry->doc->GetRootGroup());
        if (cache) cache->SetLoopVariables(entry->doc, context.loop_variable_counter - 1);
        if (stopped) break;
    }
}

// Passes every message on to the build's sink and counts them: only a run
// without any message leaves a run record.
class CRunMessageCounter final : public IMessageOuter {
public:
    explicit CRunMessageCounter(IMessageOuter* next) : next_(next) {}
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override {
        ++count;
        return next_ ? next_->OutputMessage(element, kind, text) : 0;
    }
    int64_t count = 0;

private:
    IMessageOuter* next_;
};

// Puts the build's sink back when the run ends, however it ends.
class CRunSinkScope {
public:
    CRunSinkScope(PREPROCESS_REQUEST& request, IMessageOuter* sink) : request_(request), old_(request.message_sink) {
        request_.message_sink = sink;
    }
    ~CRunSinkScope() { request_.message_sink = old_; }
    CRunSinkScope(const CRunSinkScope&) = delete;
    CRunSinkScope& operator=(const CRunSinkScope&) = delete;

private:
    PREPROCESS_REQUEST& request_;
    IMessageOuter* old_;
};

// The elements of the documents the checks go over (those not restored).
int64_t ElementsToCheck(const CCompilePreprocessor& context) {
    int64_t count = 0;
    const CPrgDocList* documents = context.documents;
    for (int64_t d = 0; documents && d < documents->GetCount(); ++d) {
        const PRG_DOC_ENTRY* entry = documents->GetAt(d);
        if (entry->doc && !(context.walker.skip_restored && IsRestored(*entry))) count += entry->doc->GetIdMapCount();
    }
    return count;
}

void WriteCompileCaches(CCompilePreprocessor& context) {
    // The object files as the run writes them, side by side where many.
    if (context.passes.write_compile_cache == gWriteObjectFile) {
        gWriteObjectFiles(context);
        return;
    }
    CPrgDocList* documents = context.documents;
    for (int64_t d = 0; documents && d < documents->GetCount(); ++d)
        context.passes.write_compile_cache(context, *documents->GetAt(d));
}

}  // namespace

const PREPROCESS_PASSES& gDefaultPreprocessPasses() {
    static const PREPROCESS_PASSES passes = {
        .read_compile_cache = gReadObjectFiles,
        .check_package_names = gCheckPackageNames,
        .member_declarations = gCheckMemberDeclarations,
        .class_definition = gCheckClassDefinition,
        .member_types = gCheckMemberTypes,
        .base_classes = gCheckBaseClassCycle,
        .member_attributes = gCheckMemberAttributes,
        .method_overrides = gCheckMethodOverrides,
        .object_restrictions = gCheckObjectRestrictions,
        .statement_lines = gCheckStatementLine,
        .top_level_inline_code = gCheckTopLevelInlineCode,
        .reference_marking = gMarkReferences,
        .methods = gCheckEventReceiver,
        .write_compile_cache = gWriteObjectFile,
        .remove_unused_library_classes = gRemoveUnusedLibraryClasses,
        .start_up = gCheckStartUp,
        .constant_class_types = gApplyConstantClassType,
        .rename_class_init_cleanup = gRenameClassInitCleanup,
        .output_names = gAssignOutputNames,
        .compile_time_attributes = gRemoveCompileTimeAttributes,
        .prune_empty_documents = gPruneEmptyDocuments,
    };
    return passes;
}

int CCompilePreprocessor::Run(const void* full_rebuild, START_UP_HOLDER* start_up) {
    deferred_ = false;
    deferred_start_up_ = nullptr;
    return RunPasses(full_rebuild, start_up, !full_rebuild && request.defer_unchanged);
}

int CCompilePreprocessor::RestoreDeferred() {
    if (!deferred_) return GetErrorCount() <= 0 ? 1 : 0;
    deferred_ = false;
    START_UP_HOLDER* start_up = deferred_start_up_;
    deferred_start_up_ = nullptr;
    return RunPasses(nullptr, start_up, false);
}

int CCompilePreprocessor::RunPasses(const void* full_rebuild, START_UP_HOLDER* start_up, bool may_defer) {
    // The documents as loaded, before any pass adds to them, and the record
    // of this run, kept at the end if no message came and a later run may
    // defer.
    CCompileCacheRun cache(*this);
    CMemBuffer record;
    const bool recorded = gMakeRunRecord(*this, cache, record);
    const bool record_stored = recorded && gRunRecordMatches(*this, record);
    // Nothing changed since the last run without a message: every cache
    // would be restored and no pass would report anything, so the restoring
    // waits until someone needs the documents.
    if (may_defer && record_stored) {
        deferred_ = true;
        deferred_start_up_ = start_up;
        return GetErrorCount() <= 0 ? 1 : 0;
    }

    walker.documents = documents;
    walker.context = this;
    walker.skip_restored = false;
    this->start_up = start_up;
    package_index.reset();
    compile_cache = &cache;
    // Any other record goes now, so that it never outlives a run over the
    // same documents that reported something; one that is this run's
    // already (a deferred run restoring) stays unless a message comes.
    if (recorded && !record_stored) gStoreRunRecord(*this, CMemBuffer());
    CRunMessageCounter messages(request.message_sink);
    CRunSinkScope sink_scope(request, &messages);

    // 1. Run counters and the generated names of an earlier run.
    loop_variable_counter = 1;
    final_text_documents.clear();
    final_texts_noted = true;
    flow_walk_stamp = 1;
    names.ResetToReserved();

    // 2. Incremental compiling: documents with a valid cache are restored
    // (flag value 4) and the checking passes leave them alone.
    if (!full_rebuild) {
        passes.read_compile_cache(*this);
        walker.skip_restored = true;
    }
    // Nearly every element to be checked gets compiling data of its own,
    // made ahead meanwhile.
    CCompilingDataReserve reserve(ElementsToCheck(*this));
    compiling_data_reserve = &reserve;
    // What each document to be checked depends on, read before any check
    // rewrites its texts.
    gRecordNamedDependencies(*this);

    // 3. Checking passes.
    passes.check_package_names(*this);
    walker.Walk(-1, PRG_WALK_ALLOW_REMOVE | PRG_WALK_PARSE_TREES, passes.member_declarations);
    compiling_data_reserve = nullptr;
    reserve.Close();
    CheckClassDefinitions(*this);
    {
    // From here to the end of the method checks no class comes, goes or is
    // renamed: type and class names are looked up in an index of the run's
    // classes instead of over every document.
    CPrgDocListClassIndexScope class_index(documents);
    // Nor does any declaration come, go or move until the statement lines
    // are checked (a loop may add its variable): the walks over the
    // declarations go over a list of them after the first.
    walker.BeginDeclarationList();
    walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, passes.member_types);
    walker.Walk(PRG_CLASS, 0, passes.base_classes);
    walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, passes.member_attributes);
    walker.Walk(PRG_CLASS, 0, passes.method_overrides);
    walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, passes.object_restrictions);
    walker.EndDeclarationList();
    CheckStatementLines(*this);
    walker.Walk(PRG_COMMENT, PRG_WALK_ALLOW_REMOVE, passes.top_level_inline_code);
    walker.Walk(-1, PRG_WALK_PARSE_TREES, passes.reference_marking);
    walker.Walk(PRG_METHOD, 0, passes.methods);
    }
    WriteCompileCaches(*this);

    // 4. From here on every document takes part, restored ones included.
    walker.skip_restored = false;

    // 5. to 10.
    passes.remove_unused_library_classes(*this);
    // From the start-up check to the removal of compile-time attributes no
    // declaration comes, goes or moves either.
    walker.BeginDeclarationList();
    walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, passes.start_up, reinterpret_cast<intptr_t>(start_up));
    walker.Walk(-1, PRG_WALK_PARSE_TREES, passes.constant_class_types);
    walker.Walk(PRG_CLASS, 0, passes.rename_class_init_cleanup);
    passes.output_names(*this);
    walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, passes.compile_time_attributes);
    walker.EndDeclarationList();
    passes.prune_empty_documents(*this);

    // 11.
    final_texts_noted = false;
    this->start_up = nullptr;
    compile_cache = nullptr;
    package_index.reset();
    const bool keep_record = request.defer_unchanged && messages.count == 0 && GetErrorCount() <= 0;
    if (recorded && keep_record != record_stored) gStoreRunRecord(*this, keep_record ? record : CMemBuffer());
    return GetErrorCount() <= 0 ? 1 : 0;
}

int gApplyConstantClassType(void*, CPrgElement*, CPrgElementCompilingData* data, intptr_t, intptr_t) {
    if (!data || !data->class_type) return PRG_WALK_CONTINUE;
    const CPrgElementCompilingData* class_data = data->class_type->GetCompilingData();
    if (!class_data || class_data->const_class_type < 0) return PRG_WALK_CONTINUE;
    data->constant_class = data->class_type;
    data->basic_type = class_data->const_class_type;
    data->class_type = nullptr;
    return PRG_WALK_CONTINUE;
}

int gRemoveCompileTimeAttributes(void*, CPrgElement* element, CPrgElementCompilingData*, intptr_t, intptr_t) {
    for (int64_t i = element->GetAttributeCount() - 1; i >= 0; --i) {
        const PRG_ELEMENT_ATTR* attribute = element->GetAttributeAt(i);
        if (attribute->compile_data &&
            (attribute->compile_data->descriptor_id & kCompileTimeAttributeMask) == kCompileTimeAttributeBits)
            element->RemoveAttributes(i, 1);
    }
    return PRG_WALK_CONTINUE;
}

void gPruneEmptyDocuments(CCompilePreprocessor& context) {
    CPrgDocList* documents = context.documents;
    if (!documents) return;
    for (int64_t d = documents->GetCount() - 1; d >= 0; --d) {
        CPrgDocData* doc = documents->GetAt(d)->doc;
        bool keep = false;
        if (doc) {
            const CPrgElementGroup& root = doc->GetRootGroup();
            for (int64_t i = 0; i < root.GetCount() && !keep; ++i) {
                const CPrgElement* element = root.GetElementAt(i);
                // A top-level line keeps its text in the comment field.
                keep = element->GetType() == PRG_CLASS ||
                       (element->GetType() == PRG_COMMENT && element->IsRawTextLine());
            }
        }
        if (!keep) documents->RemoveAt(d);
    }
}
