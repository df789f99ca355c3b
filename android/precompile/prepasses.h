// The passes of the compile pre-processor, in the order Run calls them. A
// walk pass is an element-walk callback (it gets the compile context as its
// first argument); the others loop over the documents themselves.
//
// The context starts with gDefaultPreprocessPasses(); each group of checks
// puts its entry point there. Entries whose checks are not written yet are
// hooks that do nothing.
#pragma once

#include <cstdint>

#include "foundation/sortarray.h"
#include "progdoc/elementwalk.h"

class CCompilePreprocessor;
class CMemBuffer;
class CUniqueStringArray;
struct PRG_DOC_ENTRY;

// A pass with a loop of its own.
using PreprocessLoopPass = void (*)(CCompilePreprocessor& context);
// The class check of one root class: 0 keep, 1 end the pass, 2 delete the
// class. class_names: full names of the classes seen so far (all documents);
// class_elements: their elements (CPrgElement*), parallel to the names.
using ClassDefinitionPass = int (*)(CCompilePreprocessor& context, CPrgElement* class_element,
                                    CPrgElementCompilingData* data, CUniqueStringArray& class_names,
                                    CMemBuffer& class_elements);
// Writes one document's compile cache; false when it was not written.
using CacheWritePass = bool (*)(CCompilePreprocessor& context, PRG_DOC_ENTRY& entry);

// Document flag of a library document (set by the library pruning).
inline constexpr uint32_t PRG_DOC_LIBRARY = 0x8;

struct PREPROCESS_PASSES {
    PreprocessLoopPass read_compile_cache;        // incremental runs only, before any check
    PreprocessLoopPass check_package_names;       // checking passes, in order:
    PrgWalkCallback member_declarations;          //   walk (-1, remove | parse trees)
    ClassDefinitionPass class_definition;         //   every root class of every document
    PrgWalkCallback member_types;                 //   walk (-1, declarations)
    PrgWalkCallback base_classes;                 //   walk (3)
    PrgWalkCallback member_attributes;            //   walk (-1, declarations)
    PrgWalkCallback method_overrides;             //   walk (3)
    PrgWalkCallback object_restrictions;          //   walk (-1, declarations)
    PrgWalkCallback statement_lines;              //   walk (1)
    PrgWalkCallback top_level_inline_code;        //   walk (0, remove)
    PrgWalkCallback reference_marking;            //   walk (-1, parse trees)
    PrgWalkCallback methods;                      //   walk (6)
    CacheWritePass write_compile_cache;           //   every document
    PreprocessLoopPass remove_unused_library_classes;  // all documents from here on
    PrgWalkCallback start_up;                     // walk (-1, declarations), arg1: the start-up holder
    PrgWalkCallback constant_class_types;         // walk (-1, parse trees)
    PrgWalkCallback rename_class_init_cleanup;    // walk (3), first part of the output names
    PreprocessLoopPass output_names;
    PrgWalkCallback compile_time_attributes;      // walk (-1, declarations)
    PreprocessLoopPass prune_empty_documents;
};

const PREPROCESS_PASSES& gDefaultPreprocessPasses();

// Passes written here.
// A class type that is a constant class with a basic type becomes that
// basic type (the constant class is remembered).
int gApplyConstantClassType(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                            intptr_t arg2);
// Removes the attributes that served the checks only (descriptor id with
// the two top bits 10), last first.
int gRemoveCompileTimeAttributes(void* context, CPrgElement* element, CPrgElementCompilingData* data,
                                 intptr_t arg1, intptr_t arg2);
// Removes the classes of library documents (those in the plug-in data
// folder, marked PRG_DOC_LIBRARY) that no project class, no top-level
// inline-code line and no used library class depends on.
void gRemoveUnusedLibraryClasses(CCompilePreprocessor& context);
// Adds to `set` the enclosing class of every element that the element or one
// of its descendants refers to, except `leave_out` (may be null).
void gCollectClassDependencies(const CPrgElement* element, CNumUniqueArray<CPrgElement*>& set,
                               const CPrgElement* leave_out);

// The start-up pass (arg1: the START_UP_HOLDER): the start-up class and
// its start-up method.
int gCheckStartUp(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                  intptr_t arg2);
// The output names of every declaration (user-given, then generated), the
// final texts of inline code and class-name expressions, and the names in
// the run's debug information.
void gAssignOutputNames(CCompilePreprocessor& context);
// From the last document to the first, drops documents whose root group
// holds neither a class nor a top-level line beginning with "@".
void gPruneEmptyDocuments(CCompilePreprocessor& context);
