// The statement-line parser: turns one typed line (an assignment, a call of
// a built-in command, an expression) into a statement element and its parse
// tree in the statement's child group 0, or tells why it cannot.
//
// Every node of the tree is a statement element. An operator or call node
// has subkind -1 and its operands (arguments) as children in order; a
// literal, or a name that no "(" follows, is a leaf of subkind 3. CPrgElement::
// ParseStatementText is the usual entry: it parses on a scratch element and
// copies the result over only on success. Result codes: literals.h.
#pragma once

#include <string>

class CPrgElement;

// Deepest bracket nesting a line may reach, counting the brackets that the
// operator levels imply (a + b + c nests two deep). Deeper lines are refused
// with kParseBadSyntax, so that no input can exhaust the stack.
inline constexpr int kMaxStatementNesting = 512;

// Parses `text` into `statement` (a statement element, whose content is
// cleared first). In argument mode (the statement is an argument of another
// one) "=" always compares and a bare name stays a leaf. Answers 0 or a
// result code; after a failure the element may hold part of the result.
int gParseStatementInto(CPrgElement& statement, const char16_t* text, bool argument_mode);

// The line a statement (or an argument of one) reads as: its parse tree
// printed back in the language's own form, so that parsing the line again
// gives the same tree; a draft (subkind 4), a raw line or a leaf keeps its
// main text. The "//" comment is left out (GetStatementLineText adds it).
std::u16string gPrintStatementTree(const CPrgElement& statement);

// Whether a line that is this name alone reads as a call of it without
// arguments: a name of at most 64 units that is no basic type, keyword or
// operator of the vocabulary and no command that needs its operand. Other
// calls without arguments are written with "()".
bool gIsBareCallName(const char16_t* text, int64_t length);

// A statement of subkind 3 whose text is a raw target-language line.
bool gIsRawStatement(const CPrgElement& element);
