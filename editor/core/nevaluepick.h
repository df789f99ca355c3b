// Value pickers of the program editor without their windows: which button a
// value cell shows, the text forms of picked colours, files and fonts, the
// file filter, how picked and edited texts are stored, and the value
// editor's size rules.
#pragma once

#include <cstdint>
#include <string>

#include "editor/core/necompletion.h"
#include "ide/core/hostinterfaces.h"

class CPrgElement;
class CPrgDocList;

// Button kinds of a value cell.
enum : int32_t { NE_BUTTON_NONE = 0, NE_BUTTON_EDITOR = 1, NE_BUTTON_CHOICES = 2, NE_BUTTON_DIALOG = 3 };
// Picker codes: attribute values 6 + kind, initial values 10 + kind.
inline constexpr int32_t kNEPickerAttribute = 6;
inline constexpr int32_t kNEPickerInitialValue = 10;

// The button of an initial value cell: a class-typed constant or variable
// whose class declares a value-detail kind gets the dialog, one with a
// choice text the choice list; the others the value editor. `choices`
// (may be null) receives the class's choice text and `detail` its kind.
int32_t gGetInitialValueButton(const CPrgElement* element, const CPrgDocList* documents, std::u16string* choices,
                               int32_t* detail, std::u16string* extra_text);
// The button of an attribute value cell for its resolved description
// (`resolved` false: the name resolved to nothing).
int32_t gGetAttributeValueButton(bool resolved, const NE_ATTR_DESC& description);

// "0x" and the colour (0x00BBGGRR) in upper-case hexadecimal.
std::u16string gFormatColourValue(uint32_t colour);
// A colour value text read as a number (decimal or "0x"); 0 when it is none.
uint32_t gParseColourValue(const std::u16string& text);

// The open-file filter: the attribute's own filter when it holds an even
// number of "|" and ends with "|", then "所有文件 (*.*)|*.*||".
std::u16string gBuildPickerFileFilter(const std::u16string& extra_text);
// A picked path as stored: relative to the document's folder with "/"
// separators when it lies inside it, else the path as given; with no
// folder (a document never saved) the absolute path.
std::u16string gMakePickedPathText(const std::u16string& folder, const std::u16string& path);

// Font texts: "face, points, bold, italic". Reading starts from `base` and
// changes what the text gives; `dpi` is the screen's logical resolution.
void gFontTextToHostFont(const std::u16string& text, const HOST_FONT& base, int32_t dpi, HOST_FONT& out);
std::u16string gHostFontToFontText(const HOST_FONT& font, int32_t dpi);

// How a picked text is stored: quoted when it came from the file or font
// dialog, holds a character below code 32 or begins with a double
// quotation mark; else as it is.
std::u16string gStorePickedText(const std::u16string& text, bool from_text_dialog);

// A stored value unquoted for a picker or the value editor; `quoted` tells
// whether it was a quoted text literal.
std::u16string gUnquoteStoredValue(const char16_t* stored, bool* quoted);

// The value editor's result for the edited text: without carriage returns
// in the original, CR LF becomes LF and leading and trailing characters of
// code 32 or below go (the last character stays); a plain value stays plain
// unless it holds a character below code 32; a quoted one stays quoted.
std::u16string gValueEditorResult(const std::u16string& edited, bool plain_value, bool had_carriage_return);
// The edit's text: each line feed not after a carriage return gets one.
std::u16string gValueEditorEditText(const std::u16string& value);
// The size the value editor opens at: false for maximised (a remembered
// width of 0); else at least 300 × 200.
bool gValueEditorOpenSize(int32_t remembered_width, int32_t remembered_height, int32_t* width, int32_t* height);
