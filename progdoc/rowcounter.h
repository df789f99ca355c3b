// Serial numbers and display rows of program elements: how many rows an
// element takes and the walk that numbers a document's elements in display
// order. A document being read is numbered the same way as its elements
// come in.
#pragma once

#include <cstdint>

class CPrgElement;
class CPrgElementGroup;

class CPrgRowCounter {
public:
    int64_t serial = 1;  // the next serial number
    int64_t row = 0;     // the next display row

    // Rows an element takes, given the type of the element before it in its
    // group (-1 for the first).
    static int64_t RowsOf(const CPrgElement& e, int32_t previous_type);
    // Gives one element its serial number (0 with no_serial) and its first
    // row (-1 when hidden).
    void Number(CPrgElement& e, bool hidden, bool no_serial, int32_t previous_type);
    // Numbers a group and everything below it in display order: the
    // parameters and body of a method, the parse tree (without serial
    // numbers, hidden while the statement is folded) and block of a
    // statement, the members of a class; a folded class or method hides its
    // members or body.
    void Walk(CPrgElementGroup* group, bool hidden, bool no_serial);
};
