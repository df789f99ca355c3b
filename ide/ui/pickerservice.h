// The file, folder, colour and font pickers of the IDE's windows, behind a
// service that tests replace so that no test waits on a modal dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object.h"

class QWidget;

class IPickerService {
public:
    // An open-file dialog for existing files. The filter has the stored
    // form "description|patterns|description|patterns||" (patterns joined
    // by ';'). False when cancelled.
    virtual bool PickOpenFiles(QWidget* owner, const std::u16string& title, const std::u16string& filter,
                               const std::u16string& start_folder, bool multiple,
                               std::vector<std::u16string>& paths) = 0;
    // The open-file dialog of "add existing file or group", which previews
    // document-group files. `data_folder` (may be null) is set when the user
    // asked to go to the project plug-in's data folder instead (the answer
    // is then false). By default the plain open-file dialog.
    virtual bool PickDocumentsOrGroups(QWidget* owner, const std::u16string& title, const std::u16string& filter,
                                       const std::u16string& start_folder, std::vector<std::u16string>& paths,
                                       bool* data_folder) {
        if (data_folder) *data_folder = false;
        return PickOpenFiles(owner, title, filter, start_folder, true, paths);
    }
    // The folder chooser, starting at a folder.
    virtual bool PickFolder(QWidget* owner, const std::u16string& start_folder, std::u16string& folder) = 0;
    // The colour dialog; colours are 0x00BBGGRR.
    virtual bool PickColor(QWidget* owner, uint32_t initial, uint32_t& colour) = 0;
    // The font dialog, started from a font text ("face, points, bold,
    // italic"); answers the chosen font's text.
    virtual bool PickFont(QWidget* owner, const std::u16string& font_text, bool fixed_pitch_only,
                          std::u16string& chosen) = 0;

protected:
    ~IPickerService() = default;
};

// The pickers as the IDE hands them to plug-ins: its querier answers
// "IComPickerService.1" with an object that passes every call on to the
// service installed in the IDE at the time of the call (so a plug-in shows
// the IDE's dialogs, and tests answer them).
class IComPickerService : public IPickerService {
public:
    DECLARE_INTERFACE_ID("IComPickerService.1")

protected:
    ~IComPickerService() = default;
};
IComPickerService* gGetPickerServiceForPlugins();

// The installed service (the Qt dialogs when none is installed); never null.
IPickerService* gGetPickerService();
// Installs a service (null: the Qt dialogs again); answers the one before.
IPickerService* gSetPickerService(IPickerService* service);
