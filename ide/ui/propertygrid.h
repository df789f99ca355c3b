// The property grid: the items of a settings group shown as rows of name and
// value under category groups, edited in place, and written back into the
// group through each item's setter.
//
// A grid shows a data object (CPropGridData), which names the settings
// group. Each item record becomes one property whose class follows the
// record's value kind and editor kind; every property carries CPropValue,
// through which the grid reads the edited value back into a PROPERTY_VALUE.
#pragma once

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/propvalue.h"
#include "foundation/settinggroup.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QToolButton;
class CPropGrid;
class CPropGridDelegate;

// Editor kinds the grid knows (with the two of settinggroup.h).
enum : int32_t {
    PROP_EDITOR_PICK_INT = 1,
    PROP_EDITOR_INTENSITY = 3,
    PROP_EDITOR_INTENSITY2 = 4,
    PROP_EDITOR_PICK_TEXT_FIXED = 5,
    PROP_EDITOR_PICK_TEXT_FREE = 6,
    PROP_EDITOR_FILE = 7,
    PROP_EDITOR_FILE_RELATIVE = 8,
    PROP_EDITOR_PICK_TEXT_FREE2 = 9,
    PROP_EDITOR_FOLDER = 10,
    PROP_EDITOR_FONT = 11,
};

// Value exchange of a property.
class CPropValue {
public:
    // Writes the property's current value (frees what the value held).
    virtual void GetValue(PROPERTY_VALUE& value) = 0;
    // Shows a value; true when it was not empty.
    virtual bool SetValue(const PROPERTY_VALUE& value) = 0;

protected:
    ~CPropValue() = default;
};

class CPropGridData;

class IPropGridDataListener {
public:
    // An item of the data's group was changed through a grid.
    virtual void OnPropGridDataChanged(CPropGridData* data, const char16_t* key) = 0;

protected:
    ~IPropGridDataListener() = default;
};

// What a grid shows: a reference-counted object that names a settings group.
class CPropGridData : public CCommonRefBase {
public:
    // The group to show and write into; null: nothing to show.
    virtual CEditingPropTable* GetSettingGroup() = 0;
    // An item of the group was changed through the grid.
    virtual void OnPropertyChanged(const char16_t* key) {}
    // Whether the data can still be shown.
    virtual bool IsValid() { return GetSettingGroup() != nullptr; }
    // Whether the group may be changed now: asked before an editor, a list
    // or a picker opens and before a value is written into the group.
    virtual bool MayChangeNow() { return true; }

    void SetListener(IPropGridDataListener* listener) { listener_ = listener; }
    IPropGridDataListener* GetListener() const { return listener_; }

private:
    IPropGridDataListener* listener_ = nullptr;
};

// One settings group, owned or borrowed.
class CSimplePropGridData : public CPropGridData {
public:
    CSimplePropGridData(CEditingPropTable* group, bool owns) : group_(group), owns_(owns) {}
    ~CSimplePropGridData() override {
        if (owns_ && group_) group_->Destroy();
    }
    CEditingPropTable* GetSettingGroup() override { return group_; }

private:
    CEditingPropTable* group_;
    bool owns_;
};

// The in-place editor of a property: a line edit or a drop-down, and a
// button for properties that offer one.
class CPropEditorWidget : public QWidget {
public:
    CPropEditorWidget(QWidget* parent, bool drop_down, bool editable, const QString& button_text);
    QLineEdit* line = nullptr;
    QComboBox* combo = nullptr;
    QToolButton* button = nullptr;
    // The editor's text (line or drop-down).
    QString Text() const;
    void SetText(const QString& text);
};

// One row of the grid that shows an item record.
class CGridProperty : public QTreeWidgetItem, public CPropValue {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    CGridProperty(const SETTING_ITEM* item, CEditingPropTable* group);
    const SETTING_ITEM* GetItem() const { return item_; }
    CEditingPropTable* GetGroup() const { return group_; }
    bool IsEmptyValue() const { return empty_; }
    void ClearEmptyFlag() { empty_ = false; }
    bool IsPropertyEnabled() const { return enabled_; }
    void SetPropertyEnabled(bool enabled);
    // Never written back (item flag bit 0).
    bool IsReadOnlyItem() const { return (item_->flags & SETTING_FLAG_READ_ONLY) != 0; }

    // The value column's text ("" while empty).
    virtual QString GetValueText() const = 0;
    // The in-place editor; null: not editable in place.
    virtual CPropEditorWidget* CreateEditor(QWidget* parent, CPropGrid* grid);
    virtual void SetEditorData(CPropEditorWidget* editor) const;
    // Takes the editor's value; true when the value changed.
    virtual bool TakeEditorData(CPropEditorWidget* editor);
    // The property's button (browse, dialog); true when the value changed.
    virtual bool HasButton() const { return false; }
    virtual bool OnButton(CPropGrid* grid, CPropEditorWidget* editor) { return false; }
    // Shows the current value in the row.
    void UpdateRow();

protected:
    // Takes a text typed into the editor; true when the value changed.
    virtual bool TakeText(const QString& text) { return false; }

    const SETTING_ITEM* item_;
    CEditingPropTable* group_;
    bool empty_ = true;
    bool enabled_ = true;
};

class CIntProp : public CGridProperty {
public:
    using CGridProperty::CGridProperty;
    void GetValue(PROPERTY_VALUE& value) override;
    bool SetValue(const PROPERTY_VALUE& value) override;
    QString GetValueText() const override;
    int32_t GetInt() const { return value_; }

protected:
    bool TakeText(const QString& text) override;
    int32_t value_ = 0;
};

class CPickIntProp : public CGridProperty {
public:
    CPickIntProp(const SETTING_ITEM* item, CEditingPropTable* group);
    void GetValue(PROPERTY_VALUE& value) override;
    bool SetValue(const PROPERTY_VALUE& value) override;
    QString GetValueText() const override;
    CPropEditorWidget* CreateEditor(QWidget* parent, CPropGrid* grid) override;
    // The options "%d. %s" in order, and the number of the first.
    const std::vector<std::u16string>& GetOptions() const { return options_; }
    int32_t GetFirstNumber() const { return first_; }

protected:
    bool TakeText(const QString& text) override;
    std::vector<std::u16string> options_;
    int32_t first_ = 0;
    int32_t value_ = 0;
};

class CColorProp : public CGridProperty {
public:
    CColorProp(const SETTING_ITEM* item, CEditingPropTable* group) : CGridProperty(item, group) {}
    void GetValue(PROPERTY_VALUE& value) override;
    bool SetValue(const PROPERTY_VALUE& value) override;
    QString GetValueText() const override;
    CPropEditorWidget* CreateEditor(QWidget* parent, CPropGrid* grid) override;
    bool HasButton() const override { return true; }
    bool OnButton(CPropGrid* grid, CPropEditorWidget* editor) override;
    uint32_t GetColor() const { return color_; }
    // Whether the colour differs from the one the property was built with.
    bool IsChangedFromOriginal() const { return color_ != original_; }

protected:
    bool TakeText(const QString& text) override;
    uint32_t color_ = 0;
    uint32_t original_ = 0;
    bool has_original_ = false;
};

class CDoubleProp : public CGridProperty {
public:
    using CGridProperty::CGridProperty;
    void GetValue(PROPERTY_VALUE& value) override;
    bool SetValue(const PROPERTY_VALUE& value) override;
    QString GetValueText() const override;
    double GetDouble() const { return value_; }

protected:
    bool TakeText(const QString& text) override;
    // The value a property of this class keeps (intensities clamp).
    virtual double Keep(double d) const { return d; }
    double value_ = 0;
};

class CIntensityProp : public CDoubleProp {
public:
    using CDoubleProp::CDoubleProp;

protected:
    double Keep(double d) const override;
};

class CBoolProp : public CGridProperty {
public:
    using CGridProperty::CGridProperty;
    void GetValue(PROPERTY_VALUE& value) override;
    bool SetValue(const PROPERTY_VALUE& value) override;
    QString GetValueText() const override;
    CPropEditorWidget* CreateEditor(QWidget* parent, CPropGrid* grid) override;
    bool GetBool() const { return value_; }

protected:
    bool TakeText(const QString& text) override;
    bool value_ = false;
};

class CTextProp : public CGridProperty {
public:
    using CGridProperty::CGridProperty;
    void GetValue(PROPERTY_VALUE& value) override;
    bool SetValue(const PROPERTY_VALUE& value) override;
    QString GetValueText() const override;
    CPropEditorWidget* CreateEditor(QWidget* parent, CPropGrid* grid) override;
    // Items with an edit callback offer a button for it.
    bool HasButton() const override { return item_->text_editor != nullptr; }
    bool OnButton(CPropGrid* grid, CPropEditorWidget* editor) override;
    const std::u16string& GetText() const { return text_; }
    // Sets a new text; true when it differs or the property was empty.
    bool SetNewText(const std::u16string& text);

protected:
    bool TakeText(const QString& text) override;
    std::u16string text_;
};

class CPickTextProp : public CTextProp {
public:
    CPickTextProp(const SETTING_ITEM* item, CEditingPropTable* group);
    CPropEditorWidget* CreateEditor(QWidget* parent, CPropGrid* grid) override;
    bool HasButton() const override { return false; }
    const std::vector<std::u16string>& GetChoices() const { return choices_; }
    // Only listed texts can be chosen (editor kind 5).
    bool IsFixedList() const { return item_->editor_kind == PROP_EDITOR_PICK_TEXT_FIXED; }

protected:
    bool TakeText(const QString& text) override;
    std::vector<std::u16string> choices_;
};

// File and folder paths may carry a tail " {text}" that the browse button
// keeps.
class CFileNameProp : public CTextProp {
public:
    using CTextProp::CTextProp;
    bool HasButton() const override { return true; }
    bool OnButton(CPropGrid* grid, CPropEditorWidget* editor) override;
    // The file dialog's filter: the item's list text when it is a filter
    // ("desc|patterns|...|"), then "所有文件 (*.*)|*.*||".
    std::u16string GetDialogFilter() const;
};

class CPathNameProp : public CTextProp {
public:
    using CTextProp::CTextProp;
    bool HasButton() const override { return true; }
    bool OnButton(CPropGrid* grid, CPropEditorWidget* editor) override;
};

class CFontProp : public CTextProp {
public:
    using CTextProp::CTextProp;
    bool HasButton() const override { return true; }
    bool OnButton(CPropGrid* grid, CPropEditorWidget* editor) override;
};

// A category row.
class CGridGroup : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 2;
    explicit CGridGroup(const QString& caption) : QTreeWidgetItem(QStringList(caption), kType) {}
};

// The property of one item record, or null (hidden item, unknown kind).
CGridProperty* gCreateGridProperty(const SETTING_ITEM* item, CEditingPropTable* group);

// Splits a path value into the path and its " {tail}" (without the braces).
void gSplitPathTail(const std::u16string& value, std::u16string& path, std::u16string& tail);
std::u16string gJoinPathTail(const std::u16string& path, const std::u16string& tail);

class CPropGrid : public QWidget {
public:
    // The share of the description area is kept within 0.2 .. 0.8.
    CPropGrid(QWidget* parent, const std::u16string& name, double description_share);
    ~CPropGrid() override;

    QTreeWidget* GetTree() const { return tree_; }
    const std::u16string& GetName() const { return name_; }
    double GetDescriptionShare() const { return share_; }
    QWidget* GetDescriptionArea() const { return description_; }

    // The data shown (one reference held while shown); null empties the grid.
    void SetData(CPropGridData* data);
    CPropGridData* GetData() const { return data_; }
    // Builds the rows again from the data's settings group.
    void RebuildItems();
    // Reads every property again from its group.
    void RefreshValues();

    // Folder that relative paths of file (editor kind 8) and folder items
    // are taken against; empty: paths are stored as chosen.
    void SetBaseFolder(const std::u16string& folder) { base_folder_ = folder; }
    const std::u16string& GetBaseFolder() const { return base_folder_; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Every property row in order, the group rows, and a property by key.
    std::vector<CGridProperty*> GetProperties() const;
    std::vector<CGridGroup*> GetGroups() const;
    CGridProperty* FindProperty(const char16_t* key) const;

    // A property's value changed in the grid: written back into its group.
    void OnPropertyChanged(CGridProperty* property);
    // Runs a property's button (the editor, when open, shows the result).
    void RunPropertyButton(CGridProperty* property, CPropEditorWidget* editor);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void ShowDescription(QTreeWidgetItem* item);
    void ApplyGroupBackground();
    void ReleaseRetired();

    std::u16string name_;
    double share_;
    QTreeWidget* tree_;
    CPropGridDelegate* delegate_ = nullptr;
    QWidget* description_;
    QLabel* description_name_;
    QLabel* description_text_;
    CPropGridData* data_ = nullptr;
    std::u16string base_folder_;
    bool modified_ = false;
    bool locked_ = false;
    int in_change_ = 0;
    bool rebuild_pending_ = false;
    std::vector<CPropGridData*> retired_;
    uint64_t generation_ = 0;
    bool has_base_color_ = false;
    uint32_t base_color_ = 0;
    uint32_t text_color_ = 0;
};

// The grid in the IDE's colours.
class CColorPropGrid : public CPropGrid {
public:
    using CPropGrid::CPropGrid;
    // Background = base, groups = base x 0.75, description = base x 0.85,
    // lines = base x 0.6, every text in the text colour (0x00BBGGRR).
    void SetColors(uint32_t base, uint32_t text);
    // The framework's colours with the group background 0xD7D7D7.
    void ResetColors();
    uint32_t GetGroupBackColor() const;
};

// A colour (0x00BBGGRR) with each component scaled.
uint32_t gScaleColor(uint32_t color, double factor);
