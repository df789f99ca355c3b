// Inline target code in statement lines ("@" lines): the embedded names
// are expanded by the inline-code check; until then a line is taken as it
// stands.
#include "android/precompile/stmtchecks.h"

bool gExpandInlineStatement(CCompilePreprocessor&, CPrgElement*) { return true; }
