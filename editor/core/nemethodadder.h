// What the method adder offers and adds: the overridable virtual methods of a
// class's base classes, or the event definitions of an object's class (and
// its bases) for which the class can add a receiver method; the texts the
// dialog shows; and the new method itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPrgElement;
class CNEPrgDocData;

// Finds a class by the name written in a class's base class column or a
// variable's data type; `asking` is the element whose package comes first.
// Null when there is none.
using NEClassLookup = std::function<CPrgElement*(const CPrgElement* asking, const char16_t* name)>;

struct NE_ADDER_METHOD {
    CPrgElement* method = nullptr;
    std::u16string label;  // the name the new method gets, " *" appended when it exists
    bool exists = false;   // the current class has a member of that name
};

struct NE_ADDER_CLASS {
    CPrgElement* cls = nullptr;
    std::vector<NE_ADDER_METHOD> methods;
};

// What the dialog works on.
struct NE_ADDER_REQUEST {
    CPrgElement* current_class = nullptr;
    // Event mode: the object whose events are received (a member variable)
    // and its class; both null in virtual mode.
    CPrgElement* source_object = nullptr;
    CPrgElement* source_class = nullptr;
    bool IsEventMode() const { return source_object != nullptr; }
};

// The classes of the chain that have qualifying methods, in chain order:
// virtual mode, the current class's base, its base and so on; event mode,
// the source class and then its bases. Every class is listed once, whatever
// cycles the base names make.
std::vector<NE_ADDER_CLASS> gCollectNEAdderCandidates(const NE_ADDER_REQUEST& request, const NEClassLookup& lookup);

// The dialog's caption line.
std::u16string gNEAdderCaption(const NE_ADDER_REQUEST& request);
// The description of a method entry, of a class entry, and the text of an
// empty list.
std::u16string gNEAdderMethodText(const NE_ADDER_REQUEST& request, const NE_ADDER_METHOD& entry);
std::u16string gNEAdderClassText(const NE_ADDER_REQUEST& request, const CPrgElement* cls);
std::u16string gNEAdderEmptyText(const NE_ADDER_REQUEST& request);

// The name the new method gets for a chosen method: its own name (virtual
// mode), or the source class's name, "_" and the event's name (event mode).
std::u16string gNEAdderNewName(const NE_ADDER_REQUEST& request, const CPrgElement* chosen);
// The member of the class with that name, or null.
CPrgElement* gFindNEClassMember(const CPrgElement* cls, const std::u16string& name);

// Adds the new method at the end of the current class's members with an
// insertion record (the caller has an edit open). Null when it cannot.
CPrgElement* gAddNEAdderMethod(CNEPrgDocData& data, const NE_ADDER_REQUEST& request, const CPrgElement* chosen);
