// The event machinery of generated classes: the "re_" listener interface,
// the "rd_" listener field, the "rl_" setter, the fire method's body, and the
// anonymous listeners that connect an object's events to the handler
// methods of the class being generated.
#include <vector>

#include "android/javagen/javagen.h"
#include "android/names/panames.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"

namespace {

// Appends `part` to `out`, dropping one of two underscores where they meet.
void Join(CMemBuffer& out, const char16_t* part) {
    // Merges one underscore at the seam so prefixes and parts never double it: "re_" joined with
    // "_Click" gives "re_Click". An empty `part` reads only its terminator and appends nothing.
    int64_t n = out.GetTextLength();
    if (n > 0 && out.GetTextData()[n - 1] == u'_' && part[0] == u'_') ++part;
    out.AppendText(part);
}

// Steps one level up the class chain through the compiling data. An element without compiling data
// counts as having no base, which ends every walk below.
const CPrgElement* BaseOf(const CPrgElement* class_element) {
    const CPrgElementCompilingData* data = class_element->GetCompilingData();
    return data ? data->base_class : nullptr;
}

// `base` is the class itself or one of its bases.
bool IsSameOrBase(const CPrgElement* class_element, const CPrgElement* base) {
    for (const CPrgElement* c = class_element; c; c = BaseOf(c))
        if (c == base) return true;
    return false;
}

// ", TYPE name" for each parameter of the method, with the types as seen
// from the context's package.
void AppendParameterList(JAVA_CLASS_GEN_CONTEXT& context, const CPrgElement* method, CMemBuffer& out, bool names_only) {
    // Every entry, the first included, begins with ", ", so the result can be appended straight
    // after a leading argument such as objSource. With names_only the list reads ", a, b" for a
    // call. A parameter without compiling data still gets the blank, but no type.
    for (int64_t i = 0; i < method->GetChildCount(0); ++i) {
        CPrgElement* parameter = method->GetChildGroup(0)->GetElementAt(i);
        out.AppendText(u", ");
        if (!names_only) {
            CMemBuffer type;
            const CPrgElementCompilingData* data = parameter->GetCompilingData();
            if (data) out.AppendText(gGetJavaTypeText(&context, *data, type, parameter));
            out.AppendText(u" ");
        }
        out.AppendText(gJavaOutputName(parameter));
    }
}

}  // namespace

// Worked example: event "Click" in class "Btn" gives "re_Click" and "rl_Btn_Click". Without an
// enclosing class, "rl_" joined with "" and then "_" stays "rl_", so the setter becomes
// "rl_Click".
void gMakeEventNames(const CPrgElement* event, CMemBuffer& interface_name, CMemBuffer& setter_name) {
    const char16_t* name = gJavaOutputName(event);
    interface_name.SetText(u"re_");
    Join(interface_name, name);
    setter_name.SetText(u"rl_");
    const CPrgElement* class_element = event->FindEnclosingClass();
    Join(setter_name, class_element ? gJavaOutputName(class_element) : u"");
    Join(setter_name, u"_");
    Join(setter_name, name);
}

void gMakeEventFieldName(const CPrgElement* event, CMemBuffer& field_name) {
    const char16_t* name = gJavaOutputName(event);
    // Drops a leading three-character "r?_" prefix so the field does not stack prefixes:
    // "re_Click" becomes "rd_Click", not "rd_re_Click".
    if (gTextLen(name) >= 3 && name[0] == u'r' && name[2] == u'_') name += 3;
    field_name.SetText(u"rd_");
    Join(field_name, name);
}

// Matches by Java output name rather than by element identity. The walk stops after 256 steps, so
// a looping base chain cannot hang it. builtin_index must lie inside the built-in name table.
bool gIsDerivedFromBuiltinClass(const CPrgElement* class_element, int32_t builtin_index) {
    const BUILTIN_NAME& builtin = gGetAndroidBuiltinNames()[builtin_index];
    int guard = 0;
    for (const CPrgElement* c = class_element; c && guard < 256; c = BaseOf(c), ++guard)
        if (gTextCmp(gJavaOutputName(c), builtin.name) == 0) return true;
    return false;
}

// The event's text: interface, field, setter, then the fire method whose
// header the caller wrote into `text`'s place (see the class generator).
void gAppendEventMachinery(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* event, CMemBuffer& text) {
    // The interface's single method takes the generated class as objSource, followed by the
    // event's typed parameters. The field is protected and the setter simply stores the listener,
    // so one listener per object is held at a time.
    CMemBuffer interface_name, setter_name, field_name, parameters;
    gMakeEventNames(event, interface_name, setter_name);
    gMakeEventFieldName(event, field_name);
    AppendParameterList(context, event, parameters, false);
    text.AppendFormat(u"public static interface %s  {\r\n    int %s (%s objSource", interface_name.GetText(),
                      kJavaListenerMethod, gJavaOutputName(context.class_element));
    text.AppendText(parameters.GetText());
    text.AppendFormat(
        u");\r\n}\r\nprotected %s %s;\r\npublic void %s (%s objListener)  {\r\n    %s = objListener;\r\n}\r\n",
        interface_name.GetText(), field_name.GetText(), setter_name.GetText(), interface_name.GetText(),
        field_name.GetText());
}

// Forwards this and the parameter names to the stored listener. With no listener installed the
// fire method returns 0. The text ends without a line break, for the caller to close.
void gAppendEventFireBody(JAVA_CLASS_GEN_CONTEXT&, CPrgElement* event, CMemBuffer& text) {
    CMemBuffer field_name, arguments;
    gMakeEventFieldName(event, field_name);
    for (int64_t i = 0; i < event->GetChildCount(0); ++i) {
        arguments.AppendText(u", ");
        arguments.AppendText(gJavaOutputName(event->GetChildGroup(0)->GetElementAt(i)));
    }
    text.AppendFormat(u"    if (%s != null)\r\n        return %s.%s (this%s);\r\n    else\r\n        return 0;",
                      field_name.GetText(), field_name.GetText(), kJavaListenerMethod, arguments.GetText());
}

bool gGenerateListenerInstallation(JAVA_CLASS_GEN_CONTEXT& context, const CPrgElement* object_class,
                                   const char16_t* object_text, CMemBuffer& out) {
    // A missing object class yields nothing, and out is left untouched.
    if (!object_class) return false;
    struct Handler {
        const CPrgElement* method;
        const CPrgElement* event;
        const CPrgElement* source_class;
    };
    std::vector<Handler> handlers;
    const CPrgElementGroup* members = context.class_element->GetChildGroup(1);
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        const CPrgElement* method = members->GetElementAt(i);
        // Candidates are subkind-2 methods of the current class with at least one parameter. The
        // first parameter is the event source.
        if (method->GetType() != PRG_METHOD || method->GetSubkind() != 2 || method->GetChildCount(0) < 1) continue;
        const CPrgElementCompilingData* source = method->GetChildGroup(0)->GetElementAt(0)->GetCompilingData();
        const CPrgElementCompilingData* data = method->GetCompilingData();
        // The source must be a single class-typed value, not an array, and the method must be
        // bound to an event definition.
        if (!source || !data || !source->class_type || source->dimension_count || !data->event_definition) continue;
        // The object must be the handler's source class or derive from it, so the handler's first
        // parameter can accept it.
        if (!IsSameOrBase(object_class, source->class_type)) continue;
        const CPrgElement* event_class = data->event_definition->FindEnclosingClass();
        // The event must be declared on the source class or one of its bases; only then does the
        // object carry the event's "rl_" setter.
        if (!event_class || !IsSameOrBase(source->class_type, event_class)) continue;
        Handler handler{method, data->event_definition, source->class_type};
        bool placed = false;
        // Keeps one handler per event. A later handler whose source class is unrelated to the kept
        // one is dropped: placed becomes true, but no replacement happens.
        for (Handler& kept : handlers) {
            if (kept.event != handler.event) continue;
            placed = true;
            // the more derived source class stays; on equal classes the later one
            if (IsSameOrBase(handler.source_class, kept.source_class)) kept = handler;
        }
        if (!placed) handlers.push_back(handler);
    }
    bool any = false;
    for (const Handler& handler : handlers) {
        const CPrgElement* event_class = handler.event->FindEnclosingClass();
        CMemBuffer interface_name, setter_name, event_class_name, source_name, parameters, names;
        gMakeEventNames(handler.event, interface_name, setter_name);
        gGetJavaClassName(context.root_package, event_class, event_class_name);
        AppendParameterList(context, handler.event, parameters, false);
        AppendParameterList(context, handler.event, names, true);
        // Installations are separated by CR LF, with none after the last one.
        if (any) out.AppendText(u"\r\n");
        out.AppendText(object_text);
        out.AppendText(u".");
        out.AppendText(setter_name.GetText());
        out.AppendText(u" (new ");
        // The "re_" interface is nested in the event's class, so it needs qualifying unless that
        // class is the one being generated.
        if (event_class != context.class_element) {
            out.AppendText(event_class_name.GetText());
            out.AppendText(u".");
        }
        out.AppendText(interface_name.GetText());
        out.AppendText(u" ()  {\r\n    public int ");
        out.AppendText(kJavaListenerMethod);
        out.AppendText(u" (");
        out.AppendText(event_class_name.GetText());
        out.AppendText(u" objSource");
        out.AppendText(parameters.GetText());
        out.AppendText(u")  {\r\n        return ");
        out.AppendText(gJavaOutputName(handler.method));
        out.AppendText(u" (");
        // The listener receives objSource typed as the event's class. When the handler expects a
        // derived source class, the argument gets a downcast to it.
        if (handler.source_class != event_class) {
            out.AppendText(u"(");
            out.AppendText(gGetJavaClassName(context.root_package, handler.source_class, source_name));
            out.AppendText(u")");
        }
        out.AppendText(u"objSource");
        out.AppendText(names.GetText());
        out.AppendText(u");\r\n    }\r\n});");
        any = true;
    }
    // False when no handler matched; out then has gained nothing.
    return any;
}

bool gGenerateMemberListeners(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* member, const char16_t* object_text,
                              int section) {
    const CPrgElementCompilingData* data = member->GetCompilingData();
    // Only members holding a single class-typed object can receive listeners.
    if (!data || !data->class_type || data->dimension_count) return false;
    CMemBuffer text;
    // Without explicit object text, the member's own output name is the Java expression for the
    // object.
    if (!gGenerateListenerInstallation(context, data->class_type, object_text ? object_text : gJavaOutputName(member), text))
        return false;
    // Each generated line is tagged with the member, so debug information maps the listener code
    // back to it.
    context.sections[section].AddLines(text.GetText(), member, 0);
    return true;
}
