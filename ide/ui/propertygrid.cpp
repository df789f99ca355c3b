/*
 * Builds the two-column settings grid: each SETTING_ITEM of the shown data's setting group becomes
 * a typed row (integer, pick list, colour, real, yes/no, text, path, font) under a bold category
 * band, and the value column is edited in place through a delegate. A committed edit goes from the
 * row's TakeText or OnButton through CPropGrid::OnPropertyChanged to the item's setter, then to
 * the data's listener and OnPropertyChanged, and finally every row is reread from its getter. The
 * grid holds a reference on the shown data; replaced data waits in a retired list until the rows
 * pointing into it are cleared. A generation counter and an in-change count keep a rebuild
 * requested during a change from pulling rows away under the running editor: the rebuild is
 * deferred to the next event-loop pass.
 */
#include "ide/ui/propertygrid.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "foundation/membuffer.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/ui/pickerservice.h"
#include "ide/ui/qtext.h"
#include "platform/wformat.h"

namespace {


// Band colour for group rows while no base colour is set, in the 0x00BBGGRR form gColorFromRef
// takes.
constexpr uint32_t kDefaultGroupBack = 0xD7D7D7;
// Bounds a choice provider that never answers the empty text.
constexpr int32_t kMaxChoices = 4096;

// A NONE value marks a row empty: it shows no text, and SetValue answers false for it.
bool IsEmptyType(const PROPERTY_VALUE& v) { return v.type == PROPERTY_TYPE_NONE; }
// Relies on INT..TEXT being one contiguous range; anything outside it, NONE included, is read as
// zero or as empty text.
bool IsKnownType(const PROPERTY_VALUE& v) { return v.type >= PROPERTY_TYPE_INT && v.type <= PROPERTY_TYPE_TEXT; }

// The texts of a list text: each ended by a zero, the list by an empty text.
void SplitListText(const char16_t* list, std::vector<std::u16string>& out) {
    // A null list adds nothing; texts are appended to `out`, which is not cleared first.
    if (!list) return;
    // Stops at the empty text ending the list or after kMaxChoices texts; u"a\0bc\0\0" gives "a"
    // and "bc", as p moves 2 and then 3 units to the final zero.
    for (const char16_t* p = list; *p && out.size() < size_t(kMaxChoices);) {
        std::u16string t(p);
        out.push_back(t);
        p += t.size() + 1;
    }
}

// Unknown or NONE types give an empty QString; known ones go through the shared text conversion in
// a stack buffer.
QString TextOfValue(const PROPERTY_VALUE& v) {
    if (!IsKnownType(v)) return QString();
    char16_t buf[kPropertyTextUnits];
    return gToQString(gPropertyValueToText(v, buf));
}

}  // namespace

// Each of the three low bytes is scaled and clamped on its own and the top byte is dropped;
// 0x00804020 at 0.75 gives 0x60, 0x30, 0x18, so 0x00603018 (the int cast truncates).
uint32_t gScaleColor(uint32_t color, double factor) {
    auto part = [&](int shift) {
        double v = double((color >> shift) & 0xFF) * factor;
        return uint32_t(std::clamp(int(v), 0, 255)) << shift;
    };
    return part(0) | part(8) | part(16);
}

// Splits "path {tail}" at the last " {" only when the value ends in '}'; for "a/b.txt {x}" open is
// 7, so path is "a/b.txt" and tail is the 1 unit at 9, "x". Otherwise the whole value is the path.
void gSplitPathTail(const std::u16string& value, std::u16string& path, std::u16string& tail) {
    path = value;
    tail.clear();
    size_t open = value.rfind(u" {");
    if (open != std::u16string::npos && !value.empty() && value.back() == u'}') {
        path = value.substr(0, open);
        tail = value.substr(open + 2, value.size() - open - 3);
    }
}

// Inverse of gSplitPathTail: an empty tail gives the bare path, so a path without a tail
// round-trips unchanged.
std::u16string gJoinPathTail(const std::u16string& path, const std::u16string& tail) {
    return tail.empty() ? path : path + u" {" + tail + u"}";
}

// ---------------------------------------------------------------------------
// Editors

CPropEditorWidget::CPropEditorWidget(QWidget* parent, bool drop_down, bool editable, const QString& button_text)
    : QWidget(parent) {
    // The editor holds either a combo or a line, never both, and an optional tool button at the
    // right; zero margins let it fill the cell exactly.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (drop_down) {
        combo = new QComboBox(this);
        combo->setEditable(editable);
        layout->addWidget(combo, 1);
        // The focus proxy sends the focus given to the editor widget on to the combo, so keys
        // reach the list.
        setFocusProxy(combo);
    } else {
        line = new QLineEdit(this);
        line->setFrame(false);
        line->setReadOnly(!editable);
        layout->addWidget(line, 1);
        setFocusProxy(line);
    }
    if (!button_text.isEmpty()) {
        button = new QToolButton(this);
        button->setText(button_text);
        button->setCheckable(false);
        layout->addWidget(button);
    }
    // Filled background hides the row's own painted text under the editor.
    setAutoFillBackground(true);
}

// Answers the combo's text first, then the line's, and an empty text if neither exists.
QString CPropEditorWidget::Text() const {
    if (combo) return combo->currentText();
    return line ? line->text() : QString();
}

// An exact list match selects that entry; an editable combo otherwise shows the text as typed, and
// a fixed list shows no selection (index -1).
void CPropEditorWidget::SetText(const QString& text) {
    if (combo) {
        int i = combo->findText(text);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
    } else if (line) {
        line->setText(text);
    }
}

// ---------------------------------------------------------------------------
// Properties

CGridProperty::CGridProperty(const SETTING_ITEM* item, CEditingPropTable* group)
    : QTreeWidgetItem(kType), item_(item), group_(group) {
    // Column 0 shows the item's caption, with its description as the tooltip; the value column is
    // filled by UpdateRow.
    setText(0, gToQString(item->caption));
    setToolTip(0, gToQString(item->description));
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

// A disabled row is grey in both columns; an empty QVariant gives an enabled row the view's
// default text colour again. The delegate reads enabled_ before opening an editor.
void CGridProperty::SetPropertyEnabled(bool enabled) {
    enabled_ = enabled;
    QColor grey = enabled ? QColor() : QColor(Qt::gray);
    for (int c = 0; c < 2; ++c) setData(c, Qt::ForegroundRole, enabled ? QVariant() : QVariant(grey));
}

// Every subclass calls this after its value changes, so column 1 always shows GetValueText.
void CGridProperty::UpdateRow() { setText(1, GetValueText()); }

// Default editor: an editable line, with a "..." button only when the row has a button action.
CPropEditorWidget* CGridProperty::CreateEditor(QWidget* parent, CPropGrid* grid) {
    return new CPropEditorWidget(parent, false, true, HasButton() ? QStringLiteral("...") : QString());
}

void CGridProperty::SetEditorData(CPropEditorWidget* editor) const { editor->SetText(GetValueText()); }

// Unchanged text on a filled row is no change, and an empty row given empty text stays empty; only
// other text reaches the subclass's TakeText, which answers whether the value changed.
bool CGridProperty::TakeEditorData(CPropEditorWidget* editor) {
    QString text = editor->Text();
    if (text == GetValueText() && !empty_) return false;
    if (empty_ && text.isEmpty()) return false;
    return TakeText(text);
}

// --- integers

void CIntProp::GetValue(PROPERTY_VALUE& value) { value.SetInt(value_); }

// Any value that is not a known type, NONE included, stores 0; the answer tells whether the row
// holds a value.
bool CIntProp::SetValue(const PROPERTY_VALUE& value) {
    empty_ = IsEmptyType(value);
    value_ = IsKnownType(value) ? gPropertyValueToInt(value) : 0;
    UpdateRow();
    return !empty_;
}

QString CIntProp::GetValueText() const { return empty_ ? QString() : QString::number(value_); }

// Text that is no integer leaves value and row as they were; the same number counts as a change
// only when the row was empty.
bool CIntProp::TakeText(const QString& text) {
    bool ok = false;
    int32_t n = text.trimmed().toInt(&ok);
    if (!ok || (n == value_ && !empty_)) return false;
    value_ = n;
    empty_ = false;
    UpdateRow();
    return true;
}

// Options are numbered from first_ (-1 or 0 by the flag); with first_ -1 and texts "a", "b" the
// options read "-1. a" and "0. b".
CPickIntProp::CPickIntProp(const SETTING_ITEM* item, CEditingPropTable* group) : CGridProperty(item, group) {
    first_ = (item->flags & SETTING_FLAG_PICK_FROM_MINUS_1) ? -1 : 0;
    std::vector<std::u16string> texts;
    if (item->choice) {
        CMemBuffer text;
        // A choice provider is asked by index until it answers the empty text, and at most
        // kMaxChoices times.
        for (int32_t i = 0; i < kMaxChoices; ++i) {
            text.SetText(u"");
            item->choice(group, i, text);
            if (text.IsTextEmpty()) break;
            texts.push_back(text.GetText());
        }
    } else {
        SplitListText(item->list_text, texts);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        options_.push_back(gFormatWideText(u"%d. %s", first_ + int32_t(i), texts[i].c_str()));
}

void CPickIntProp::GetValue(PROPERTY_VALUE& value) { value.SetInt(value_); }

bool CPickIntProp::SetValue(const PROPERTY_VALUE& value) {
    empty_ = IsEmptyType(value);
    value_ = IsKnownType(value) ? gPropertyValueToInt(value) : 0;
    UpdateRow();
    return !empty_;
}

// The option index is value_ - first_, computed in 64 bits so an extreme value cannot overflow;
// values outside the options show as the bare number.
QString CPickIntProp::GetValueText() const {
    if (empty_) return QString();
    int64_t i = int64_t(value_) - first_;
    if (i >= 0 && i < int64_t(options_.size())) return gToQString(options_[size_t(i)]);
    return QString::number(value_);
}

// A fixed list of the numbered options: no free text can be typed.
CPropEditorWidget* CPickIntProp::CreateEditor(QWidget* parent, CPropGrid* grid) {
    auto* editor = new CPropEditorWidget(parent, true, false, QString());
    for (const std::u16string& option : options_) editor->combo->addItem(gToQString(option));
    return editor;
}

// n starts at first_, so a text matching no option picks the first option's number; the last equal
// option wins.
bool CPickIntProp::TakeText(const QString& text) {
    int32_t n = first_ < 0 ? -1 : 0;
    for (size_t i = 0; i < options_.size(); ++i)
        if (gToQString(options_[i]) == text) n = first_ + int32_t(i);
    if (n == value_ && !empty_) return false;
    value_ = n;
    empty_ = false;
    UpdateRow();
    return true;
}

// --- colours

void CColorProp::GetValue(PROPERTY_VALUE& value) { value.SetInt(int32_t(color_)); }

// original_ is taken from the first SetValue only and is not changed by later ones.
bool CColorProp::SetValue(const PROPERTY_VALUE& value) {
    empty_ = IsEmptyType(value);
    color_ = IsKnownType(value) ? uint32_t(gPropertyValueToInt(value)) : 0;
    if (!has_original_) {
        original_ = color_;
        has_original_ = true;
    }
    UpdateRow();
    // An empty row gets no swatch; otherwise a 14x14 square in the colour with a black 1-pixel
    // outline becomes the value column's icon.
    if (empty_) {
        setIcon(1, QIcon());
    } else {
        QPixmap swatch(14, 14);
        swatch.fill(gColorFromRef(color_));
        QPainter painter(&swatch);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, 13, 13);
        painter.end();
        setIcon(1, QIcon(swatch));
    }
    return !empty_;
}

// The low byte is red: 0x00FF8000 shows "RGB(0, 128, 255)".
QString CColorProp::GetValueText() const {
    if (empty_) return QString();
    return QStringLiteral("RGB(%1, %2, %3)").arg(color_ & 0xFF).arg((color_ >> 8) & 0xFF).arg((color_ >> 16) & 0xFF);
}

// An editable line whose button label comes from the IDE's message table.
CPropEditorWidget* CColorProp::CreateEditor(QWidget* parent, CPropGrid* grid) {
    return new CPropEditorWidget(parent, false, true, gToQString(gGetIdeMessage(70)));
}

bool CColorProp::TakeText(const QString& text) {
    // "RGB(r, g, b)" as shown, or "#RRGGBB".
    QString t = text.trimmed();
    uint32_t c = 0;
    // "#RRGGBB" is read as hex and its red and blue bytes swapped: "#102030" becomes 0x00302010.
    if (t.startsWith(u'#') && t.size() == 7) {
        bool ok = false;
        uint32_t rgb = t.mid(1).toUInt(&ok, 16);
        if (!ok) return false;
        c = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    } else if (t.startsWith(u"RGB(", Qt::CaseInsensitive) && t.endsWith(u')')) {
        // Strips "RGB(" and ")" and needs exactly three comma parts, each 0..255; part i goes into
        // byte i.
        QStringList parts = t.mid(4, t.size() - 5).split(u',');
        if (parts.size() != 3) return false;
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            int v = parts[i].trimmed().toInt(&ok);
            if (!ok || v < 0 || v > 255) return false;
            c |= uint32_t(v) << (8 * i);
        }
    } else {
        return false;
    }
    // SetValue, not a plain assignment, so the swatch icon is repainted with the new colour.
    if (c == color_ && !empty_) return false;
    PROPERTY_VALUE v = gEmptyPropertyValue();
    v.SetInt(int32_t(c));
    SetValue(v);
    return true;
}

// The picker starts from the current colour; a cancelled dialog or the same colour on a filled row
// is no change.
bool CColorProp::OnButton(CPropGrid* grid, CPropEditorWidget* editor) {
    uint32_t chosen = 0;
    if (!gGetPickerService()->PickColor(grid, color_, chosen)) return false;
    if (chosen == color_ && !empty_) return false;
    PROPERTY_VALUE v = gEmptyPropertyValue();
    v.SetInt(int32_t(chosen));
    SetValue(v);
    return true;
}

// --- real numbers

void CDoubleProp::GetValue(PROPERTY_VALUE& value) { value.SetDouble(value_); }

bool CDoubleProp::SetValue(const PROPERTY_VALUE& value) {
    empty_ = IsEmptyType(value);
    // Keep lets a subclass bound the value before it is stored (CIntensityProp below clamps it).
    value_ = IsKnownType(value) ? Keep(gPropertyValueToDouble(value)) : 0;
    UpdateRow();
    return !empty_;
}

// Up to 13 significant digits, so 0.1 shows as "0.1" rather than its full binary expansion.
QString CDoubleProp::GetValueText() const { return empty_ ? QString() : gToQString(gFormatWideText(u"%.13G", value_)); }

bool CDoubleProp::TakeText(const QString& text) {
    bool ok = false;
    double d = text.trimmed().toDouble(&ok);
    // Unparsable, infinite and NaN texts are refused and leave the value as it was.
    if (!ok || !std::isfinite(d)) return false;
    d = Keep(d);
    if (d == value_ && !empty_) {
        // The row text is rewritten even when nothing changed, so a value that Keep bounded shows
        // in its kept form.
        UpdateRow();
        return false;
    }
    value_ = d;
    empty_ = false;
    UpdateRow();
    return true;
}

// NaN becomes 0 and other values are clamped to 0..1: 1.5 gives 1, -0.2 gives 0.
double CIntensityProp::Keep(double d) const { return std::isnan(d) ? 0 : std::clamp(d, 0.0, 1.0); }

// --- yes/no

void CBoolProp::GetValue(PROPERTY_VALUE& value) { value.SetBool(value_); }

// Unknown types and NONE read as false.
bool CBoolProp::SetValue(const PROPERTY_VALUE& value) {
    empty_ = IsEmptyType(value);
    value_ = IsKnownType(value) && gPropertyValueToBool(value);
    UpdateRow();
    return !empty_;
}

QString CBoolProp::GetValueText() const {
    if (empty_) return QString();
    return value_ ? QStringLiteral("真") : QStringLiteral("假");
}

// A fixed two-entry list, so only the two texts TakeText accepts can be picked.
CPropEditorWidget* CBoolProp::CreateEditor(QWidget* parent, CPropGrid* grid) {
    auto* editor = new CPropEditorWidget(parent, true, false, QString());
    editor->combo->addItem(QStringLiteral("真"));
    editor->combo->addItem(QStringLiteral("假"));
    return editor;
}

// Any other text is refused; the same value counts as a change only on an empty row.
bool CBoolProp::TakeText(const QString& text) {
    if (text != u"真" && text != u"假") return false;
    bool b = text == u"真";
    if (b == value_ && !empty_) return false;
    value_ = b;
    empty_ = false;
    UpdateRow();
    return true;
}

// --- texts

void CTextProp::GetValue(PROPERTY_VALUE& value) { gPropertyValueSetTextCopy(value, text_.c_str()); }

// Unknown types give an empty text.
bool CTextProp::SetValue(const PROPERTY_VALUE& value) {
    empty_ = IsEmptyType(value);
    text_ = TextOfValue(value).toStdU16String();
    UpdateRow();
    return !empty_;
}

QString CTextProp::GetValueText() const { return empty_ ? QString() : gToQString(text_); }

CPropEditorWidget* CTextProp::CreateEditor(QWidget* parent, CPropGrid* grid) {
    return new CPropEditorWidget(parent, false, true, HasButton() ? QStringLiteral("...") : QString());
}

// Shared by typed text, list picks and every button action; an empty row takes even an equal text,
// so a value is written.
bool CTextProp::SetNewText(const std::u16string& text) {
    if (text == text_ && !empty_) return false;
    text_ = text;
    empty_ = false;
    UpdateRow();
    return true;
}

bool CTextProp::TakeText(const QString& text) { return SetNewText(text.toStdU16String()); }

// The item's text editor works on a buffer copy of the text; if it answers false the row is left
// as it was.
bool CTextProp::OnButton(CPropGrid* grid, CPropEditorWidget* editor) {
    if (!item_->text_editor) return false;
    CMemBuffer text;
    text.SetText(text_.c_str());
    if (!item_->text_editor(group_, text, editor)) return false;
    return SetNewText(text.GetText());
}

// A choice_list provider's count is bounded by the array's own count and by kMaxChoices; null
// entries become empty texts.
CPickTextProp::CPickTextProp(const SETTING_ITEM* item, CEditingPropTable* group) : CTextProp(item, group) {
    if (item->choice_list) {
        CMemBlockArray list;
        int64_t n = item->choice_list(group, list);
        for (int64_t i = 0; i < n && i < list.GetCount() && i < kMaxChoices; ++i) {
            const char16_t* t = list.GetTextAt(i);
            choices_.push_back(t ? t : u"");
        }
    } else {
        SplitListText(item->list_text, choices_);
    }
}

// The combo accepts free text unless the list is fixed.
CPropEditorWidget* CPickTextProp::CreateEditor(QWidget* parent, CPropGrid* grid) {
    auto* editor = new CPropEditorWidget(parent, true, !IsFixedList(), QString());
    for (const std::u16string& choice : choices_) editor->combo->addItem(gToQString(choice));
    return editor;
}

// A fixed list refuses any text that is not one of its choices exactly.
bool CPickTextProp::TakeText(const QString& text) {
    if (IsFixedList() && std::find(choices_.begin(), choices_.end(), text.toStdU16String()) == choices_.end())
        return false;
    return SetNewText(text.toStdU16String());
}

// --- paths and fonts

std::u16string CFileNameProp::GetDialogFilter() const {
    // list_text is taken as a dialog filter only when it is non-empty, ends in '|' and has an even
    // number of bars, as "Text (*.txt)|*.txt|" does; the catch-all filter is always appended.
    std::u16string filter;
    if (item_->list_text) {
        std::u16string list = item_->list_text;
        size_t bars = size_t(std::count(list.begin(), list.end(), u'|'));
        if (!list.empty() && bars % 2 == 0 && list.back() == u'|') filter = list;
    }
    return filter + u"所有文件 (*.*)|*.*||";
}

namespace {

// The absolute form of a stored path for the dialog, and the stored form of
// a chosen path, relative to the base folder when the grid has one.
bool UsesBase(const CPropGrid* grid, bool relative_kind) { return relative_kind && !grid->GetBaseFolder().empty(); }

// An empty folder stays empty; any other gets exactly one trailing '/'.
std::u16string FolderWithSlash(std::u16string folder) {
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    return folder;
}

// Only relative-kind paths with a base folder are converted; an empty path, or a conversion that
// answers empty, keeps the stored text.
std::u16string ToAbsolute(const CPropGrid* grid, bool relative_kind, const std::u16string& path) {
    if (!UsesBase(grid, relative_kind) || path.empty()) return path;
    std::u16string base = FolderWithSlash(grid->GetBaseFolder());
    std::u16string abs = gMakeAbsoluteStoredPath(path.c_str(), base.c_str());
    return abs.empty() ? path : abs;
}

// A relative-kind path is stored relative to the base folder, with any backslashes turned into
// '/'.
std::u16string ToStored(const CPropGrid* grid, bool relative_kind, const std::u16string& path) {
    if (!UsesBase(grid, relative_kind)) return path;
    std::u16string rel = gMakeStoredRelativePath(path, FolderWithSlash(grid->GetBaseFolder()));
    std::replace(rel.begin(), rel.end(), u'\\', u'/');
    return rel;
}

}  // namespace

// The " {tail}" part survives a pick: only the path is replaced and the tail joined back on.
bool CFileNameProp::OnButton(CPropGrid* grid, CPropEditorWidget* editor) {
    std::u16string path, tail;
    gSplitPathTail(text_, path, tail);
    bool relative = item_->editor_kind == PROP_EDITOR_FILE_RELATIVE;
    std::u16string absolute = ToAbsolute(grid, relative, path);
    std::vector<std::u16string> chosen;
    // The dialog opens in the folder of the current file, and only the first chosen file is used;
    // a cancel or an empty pick is no change.
    if (!gGetPickerService()->PickOpenFiles(grid, u"", GetDialogFilter(), gFolderOfPath(absolute), false, chosen) ||
        chosen.empty())
        return false;
    std::u16string stored = ToStored(grid, relative, chosen[0]);
    if (stored == path) return false;
    return SetNewText(gJoinPathTail(stored, tail));
}

// Folders are always treated as relative kind, so with a base folder they are stored relative to
// it.
bool CPathNameProp::OnButton(CPropGrid* grid, CPropEditorWidget* editor) {
    std::u16string path, tail;
    gSplitPathTail(text_, path, tail);
    std::u16string chosen;
    if (!gGetPickerService()->PickFolder(grid, ToAbsolute(grid, true, path), chosen)) return false;
    std::u16string stored = ToStored(grid, true, chosen);
    if (stored == path) return false;
    return SetNewText(gJoinPathTail(stored, tail));
}

bool CFontProp::OnButton(CPropGrid* grid, CPropEditorWidget* editor) {
    std::u16string chosen;
    // The item's fixed-pitch flag limits the font picker to fixed-pitch fonts.
    bool fixed = (item_->flags & SETTING_FLAG_FIXED_PITCH_FONT) != 0;
    if (!gGetPickerService()->PickFont(grid, text_, fixed, chosen)) return false;
    return SetNewText(chosen);
}

// ---------------------------------------------------------------------------
// Factory

CGridProperty* gCreateGridProperty(const SETTING_ITEM* item, CEditingPropTable* group) {
    // Null, keyless and hidden items get no row, and so does any value kind not handled below.
    if (!item || !item->key || (item->flags & SETTING_FLAG_HIDDEN)) return nullptr;
    CGridProperty* prop = nullptr;
    int32_t editor = item->editor_kind;
    switch (item->value_kind) {
        case SETTING_KIND_INT:
            if (editor == PROP_EDITOR_PICK_INT)
                prop = new CPickIntProp(item, group);
            else if (editor == SETTING_EDITOR_COLOUR)
                prop = new CColorProp(item, group);
            else
                prop = new CIntProp(item, group);
            break;
        case SETTING_KIND_REAL:
            if (editor == PROP_EDITOR_INTENSITY || editor == PROP_EDITOR_INTENSITY2)
                prop = new CIntensityProp(item, group);
            else
                prop = new CDoubleProp(item, group);
            break;
        case SETTING_KIND_BOOL:
            prop = new CBoolProp(item, group);
            break;
        case SETTING_KIND_TEXT:
            if (editor == PROP_EDITOR_PICK_TEXT_FIXED || editor == PROP_EDITOR_PICK_TEXT_FREE ||
                editor == PROP_EDITOR_PICK_TEXT_FREE2)
                prop = new CPickTextProp(item, group);
            else if (editor == PROP_EDITOR_FILE || editor == PROP_EDITOR_FILE_RELATIVE)
                prop = new CFileNameProp(item, group);
            else if (editor == PROP_EDITOR_FOLDER)
                prop = new CPathNameProp(item, group);
            else if (editor == PROP_EDITOR_FONT)
                prop = new CFontProp(item, group);
            else
                prop = new CTextProp(item, group);
            break;
        default:
            return nullptr;
    }
    // A row is enabled unless the item is read-only or its enabler answers false; no enabler
    // counts as enabled.
    bool enabled = !(item->flags & SETTING_FLAG_READ_ONLY) && (!item->enabler || item->enabler(group));
    PROPERTY_VALUE value = gEmptyPropertyValue();
    // The getter fills the value; the row keeps its own copy through SetValue, after which the
    // value is freed.
    if (item->getter) item->getter(group, value);
    prop->SetValue(value);
    value.Free();
    prop->SetPropertyEnabled(enabled);
    return prop;
}

// ---------------------------------------------------------------------------
// The grid

namespace {

// Tells whether a drop-down list is inside one of its key presses.
class CKeyMoveMark : public QObject {
public:
    using QObject::QObject;
    // KeyPress sets the mark and KeyRelease or FocusOut clears it; the filter never consumes an
    // event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) moving = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut) moving = false;
        return QObject::eventFilter(watched, event);
    }
    bool moving = false;
};

}  // namespace

// Opens the in-place editors of the value column and takes their values.
class CPropGridDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, so Qt deletes it with the grid.
    CPropGridDelegate(CPropGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    // The grid is going: editors closed now change nothing.
    void Detach() { grid_ = nullptr; }

    static CGridProperty* PropertyOf(const QTreeWidget* tree, const QModelIndex& index) {
        QTreeWidgetItem* item = tree->itemFromIndex(index);
        return item && item->type() == CGridProperty::kType ? static_cast<CGridProperty*>(item) : nullptr;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // After Detach no editor opens, and the calls below do nothing.
        if (!grid_) return nullptr;
        CGridProperty* prop = PropertyOf(grid_->GetTree(), index);
        // Only the value column of an enabled property row is editable, and only while the data
        // allows changes now.
        if (index.column() != 1 || !prop || !prop->IsPropertyEnabled()) return nullptr;
        if (grid_->GetData() && !grid_->GetData()->MayChangeNow()) return nullptr;
        CPropEditorWidget* editor = prop->CreateEditor(parent, grid_);
        if (!editor) return nullptr;
        auto* self = const_cast<CPropGridDelegate*>(this);
        if (editor->combo && !editor->combo->isEditable()) {
            // A pick from the list takes the value at once; moving through
            // the list with the keys does not (Enter takes it, Esc takes
            // it back).
            auto* keys = new CKeyMoveMark(editor->combo);
            editor->combo->installEventFilter(keys);
            // The mark object is a child of the combo, which is a child of the editor, so the
            // pointer stays valid for every call of the lambda below.
            const bool* moving = &keys->moving;  // the mark lives as long as the combo
            // While a key is down the activation is ignored; a pick with the mouse commits the
            // value and closes the editor at once.
            connect(editor->combo, &QComboBox::activated, editor, [self, editor, moving](int) {
                if (*moving) return;
                emit self->commitData(editor);
                emit self->closeEditor(editor);
            });
        }
        if (editor->line) {
            // The typed text counts once the line is left or Enter pressed.
            connect(editor->line, &QLineEdit::editingFinished, editor, [self, editor] { emit self->commitData(editor); });
        }
        // The button goes through the grid so the change check, focus and change handling stay in
        // one place.
        if (editor->button) {
            CPropGrid* grid = grid_;
            connect(editor->button, &QToolButton::clicked, editor,
                    [grid, prop, editor] { grid->RunPropertyButton(prop, editor); });
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (!grid_) return;
        if (CGridProperty* prop = PropertyOf(grid_->GetTree(), index))
            prop->SetEditorData(static_cast<CPropEditorWidget*>(editor));
    }
    // Only a change answered by TakeEditorData reaches the grid; an equal text writes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (!grid_) return;
        CGridProperty* prop = PropertyOf(grid_->GetTree(), index);
        if (prop && prop->TakeEditorData(static_cast<CPropEditorWidget*>(editor))) grid_->OnPropertyChanged(prop);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // The editor covers exactly the value cell.
        editor->setGeometry(option.rect);
    }

private:
    CPropGrid* grid_;
};

CPropGrid::CPropGrid(QWidget* parent, const std::u16string& name, double description_share)
    : QWidget(parent), name_(name), share_(std::clamp(description_share, 0.2, 0.8)) {
    setObjectName(gToQString(name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({gToQString(gGetIdeMessage(68)), gToQString(gGetIdeMessage(69))});
    tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree_->header()->setStretchLastSection(true);
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->setAlternatingRowColors(false);
    // Editors open only by the edit key or by the click handlers connected below.
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    delegate_ = new CPropGridDelegate(this);
    tree_->setItemDelegate(delegate_);
    layout->addWidget(tree_, 1);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    description_ = frame;
    description_->setAutoFillBackground(true);
    auto* desc_layout = new QVBoxLayout(description_);
    desc_layout->setContentsMargins(4, 2, 4, 2);
    description_name_ = new QLabel(description_);
    QFont bold = description_name_->font();
    bold.setBold(true);
    description_name_->setFont(bold);
    description_text_ = new QLabel(description_);
    description_text_->setWordWrap(true);
    description_text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    desc_layout->addWidget(description_name_);
    desc_layout->addWidget(description_text_, 1);
    layout->addWidget(description_);

    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { ShowDescription(item); });
    auto edit = [this](QTreeWidgetItem* item, int) {
        if (item && item->type() == CGridProperty::kType && static_cast<CGridProperty*>(item)->IsPropertyEnabled())
            tree_->editItem(item, 1);
    };
    // One click opens the editor only in the value column; a double click opens it from either
    // column.
    connect(tree_, &QTreeWidget::itemClicked, this, [edit](QTreeWidgetItem* item, int column) {
        if (column == 1) edit(item, column);
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, edit);
}

// The delegate is detached and the tree's signals cut before the rows go, so nothing reaches the
// grid while it is being destroyed.
CPropGrid::~CPropGrid() {
    // The rows go before the data they point into.
    delegate_->Detach();
    tree_->disconnect(this);
    tree_->clear();
    ReleaseRetired();
    // Retired data is released before the shown data, once no row can point into either.
    if (data_) data_->Release();
    data_ = nullptr;
}

void CPropGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A 400-pixel grid with a 0.25 share gives a 100-pixel description.
    description_->setFixedHeight(int(double(event->size().height()) * share_));
}

// A property row shows its item's caption and description; a band row shows only its caption, and
// null clears both labels.
void CPropGrid::ShowDescription(QTreeWidgetItem* item) {
    if (item && item->type() == CGridProperty::kType) {
        const SETTING_ITEM* record = static_cast<CGridProperty*>(item)->GetItem();
        description_name_->setText(gToQString(record->caption));
        description_text_->setText(gToQString(record->description));
    } else {
        description_name_->setText(item ? item->text(0) : QString());
        description_text_->clear();
    }
}

// The new data is referenced before it replaces the old; the old goes to the retired list and the
// generation changes, so a change in progress can see that other data is now shown.
void CPropGrid::SetData(CPropGridData* data) {
    if (data != data_) {
        // The old data stays alive until its rows are gone.
        if (data) data->AddRef();
        if (data_) retired_.push_back(data_);
        data_ = data;
        ++generation_;
    }
    RebuildItems();
}

// Swapping first leaves the member list empty before any Release runs, so a reentrant call cannot
// change the list being walked.
void CPropGrid::ReleaseRetired() {
    std::vector<CPropGridData*> retired;
    retired.swap(retired_);
    for (CPropGridData* data : retired) data->Release();
}

void CPropGrid::RebuildItems() {
    // During a change the rebuild is deferred to the next event-loop pass, with at most one
    // pending timer; the grid as timer context drops it if the grid is destroyed first.
    if (in_change_ > 0) {
        // Rows are not pulled away under the editor that reports a change.
        if (!rebuild_pending_) {
            rebuild_pending_ = true;
            QTimer::singleShot(0, this, [this] {
                rebuild_pending_ = false;
                RebuildItems();
            });
        }
        return;
    }
    ++generation_;
    // locked_ keeps OnPropertyChanged from writing while rows are being created and filled.
    locked_ = true;
    tree_->clear();
    // The rows are cleared first, so retired data can now be released.
    ReleaseRetired();
    ShowDescription(nullptr);
    CEditingPropTable* group = data_ ? data_->GetSettingGroup() : nullptr;
    // Without data or a setting group the grid stays empty.
    if (!group) {
        locked_ = false;
        return;
    }
    CMemBuffer tables;
    // The group hands out pointers to item arrays, each ended by an item with a null key; a null
    // pointer ends the list early.
    group->GetItemTable(tables);
    for (int64_t t = 0; t < tables.GetItemCount(); ++t) {
        auto* table = static_cast<const SETTING_ITEM*>(tables.GetPointerAt(t));
        if (!table) break;
        CGridGroup* current = nullptr;
        for (const SETTING_ITEM* item = table; item->key; ++item) {
            // An item without a category joins the open band and opens the default band only when
            // none is open: categories "X", none, "X" give one band, while "X", "Y", "X" give
            // three.
            bool captioned = item->category && item->category[0];
            QString caption = captioned ? gToQString(item->category) : QStringLiteral("属性");
            // A group opens where the caption changes (or where none is open).
            if (!current || (captioned && current->text(0) != caption)) {
                current = new CGridGroup(caption);
                current->setFirstColumnSpanned(false);
                tree_->addTopLevelItem(current);
            }
            // Items that get no row leave their band possibly empty.
            if (CGridProperty* prop = gCreateGridProperty(item, group)) current->addChild(prop);
        }
    }
    // Empty bands are deleted from the end so the indexes still to be visited stay valid.
    for (int i = tree_->topLevelItemCount() - 1; i >= 0; --i)
        if (tree_->topLevelItem(i)->childCount() == 0) delete tree_->takeTopLevelItem(i);
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->topLevelItem(i)->setFirstColumnSpanned(true);
    tree_->expandAll();
    // Captions show whole; the values take the rest.
    tree_->resizeColumnToContents(0);
    // 8 pixels of room beyond the widest caption.
    tree_->setColumnWidth(0, tree_->columnWidth(0) + 8);
    ApplyGroupBackground();
    tree_->viewport()->update();
    locked_ = false;
}

void CPropGrid::RefreshValues() {
    // The lock state is saved and restored so a refresh inside a locked section leaves it locked.
    bool was_locked = locked_;
    locked_ = true;
    // Rows are reread from their getters and enablers in place; none is created or removed.
    for (CGridProperty* prop : GetProperties()) {
        const SETTING_ITEM* item = prop->GetItem();
        PROPERTY_VALUE value = gEmptyPropertyValue();
        if (item->getter) item->getter(prop->GetGroup(), value);
        prop->SetValue(value);
        value.Free();
        bool enabled = !(item->flags & SETTING_FLAG_READ_ONLY) && (!item->enabler || item->enabler(prop->GetGroup()));
        prop->SetPropertyEnabled(enabled);
    }
    locked_ = was_locked;
}

// Only the children of top-level rows are scanned, one level deep.
std::vector<CGridProperty*> CPropGrid::GetProperties() const {
    std::vector<CGridProperty*> list;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree_->topLevelItem(i);
        for (int c = 0; c < group->childCount(); ++c)
            if (group->child(c)->type() == CGridProperty::kType)
                list.push_back(static_cast<CGridProperty*>(group->child(c)));
    }
    return list;
}

std::vector<CGridGroup*> CPropGrid::GetGroups() const {
    std::vector<CGridGroup*> list;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (tree_->topLevelItem(i)->type() == CGridGroup::kType)
            list.push_back(static_cast<CGridGroup*>(tree_->topLevelItem(i)));
    return list;
}

// Linear search by exact key; answers null when no row has it.
CGridProperty* CPropGrid::FindProperty(const char16_t* key) const {
    for (CGridProperty* prop : GetProperties())
        if (std::u16string_view(prop->GetItem()->key) == key) return prop;
    return nullptr;
}

void CPropGrid::OnPropertyChanged(CGridProperty* property) {
    // Changes are ignored while rows are built or refreshed, without data, and from rows whose
    // group is not the data's current one.
    if (locked_ || !data_ || !property) return;
    CEditingPropTable* target = data_->GetSettingGroup();
    if (!target || target != property->GetGroup()) return;
    // A refused change is undone by rereading every row from the group.
    if (!data_->MayChangeNow()) {
        // an editor opened before: its value goes back to the group's
        RefreshValues();
        return;
    }
    const SETTING_ITEM* item = property->GetItem();
    // The row counts as filled from now on, since the user gave it a value.
    property->ClearEmptyFlag();
    PROPERTY_VALUE value = gEmptyPropertyValue();
    property->GetValue(value);
    // The setter runs only for a real value on an item that is neither read-only nor hidden and
    // has a setter.
    if (value.type != PROPERTY_TYPE_NONE && !(item->flags & (SETTING_FLAG_READ_ONLY | SETTING_FLAG_HIDDEN)) &&
        item->setter)
        item->setter(target, value);
    value.Free();
    modified_ = true;

    // The listeners may show other data; the data stays alive meanwhile.
    CPropGridData* data = data_;
    data->AddRef();
    uint64_t generation = generation_;
    const char16_t* key = item->key;
    // in_change_ defers any rebuild the listeners ask for, so the editor reporting this change
    // keeps its row.
    ++in_change_;
    if (IPropGridDataListener* listener = data->GetListener()) listener->OnPropGridDataChanged(data, key);
    data->OnPropertyChanged(key);
    --in_change_;
    // Rows are reread only if the same data is still shown and no SetData happened meanwhile;
    // otherwise the deferred rebuild fills them.
    if (generation == generation_ && data == data_) RefreshValues();
    data->Release();
}

void CPropGrid::RunPropertyButton(CGridProperty* property, CPropEditorWidget* editor) {
    // Rows without a button action, and data refusing changes now, do nothing.
    if (!property || !property->HasButton()) return;
    if (data_ && !data_->MayChangeNow()) return;
    // The button shows pressed while the dialog runs.
    if (editor && editor->button) editor->button->setDown(true);
    bool changed = property->OnButton(this, editor);
    if (editor && editor->button) editor->button->setDown(false);
    if (changed) {
        // The open editor is given the new text before the change is handled.
        if (editor) property->SetEditorData(editor);
        OnPropertyChanged(property);
    }
    // Focus returns to the editor if there is one, else to the tree.
    if (editor)
        editor->setFocus();
    else
        tree_->setFocus();
}

void CPropGrid::ApplyGroupBackground() {
    // With a base colour the band is that colour at 75%: white 0x00FFFFFF gives 0x00BFBFBF.
    QColor back = gColorFromRef(has_base_color_ ? gScaleColor(base_color_, 0.75) : kDefaultGroupBack);
    // The default band is light whatever the look: its text is dark, also
    // where the look's own text is light.
    QColor text = has_base_color_ ? gColorFromRef(text_color_) : QColor(Qt::black);
    // Each band row gets the same colours in both columns and a bold caption.
    for (CGridGroup* group : GetGroups()) {
        for (int c = 0; c < 2; ++c) {
            group->setBackground(c, back);
            group->setData(c, Qt::ForegroundRole, QVariant(text));
        }
        QFont font = group->font(0);
        font.setBold(true);
        group->setFont(0, font);
    }
}

// Mid lines are the base at 60% and the description panel at 85%, so both stay a shade darker than
// the rows.
void CColorPropGrid::SetColors(uint32_t base, uint32_t text) {
    has_base_color_ = true;
    base_color_ = base;
    text_color_ = text;
    QPalette pal = tree_->palette();
    pal.setColor(QPalette::Base, gColorFromRef(base));
    pal.setColor(QPalette::Window, gColorFromRef(base));
    pal.setColor(QPalette::Text, gColorFromRef(text));
    pal.setColor(QPalette::WindowText, gColorFromRef(text));
    pal.setColor(QPalette::Mid, gColorFromRef(gScaleColor(base, 0.6)));
    tree_->setPalette(pal);
    QPalette desc = description_->palette();
    desc.setColor(QPalette::Window, gColorFromRef(gScaleColor(base, 0.85)));
    desc.setColor(QPalette::WindowText, gColorFromRef(text));
    description_->setPalette(desc);
    // Bands are recoloured from the new base, and both the widget and the tree's viewport repaint.
    ApplyGroupBackground();
    update();
    tree_->viewport()->update();
}

// Default palettes return, and the bands go back to the default colour and black text.
void CColorPropGrid::ResetColors() {
    has_base_color_ = false;
    tree_->setPalette(QPalette());
    description_->setPalette(QPalette());
    ApplyGroupBackground();
    update();
    tree_->viewport()->update();
}

// Answers the same band colour ApplyGroupBackground paints.
uint32_t CColorPropGrid::GetGroupBackColor() const {
    return has_base_color_ ? gScaleColor(base_color_, 0.75) : kDefaultGroupBack;
}
