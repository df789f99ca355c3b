// The Java generator: one top-level class of a checked program becomes the
// text of one Java source file.
//
// All generated text is a CLineTaggedText whose per-line tag is the id of
// the program element that produced the line (8 bytes), so that the debug
// information can map every line of the file back to its element.
//
// The project output step makes one JAVA_CLASS_GEN_CONTEXT per class, fills
// the import list, optionally the layout binding section, and calls
// gGenerateJavaClass; the result is written as the class's file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "android/javagen/javanames.h"

class CPrgElement;
class CPrgElementCompilingData;
class IMessageOuter;

// The name an element takes in the generated Java: the output name the
// pre-processor gave it, else its own text.
const char16_t* gJavaOutputName(const CPrgElement* element);
// An element's compiling data, or an empty record where it has none.
const CPrgElementCompilingData& gCompilingDataOrEmpty(const CPrgElement* element);
// The Java literal of a value of basic type 0..7 that the program wrote as
// `text` in any literal form it takes for that type (a character for a
// number, an integer for a 小数 or a 字符, 真/假, a text with or without its
// quotes): the Java reads it with that type and value. `assignment`: the
// literal is assigned (an initialiser), where Java narrows an int constant
// to byte and short by itself; elsewhere those get a cast. A text that is
// no literal of the type comes back trimmed.
std::u16string gJavaLiteral(int32_t basic_type, const char16_t* text, bool assignment);
// An array initialiser ("{ ... }", nested) with each member as gJavaLiteral
// writes it for an assignment.
std::u16string gJavaArrayLiteral(int32_t basic_type, const char16_t* text);

inline constexpr int64_t kJavaTagSize = 8;
inline constexpr int64_t kJavaTextGrowth = 15000;
inline constexpr int64_t kJavaTagGrowth = 1200;

// A tagged text with the generator's sizes.
class CJavaText : public CLineTaggedText {
public:
    CJavaText();
    // Appends the lines of `text`, each tagged with the element's id
    // (0 for no element); non-empty lines get `indent` blanks.
    void AddLines(const char16_t* text, const CPrgElement* element, int64_t indent = 0);
    bool IsEmpty() const { return GetLineCount() == 0; }
    // The whole text (CR LF line ends); "" when empty.
    const char16_t* GetText() const;
    // The tag (element id) of a 0-based line; 0 outside the text.
    uint64_t GetLineTag(int64_t line) const;
};

// The sections of a class body, in the order they are written.
enum : int {
    JAVA_SECTION_CONSTRUCTOR = 0,
    JAVA_SECTION_MEMBERS = 1,
    JAVA_SECTION_STATIC_INIT = 2,
    JAVA_SECTION_INSTANCE_INIT = 3,
    JAVA_SECTION_LISTENERS = 4,
    JAVA_SECTION_LAYOUT_BINDING = 5,
    // The creation of a window's controls (and their property assignments and
    // listeners): a control's native view needs the window's context, which
    // an Activity only has once Android calls onCreate, so these lines go
    // into the window's override of kJavaViewCreationMethod, not into field
    // initialisers.
    JAVA_SECTION_VIEW_CREATION = 6,
    JAVA_SECTION_COUNT = 7,
};


// The native Android view class that a window-control class stands for
// (from its layout configuration); null or "" when it has none.
using NativeViewClassLookup = const char16_t* (*)(void* user, const CPrgElement* control_class);
// Writes the layout binding code of a window class into section 5 of the
// context (the project output step's); may be null.
struct JAVA_CLASS_GEN_CONTEXT;
using LayoutBindingWriter = void (*)(void* user, JAVA_CLASS_GEN_CONTEXT& context);
// During a layout preview run: writes the preview Activity in place of the
// previewed window class and answers true; false for every other class.
class CJavaText;
using LayoutPreviewWriter = bool (*)(void* user, JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target);

// The services of the build that the generator uses.
struct JAVA_GEN_SERVICES {
    // The holder of the build's message sink (gReportBuildMessage); may be null.
    IMessageOuter* const* sink_holder = nullptr;
    // The running number of event temporaries ("rp_N") of one compile.
    int64_t* temporary_counter = nullptr;
    NativeViewClassLookup native_view_class = nullptr;
    LayoutBindingWriter layout_binding = nullptr;
    LayoutPreviewWriter layout_preview = nullptr;
    void* user = nullptr;
};

// One per generated class, made before and ended after its file is written.
struct JAVA_CLASS_GEN_CONTEXT {
    JAVA_CLASS_GEN_CONTEXT(const JAVA_GEN_SERVICES& services, CPrgElement* class_element);
    JAVA_CLASS_GEN_CONTEXT(const JAVA_CLASS_GEN_CONTEXT&) = delete;
    JAVA_CLASS_GEN_CONTEXT& operator=(const JAVA_CLASS_GEN_CONTEXT&) = delete;

    // Adds a full class name to the import list unless it is there.
    void AddImport(const char16_t* name);
    // Reports a build message (gReportBuildMessage) through the services.
    void Report(CPrgElement* element, int32_t number, ...) const;

    JAVA_GEN_SERVICES services;
    CPrgElement* class_element;
    // The package line of the class's document (null without one) and its
    // Java name ("" without one).
    CPrgElement* root_package = nullptr;
    CMemBuffer package_name;
    // Full class names to import, in the order added, without duplicates.
    CMemBlockArray imports;
    CJavaText sections[JAVA_SECTION_COUNT];
    // One text per method or event, in member order.
    CMemObjectArray<CJavaText> methods;
    CMemBuffer work{256};
    // Member controls that the window's layout binding makes from its layout
    // (filled by the binding writer before the members are generated): they
    // are declared here but neither made nor set up again.
    std::vector<const CPrgElement*> layout_bound_members;
};

// --- class generation ---

// Writes the whole file text of the context's class into `target`: the
// layout preview Activity when the preview writer takes the class, else the
// class itself (gGenerateClassHeader).
void gGenerateJavaClass(JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target);
void gGenerateClassHeader(JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target);
// The Java text of a resolved type ("" and message 75 with 3 when it has
// neither a basic type nor a class); answers out's text.
const char16_t* gGetJavaTypeText(JAVA_CLASS_GEN_CONTEXT* context, const CPrgElementCompilingData& type, CMemBuffer& out,
                                 CPrgElement* element = nullptr);
// The output name of a class, behind its package's output name and "." when
// the class's document has a package other than the current one.
const char16_t* gGetJavaClassName(const CPrgElement* current_package, const CPrgElement* class_element,
                                  CMemBuffer& out);
// One constant or variable declaration (and its initialisation).
void gGenerateMemberDeclaration(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CJavaText& target,
                                int64_t indent);
// The property assignments of a variable; `variable_name` null: the
// variable's own output name.
void gGeneratePropertyAssignments(CPrgElement* element, CJavaText& target, int64_t indent,
                                  const char16_t* variable_name = nullptr);
// The "re_" interface and "rl_" setter names of an event.
void gMakeEventNames(const CPrgElement* event, CMemBuffer& interface_name, CMemBuffer& setter_name);
// The "rd_" listener field name of an event.
void gMakeEventFieldName(const CPrgElement* event, CMemBuffer& field_name);
// The body block of a method or statement at `indent`.
void gGenerateBlock(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CJavaText& target, int64_t indent);
// The listeners of the current class's handler methods for an object of
// class `object_class` whose Java expression is `object_text`, appended to
// the raw code buffer `out` (lines separated by CR LF); true when at least
// one was written.
bool gGenerateListenerInstallation(JAVA_CLASS_GEN_CONTEXT& context, const CPrgElement* object_class,
                                   const char16_t* object_text, CMemBuffer& out);
// The same for a member variable, into section 4 or the given section
// (also for the layout binding of window classes).
bool gGenerateMemberListeners(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* member, const char16_t* object_text,
                              int section = JAVA_SECTION_LISTENERS);
// Whether the class is, or derives from, the built-in class of that index.
bool gIsDerivedFromBuiltinClass(const CPrgElement* class_element, int32_t builtin_index);

// --- statements and expressions ---

// Appends the Java text of a statement or expression element to the raw
// code buffer `out` (no terminator; see CodeText).
void gGenerateStatement(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out);
// Appends the parenthesised argument list of a call or statement.
void gPrintJavaArguments(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out);
// The code buffer's text as a terminated text in `text`.
const char16_t* gCodeText(const CMemBuffer& code, CMemBuffer& text);

// --- shared by the generator's sources ---

// The listener interface, field and setter of an event (before its fire
// method), and the fire method's body.
void gAppendEventMachinery(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* event, CMemBuffer& text);
void gAppendEventFireBody(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* event, CMemBuffer& text);
