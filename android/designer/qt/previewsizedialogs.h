// The dialogs of the user's own preview sizes: the manager (add, modify,
// delete, delete all, export to and import from a UTF-16 text file) works
// on a copy of the list that OK hands back; the modify dialog edits one
// entry and checks it. The checks and the file forms are functions of their
// own so that they run without a window.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "android/plugin/previewsize.h"

class QLineEdit;
class QListWidget;

// Which edit a refused entry concerns.
enum class PreviewSizeField { None, Name, Width, Height };

// Checks an entry as the modify dialog does on OK: the record on success,
// else the message and the field to focus. `edited` is the index of the
// entry being modified in `list` (-1 for a new one).
bool gCheckPreviewSizeEntry(const std::u16string& name, const std::u16string& width, const std::u16string& height,
                            const CPreviewSizeList& list, int64_t edited, LAYOUT_PREVIEW_SIZE& out,
                            std::u16string& error, PreviewSizeField& field);

class CLayoutPreviewSizeModifyDialog : public QDialog {
public:
    CLayoutPreviewSizeModifyDialog(const LAYOUT_PREVIEW_SIZE& size, const CPreviewSizeList& list, int64_t edited,
                                   QWidget* parent = nullptr);
    const LAYOUT_PREVIEW_SIZE& GetSize() const { return size_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* WidthEdit() const { return width_; }
    QLineEdit* HeightEdit() const { return height_; }
    // OK: checks, reports the first failure and stays open.
    void accept() override;

private:
    LAYOUT_PREVIEW_SIZE size_;
    const CPreviewSizeList& list_;
    int64_t edited_;
    QLineEdit* name_;
    QLineEdit* width_;
    QLineEdit* height_;
};

class CLayoutPreviewSizeManagerDialog : public QDialog {
public:
    // Opens the modify dialog (replaceable in tests): answers whether the
    // entry was accepted, with the record.
    using EditEntry = std::function<bool(QWidget* parent, LAYOUT_PREVIEW_SIZE& size, const CPreviewSizeList& list,
                                         int64_t edited)>;
    // Picks a file for export (save) or import (open); empty: cancelled.
    using PickFile = std::function<std::u16string(QWidget* parent, bool save)>;

    CLayoutPreviewSizeManagerDialog(const CPreviewSizeList& committed, QWidget* parent = nullptr);
    void SetEditEntry(EditEntry edit) { edit_ = std::move(edit); }
    void SetPickFile(PickFile pick) { pick_ = std::move(pick); }
    const CPreviewSizeList& GetList() const { return list_; }
    QListWidget* GetListBox() const { return box_; }

    void Add();
    void Modify();
    void Delete();
    void DeleteAll();
    void Export();
    void Import();
    // OK: the edited list, cleaned, replaces `committed`.
    void CommitTo(CPreviewSizeList& committed);

private:
    void Refill(int select);
    bool Ask(const std::u16string& text);
    void Report(const std::u16string& text, bool error);

    CPreviewSizeList list_;
    QListWidget* box_;
    EditEntry edit_;
    PickFile pick_;
};
