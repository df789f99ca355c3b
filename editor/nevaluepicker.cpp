// Value pickers of the program viewer: the button of the caret's value
// cell, the value editor, choice lists and the host's colour, file and font
// dialogs, and the picked value written back as one undoable change.
#include <QPainter>

#include "ide/core/targetlanguage.h"
#include "editor/core/necompletion.h"
#include "editor/core/nevaluepick.h"
#include "editor/core/rowmetrics.h"
#include "editor/neassist.h"
#include "editor/neplugin.h"
#include "editor/nevalueeditor.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "foundation/membuffer.h"
#include "foundation/textutil.h"
#include "ide/core/projectinfocontract.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// The project's documents, the project's attribute table and the folder of
// this document's file.
struct PickerProject {
    CPrgDocList documents;
    const ATTR_DESCRIPTOR* attributes = nullptr;
    std::u16string folder;

    // folder is the document's path up to its last '/': "a/b/c" gives "a/b". It stays empty when
    // the own document is not in the collected list or its path has no slash.
    PickerProject(IComViewerOwner* owner, const CPrgDocData* own) {
        gCollectNEProjectView(owner, documents, &attributes);
        const int64_t index = documents.IndexOf(own);
        if (index >= 0) {
            const std::u16string path = documents.GetAt(index)->GetPath();
            const size_t slash = path.rfind(u'/');
            if (slash != std::u16string::npos) folder = path.substr(0, slash);
        }
    }
};

// A chosen choice goes to the element (by id) and attribute it was offered for.
class CChoiceSink final : public ITipListSink {
public:
    CChoiceSink(CComNEDocViewer* viewer, uint64_t id, int64_t attribute)
        : viewer_(viewer), id_(id), attribute_(attribute) {}
    // The sink deletes itself when released, so after ShowList its lifetime belongs to the list
    // window.
    void Release(intptr_t) override { delete this; }
    // The chosen name is stored with gStorePickedText(…, false) into the element id and attribute
    // fixed at construction; a null name counts as empty.
    void OnChoose(const char16_t* name, int64_t, void*) override {
        if (CComTipLabelWindow* label = viewer_->GetTipLabel()) label->HideTip();
        viewer_->ApplyPickedValue(id_, attribute_, gStorePickedText(name ? name : u"", false));
    }

private:
    CComNEDocViewer* viewer_;
    uint64_t id_;
    int64_t attribute_;
};

// Whether an element has an initial value: a constant or a variable, a
// parameter not (its declaration holds none).
bool HasInitialValue(const CPrgElement* e) {
    const int32_t role = e->GetRole();
    return role >= PRG_ROLE_MEMBER_CONSTANT && role <= PRG_ROLE_LOCAL_VARIABLE;
}

// Splits at line feeds and drops one trailing CR from each line: "a\r\nb\n" gives {"a", "b", ""},
// and an empty text gives one empty line.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(u'\n', start);
        std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(line);
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return lines;
}

// A non-negative attribute must be a valid index; callers check it against GetAttributeCount
// first.
const char16_t* StoredValue(const CPrgElement* e, int64_t attribute) {
    if (attribute < 0) return e->GetRemarkText();
    return e->GetAttributeAt(attribute)->GetValue();
}

}  // namespace

// Returns false without an edit when the element is gone, the document is read-only, the attribute
// index is past the count, an initial value is asked of an element without one, or the text is
// unchanged. Otherwise it clears the selection and writes the value as one undoable group.
bool CComNEDocViewer::ApplyPickedValue(uint64_t element_id, int64_t attribute, const std::u16string& text) {
    CPrgElement* e = data_->FindElementById(element_id);
    if (!e || data_->IsReadOnly()) return false;
    if (attribute >= e->GetAttributeCount()) return false;
    if (attribute < 0 && !HasInitialValue(e)) return false;
    if (text == StoredValue(e, attribute)) return false;
    anchor_ = caret_;
    selection_marked_ = false;
    if (!BeginEditGroup(0)) return false;
    data_->BeginContentChange(e);
    if (attribute < 0) e->SetValueText(text.c_str());
    else e->SetAttributeValue(e->GetAttributeAt(attribute), text.c_str());
    data_->CommitContentChange(true);
    merge_position_ = -1;
    return EndEditGroup(false, 0);
}

// Returns true whenever the dialog is accepted, even if ApplyPickedValue then changes nothing.
bool CComNEDocViewer::OpenValueEditor(uint64_t element_id, int64_t attribute) {
    CPrgElement* e = data_->FindElementById(element_id);
    if (!e || attribute >= e->GetAttributeCount() || (attribute < 0 && !HasInitialValue(e)) || !MayEditNow())
        return false;
    CNEComLibPlugin* plugin = gNEPluginOf(data_);
    CValueEditorDialog dialog(e, attribute, plugin ? &plugin->GetHistorySetting() : nullptr, window_.data());
    if (dialog.Run() != QDialog::Accepted) return false;
    ApplyPickedValue(element_id, attribute, dialog.GetResult());
    return true;
}

// Unlike OpenValueEditor, this only hands the result back in `text`; RunValueEditor does the
// writing.
bool CComNEDocViewer::EditValueText(CPrgElement* e, int64_t attribute, std::u16string& text) {
    CNEComLibPlugin* plugin = gNEPluginOf(data_);
    CValueEditorDialog dialog(e, attribute, plugin ? &plugin->GetHistorySetting() : nullptr, window_.data());
    if (dialog.Run() != QDialog::Accepted) return false;
    text = dialog.GetResult();
    return true;
}

// Attribute codes lie in [kNEPickerAttribute, kNEPickerInitialValue); other codes count from
// kNEPickerInitialValue. kind is the offset, so kNEPickerAttribute + NE_BUTTON_CHOICES gives
// NE_BUTTON_CHOICES for an attribute.
bool CComNEDocViewer::OpenValuePicker(int32_t code, uint64_t element_id, int64_t attribute, const QRect& button) {
    CPrgElement* e = data_->FindElementById(element_id);
    if (!e || !MayEditNow()) return false;
    const bool for_attribute = code >= kNEPickerAttribute && code < kNEPickerInitialValue;
    const int32_t kind = code - (for_attribute ? kNEPickerAttribute : kNEPickerInitialValue);
    if (kind < NE_BUTTON_EDITOR || kind > NE_BUTTON_DIALOG) return false;
    // For an initial value the caller's attribute index is ignored and forced to -1.
    if (!for_attribute) attribute = -1;
    if (for_attribute && (attribute < 0 || attribute >= e->GetAttributeCount())) return false;
    if (!for_attribute && !HasInitialValue(e)) return false;
    // A read-only document's values are not picked or edited anew.
    if (data_->IsReadOnly()) {
        RefuseEdit(kNEReadOnly);
        return false;
    }
    // The editor button needs no project data, so it returns before the documents are collected.
    if (kind == NE_BUTTON_EDITOR) return OpenValueEditor(element_id, attribute);

    PickerProject project(owner_, data_);
    NE_ATTR_DESC desc;
    std::u16string choices, extra_text;
    int32_t detail = 0;
    int32_t value_type = 0;
    if (for_attribute) {
        gResolveAttribute(e, e->GetAttributeAt(attribute)->GetName(), &project.documents, project.attributes, desc);
        choices = desc.choices;
        detail = desc.detail_kind;
        value_type = desc.value_type;
        extra_text = desc.extra_text;
    } else {
        gGetInitialValueButton(e, &project.documents, &choices, &detail, &extra_text);
    }

    if (kind == NE_BUTTON_CHOICES) {
        CComTipListWindow* list = GetListWindow();
        if (!list || !window_) return false;
        std::vector<std::u16string> items;
        // value_type 3 offers two fixed items. Choice text is split into lines for every initial
        // value, and for value_type 1 or 4 attributes without a custom picker and with detail 0.
        // Any other case shows an empty list.
        if (for_attribute && value_type == 3) items = {u"真", u"假"};
        else if (!for_attribute || ((value_type == 1 || value_type == 4) && !desc.picker && detail == 0))
            items = SplitLines(choices);
        std::vector<TIP_LIST_ITEM> rows;
        for (const std::u16string& item : items) rows.push_back(TIP_LIST_ITEM{item.c_str(), -1, 0});
        // The list is anchored below the button, converted from window to global coordinates.
        const QPoint top_left = window_->mapToGlobal(button.topLeft());
        const TIP_RECT anchor{top_left.x(), top_left.y(), top_left.x() + button.width(),
                              top_left.y() + button.height()};
        return list->ShowList(anchor, nullptr, rows.data(), int64_t(rows.size()), 0, false,
                              new CChoiceSink(this, element_id, attribute), nullptr);
    }

    // The dialogs work on the unquoted value.
    const std::u16string value = gUnquoteStoredValue(StoredValue(e, attribute), nullptr);
    // A custom picker gets the unquoted value in a buffer. When it returns false nothing changes,
    // but the call still counts as handled (true).
    if (desc.picker) {
        using CustomPicker = bool (*)(CMemBuffer& value, void* window, intptr_t data);
        CMemBuffer buffer;
        buffer.SetText(value.c_str());
        if (!reinterpret_cast<CustomPicker>(desc.picker)(buffer, window_.data(), desc.picker_data)) return true;
        ApplyPickedValue(element_id, attribute, gStorePickedText(buffer.GetText(), false));
        return true;
    }
    CNEComLibPlugin* plugin = gNEPluginOf(data_);
    IComPickerService* pickers = plugin ? plugin->GetPickerService() : nullptr;
    if (!pickers) return false;
    // detail picks the host dialog: 1 colour, 2 file, 3 and 4 font; any other value returns false.
    switch (detail) {
    case 1: {
        // For an attribute, the colour dialog is used only when value_type is 1.
        if (for_attribute && value_type != 1) return false;
        uint32_t colour = 0;
        if (!pickers->PickColor(window_.data(), gParseColourValue(value), colour)) return true;
        ApplyPickedValue(element_id, attribute, gStorePickedText(gFormatColourValue(colour), false));
        return true;
    }
    case 2: {
        std::vector<std::u16string> paths;
        // The dialog starts at the document's folder joined with the current value, or at the bare
        // value when the folder is unknown.
        const std::u16string start = project.folder.empty() ? std::u16string() : project.folder + u"/";
        if (!pickers->PickOpenFiles(window_.data(), u"", gBuildPickerFileFilter(extra_text), start + value, false,
                                    paths) ||
            paths.empty())
            return true;
        // Only the first chosen path is stored, made by gMakePickedPathText relative to the
        // document's folder.
        ApplyPickedValue(element_id, attribute, gStorePickedText(gMakePickedPathText(project.folder, paths[0]), true));
        return true;
    }
    case 3:
    case 4: {
        HOST_FONT base{};
        if (IComPluginOwner* host = plugin->GetOwner()) host->GetDefaultFont(&base);
        // Falls back to 96 dpi when there is no window.
        const int32_t dpi = window_ ? window_->logicalDpiY() : 96;
        HOST_FONT font;
        gFontTextToHostFont(value, base, dpi, font);
        std::u16string chosen;
        if (!pickers->PickFont(window_.data(), gHostFontToFontText(font, dpi), detail == 4, chosen)) return true;
        HOST_FONT picked;
        // The chosen text is parsed over the font it started from, so it inherits whatever the
        // chosen text leaves out.
        gFontTextToHostFont(chosen, font, dpi, picked);
        ApplyPickedValue(element_id, attribute, gStorePickedText(gHostFontToFontText(picked, dpi), true));
        return true;
    }
    default:
        return false;
    }
}

// Returns the caret cell's button code, or 0. The rect is a kNECellButtonSize square placed from
// the caret cell's right edge and the row's top, in window coordinates.
int32_t CComNEDocViewer::GetCaretValueButton(QRect* rect, int64_t* attribute) {
    int64_t index = -1;
    const int32_t code = GetCaretValueButtonCode(&index);
    RowInfo info;
    int32_t top = 0;
    if (!code || !data_->GetRowInfo(caret_.row, info) || !GetRowTop(caret_.row, &top)) return 0;
    if (rect) {
        const CNEDocSetting& settings = *data_->GetSettings();
        CNEQtMeasurer measurer(gMakeNEFont(settings.GetFont()));
        NE_COLUMN_WIDTHS widths;
        int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
        gGetCellEdges(measurer, settings, info, gGetElementIndent(settings, info.element) - GetHOffset(), window_->width(), widths,
                      lefts, rights);
        *rect = QRect(gGetCellButtonLeft(settings, rights[caret_.cell]), gGetCellButtonTop(settings, info, top),
                      kNECellButtonSize, kNECellButtonSize);
    }
    if (attribute) *attribute = index;
    return code;
}

// Returns 0 unless the caret is on a table entry's initial-value or attribute-value cell that has
// a button, and the column is wide enough for it.
int32_t CComNEDocViewer::GetCaretValueButtonCode(int64_t* attribute) {
    RowInfo info;
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    if (!settings || !window_ || !data_->GetRowInfo(caret_.row, info)) return 0;
    if (info.row_kind < NE_ROW_PACKAGE || info.row_kind > NE_ROW_LOCAL_VARIABLE) return 0;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    if (caret_.cell < 0 || caret_.cell >= n) return 0;
    const int32_t cell_kind = cells[caret_.cell].cell_kind;
    CPrgElement* e = info.element;
    int32_t code = 0;
    int64_t index = -1;
    // The same initial-value test as RunValueEditor: first line only, constants and variables
    // only.
    if (cell_kind == NE_CELL_INITIAL_VALUE && info.line == 0 &&
        (e->GetType() == PRG_CONSTANT || e->GetType() == PRG_VARIABLE)) {
        PickerProject project(owner_, data_);
        const int32_t kind = gGetInitialValueButton(e, &project.documents, nullptr, nullptr, nullptr);
        if (kind) code = kNEPickerInitialValue + kind;
    } else if (cell_kind == NE_CELL_ATTR_VALUE && info.line < e->GetShownAttributeCount()) {
        PickerProject project(owner_, data_);
        NE_ATTR_DESC desc;
        const bool resolved = gResolveAttribute(e, e->GetAttributeAt(info.line)->GetName(), &project.documents,
                                                project.attributes, desc);
        code = kNEPickerAttribute + gGetAttributeValueButton(resolved, desc);
        index = info.line;
    }
    if (!code) return 0;
    // A column too narrow for the button shows none.
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    NE_COLUMN_WIDTHS widths;
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    gGetCellEdges(measurer, *settings, info, gGetElementIndent(*settings, e) - GetHOffset(), window_->width(), widths, lefts,
                  rights);
    const int32_t button_left = gGetCellButtonLeft(*settings, rights[caret_.cell]);
    // The button is hidden when its left edge would fall left of where the cell's text starts.
    if (button_left < gGetCellTextLeft(*settings, info, lefts[caret_.cell], caret_.cell)) return 0;
    if (attribute) *attribute = index;
    return code;
}

// Returns true once the click hits the button, whatever the picker then does; setting anchor_ to
// caret_ clears the selection first.
bool CComNEDocViewer::PressValueButton(int32_t x, int32_t y) {
    QRect button;
    int64_t attribute = -1;
    const int32_t code = GetCaretValueButton(&button, &attribute);
    if (!code || !button.contains(x, y)) return false;
    RowInfo info;
    if (!data_->GetRowInfo(caret_.row, info)) return false;
    anchor_ = caret_;
    selection_marked_ = false;
    OpenValuePicker(code, info.element->GetId(), attribute, button);
    return true;
}

// Unlike PressValueButton, this passes on the picker's own result.
bool CComNEDocViewer::OpenCaretCellPicker() {
    QRect button;
    int64_t attribute = -1;
    const int32_t code = GetCaretValueButton(&button, &attribute);
    RowInfo info;
    if (!code || !data_->GetRowInfo(caret_.row, info)) return false;
    return OpenValuePicker(code, info.element->GetId(), attribute, button);
}
