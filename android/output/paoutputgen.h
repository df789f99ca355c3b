// Generation of the Android project of a build: between the compile
// pre-processor and the APK steps, the compiler driver turns the checked
// program into an Android source tree in the request's target project
// folder: the folders "src", "res", "assets" and "libs", the project's
// configured folders copied in, the application icon, every resource file
// that a constant or attribute names (with its qualified alternatives),
// external jars and native libraries, one Java file per top-level class,
// the user's own Java classes, the layouts of window classes and the
// manifest.
//
// Every check reports through the build's message sink and goes on; the
// driver decides from the error count whether the APK is built.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "android/precompile/messageouter.h"
#include "foundation/membuffer.h"

class CAndroidWinControl;
class CAndroidWinLayout;
class CAndroidWinLayoutGroup;
class CJavaText;
class CLineTaggedText;
class CPrgDocData;
class CPrgDocList;
class CPrgElement;
class CPrgGroupDebugInfoObject;
class CTextPropertyTable;
class CWinControlSetting;
class IComWinControlHelper;
class IMessageOuter;
struct JAVA_CLASS_GEN_CONTEXT;
struct LAYOUT_PREVIEW_REQUEST;
struct PRG_ELEMENT_ATTR;

// Kinds of the "@安卓" attributes, as their descriptor ids record them.
enum : uint32_t {
    PA_ATTR_IMPORT = 1,
    PA_ATTR_PERMISSION = 2,
    PA_ATTR_MIN_SDK = 3,
    PA_ATTR_EXTERN_LIB = 4,
    PA_ATTR_WINDOW_LAYOUT = 5,
    PA_ATTR_SYNCHRONIZED = 6,
    PA_ATTR_SUFFIX_TEXT = 7,
    PA_ATTR_CONTROL_SETTING = 8,
    PA_ATTR_EXTRA_MANIFEST = 9,
};

// The target API level of the manifest: the project setting's default and
// its lowest value (Android 14 refuses to install apps targeting less).
inline constexpr int32_t kDefaultTargetApiLevel = 24;
inline constexpr int32_t kLowestTargetApiLevel = 23;

// True for the permissions that Android grants only at run time (from level
// 23 on, the "dangerous" ones: camera, location, contacts, storage,
// microphone, phone, SMS, calendar, body sensors), by full name.
bool gIsRuntimePermission(const std::u16string& name);

// Resource kinds are indexes of the built-in class table: 3..9 files,
// 10..16 values.
inline constexpr int32_t kFirstResourceKind = 3;
inline constexpr int32_t kLastFileResourceKind = 9;
inline constexpr int32_t kLastResourceKind = 16;
// The resource folder of a kind; null outside 3..16.
const char16_t* gResourceFolderOfKind(int32_t kind);

// What the generator reads from the build.
struct PA_OUTPUT_INPUT {
    IMessageOuter* const* sink = nullptr;  // the build's message sink holder
    CPrgDocList* documents = nullptr;
    CTextPropertyTable* settings = nullptr;   // project settings (template defaults as parent); may be null
    bool release = false;
    // Folders (a trailing separator is added when missing).
    const char16_t* project_folder = u"";
    const char16_t* android_folder = u"";     // the generated project
    // The project the last build generated, moved aside since ("" when
    // there is none): the Java files are made of its files where it has one
    // at their place, so that no new file has to be made.
    const char16_t* set_aside_android_folder = u"";
    const char16_t* plugin_resource_folder = u"";  // "" when the plug-in has none
    CPrgElement* start_class = nullptr;
    // The application package: the package element of the start class's
    // document (or of the first document without a start class).
    CPrgElement* package = nullptr;
    CPrgGroupDebugInfoObject* debug_info = nullptr;  // may be null
    // The window class a layout preview run builds ("" otherwise), for the
    // class generator's preview Activity, and the variant and options chosen
    // for it (null outside a preview run).
    const char16_t* preview_class = u"";
    const LAYOUT_PREVIEW_REQUEST* preview = nullptr;
    // The design helpers that control definitions may name.
    IComWinControlHelper* const* helpers = nullptr;
    int64_t helper_count = 0;
    // The current time as 100-nanosecond ticks since 1601-01-01 UTC; null:
    // the system clock.
    int64_t (*clock)() = nullptr;
    // Told of every file and folder the generation reads besides the
    // documents, just before it reads them (kind: one of PA_READ_*); null:
    // nobody asks.
    void (*note_read)(void* user, int32_t kind, const std::u16string& path) = nullptr;
    void* note_read_user = nullptr;
};

// What the generation read, as PA_OUTPUT_INPUT::note_read tells it.
enum : int32_t {
    PA_READ_FILE = 0,   // a file, read or only looked for
    PA_READ_TREE = 1,   // a folder copied with everything below it
    PA_READ_NAMES = 2,  // the names of a folder's entries
};

// A manifest component: 0 service, 1 receiver, 2 activity.
struct PA_COMPONENT {
    int32_t kind;
    CPrgElement* cls;
};

// gWriteUtf8File in two steps, which may run on two threads: the write, and
// the messages it gives.
struct GENERATED_FILE {
    std::u16string text;
    std::u16string path;
    CPrgElement* element = nullptr;  // the messages' element
    // The file the last build left at this place, set aside since: its
    // path below the set-aside folder ("" for none), written over instead
    // of a new file when it may be.
    std::u16string set_aside_folder{};
    std::u16string set_aside{};
    // What the write found.
    bool bad = false;      // a unit of the text is no character
    bool nothing = false;  // no byte was left to write
    bool there = false;    // a file stood at the path already
    bool written = false;
    int error = 0;  // why the write failed (an errno value), 0 when it did not
};
void gWriteGeneratedFile(GENERATED_FILE& file);
void gReportGeneratedFile(const GENERATED_FILE& file, IMessageOuter* const* sink);

// The generated files written beside the generation: the generator hands
// each file's text over and goes on while threads of their own write them,
// the writes to one path in the order they were handed over. Meanwhile
// every message of the generation waits here, so that what a write reports
// stands where the write was asked for, as if the file had been written at
// once; Finish passes them all on.
class CGeneratedFileWriter : public IMessageOuter {
public:
    // Files below `folder` are made of the files at their places below
    // `set_aside` where they may be (neither given: every file is new).
    explicit CGeneratedFileWriter(IMessageOuter* const* sink, std::u16string folder = u"",
                                  std::u16string set_aside = u"");
    ~CGeneratedFileWriter();
    CGeneratedFileWriter(const CGeneratedFileWriter&) = delete;
    CGeneratedFileWriter& operator=(const CGeneratedFileWriter&) = delete;

    // The holder to report through while the writer is at work.
    IMessageOuter* const* GetSinkHolder() const { return &self_; }
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override;
    // gWriteUtf8File beside the caller; an empty text writes nothing.
    void WriteUtf8File(const char16_t* text, const char16_t* path, CPrgElement* element);
    // Waits for every write, then passes every message on in order.
    void Finish();

private:
    struct Impl;
    IMessageOuter* const* sink_;
    IMessageOuter* self_;
    std::u16string folder_, set_aside_;
    std::unique_ptr<Impl> impl_;
};

class CPAOutputGenerator {
public:
    explicit CPAOutputGenerator(const PA_OUTPUT_INPUT& input);
    ~CPAOutputGenerator();
    CPAOutputGenerator(const CPAOutputGenerator&) = delete;
    CPAOutputGenerator& operator=(const CPAOutputGenerator&) = delete;

    // All steps in order: folders, configured folders, icon, resource
    // constants, attribute checks, control-setting chains, the Java files of
    // every document and the manifest.
    void Run();
    // Run's steps, with the Java files handed to java_writer_.
    void RunSteps();

    // --- class tests (by the output names of the built-in classes) ---
    static bool IsAndroidClass(const CPrgElement* cls, int32_t index);
    static bool DerivesFromAndroidClass(const CPrgElement* cls, int32_t index);
    static int32_t GetAndroidClassIndex(const CPrgElement* cls);
    static bool IsWindowClass(const CPrgElement* cls);

    // --- the steps ---
    void MakeOutputFolders();
    // False when the copy failed or was refused (reported).
    bool CopyConfiguredFolder(const char16_t* key, const std::u16string& target);
    void PrepareAppIcon();
    void PrepareResourceConstants();
    void CheckAndroidAttributes();
    void LinkControlSettingChains();
    // Before the documents' Java files: the texts of the classes that
    // gGenerateJavaClassTextAside can make, generated side by side (each is
    // taken in its class's turn, its messages given there), and meanwhile
    // the package folders.
    void PrepareDocumentJavaFiles();
    void GenerateDocumentJavaFiles(int64_t document_index);
    void WriteManifest();
    // Makes a folder of the generated project and its missing parents; a
    // folder this run made or found is not looked at again (the generator
    // alone writes into the project while it runs: one removed by anything
    // else takes the files written into it along, and the next write into
    // it fails with its message).
    bool MakeOutputFolder(const std::u16string& folder);

    // --- operations shared with the class generator ---
    // "R." + folder + "." + name (A-Z lowered), with the application package
    // in front when the element lies in another package.
    std::u16string MakeResourceReference(const CPrgElement* element, const char16_t* folder,
                                         const char16_t* name) const;
    bool PrepareResourceValue(CPrgElement* element, const char16_t* display_name, const char16_t* value,
                              int32_t kind, std::u16string* reference, std::u16string* at_form);
    // file_kind: 0 resource, 1 native library, 2 jar.
    bool CollectResources(CPrgElement* element, const char16_t* display_name, const char16_t* file,
                          int32_t file_kind, int32_t kind, std::u16string& reference_name);
    std::u16string ResolveElementPath(const CPrgElement* element, const char16_t* file) const;
    bool CopyFileChecked(CPrgElement* element, const char16_t* display_name, const std::u16string& source,
                         const std::u16string& target_folder, const std::u16string& target_name);
    // Reads "@安卓.导入" of the element into the list (kept unique, in order).
    void ReadImportList(CPrgElement* element, std::vector<std::u16string>& list);
    // Writes FOLDER + class name + ".java" and records its line tags
    // (element ids, 8 bytes a line) in the debug information.
    bool WriteJavaFile(const CLineTaggedText& text, const std::u16string& class_name, const std::u16string& folder,
                       const std::u16string& package, CPrgDocData* document);
    // The user Java classes of the inline Java elements from `start` on
    // (consecutive ones), each with the package line and the import lines;
    // answers the index after the last element used.
    int64_t WriteUserJavaFiles(CPrgElement* const* elements, int64_t count, int64_t start,
                               const std::u16string& package, const std::u16string& folder, CPrgDocData* document,
                               const std::vector<std::u16string>& imports);
    // The extra manifest entries of a class and its bases, sorted by name,
    // without `excluded`; each "name=\"value\"".
    int64_t CollectExtraManifestEntries(CPrgElement* cls, const char16_t* excluded,
                                        std::vector<std::u16string>& out);
    // The Java name of a class: package-qualified when its package is not the
    // application package.
    std::u16string GetJavaClassName(const CPrgElement* cls) const;
    // The binding code of a window class (the section of its class text
    // after the members) and its layout files; false when nothing was bound.
    // `member_code`, when given, writes what follows a bound member's line
    // (its listener installation; lines separated by CR LF, indented here).
    using MemberCodeWriter = std::function<void(CPrgElement* member, std::u16string& code)>;
    bool GenerateActivityLayoutCode(CPrgElement* cls, CLineTaggedText& section,
                                    const MemberCodeWriter& member_code = nullptr);
    // During a layout preview run, for the previewed window class: writes
    // its layout files and, in place of the class, a plain Activity that
    // shows the layout (with the properties the program sets on the member
    // controls when asked for). False for every other class.
    bool GenerateLayoutPreviewActivity(JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target);

    // The target level the manifest gets: "project.target_sdk_version" (the
    // default when empty or not a number, never below the lowest), raised to
    // the program's minimum level when that is higher.
    int64_t GetTargetApiLevel() const;
    // The setting alone (the default when empty or not a number, never below
    // the lowest).
    int64_t GetConfiguredTargetApiLevel() const;
    // The start-up window's override of the base library's
    // GetAndroidRuntimePermissions, listing the declared permissions that
    // Android grants only at run time, so that the window asks for them when
    // it is first shown. False (nothing added) for another class, or when no
    // such permission is declared.
    bool GenerateRuntimePermissionCode(CPrgElement* cls, CLineTaggedText& section);

    // The version code the manifest gets (a debug build counts seconds from
    // a fixed instant).
    int32_t GetVersionCode() const;

    // --- state ---
    const std::u16string& GetAndroidFolder() const { return android_; }
    const std::u16string& GetSrcFolder() const { return src_; }
    const std::u16string& GetResFolder() const { return res_; }
    const std::u16string& GetLibsFolder() const { return libs_; }
    const std::u16string& GetAssetsFolder() const { return assets_; }
    const std::u16string& GetAppPackage() const { return app_package_; }
    const std::u16string& GetIconReference() const { return icon_at_form_; }
    const std::vector<std::u16string>& GetPermissions() const { return permissions_; }
    int64_t GetMinApiLevel() const { return min_api_level_; }
    const std::vector<PA_COMPONENT>& GetComponents() const { return components_; }
    CWinControlSetting* GetSettingOf(const CPrgElement* cls) const;
    CWinControlSetting* GetListSetting() const { return list_setting_; }
    CWinControlSetting* GetFrameSetting() const { return frame_setting_; }
    bool IsAttributePrepared(const PRG_ELEMENT_ATTR* attribute) const { return prepared_attrs_.count(attribute) != 0; }
    bool IsElementPrepared(const CPrgElement* element) const { return prepared_elements_.count(element) != 0; }
    CPrgElement* GetStartClass() const { return input_.start_class; }
    const PA_OUTPUT_INPUT& GetInput() const { return input_; }
    void Report(CPrgElement* element, int32_t number, ...);
    // The same with the system's reason (an errno value, none for 0) after
    // the message, as ": reason".
    void ReportWithReason(CPrgElement* element, int32_t number, int reason, ...);
    void ReportV(CPrgElement* element, int32_t number, int reason, va_list args);
    // Passes a read on to the input's note_read.
    void NoteRead(int32_t kind, const std::u16string& path) const {
        if (input_.note_read) input_.note_read(input_.note_read_user, kind, path);
    }

    // Counter of generated member names ("rp_" + number).
    int64_t name_counter = 1;

private:
    struct REGISTERED_FILE {
        std::u16string file;
        CPrgElement* element;
    };
    struct KEPT_MESSAGE {
        CPrgElement* element;
        int32_t kind;
        std::u16string text;
    };
    // A class text generated ahead, with the imports it was generated with,
    // what it reported and how many temporaries it numbered from 1 on.
    struct CLASS_TEXT_AHEAD {
        std::vector<std::u16string> imports;
        CLineTaggedText text{8};
        std::vector<KEPT_MESSAGE> messages;
        int64_t temporaries = 0;
        bool generated = false;
    };
    // The text generated ahead for the class, when it is what the class
    // would get now: the same imports, and no temporaries or the numbering
    // still at 1. Its messages are given and the numbering goes on past it.
    std::unique_ptr<CLASS_TEXT_AHEAD> TakeClassTextAhead(CPrgElement* cls, const std::vector<std::u16string>& imports);
    const char16_t* Setting(const char16_t* key) const;
    void CheckElementAttributes(CPrgElement* element);
    void CheckClassControlSetting(CPrgElement* cls, PRG_ELEMENT_ATTR* attribute);
    void PrepareResourceAttribute(CPrgElement* element, PRG_ELEMENT_ATTR* attribute);
    void AddPermissions(CPrgElement* element, const char16_t* text);
    void CollectLibraries(CPrgElement* element, const char16_t* display_name, const char16_t* text);
    void CopyAlternatives(CPrgElement* element, const char16_t* display_name, const std::u16string& path,
                          int32_t file_kind, const char16_t* folder, const std::u16string& reference_name,
                          const std::u16string& extension);
    bool RegisterResource(CPrgElement* element, const char16_t* display_name, const std::u16string& key,
                          const std::u16string& path, const std::u16string& reference_name, bool& known);
    void AddComponent(CPrgElement* cls);
    // as_default: written as the default layout whatever its qualifier.
    bool WriteLayoutXml(CAndroidWinLayout* root, CPrgElement* cls, bool as_default = false);
    // The layout variants of a window class with their member controls,
    // prepared for output; false (reported) when they cannot be.
    bool LoadWindowLayouts(CPrgElement* cls, CAndroidWinLayoutGroup& group);
    bool WriteLayoutElement(CAndroidWinControl* control, std::u16string& out, int64_t depth, bool is_root);

    PA_OUTPUT_INPUT input_;
    std::u16string project_;
    std::u16string android_;
    std::u16string set_aside_android_;  // "" when there is none
    std::u16string src_, res_, assets_, libs_;
    // The folders made or found by MakeOutputFolder in this run, without a
    // separator at their end.
    std::unordered_set<std::u16string> made_folders_;
    std::u16string plugin_res_;
    std::u16string app_package_;
    const CPrgElement* app_package_element_ = nullptr;
    std::u16string icon_at_form_;
    std::map<std::u16string, REGISTERED_FILE> registry_;
    // The window classes by the name of their layout files.
    std::map<std::u16string, CPrgElement*> layout_files_;
    std::vector<std::u16string> permissions_;
    int64_t min_api_level_ = 1;
    CPrgElement* view_group_class_ = nullptr;
    std::map<const CPrgElement*, CWinControlSetting*> settings_;
    CWinControlSetting* list_setting_ = nullptr;
    CWinControlSetting* frame_setting_ = nullptr;
    bool reported_151_ = false;
    std::set<const PRG_ELEMENT_ATTR*> prepared_attrs_;
    std::set<const CPrgElement*> prepared_elements_;
    std::vector<PA_COMPONENT> components_;
    CGeneratedFileWriter* java_writer_ = nullptr;
    std::unordered_map<const CPrgElement*, std::unique_ptr<CLASS_TEXT_AHEAD>> texts_ahead_;
};

// --- writers shared by the manifest, layouts and user Java files ---

// '&' -> "\&amp;", '<' -> "\&lt;", '>' -> "\&gt;", '@' -> "\@" and '"' -> "&quot;" (the
// text is C-escaped first, which puts the backslash in front of a quote).
std::u16string gEscapeResourceText(const char16_t* text);
// '&', '<', '>' and '"' as XML entities.
std::u16string gEscapeXmlAttribute(const char16_t* text);
// Writes the text as UTF-8 without byte-order mark; refuses an existing
// path (103), warns on an unpaired surrogate (66), 104 on a failed write.
// An empty text writes nothing. sink may be null.
bool gWriteUtf8File(const char16_t* text, const char16_t* path, IMessageOuter* const* sink, CPrgElement* element);
// The version code of a debug build at a time (100-nanosecond ticks since
// 1601-01-01 UTC): whole seconds since 2017-07-05 07:54:38.0464467 UTC; 0
// before it or beyond 32 bits.
int32_t gDebugVersionCode(int64_t now_ticks);

// An XML attribute name of ASCII letters, digits, '_', '-', '.' and ':' that
// starts with a letter or '_'.
bool gIsXmlName(const std::u16string& name);
// C-style escapes of a text.
std::u16string gEscapeCText(const char16_t* text);
// The end of an import name whose segments may be '*', or null.
const char16_t* gSkipJavaImportName(const char16_t* p);
// The end of an ASCII Java class name not glued to a further name unit, or null.
const char16_t* gSkipJavaClassName(const char16_t* p);
// The comment line at the head of generated XML files.
extern const char16_t* const kGeneratedCommentLine;

// The inline imports at the head of a document's top-level elements, from
// index 1: added to `imports`; answers the index of the first element that is
// not an import element.
int64_t gCollectInlineImports(IMessageOuter* const* sink, CPrgElement* const* elements, int64_t count,
                              std::vector<std::u16string>& imports);

// The class text generator of one top-level class: the Java text with one
// element id (8 bytes) per line; false when the class gets no file
// (pajavaclass.cpp: the Java generator with the document's imports, the
// control classes' native views and the window's layout binding section).
bool gGenerateJavaClassText(CPAOutputGenerator& generator, CPrgElement* cls, CPrgElement* package,
                            const std::vector<std::u16string>& imports, CLineTaggedText& text);
// The same text without the window writers (the layout binding and the
// preview Activity), for a class that needs neither: no window class, no
// subclass of one, not the start class, outside a layout preview run. It
// only reads the generator and the program, so classes may be generated so
// on several threads at once: each reports to a sink of its own and numbers
// its temporaries from *counter on.
bool gGenerateJavaClassTextAside(const CPAOutputGenerator& generator, CPrgElement* cls, CPrgElement* package,
                                 const std::vector<std::u16string>& imports, IMessageOuter* const* sink,
                                 int64_t* counter, CLineTaggedText& text);
