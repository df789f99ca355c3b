// The file-open dialog of "add existing file or group": beside the usual
// file list it previews the chosen document-group file (".qgrp") and offers
// a jump to the project plug-in's data folder.
#pragma once

#include <QFileDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CDocGroupViewDialog : public QFileDialog {
public:
    explicit CDocGroupViewDialog(QWidget* parent = nullptr);

    // The preview text of a path: a group file's summary, "不为文档组文件"
    // for another plain file, nothing for a folder or a missing file.
    static std::u16string PreviewText(const std::u16string& path);
    void UpdatePreview(const std::u16string& path);
    QPlainTextEdit* GetPreview() const { return preview_; }
    QPushButton* GetDataFolderButton() const { return data_folder_; }
    // Set when the user asked for the project plug-in's data folder.
    bool IsGoToDataFolder() const { return go_to_data_folder_; }

private:
    QPlainTextEdit* preview_;
    QPushButton* data_folder_;
    bool go_to_data_folder_ = false;
};
