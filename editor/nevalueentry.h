// The value editor entry of the program viewer (command 8 "值编辑器(&A)"):
// with the caret on an initial value or a valid attribute value, the value
// editor edits its text and a changed text is written back as one edit.
// Without a runner of its own the viewer's value editor dialog edits it.
#pragma once

#include <cstdint>
#include <string>

class CPrgElement;
class CComNEDocViewer;

// Edits `text`, the element's initial value (attribute -1) or the value of
// an attribute; true on OK. Null: the value editor dialog.
using NEValueEditorRunner = bool (*)(CPrgElement* element, int64_t attribute, CComNEDocViewer* viewer,
                                     std::u16string& text);
void gSetNEValueEditorRunner(NEValueEditorRunner runner);
NEValueEditorRunner gGetNEValueEditorRunner();
