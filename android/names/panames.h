// The fixed name lists of the Android plug-in, each entry hashed once, and
// the records built on them that the plug-in hands to the host: the target
// language of Android projects (Java) and the project data (the "@安卓"
// class attributes and the built-in class names).
#pragma once

#include <cstdint>

#include "ide/core/targetlanguage.h"
#include "progdoc/vocabulary.h"

// Built-in class and member names, by index.
enum : int32_t {
    PA_CLASS_RES_BASE = 0,
    PA_CLASS_VIEW = 17,
    PA_CLASS_VIEW_GROUP = 18,
    PA_CLASS_MANIFEST_ELEMENT = 19,
    PA_CLASS_ACTIVITY = 20,
    PA_CLASS_BROADCAST_RECEIVER = 22,
    PA_BUILTIN_CLASS_COUNT = 23,   // entries 0..22 are classes
    PA_BUILTIN_NAME_COUNT = 26,    // entries 23..25 are member names
};

inline constexpr int kAndroidAbiCount = 7;
// The namespace of Android's attributes in the manifest and layout files.
inline constexpr const char16_t* kAndroidXmlNamespace = u"http://schemas.android.com/apk/res/android";
inline constexpr int kAndroidClassAttributeCount = 9;
inline constexpr int kJavaBasicTypeCount = 8;
inline constexpr int kJavaLiteralCount = 3;

// "arm64-v8a", "armeabi", ... (native library folders).
const BUILTIN_NAME* gGetAndroidAbiNames();
// The class attributes whose names begin with "@安卓".
const BUILTIN_NAME* gGetAndroidClassAttributeNames();
// "AndroidResBase" ... "ms_blMainActivityLoaded" (PA_BUILTIN_NAME_COUNT).
const BUILTIN_NAME* gGetAndroidBuiltinNames();
// The Java keywords, ended by an entry with the empty text.
const BUILTIN_NAME* gGetJavaKeywords();
// "byte", "short", "char", "int", "long", "double", "boolean", "String".
const BUILTIN_NAME* gGetJavaBasicTypes();
// "true", "false", "null".
const BUILTIN_NAME* gGetJavaLiterals();

// The attribute descriptors of the "@安卓" class attributes, ended by id 0.
const ATTR_DESCRIPTOR* gGetAndroidAttributeDescriptors();
const TARGET_LANGUAGE_DESC& gGetAndroidTargetLanguage();
const PROJECT_DATA_TABLES& gGetAndroidProjectData();

struct PROJECT_TYPE;
// The tables of a project type's project-data record when the record's id
// satisfies "zerin.qproject.ne.data.1"; null otherwise.
const PROJECT_DATA_TABLES* gGetProjectDataTables(const PROJECT_TYPE* type);
