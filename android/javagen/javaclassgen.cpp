// The Java text of one class: package line, imports, class header, the
// constructor, member declarations with their initialisation, methods and
// events, each line tagged with the element that produced it.
#include <cstdarg>
#include <cstring>
#include <string>

#include "android/javagen/javagen.h"
#include "android/javagen/javavocab.h"
#include "android/messages/pamessages.h"
#include "android/names/panames.h"
#include "android/precompile/messageouter.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

// The compiling data's output name wins when it is non-empty; otherwise the element's own text is
// the Java name.
const char16_t* gJavaOutputName(const CPrgElement* element) {
    const CPrgElementCompilingData* data = element->GetCompilingData();
    if (data && !data->output_name.IsTextEmpty()) return data->output_name.GetText();
    return element->GetText();
}

// A single static empty instance lets callers read type fields of elements that have no compiling
// data, or of a null element, without checks.
const CPrgElementCompilingData& gCompilingDataOrEmpty(const CPrgElement* element) {
    static const CPrgElementCompilingData empty;
    const CPrgElementCompilingData* data = element ? element->GetCompilingData() : nullptr;
    return data ? *data : empty;
}

namespace {

// An element is a class member when its direct parent is a class.
bool IsClassMember(const CPrgElement* element) {
    const CPrgElement* parent = element->GetParentElement();
    return parent && parent->GetType() == PRG_CLASS;
}

// Parameters are the children in group 0 of a method; group 1 is the body.
bool IsParameter(const CPrgElement* element) {
    const CPrgElement* parent = element->GetParentElement();
    return parent && parent->GetType() == PRG_METHOD && element->GetParentGroupIndex() == 0;
}

// The attribute text un-quoted and trimmed of blanks and control characters.
std::u16string AttributeText(const PRG_ELEMENT_ATTR* attribute) {
    // A missing attribute gives an empty text. Otherwise the value is un-quoted first, then blanks
    // and control characters (code up to a space) are cut from both ends.
    if (!attribute) return {};
    CMemBuffer unquoted;
    std::u16string text(gUnquoteTextLiteral(attribute->GetValue(), unquoted));
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] <= u' ') ++begin;
    while (end > begin && text[end - 1] <= u' ') --end;
    return text.substr(begin, end - begin);
}

// A value text as a Java initialiser of the element's type.
std::u16string InitialValue(const CPrgElement* element, const CPrgElementCompilingData& data) {
    // The remark text holds the initial value. Arrays get an array literal of the element's basic
    // type, other values a single literal.
    if (data.dimension_count) return gJavaArrayLiteral(data.basic_type, element->GetRemarkText());
    return gJavaLiteral(data.basic_type, element->GetRemarkText(), true);
}

// The ", "-separated parameter list of a method.
std::u16string ParameterList(JAVA_CLASS_GEN_CONTEXT& context, const CPrgElement* method) {
    std::u16string list;
    // Each parameter is written as type, a space and its output name, joined by ", ", for example
    // "int a, String b". A method without parameters gives an empty list.
    for (int64_t i = 0; i < method->GetChildCount(0); ++i) {
        CPrgElement* parameter = method->GetChildGroup(0)->GetElementAt(i);
        if (i) list += u", ";
        CMemBuffer type;
        list += gGetJavaTypeText(&context, gCompilingDataOrEmpty(parameter), type, parameter);
        list += u' ';
        list += gJavaOutputName(parameter);
    }
    return list;
}

// Writes `text` between the wrapper lines (when given) at `indent`.
void AppendSection(CJavaText& target, const CJavaText& section, const char16_t* open, int64_t indent) {
    // An empty section writes nothing, not even its wrapper. The opening line carries the first
    // line's tag and the closing "    }" the last line's, so both map to elements of the section.
    if (section.IsEmpty()) return;
    if (open) target.AppendLines(kJavaTagSize, open, 0, section.GetTagAt(0));
    target.AppendIndented(section, indent);
    if (open) target.AppendLines(kJavaTagSize, u"    }", 0, section.GetTagAt(section.GetLineCount() - 1));
}

bool IsClassCleanup(const CPrgElement* class_element, const CPrgElement* method) {
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(class_element);
    // A cleanup method recorded in the class's compiling data is decisive. Only without one is the
    // method's name compared with the fixed cleanup name.
    if (data.class_cleanup) return data.class_cleanup == method;
    return gTextCmp(method->GetText(), gGetFixedNames().class_cleanup.name) == 0;
}

CPrgElement* FindClassInit(const CPrgElement* class_element) {
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(class_element);
    // Like the cleanup test: a recorded class initialiser wins, and otherwise the first member
    // method with the fixed initialiser name is taken.
    if (data.class_init) return data.class_init;
    const CPrgElementGroup* members = class_element->GetChildGroup(1);
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        CPrgElement* member = members->GetElementAt(i);
        if (member->GetType() == PRG_METHOD &&
            gTextCmp(member->GetText(), gGetFixedNames().class_initialiser.name) == 0)
            return member;
    }
    return nullptr;
}

// An Android Activity: it gets its context only when Android calls onCreate.
bool IsWindow(const CPrgElement* class_element) {
    return gIsDerivedFromBuiltinClass(class_element, PA_CLASS_ACTIVITY);
}

void GenerateConstructor(JAVA_CLASS_GEN_CONTEXT& context) {
    CPrgElement* class_element = context.class_element;
    const CPrgElementGroup* members = class_element->GetChildGroup(1);
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        CPrgElement* member = members->GetElementAt(i);
        // Cleanup methods are reported here with message 208; GenerateMembers writes no Java
        // method for them.
        if (member->GetType() == PRG_METHOD && IsClassCleanup(class_element, member)) context.Report(member, 208);
    }
    CMemBuffer text;
    // a window's own start-up code runs from onCreate (AppendWindowStartUp): an
    // Activity has no context while it is constructed
    CPrgElement* init = IsWindow(class_element) ? nullptr : FindClassInit(class_element);
    // For class "A" with initialiser "B" this gives "public A ()  {\r\n    B ();\r\n}". Without an
    // initialiser, a class with the external-base-class attribute gets no constructor at all, and
    // any other class gets an empty one.
    if (init)
        text.Format(u"public %s ()  {\r\n    %s ();\r\n}", gJavaOutputName(class_element), gJavaOutputName(init));
    else if (class_element->FindAttribute(gGetBuiltinAttributeNames()[kAttrExternalBaseClass].name))
        return;
    else
        text.Format(u"public %s ()  { }", gJavaOutputName(class_element));
    context.sections[JAVA_SECTION_CONSTRUCTOR].AddLines(text.GetText(), class_element, 0);
}

void GenerateMethod(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* method) {
    auto* text = new CJavaText;
    context.methods.Add(text);
    // Subkind 1 marks an event. Its head gets the event machinery before the modifiers, and its
    // body is the fire body instead of a generated block.
    const bool event = method->GetSubkind() == 1;
    CMemBuffer head;
    if (event) gAppendEventMachinery(context, method, head);
    head.AppendText(method->GetDeclFlags() & PRG_DECL_PUBLIC ? u"public " : u"protected ");
    if (method->GetDeclFlags() & PRG_DECL_STATIC) head.AppendText(u"static ");
    // "synchronized" is a modifier: Java takes it only in front of the result type
    for (int64_t i = 0; i < method->GetAttributeCount(); ++i) {
        const PRG_ELEMENT_ATTR* attribute = method->GetAttributeAt(i);
        if (gTextCmp(attribute->GetName(), u"@安卓.同步") == 0) {
            std::u16string value = AttributeText(attribute);
            if (value.empty() || value == u"真") {
                head.AppendText(u"synchronized ");
                break;
            }
        }
    }
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(method);
    // A basic or class type gives the result type; neither gives "void".
    if (data.basic_type >= 0 || data.class_type) {
        CMemBuffer type;
        head.AppendText(gGetJavaTypeText(&context, data, type, method));
        head.AppendText(u" ");
    } else {
        head.AppendText(u"void ");
    }
    head.AppendText(gJavaOutputName(method));
    head.AppendText(u" (");
    head.AppendText(ParameterList(context, method).c_str());
    head.AppendText(u")");
    // Every attribute with the compared name appends its un-quoted value after the ")", in
    // attribute order, each after a space.
    for (int64_t i = 0; i < method->GetAttributeCount(); ++i) {
        const PRG_ELEMENT_ATTR* attribute = method->GetAttributeAt(i);
        if (gTextCmp(attribute->GetName(), u"@安卓.后缀文本") != 0) continue;
        CMemBuffer unquoted;
        head.AppendText(u" ");
        head.AppendText(gUnquoteTextLiteral(attribute->GetValue(), unquoted));
    }
    head.AppendText(u"  {");
    text->AddLines(head.GetText(), method, 0);
    if (event) {
        CMemBuffer body;
        gAppendEventFireBody(context, method, body);
        text->AddLines(body.GetText(), method, 0);
    } else {
        // The method body is indented by 4 below the head line; gGenerateBlock adds no braces for
        // methods.
        gGenerateBlock(context, method, *text, 4);
    }
    text->AddLines(u"}", method, 0);
}

void GenerateMembers(JAVA_CLASS_GEN_CONTEXT& context) {
    const CPrgElementGroup* members = context.class_element->GetChildGroup(1);
    CJavaText& declarations = context.sections[JAVA_SECTION_MEMBERS];
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        CPrgElement* member = members->GetElementAt(i);
        switch (member->GetType()) {
            // A raw text line is copied as it is, an empty comment becomes a blank line, and any
            // other comment becomes "// " plus its text.
            case PRG_COMMENT:
                if (member->IsRawTextLine()) {
                    declarations.AddLines(member->GetRawText(true), member, 0);
                } else {
                    const char16_t* comment = member->GetCommentLineText();
                    if (!*comment) {
                        declarations.AddLines(u"", member, 0);
                    } else {
                        std::u16string line = u"// ";
                        line += comment;
                        declarations.AddLines(line.c_str(), member, 0);
                    }
                }
                break;
            case PRG_CONSTANT:
            case PRG_VARIABLE:
                gGenerateMemberDeclaration(context, member, declarations, 0);
                break;
            case PRG_METHOD:
                // Cleanup methods produce no Java method; they were reported while the constructor
                // was generated.
                if (!IsClassCleanup(context.class_element, member)) GenerateMethod(context, member);
                break;
            default:
                break;
        }
    }
}

// The method of a window that makes its controls, once it has its context;
// `creation` is its body (the view creation section).
void AppendViewCreation(JAVA_CLASS_GEN_CONTEXT& context, const CJavaText& creation, CJavaText& target) {
    // Windows without control creations get no override. The head and the closing brace carry the
    // class's id, and the creations are indented by 8.
    if (creation.IsEmpty()) return;
    const CPrgElement* class_element = context.class_element;
    CMemBuffer head;
    head.Format(u"    @Override\r\n    protected void %s ()  {\r\n        super.%s ();", kJavaViewCreationMethod,
                kJavaViewCreationMethod);
    const uint64_t tag = class_element->GetId();
    target.AppendLines(kJavaTagSize, head.GetText(), 0, &tag);
    target.AppendIndented(creation, 8);
    target.AppendLines(kJavaTagSize, u"    }", 0, &tag);
}

// A window's class initialiser runs once Android has created the window:
// after its controls are made and its layout is bound, from the base window's
// hook kJavaWindowStartMethod (its onCreate calls it).
void AppendWindowStartUp(JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target) {
    if (!IsWindow(context.class_element)) return;
    CPrgElement* init = FindClassInit(context.class_element);
    if (!init) return;
    CMemBuffer text;
    text.Format(u"@Override\r\nprotected void %s ()  {\r\n    super.%s ();\r\n    %s ();\r\n}",
                kJavaWindowStartMethod, kJavaWindowStartMethod, gJavaOutputName(init));
    // The override's lines carry the initialiser's id, so stack frames in it map back to the
    // initialiser element.
    const uint64_t tag = init->GetId();
    target.AppendLines(kJavaTagSize, text.GetText(), 4, &tag);
}

// A linear search by identity through the members the layout binding recorded.
bool IsLayoutBoundMember(const JAVA_CLASS_GEN_CONTEXT& context, const CPrgElement* element) {
    for (const CPrgElement* bound : context.layout_bound_members)
        if (bound == element) return true;
    return false;
}

// The creation of a window control's object: " (new NATIVE (this))".
bool AppendWindowControlCreation(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element,
                                 const CPrgElement* control_class, CMemBuffer& line) {
    const CPrgElement* owner = context.class_element;
    // Only an Activity class that is not marked PRG_CDATA_NO_VALUE_VARS (written as "abstract" in
    // the header) may create controls; otherwise message 143 is reported.
    if (!gIsDerivedFromBuiltinClass(owner, PA_CLASS_ACTIVITY) || (gCompilingDataOrEmpty(owner).flags & PRG_CDATA_NO_VALUE_VARS)) {
        context.Report(element, 143);
        return false;
    }
    // Static controls are refused with message 144, because a control is made with the window as
    // its argument.
    if (element->GetDeclFlags() & PRG_DECL_STATIC) {
        context.Report(element, 144);
        return false;
    }
    // The native view class comes from the service callback. A missing callback, a null result or
    // an empty result reports 149 on the element and 150 on the control class.
    const char16_t* native = context.services.native_view_class
                                 ? context.services.native_view_class(context.services.user, control_class)
                                 : nullptr;
    if (!native || !*native) {
        context.Report(element, 149, control_class->GetText());
        context.Report(const_cast<CPrgElement*>(control_class), 150);
        return false;
    }
    // A native class "TextView" gives " (new TextView (this))".
    line.AppendFormat(u" (new %s (this))", native);
    return true;
}

}  // namespace

CJavaText::CJavaText() : CLineTaggedText(kJavaTagSize) {}

void CJavaText::AddLines(const char16_t* text, const CPrgElement* element, int64_t indent) {
    // A null element tags its lines with 0.
    uint64_t tag = element ? element->GetId() : 0;
    AppendLines(kJavaTagSize, text, indent, &tag);
}

const char16_t* CJavaText::GetText() const { return GetTextBuffer().GetText(); }

uint64_t CJavaText::GetLineTag(int64_t line) const {
    // A line outside the text gives 0. Otherwise the tag's first 8 bytes are copied with memcpy,
    // which assumes no alignment of the tag storage.
    if (line < 0 || line >= GetLineCount()) return 0;
    uint64_t tag;
    memcpy(&tag, GetTagAt(line), 8);
    return tag;
}

JAVA_CLASS_GEN_CONTEXT::JAVA_CLASS_GEN_CONTEXT(const JAVA_GEN_SERVICES& services_in, CPrgElement* class_element_in)
    : services(services_in), class_element(class_element_in) {
    const CPrgDocData* doc = class_element->GetDocument();
    // The package name stays empty when the class's document has no package element, and the class
    // header then has no package line.
    root_package = doc ? doc->GetPackageElement() : nullptr;
    if (root_package) package_name.SetText(gJavaOutputName(root_package));
}

void JAVA_CLASS_GEN_CONTEXT::AddImport(const char16_t* name) {
    // Null, empty and already listed names are ignored, so each import appears once, in the order
    // first added.
    if (name && *name && imports.FindText(name) < 0) imports.AppendTextCopy(name);
}

void JAVA_CLASS_GEN_CONTEXT::Report(CPrgElement* element, int32_t number, ...) const {
    // Without a sink nothing is formatted. The arguments are passed on to gFormatWideV as they
    // came.
    if (!services.sink_holder || !*services.sink_holder) return;
    // the build message reporter takes its arguments as they come; forward
    // the few this generator passes (at most one text or one number)
    va_list args;
    va_start(args, number);
    const char16_t* format = gGetBuildMessageText(number);
    std::u16string text;
    gFormatWideV(text, format, args);
    va_end(args);
    IMessageOuter* sink = *services.sink_holder;
    sink->OutputMessage(element, gGetBuildMessageKind(number), text.c_str());
}

const char16_t* gGetJavaClassName(const CPrgElement* current_package, const CPrgElement* class_element,
                                  CMemBuffer& out) {
    out.Free();
    const CPrgDocData* doc = class_element->GetDocument();
    const CPrgElement* package = doc ? doc->GetPackageElement() : nullptr;
    // The class is qualified with its package unless it lies in `current_package`. With a null
    // current package, any package is written: class "X" of package "c.d" gives "c.d.X", or "X"
    // from within "c.d".
    if (package && (!current_package || gTextCmp(gJavaOutputName(package), gJavaOutputName(current_package)) != 0)) {
        out.AppendText(gJavaOutputName(package));
        out.AppendText(u".");
    }
    out.AppendText(gJavaOutputName(class_element));
    return out.GetText();
}

const char16_t* gGetJavaTypeText(JAVA_CLASS_GEN_CONTEXT* context, const CPrgElementCompilingData& type, CMemBuffer& out,
                                 CPrgElement* element) {
    out.Free();
    // Basic types up to kBuiltinLastBasicType use their Java text. Otherwise a class type uses its
    // Java class name. With neither, internal error 3 is reported and an empty text is returned
    // without dimensions.
    if (type.basic_type >= 0 && type.basic_type <= kBuiltinLastBasicType) {
        out.AppendText(gGetJavaText(type.basic_type));
    } else if (type.class_type) {
        gGetJavaClassName(context ? context->root_package : nullptr, type.class_type, out);
    } else {
        if (context) context->Report(element, PAMSG_INTERNAL_ERROR, 3);
        return out.GetText();
    }
    // Each dimension appends "[]" after a space, so two dimensions give "T [][]".
    if (type.dimension_count > 0) {
        out.AppendText(u" ");
        for (int64_t i = 0; i < type.dimension_count; ++i) out.AppendText(u"[]");
    }
    return out.GetText();
}

void gGenerateMemberDeclaration(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CJavaText& target,
                                int64_t indent) {
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(element);
    const bool member = IsClassMember(element);
    const bool constant = element->GetType() == PRG_CONSTANT;
    // Constants are always "static final". A static element that is not a class member is hoisted:
    // it becomes a private static field of the class.
    const bool is_static = constant || (element->GetDeclFlags() & PRG_DECL_STATIC);
    const bool hoisted = is_static && !member;
    CMemBuffer line, type;
    if (member) line.AppendText(element->GetDeclFlags() & PRG_DECL_PUBLIC ? u"public " : u"protected ");
    if (hoisted) line.AppendText(u"private ");
    if (is_static) line.AppendText(constant ? u"static final " : u"static ");
    line.AppendText(gGetJavaTypeText(&context, data, type, element));
    line.AppendText(u" ");
    line.AppendText(gJavaOutputName(element));
    const bool reference = element->GetDeclFlags() & PRG_DECL_REFERENCE;
    // Only non-reference, non-constant arrays and class objects are created with "new" here.
    // References get "= null" only when they may be read before assignment.
    const bool creates = !reference && !constant && (data.dimension_count > 0 || data.class_type);
    bool view_member = false;
    if (reference) {
        if (data.flags & PRG_CDATA_MAY_READ_UNASSIGNED) line.AppendText(u" = null");
    } else if (!IsParameter(element) && element->GetRemarkText()[0]) {
        line.AppendText(u" = ");
        line.AppendText(InitialValue(element, data).c_str());
    } else if (creates) {
        // The element type drops the dimensions: int with dimensions 3 and 4 gives " = new
        // int[3][4]". At most kPrgMaxResolvedDimensions sizes are written.
        CPrgElementCompilingData element_type;
        element_type.basic_type = data.basic_type;
        element_type.class_type = data.class_type;
        CMemBuffer creation;
        creation.AppendText(u" = new ");
        creation.AppendText(gGetJavaTypeText(&context, element_type, type, element));
        bool created = true;
        if (data.dimension_count > 0) {
            for (int64_t i = 0; i < data.dimension_count && i < kPrgMaxResolvedDimensions; ++i)
                creation.AppendFormat(u"[%d]", data.dimensions[i]);
        } else if (gIsDerivedFromBuiltinClass(data.class_type, PA_CLASS_VIEW)) {
            // a refused window control is left uncreated (the build fails);
            // a member control is made in the window's view creation method
            created = AppendWindowControlCreation(context, element, data.class_type, creation);
            view_member = created && member;
        } else {
            creation.AppendText(u" ()");
        }
        // A view member made by the layout binding keeps only its declaration; its creation,
        // settings and listeners come from the binding.
        if (view_member && IsLayoutBoundMember(context, element)) {
            // made by the layout binding, with its settings and listeners
        } else if (view_member) {
            std::u16string assignment(gJavaOutputName(element));
            assignment += creation.GetText();
            assignment += u';';
            context.sections[JAVA_SECTION_VIEW_CREATION].AddLines(assignment.c_str(), element, 0);
        } else if (created) {
            line.AppendText(creation.GetText());
        }
    } else if (member && data.basic_type == kBuiltinText && !data.dimension_count) {
        line.AppendText(u" = \"\"");
    }
    line.AppendText(u";");
    // Members and hoisted statics go to the members section. Locals stay in the block at its
    // indent.
    if (member || hoisted)
        context.sections[JAVA_SECTION_MEMBERS].AddLines(line.GetText(), element, 0);
    else
        target.AddLines(line.GetText(), element, indent);
    // initialisation
    if (member && reference) {
        // the class does not make the object of a reference member: it is
        // null until the program assigns one, so nothing is set on it here
    } else if (view_member && IsLayoutBoundMember(context, element)) {
        // set up by the layout binding
    } else if (view_member) {
        // set up once made, in the same place
        gGeneratePropertyAssignments(element, context.sections[JAVA_SECTION_VIEW_CREATION], 0);
        gGenerateMemberListeners(context, element, nullptr, JAVA_SECTION_VIEW_CREATION);
    } else if (member) {
        // Property settings of static members go to the static initialiser and those of other
        // members to the instance initialiser. Listeners are made only for non-static variables.
        const bool static_member = element->GetDeclFlags() & PRG_DECL_STATIC;
        gGeneratePropertyAssignments(
            element, context.sections[static_member ? JAVA_SECTION_STATIC_INIT : JAVA_SECTION_INSTANCE_INIT], 0);
        if (!static_member && element->GetType() == PRG_VARIABLE) gGenerateMemberListeners(context, element, nullptr);
    } else {
        // A local's settings follow its declaration at the same indent. A hoisted static's
        // settings go to the static initialiser at indent 0.
        gGeneratePropertyAssignments(element, hoisted ? context.sections[JAVA_SECTION_STATIC_INIT] : target,
                                     hoisted ? 0 : indent);
    }
}

void gGeneratePropertyAssignments(CPrgElement* element, CJavaText& target, int64_t indent,
                                  const char16_t* variable_name) {
    // Every attribute bound to a property member gives one line, in attribute order; attributes
    // without such binding are skipped.
    const char16_t* variable = variable_name ? variable_name : gJavaOutputName(element);
    for (int64_t i = 0; i < element->GetAttributeCount(); ++i) {
        const PRG_ELEMENT_ATTR* attribute = element->GetAttributeAt(i);
        const CAttrCompilingData* data = attribute->compile_data;
        if (!data || !data->property_member) continue;
        const CPrgElement* property = data->property_member;
        // the value as a literal of the property's type: a method that sets
        // the property takes it as its one argument
        const CPrgElement* typed = property->GetType() == PRG_METHOD && property->GetChildCount(0) == 1
                                       ? property->GetChildGroup(0)->GetElementAt(0)
                                       : property;
        // A value constant's remark text replaces the attribute's own value text.
        const char16_t* text = data->value_constant ? data->value_constant->GetRemarkText() : attribute->GetValue();
        const std::u16string value =
            gJavaLiteral(gCompilingDataOrEmpty(typed).basic_type, text, property->GetType() != PRG_METHOD);
        std::u16string line(variable);
        line += u'.';
        line += gJavaOutputName(property);
        // Setter methods give "v.p (value);", fields "v.p = value;".
        if (property->GetType() == PRG_METHOD)
            line += u" (" + value + u");";
        else
            line += u" = " + value + u";";
        target.AddLines(line.c_str(), element, indent);
    }
}

void gGenerateBlock(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CJavaText& target, int64_t indent) {
    // Methods write their body at the given indent without braces. Other statements with children
    // are wrapped in braces at `indent`, and the children go 4 further in.
    const CPrgElementGroup* body = element->GetChildGroup(1);
    const bool method = element->GetType() == PRG_METHOD;
    int64_t inner = indent;
    if (!method) {
        if (body && body->GetCount() > 0) {
            inner = indent + 4;
        } else {
            // A childless statement gets an empty "{" "}" pair only when its keyword opens a block
            // and its text is not empty.
            const BUILTIN_KEYWORD* keyword = gGetBuiltinKeyword(gCompilingDataOrEmpty(element).statement_kind);
            if (keyword && (keyword->flags & kBuiltinOpensBlock) && element->GetText()[0]) {
                target.AddLines(u"{", element, indent);
                target.AddLines(u"}", element, indent);
            }
            return;
        }
        target.AddLines(u"{", element, indent);
    }
    // Declarations, raw lines and statements are generated; any other children are skipped.
    for (int64_t i = 0; body && i < body->GetCount(); ++i) {
        CPrgElement* child = body->GetElementAt(i);
        if (child->GetType() == PRG_CONSTANT || child->GetType() == PRG_VARIABLE) {
            gGenerateMemberDeclaration(context, child, target, inner);
            continue;
        }
        if (child->GetType() != PRG_STATEMENT) continue;
        if (child->IsRawTextLine()) {
            target.AddLines(child->GetRawText(true), child, inner);
            continue;
        }
        const int32_t kind = gCompilingDataOrEmpty(child).statement_kind;
        const BUILTIN_KEYWORD* keyword = kind >= 0 ? gGetBuiltinKeyword(kind) : nullptr;
        const bool opens_block = keyword && (keyword->flags & kBuiltinOpensBlock);
        // Comment-only or empty statements write no line, but their children are still generated
        // below.
        if (!child->IsTextEmptyOrComment()) {
            CMemBuffer code, text;
            gGenerateStatement(context, child, code);
            gCodeText(code, text);
            // An empty text with another keyword still generates the children, without a head
            // line.
            if (text.IsTextEmpty()) {
                // a loop whose head could not be written must not run its body once
                if (kind == kBuiltinFor) continue;
            } else {
                const int64_t n = text.GetTextLength();
                // A ';' is added unless the statement opens a block or already ends with one. `n`
                // is at least 1 because the text is not empty.
                if (!opens_block && text.GetTextData()[n - 1] != u';') text.AppendText(u";");
                target.AddLines(text.GetText(), child, inner);
            }
        }
        // Children follow their statement's line, nested one level deeper.
        gGenerateBlock(context, child, target, inner);
    }
    if (!method) target.AddLines(u"}", element, indent);
}

void gGenerateJavaClass(JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target) {
    // A layout preview service that returns true has written the whole class itself.
    if (context.services.layout_preview && context.services.layout_preview(context.services.user, context, target))
        return;
    gGenerateClassHeader(context, target);
}

void gGenerateClassHeader(JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target) {
    CPrgElement* class_element = context.class_element;
    if (gIsDerivedFromBuiltinClass(class_element, PA_CLASS_ACTIVITY) ||
        gIsDerivedFromBuiltinClass(class_element, PA_CLASS_VIEW)) {
        context.AddImport(u"android.app.Activity");
        context.AddImport(u"android.view.View");
        context.AddImport(u"android.view.ViewGroup");
        context.AddImport(u"android.widget.*");
    }
    // The layout binding runs before the constructor and the members are generated, so what it
    // records in the context is seen by them. The header is built only afterwards, so imports
    // added by those steps appear in it.
    if (context.services.layout_binding) context.services.layout_binding(context.services.user, context);
    GenerateConstructor(context);
    GenerateMembers(context);

    CMemBuffer header(4096);
    // The header starts with a line break, then the package line, the imports and a blank line
    // after them when there are any.
    if (!context.package_name.IsTextEmpty())
        header.AppendFormat(u"\r\npackage %s;\r\n\r\n", context.package_name.GetText());
    else
        header.AppendText(u"\r\n");
    for (int64_t i = 0; i < context.imports.GetCount(); ++i)
        header.AppendFormat(u"import %s;\r\n", context.imports.GetTextAt(i));
    if (context.imports.GetCount() > 0) header.AppendText(u"\r\n");
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(class_element);
    if (class_element->GetDeclFlags() & PRG_DECL_PUBLIC) header.AppendText(u"public ");
    if (class_element->GetDeclFlags() & PRG_DECL_STATIC) header.AppendText(u"static ");
    if (data.flags & PRG_CDATA_NO_VALUE_VARS) header.AppendText(u"abstract ");
    header.AppendText(u"class ");
    header.AppendText(gJavaOutputName(class_element));
    std::u16string suffix, external;
    // When an attribute repeats, its last value wins. An external base class replaces the compiled
    // base class in "extends".
    for (int64_t i = 0; i < class_element->GetAttributeCount(); ++i) {
        const PRG_ELEMENT_ATTR* attribute = class_element->GetAttributeAt(i);
        if (gTextCmp(attribute->GetName(), u"@安卓.后缀文本") == 0)
            suffix = AttributeText(attribute);
        else if (gTextCmp(attribute->GetName(), gGetBuiltinAttributeNames()[kAttrExternalBaseClass].name) == 0)
            external = AttributeText(attribute);
    }
    if (external.empty()) {
        if (data.base_class) {
            CMemBuffer base;
            header.AppendText(u" extends ");
            header.AppendText(gGetJavaClassName(context.root_package, data.base_class, base));
        }
    } else {
        header.AppendText(u" extends ");
        header.AppendText(external.c_str());
    }
    if (!suffix.empty()) {
        header.AppendText(u" ");
        header.AppendText(suffix.c_str());
    }
    header.AppendText(u"  {");
    target.AddLines(header.GetText(), class_element, 0);

    // The sections follow in a fixed order: constructor, members, the static block, the instance
    // initialiser blocks, layout binding, view creation, window start-up, then the methods. Empty
    // methods are left out, and the closing brace carries the class's tag.
    AppendSection(target, context.sections[JAVA_SECTION_CONSTRUCTOR], nullptr, 4);
    AppendSection(target, context.sections[JAVA_SECTION_MEMBERS], nullptr, 4);
    AppendSection(target, context.sections[JAVA_SECTION_STATIC_INIT], u"    static {", 8);
    AppendSection(target, context.sections[JAVA_SECTION_INSTANCE_INIT], u"    {", 8);
    AppendSection(target, context.sections[JAVA_SECTION_LISTENERS], u"    {", 8);
    AppendSection(target, context.sections[JAVA_SECTION_LAYOUT_BINDING], nullptr, 4);
    AppendViewCreation(context, context.sections[JAVA_SECTION_VIEW_CREATION], target);
    AppendWindowStartUp(context, target);
    for (int64_t i = 0; i < context.methods.GetCount(); ++i)
        if (!context.methods.GetAt(i)->IsEmpty()) target.AppendIndented(*context.methods.GetAt(i), 4);
    target.AddLines(u"}", class_element, 0);
}
