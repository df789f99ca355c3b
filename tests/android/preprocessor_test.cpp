/*
 * Tests the compile preprocessor. CCompilePreprocessor::Run calls a table of pass callbacks in a
 * fixed order over a two-document project, and the fixture replaces the callbacks with recorders
 * that log which pass met which element text. From those logs the tests check the pass order, the
 * elements each pass is given, how restored documents and the class check's answers change later
 * passes, how declaration lists answer walks, and that the run's result follows the error count. A
 * second group runs the default passes with the checking passes replaced, and the last tests cover
 * helpers of the compile context.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/diagnostics.h"
#include "elementtree.h"
#include "foundation/sortarray.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/vocabulary.h"
#include "testsink.h"

namespace {

// --- a small project ---

CPrgElement* AddRoot(CPrgDocData* doc, int32_t type, const char16_t* text) {
    // Adds an element of the given type to the document's root group and sets its text.
    CPrgElement* element = doc->GetRootGroup().InsertNewElement(type, -1);
    element->SetText(text);
    return element;
}

// Package "pa", class 甲 { 常; 方法(参) { 语句(操作数) } }, line "@code".
CPrgDocData* MakeDocA() {
    // A new document already holds a package element and a class at root index 1, which the
    // builders name. Children go into group 0 for parameters and operands, or group 1 for members
    // and statements. The caller owns the returned reference.
    auto* doc = new CPrgDocData;
    doc->GetPackageElement()->SetText(u"pa");
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    cls->SetText(u"甲");
    Add(cls, 1, PRG_CONSTANT, u"常");
    CPrgElement* method = Add(cls, 1, PRG_METHOD, u"方法");
    Add(method, 0, PRG_VARIABLE, u"参");
    CPrgElement* statement = Add(method, 1, PRG_STATEMENT, u"语句");
    Add(statement, 0, PRG_STATEMENT, u"操作数")->SetSubkind(PRG_SUBKIND_RAW);
    AddRoot(doc, PRG_COMMENT, u"@code");
    return doc;
}

// Package "pb", class 乙 { 量 }.
CPrgDocData* MakeDocB() {
    auto* doc = new CPrgDocData;
    doc->GetPackageElement()->SetText(u"pb");
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    cls->SetText(u"乙");
    Add(cls, 1, PRG_VARIABLE, u"量");
    return doc;
}

// --- recording passes ---

enum Pass {
    // Pass ids in the order Run calls the passes. Visits store these ids, so ordering checks can
    // compare them as numbers.
    kReadCache, kPackageNames, kMemberDeclarations, kClassDefinition, kMemberTypes, kBaseClasses,
    kMemberAttributes, kMethodOverrides, kObjectRestrictions, kStatementLines, kTopLevelInline,
    kReferenceMarking, kMethods, kWriteCache, kRemoveUnusedLibraries, kStartUp, kConstantClassTypes,
    kRenameInitCleanup, kOutputNames, kCompileTimeAttributes, kPruneDocuments,
};

// A pass id plus the element text it met, left empty for passes that take no element.
struct Visit {
    int pass;
    std::u16string what;
    bool operator==(const Visit&) const = default;
};

// State shared between the fixture and the pass callbacks, reached through g_recorder because the
// callbacks receive no pointer to it. class_answer is what the class check returns for every
// class, and start_up_argument keeps the start-up walk's arg1.
struct Recorder {
    std::vector<Visit> visits;
    intptr_t start_up_argument = 0;
    int class_answer = 0;
    CPrgDocData* restore = nullptr;  // marked restored by the cache read
    int report_in_methods = -1;      // a message number reported by the methods pass
};
// Set by the fixture's constructor and cleared by its destructor; the callbacks rely on it being
// set.
Recorder* g_recorder = nullptr;

template <int P>
int RecordWalk(void* context, CPrgElement* element, CPrgElementCompilingData*, intptr_t arg1, intptr_t) {
    g_recorder->visits.push_back({P, element->GetText()});
    if (P == kStartUp) g_recorder->start_up_argument = arg1;
    if (P == kMethods && g_recorder->report_in_methods >= 0)
        gReportPreprocessMessage(static_cast<CCompilePreprocessor*>(context), element, g_recorder->report_in_methods,
                                 u"x");
    return PRG_WALK_CONTINUE;
}

template <int P>
void RecordLoop(CCompilePreprocessor& context) {
    g_recorder->visits.push_back({P, u""});
    if (P == kReadCache && g_recorder->restore)
        g_recorder->restore->SetFlagWord(g_recorder->restore->GetFlagWord() | PRG_DOC_EXCLUDED);
}

// Class check: records the class and adds its name and element to the arrays the preprocessor
// passes in, then returns the answer the test chose.
int RecordClass(CCompilePreprocessor&, CPrgElement* element, CPrgElementCompilingData*, CUniqueStringArray& names,
                CMemBuffer& elements) {
    g_recorder->visits.push_back({kClassDefinition, element->GetText()});
    names.Add(element->GetText());
    elements.AppendPointer(element);
    return g_recorder->class_answer;
}

// Records the package of each document handed to the cache write and reports success.
bool RecordCacheWrite(CCompilePreprocessor&, PRG_DOC_ENTRY& entry) {
    g_recorder->visits.push_back({kWriteCache, entry.doc->GetPackageElement()->GetText()});
    return true;
}

// Fills each pass slot the tests look at with a recorder, so those default passes do not run in
// the fixture tests.
PREPROCESS_PASSES RecordingPasses() {
    PREPROCESS_PASSES p;
    p.read_compile_cache = RecordLoop<kReadCache>;
    p.check_package_names = RecordLoop<kPackageNames>;
    p.member_declarations = RecordWalk<kMemberDeclarations>;
    p.class_definition = RecordClass;
    p.member_types = RecordWalk<kMemberTypes>;
    p.base_classes = RecordWalk<kBaseClasses>;
    p.member_attributes = RecordWalk<kMemberAttributes>;
    p.method_overrides = RecordWalk<kMethodOverrides>;
    p.object_restrictions = RecordWalk<kObjectRestrictions>;
    p.statement_lines = RecordWalk<kStatementLines>;
    p.top_level_inline_code = RecordWalk<kTopLevelInline>;
    p.reference_marking = RecordWalk<kReferenceMarking>;
    p.methods = RecordWalk<kMethods>;
    p.write_compile_cache = RecordCacheWrite;
    p.remove_unused_library_classes = RecordLoop<kRemoveUnusedLibraries>;
    p.start_up = RecordWalk<kStartUp>;
    p.constant_class_types = RecordWalk<kConstantClassTypes>;
    p.rename_class_init_cleanup = RecordWalk<kRenameInitCleanup>;
    p.output_names = RecordLoop<kOutputNames>;
    p.compile_time_attributes = RecordWalk<kCompileTimeAttributes>;
    p.prune_empty_documents = RecordLoop<kPruneDocuments>;
    return p;
}

class PreprocessorTest : public ::testing::Test {
protected:
    // context is declared last, so sink already exists when its constructor receives &sink. Each
    // document goes into the list at index 0 or 1, and the builder's reference is then released.
    // holder gets debug info for the folder /p/.
    PreprocessorTest() : context(&sink, nullptr, nullptr) {
        g_recorder = &recorder;
        context.request.message_sink = &sink;
        // The error count points into the sink, and Run's result follows it.
        context.request.error_count = &sink.errors;
        context.documents = &documents;
        context.passes = RecordingPasses();
        CPrgDocData* a = MakeDocA();
        CPrgDocData* b = MakeDocB();
        documents.Append(a, 0, u"/p/a.q");
        documents.Append(b, 1, u"/p/b.q");
        a->Release();
        b->Release();
        gCreateGroupDebugInfo(holder, u"/p/");
    }
    ~PreprocessorTest() override {
        gReleaseGroupDebugInfo(holder);
        g_recorder = nullptr;
    }

    // Returns the texts met by one pass, in visit order.
    std::vector<std::u16string> Visited(int pass) const {
        std::vector<std::u16string> out;
        for (const Visit& v : recorder.visits)
            if (v.pass == pass) out.push_back(v.what);
        return out;
    }

    using Names = std::vector<std::u16string>;
    CRecordingSink sink;
    Recorder recorder;
    CPrgDocList documents;
    START_UP_HOLDER holder{};
    CCompilePreprocessor context;
};

TEST_F(PreprocessorTest, FullRunWalksEveryElementInPassOrder) {
    // With rebuild set to 1, Run goes over both documents without reading the cache.
    int rebuild = 1;
    EXPECT_EQ(context.Run(&rebuild, &holder), 1);

    // Passes follow each other in the fixed order; the cache is not read.
    int last = -1;
    // Pass ids never decrease along the log, so no pass runs after one that comes later in the
    // order.
    for (const Visit& v : recorder.visits) {
        EXPECT_GE(v.pass, last) << gUtf16ToUtf8(v.what);
        last = v.pass;
    }
    EXPECT_TRUE(Visited(kReadCache).empty());
    EXPECT_EQ(Visited(kPackageNames).size(), 1u);
    EXPECT_EQ(last, kPruneDocuments);

    // all is every element in document order. declarations leaves out the statement, its operand
    // and the top-level line, and classes holds the two class elements.
    const Names all = {u"pa", u"甲", u"常", u"方法", u"参", u"语句", u"操作数", u"@code", u"pb", u"乙", u"量"};
    const Names declarations = {u"pa", u"甲", u"常", u"方法", u"参", u"pb", u"乙", u"量"};
    const Names classes = {u"甲", u"乙"};
    EXPECT_EQ(Visited(kMemberDeclarations), all);
    EXPECT_EQ(Visited(kClassDefinition), classes);
    EXPECT_EQ(Visited(kMemberTypes), declarations);
    EXPECT_EQ(Visited(kBaseClasses), classes);
    EXPECT_EQ(Visited(kMemberAttributes), declarations);
    EXPECT_EQ(Visited(kMethodOverrides), classes);
    EXPECT_EQ(Visited(kObjectRestrictions), declarations);
    // Statement lines meet the statement but not its raw operand, and the methods pass meets only
    // the method.
    EXPECT_EQ(Visited(kStatementLines), Names{u"语句"});
    EXPECT_EQ(Visited(kTopLevelInline), Names{u"@code"});
    EXPECT_EQ(Visited(kReferenceMarking), all);
    EXPECT_EQ(Visited(kMethods), Names{u"方法"});
    EXPECT_EQ(Visited(kWriteCache), (Names{u"pa", u"pb"}));
    EXPECT_EQ(Visited(kStartUp), declarations);
    // The start-up walk's first argument is the holder given to Run.
    EXPECT_EQ(recorder.start_up_argument, reinterpret_cast<intptr_t>(&holder));
    EXPECT_EQ(Visited(kConstantClassTypes), all);
    EXPECT_EQ(Visited(kRenameInitCleanup), classes);
    EXPECT_EQ(Visited(kCompileTimeAttributes), declarations);
    // Both counters restart at 1 for each run.
    EXPECT_EQ(context.loop_variable_counter, 1);
    EXPECT_EQ(context.flow_walk_stamp, 1u);
}

TEST_F(PreprocessorTest, RestoredDocumentsSkipOnlyTheCheckingPasses) {
    // Document b is marked excluded during the cache read, and a null rebuild lets the cache be
    // read.
    recorder.restore = documents.GetAt(1)->doc;
    EXPECT_EQ(context.Run(nullptr, &holder), 1);
    EXPECT_EQ(Visited(kReadCache).size(), 1u);
    // The checking passes leave out pb, yet the cache write still receives both packages.
    EXPECT_EQ(Visited(kClassDefinition), Names{u"甲"});
    EXPECT_EQ(Visited(kMemberTypes), (Names{u"pa", u"甲", u"常", u"方法", u"参"}));
    EXPECT_EQ(Visited(kWriteCache), (Names{u"pa", u"pb"}));
    // From the library pass on, every document takes part again.
    EXPECT_EQ(Visited(kStartUp), (Names{u"pa", u"甲", u"常", u"方法", u"参", u"pb", u"乙", u"量"}));
    EXPECT_EQ(Visited(kRenameInitCleanup), (Names{u"甲", u"乙"}));
}

TEST_F(PreprocessorTest, ClassCheckAnswers) {
    // A skip answer from the class check deletes each class, so later walks meet only the two
    // packages.
    recorder.class_answer = PRG_WALK_SKIP;  // every class is deleted
    int rebuild = 1;
    context.Run(&rebuild, &holder);
    EXPECT_EQ(Visited(kClassDefinition), (Names{u"甲", u"乙"}));
    EXPECT_EQ(Visited(kMemberTypes), (Names{u"pa", u"pb"}));

    recorder.visits.clear();
    recorder.class_answer = PRG_WALK_STOP;
    // The first run deleted the two original classes, so the two added here are the only classes.
    // A stop answer ends the class pass at its first class.
    CPrgElement* cls = AddRoot(documents.GetAt(0)->doc, PRG_CLASS, u"丙");
    AddRoot(documents.GetAt(1)->doc, PRG_CLASS, u"丁");
    context.Run(&rebuild, &holder);
    EXPECT_EQ(Visited(kClassDefinition), Names{u"丙"});  // the first answer 1 ends the pass
    EXPECT_EQ(Visited(kBaseClasses), (Names{u"丙", u"丁"}));  // and nothing is deleted
    EXPECT_EQ(cls->GetParentGroup(), &documents.GetAt(0)->doc->GetRootGroup());
}

// Answers a walk's callback gives per element text (PRG_WALK_CONTINUE for
// any other), and the texts called back for.
struct AnsweringWalk {
    std::vector<std::pair<std::u16string, int>> answers;
    std::vector<std::u16string> met;
};

// arg1 carries the AnsweringWalk, and the first answer whose text matches decides the return
// value.
int AnswerAndRecord(void*, CPrgElement* element, CPrgElementCompilingData*, intptr_t arg1, intptr_t) {
    auto& walk = *reinterpret_cast<AnsweringWalk*>(arg1);
    walk.met.push_back(element->GetText());
    for (const auto& [text, answer] : walk.answers)
        if (text == element->GetText()) return answer;
    return PRG_WALK_CONTINUE;
}

// Walks over the declarations between the two calls answer as walks do:
// the same elements in the same order, a skip leaves out what is below the
// element, a stop ends the walk; they go over a list once the first walk
// met every declaration, and walk again once the list ends.
TEST_F(PreprocessorTest, ListedDeclarationWalksAnswerAsWalks) {
    const Names declarations = {u"pa", u"甲", u"常", u"方法", u"参", u"pb", u"乙", u"量"};
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, int>> answers;
        Names met;
        bool stopped;
    };
    const Case cases[] = {
        {"every one", {}, declarations, false},
        {"a class skipped", {{u"甲", PRG_WALK_SKIP}}, {u"pa", u"甲", u"pb", u"乙", u"量"}, false},
        {"a method skipped", {{u"方法", PRG_WALK_SKIP}}, {u"pa", u"甲", u"常", u"方法", u"pb", u"乙", u"量"}, false},
        {"stopped", {{u"参", PRG_WALK_STOP}}, {u"pa", u"甲", u"常", u"方法", u"参"}, true},
    };
    // Runs one declarations-only walk over both documents with the case's answers. It checks the
    // elements met and whether the walk reports a stop.
    auto walk = [&](const Case& c) {
        AnsweringWalk answering{c.answers, {}};
        const bool stopped = context.walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, AnswerAndRecord,
                                                 reinterpret_cast<intptr_t>(&answering));
        EXPECT_EQ(stopped, c.stopped);
        EXPECT_EQ(answering.met, c.met);
    };
    // The walker needs the document list before its first walk.
    context.walker.documents = &documents;
    // A first walk cut short lists nothing: each case walks first, then
    // (listed after a whole walk) from the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For each case: the case walk, then a whole walk that fills the list, then the case again
        // from the list. Both case walks must meet the same elements.
        context.walker.BeginDeclarationList();
        walk(c);
        walk(cases[0]);
        walk(c);
        context.walker.EndDeclarationList();
    }
    // The list is what the later walks go over ...
    context.walker.BeginDeclarationList();
    walk(cases[0]);
    // A class added while the list is open is not met, because the list was built before it
    // existed.
    CPrgElement* added = AddRoot(documents.GetAt(1)->doc, PRG_CLASS, u"丙");
    walk(cases[0]);
    // ... but not when restored documents are skipped where they were not
    documents.GetAt(1)->doc->SetFlagWord(documents.GetAt(1)->doc->GetFlagWord() | PRG_DOC_EXCLUDED);
    context.walker.skip_restored = true;
    // With b excluded and skip_restored set, only pa's declarations are met.
    walk({"restored skipped", {}, {u"pa", u"甲", u"常", u"方法", u"参"}, false});
    context.walker.skip_restored = false;
    context.walker.EndDeclarationList();
    // Once the list ends, walks go over the documents again and meet the added class last.
    Names with_added = declarations;
    with_added.push_back(added->GetText());
    walk({"after the list", {}, with_added, false});
}

TEST_F(PreprocessorTest, TheAnswerComesFromTheErrorCount) {
    int rebuild = 1;
    // A warning leaves the result at 1 and counts one warning in the sink.
    recorder.report_in_methods = 6;  // a warning
    EXPECT_EQ(context.Run(&rebuild, &holder), 1);
    EXPECT_EQ(sink.warnings, 1);

    recorder.visits.clear();
    recorder.report_in_methods = 14;  // an error: every later pass still runs
    EXPECT_EQ(context.Run(&rebuild, &holder), 0);
    EXPECT_EQ(sink.errors, 1);
    // Passes after the error still run: the log ends at the prune pass, and all eight declarations
    // reach the compile-time attribute pass.
    EXPECT_EQ(recorder.visits.back().pass, kPruneDocuments);
    EXPECT_EQ(Visited(kCompileTimeAttributes).size(), 8u);
    // Only the document holding the method the message was reported on gets PRG_DOC_HAS_MESSAGES.
    EXPECT_TRUE(documents.GetAt(0)->doc->GetFlagWord() & PRG_DOC_HAS_MESSAGES);
    EXPECT_FALSE(documents.GetAt(1)->doc->GetFlagWord() & PRG_DOC_HAS_MESSAGES);
}

TEST_F(PreprocessorTest, EveryRunStartsFromTheReservedNamesAndCounters) {
    CMemBuffer out;
    // A name is made before the run and both counters are moved off 1. After Run the same request
    // yields the first generated name again and the counters read 1.
    context.names.MakeGeneratedName(u"x", out);
    context.loop_variable_counter = 5;
    context.flow_walk_stamp = 9;
    int rebuild = 1;
    context.Run(&rebuild, &holder);
    EXPECT_EQ(context.loop_variable_counter, 1);
    EXPECT_EQ(context.flow_walk_stamp, 1u);
    EXPECT_EQ(std::u16string(context.names.MakeGeneratedName(u"x", out)), u"rg_Ax");
}

// --- the passes written with the pass order ---

// The default passes without the checking passes, whose work these tests
// set up by hand.
void NoChecks(CCompilePreprocessor&) {}
int NoCheckWalk(void*, CPrgElement*, CPrgElementCompilingData*, intptr_t, intptr_t) { return PRG_WALK_CONTINUE; }
int NoClassCheck(CCompilePreprocessor&, CPrgElement*, CPrgElementCompilingData*, CUniqueStringArray&, CMemBuffer&) {
    return PRG_WALK_CONTINUE;
}
// Starts from the default pass table and overwrites the package check, the class check and the ten
// checking walks. The cache, start-up, constant class type, renaming, output name, attribute and
// pruning passes keep their defaults.
PREPROCESS_PASSES WithoutChecks() {
    PREPROCESS_PASSES p = gDefaultPreprocessPasses();
    p.check_package_names = NoChecks;
    p.class_definition = NoClassCheck;
    for (PrgWalkCallback* walk : {&p.member_declarations, &p.member_types, &p.base_classes, &p.member_attributes,
                                  &p.method_overrides, &p.object_restrictions, &p.statement_lines,
                                  &p.top_level_inline_code, &p.reference_marking, &p.methods})
        *walk = NoCheckWalk;
    return p;
}

TEST(PreprocessPassesTest, ConstantClassTypesBecomeTheirBasicType) {
    // The class marks itself a constant class of kBuiltinInt, and the constant refers to that
    // class with one dimension. After Run the constant holds the basic type, the class moves to
    // constant_class, and the dimension count is kept.
    CPrgDocData* doc = MakeDocA();
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* constant = cls->GetChildGroup(1)->GetElementAt(0);
    auto* class_data = new CPrgElementCompilingData;
    class_data->const_class_type = kBuiltinInt;
    cls->SetCompilingData(class_data);
    auto* data = new CPrgElementCompilingData;
    data->class_type = cls;
    data->dimension_count = 1;
    constant->SetCompilingData(data);

    // A class that is no constant class stays a class type.
    CPrgElement* method = cls->GetChildGroup(1)->GetElementAt(1);
    auto* plain_class = new CPrgElementCompilingData;
    CPrgElement* other = AddRoot(doc, PRG_CLASS, u"乙");
    other->SetCompilingData(plain_class);
    auto* method_data = new CPrgElementCompilingData;
    method_data->class_type = other;
    method->SetCompilingData(method_data);

    CPrgDocList list;
    list.Append(doc, 0, u"a.q");
    doc->Release();
    CCompilePreprocessor context(nullptr, nullptr, nullptr);
    context.documents = &list;
    context.passes = WithoutChecks();
    int rebuild = 1;
    EXPECT_EQ(context.Run(&rebuild, nullptr), 1);
    EXPECT_EQ(data->basic_type, kBuiltinInt);
    EXPECT_EQ(data->class_type, nullptr);
    EXPECT_EQ(data->constant_class, cls);
    EXPECT_EQ(data->dimension_count, 1);
    // A class without const_class_type keeps its class type, and basic_type stays -1.
    EXPECT_EQ(method_data->class_type, other);
    EXPECT_EQ(method_data->basic_type, -1);
}

TEST(PreprocessPassesTest, CompileTimeAttributesAreRemoved) {
    // Five attributes get compiling data and descriptor ids, and a sixth gets none. After Run only
    // the first and fifth are gone, and the rest keep their order.
    CPrgDocData* doc = MakeDocA();
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    const uint32_t ids[] = {0x80000007u, 0xC0000001u, 0xFFFFFFFFu, 5u, 0x8000000Bu};
    const char16_t* names[] = {u"@输出名", u"@外部基础类", u"宽度", u"@安卓.同步", u"@依赖类"};
    for (int i = 0; i < 5; ++i) {
        PRG_ELEMENT_ATTR* attribute = cls->InsertAttribute(i);
        cls->SetAttributeName(attribute, names[i]);
        attribute->compile_data = new CAttrCompilingData;
        attribute->compile_data->descriptor_id = ids[i];
    }
    cls->SetAttributeName(cls->InsertAttribute(5), u"@未检查");  // no compiling data: stays

    CPrgDocList list;
    list.Append(doc, 0, u"a.q");
    doc->Release();
    CCompilePreprocessor context(nullptr, nullptr, nullptr);
    context.documents = &list;
    context.passes = WithoutChecks();
    int rebuild = 1;
    context.Run(&rebuild, nullptr);
    ASSERT_EQ(cls->GetAttributeCount(), 4);
    EXPECT_EQ(std::u16string(cls->GetAttributeAt(0)->GetName()), u"@外部基础类");
    EXPECT_EQ(std::u16string(cls->GetAttributeAt(1)->GetName()), u"宽度");
    EXPECT_EQ(std::u16string(cls->GetAttributeAt(2)->GetName()), u"@安卓.同步");
    EXPECT_EQ(std::u16string(cls->GetAttributeAt(3)->GetName()), u"@未检查");
}

TEST(PreprocessPassesTest, DocumentsWithNothingToGenerateAreDropped) {
    // Four documents: one with a package only, one with an inline line, one with only main-text
    // lines, and one with a class. Only the inline-line and class documents remain, in their
    // order.
    CPrgDocList list;
    auto add = [&](CPrgDocData* doc, const char16_t* path) {
        list.Append(doc, list.GetCount(), path);
        doc->Release();
    };
    auto* package_only = new CPrgDocData;
    // Removing root element 1 takes out the class a new document starts with.
    package_only->GetRootGroup().RemoveElements(1, 1);
    add(package_only, u"package-only");
    auto* inline_line = new CPrgDocData;
    inline_line->GetRootGroup().RemoveElements(1, 1);
    AddRoot(inline_line, PRG_COMMENT, u"@import x;");  // the main text does not count
    // A comment line counts only through its raw text; main text does not count, even when it
    // starts with @.
    AddRoot(inline_line, PRG_COMMENT, u"")->SetRawText(u"import x;");
    add(inline_line, u"inline-line");
    auto* comment = new CPrgDocData;
    comment->GetRootGroup().RemoveElements(1, 1);
    AddRoot(comment, PRG_COMMENT, u"// nothing");
    AddRoot(comment, PRG_COMMENT, u"@in the main text");
    add(comment, u"comment");
    add(MakeDocB(), u"class");

    CCompilePreprocessor context(nullptr, nullptr, nullptr);
    context.documents = &list;
    context.passes = WithoutChecks();
    int rebuild = 1;
    context.Run(&rebuild, nullptr);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(std::u16string(list.GetAt(0)->GetPath()), u"inline-line");
    EXPECT_EQ(std::u16string(list.GetAt(1)->GetPath()), u"class");
}

// --- helpers of the compile context ---

TEST(CompileContextTest, TypeTextOfResolvedTypes) {
    // Empty data formats as an empty text. A basic type lists each dimension, with a dimension of
    // 0 shown as []. A class type is qualified by its package.
    CPrgDocData* doc = MakeDocA();
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CMemBuffer out;
    CPrgElementCompilingData data;
    EXPECT_EQ(std::u16string(gFormatResolvedTypeText(data, out)), u"");

    data.basic_type = kBuiltinInt;
    data.dimension_count = 2;
    data.dimensions[0] = 3;
    EXPECT_EQ(std::u16string(gFormatResolvedTypeText(data, out)), u"整数 [3][]");

    data.basic_type = -1;
    data.class_type = cls;
    data.dimension_count = 0;
    EXPECT_EQ(std::u16string(gFormatResolvedTypeText(data, out)), u"pa.甲");
    doc->GetPackageElement()->SetText(u"p");  // a one-character package name is left out
    EXPECT_EQ(std::u16string(gFormatResolvedTypeText(data, out)), u"甲");
    doc->Release();
}

TEST(CompileContextTest, AssignedVariableOfAStatement) {
    // The statement's own assigned_variable comes first. Otherwise the statement kind picks an
    // operand whose assigned_variable is returned: the last operand for kBuiltinMember and the
    // first for kBuiltinArrayMember. Kind -1 or fewer than two operands gives nullptr.
    CPrgDocData* doc = MakeDocA();
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* method = cls->GetChildGroup(1)->GetElementAt(1);
    CPrgElement* parameter = method->GetChildGroup(0)->GetElementAt(0);
    CPrgElement* constant = cls->GetChildGroup(1)->GetElementAt(0);
    CPrgElement* statement = method->GetChildGroup(1)->GetElementAt(0);
    CPrgElement* first = statement->GetChildGroup(0)->GetElementAt(0);
    // Adds a second operand, so the statement now has two.
    CPrgElement* second = Add(statement, 0, PRG_STATEMENT, u"后");

    EXPECT_EQ(gGetAssignedVariable(statement), nullptr);  // no compiling data
    auto* data = new CPrgElementCompilingData;
    statement->SetCompilingData(data);
    auto* first_data = new CPrgElementCompilingData;
    first_data->assigned_variable = parameter;
    first->SetCompilingData(first_data);
    auto* second_data = new CPrgElementCompilingData;
    second_data->assigned_variable = constant;
    second->SetCompilingData(second_data);

    EXPECT_EQ(gGetAssignedVariable(statement), nullptr);  // kind -1: no operand lookup
    data->statement_kind = kBuiltinMember;  // ".": the last operand
    EXPECT_EQ(gGetAssignedVariable(statement), constant);
    EXPECT_FALSE(gAssignsVariable(statement));
    data->statement_kind = kBuiltinArrayMember;  // the first operand
    EXPECT_EQ(gGetAssignedVariable(statement), parameter);
    EXPECT_TRUE(gAssignsVariable(statement));
    data->assigned_variable = constant;  // the record's own answer comes first
    EXPECT_EQ(gGetAssignedVariable(statement), constant);
    data->assigned_variable = nullptr;
    second->RemoveFromParent();  // a single operand is not enough
    EXPECT_EQ(gGetAssignedVariable(statement), nullptr);
    doc->Release();
}

TEST(CompileContextTest, CompilingDataResets) {
    // Reset puts each field set here back to its empty value, -1 for types and kinds and 0 for
    // counts, flags and stamps, and it destroys owned_object.
    auto* owned = new CPrgElementCompilingData;
    CPrgElementCompilingData data;
    data.flags = PRG_CDATA_REFERENCED;
    data.basic_type = 3;
    data.dimension_count = 2;
    data.dimensions[1] = 4;
    data.statement_kind = 33;
    data.const_class_type = 2;
    data.referenced.AppendPointer(&data);
    data.output_name.SetText(u"rg_a");
    data.flow_stamp = 7;
    data.owned_object = owned;  // destroyed by the reset (the sanitizer build checks)
    data.Reset();
    EXPECT_EQ(data.flags, 0u);
    EXPECT_EQ(data.basic_type, -1);
    EXPECT_EQ(data.dimension_count, 0);
    EXPECT_EQ(data.dimensions[1], 0);
    EXPECT_EQ(data.statement_kind, -1);
    EXPECT_EQ(data.const_class_type, -1);
    EXPECT_EQ(data.const_class_value, -1);
    EXPECT_EQ(data.referenced.GetItemCount(), 0);
    EXPECT_TRUE(data.output_name.IsTextEmpty());
    EXPECT_EQ(data.flow_stamp, 0u);
    EXPECT_EQ(data.owned_object, nullptr);
    data.owned_object = new CPrgElementCompilingData;  // and by the destructor
}

TEST(CompileContextTest, GroupDebugInfo) {
    // gCreateGroupDebugInfo puts a new debug object for the folder into holder and leaves
    // start_class null. gReleaseGroupDebugInfo releases that object and clears the pointer.
    START_UP_HOLDER holder{};
    gCreateGroupDebugInfo(holder, u"/work/proj/");
    ASSERT_NE(holder.debug_info, nullptr);
    EXPECT_EQ(holder.start_class, nullptr);
    EXPECT_EQ(std::u16string(holder.debug_info->GetProjectFolder()), u"/work/proj/");
    EXPECT_TRUE(holder.debug_info->IsKindOf(gMakeHashedName("CPrgGroupDebugInfoObject")));
    EXPECT_TRUE(holder.debug_info->IsKindOf(gMakeHashedName("CComDebugBaseInfoObject")));
    EXPECT_TRUE(holder.debug_info->IsKindOf(gMakeHashedName("CComObject")));
    EXPECT_FALSE(holder.debug_info->IsKindOf(gMakeHashedName("CPrgDocData")));
    gReleaseGroupDebugInfo(holder);
    EXPECT_EQ(holder.debug_info, nullptr);
}

}  // namespace
