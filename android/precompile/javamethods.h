// The Java methods that a method of a program class would override, hide or
// clash with once the class is generated: those the inline Java of the class
// and of its base classes (the base class library's among them) declares or
// calls without naming an object, those the generated code declares or calls
// (android/javagen/javanames.h), and those of the Android classes the class
// extends (its external base class, the native views its control settings
// name, View) and of Object.
#pragma once

#include <string>
#include <vector>

class CPrgElement;

// A method by its name and the simple names of its parameters' types ("int",
// "String", "Bundle", "int[]"); "*" stands for a type not known. One with
// `any_parameters` meets a method of its name whatever it takes.
enum JavaMethodOrigin : int {
    kJavaMethodOfGeneratedCode = 0,  // or one of Object's final methods
    kJavaMethodOfInlineJava = 1,     // declared or called by a class's inline Java
    kJavaMethodOfAndroid = 2,        // of the table of Android's classes (and Object)
};
struct JAVA_METHOD_SIGNATURE {
    std::u16string name;
    std::vector<std::u16string> parameters;
    bool any_parameters = false;
    JavaMethodOrigin origin = kJavaMethodOfAndroid;
};

// The methods of an Android class (by its simple or its full name) and of its
// superclasses, from the table of the platform's public API; false for a
// class the table does not hold (its methods are then none).
bool gAndroidApiMethods(const std::u16string& java_class, std::vector<JAVA_METHOD_SIGNATURE>& out);

// The methods a Java class body declares at its member level (neither
// constructors nor private ones), and those it calls without naming an
// object (their parameter types unknown).
void gScanJavaMethods(const std::u16string& java, std::vector<JAVA_METHOD_SIGNATURE>& declared,
                      std::vector<JAVA_METHOD_SIGNATURE>& called);

// The attribute of a control class that names the native view it stands
// for ("native_class = Button"): the window code casts to that class.
inline constexpr const char16_t* kControlSettingAttribute = u"@安卓.窗口组件.布局配置";

// The native Android class a control setting's text names ("native_class =
// Button"): a simple name, or the first segment of a qualified one; "".
std::u16string gNativeClassOfSetting(const char16_t* setting);

// Every method a method of the class (a program class element, its base
// classes recorded by the pre-processor) would override, hide or clash with.
void gInheritedJavaMethods(const CPrgElement* cls, std::vector<JAVA_METHOD_SIGNATURE>& out);

// The simple Java type names of a method element's parameters, as the
// generated Java declares them ("*" where the type is not resolved, a
// class's own output name, or a name no Java type has while it has none).
std::vector<std::u16string> gJavaParameterTypes(const CPrgElement* method);

// Whether a method of the name and parameter types meets the signature.
bool gJavaSignatureMeets(const JAVA_METHOD_SIGNATURE& signature, const std::u16string& name,
                         const std::vector<std::u16string>& parameters);
