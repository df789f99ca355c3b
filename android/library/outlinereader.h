// Program documents from an indented outline, the readable form the base
// class library is written in.
//
// Each line is one element; a line indented deeper than the line before it
// belongs to that line's element. "#" starts a comment line.
//   package NAME                     the package line
//   class [public] NAME [: BASE]     a class, with an optional base class
//   var [mods] [TYPE] NAME [= VALUE] a variable (mods: public, static, ref)
//   const [mods] [TYPE] NAME [= VALUE]
//   method [mods] [TYPE] NAME(TYPE A, TYPE B)   mods also: event, receiver
//   attr @NAME = VALUE               an attribute of the line above (VALUE as written)
//   line @TEXT                       a line of inline Java among the members
//   anything else                    a statement of the method or statement above
#pragma once

#include <string>

class CPrgDocData;

// Builds a document; null with `error` set (line number and reason) when a
// line cannot be placed.
CPrgDocData* gReadProgramOutline(const std::u16string& outline, std::string& error);
