// What the user interface asks of the desktop besides message boxes (their
// own service, ide/core/messagebox.h) and the open-file and folder pickers
// (ide/ui/pickerservice.h): the save-file picker, opening links, files and
// folders with the desktop's programs, and the clock.
//
// Everything goes through one installed service so that tests answer the
// picker and record what would have been opened, and no test waits on a
// modal window or on the clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IDesktopServices {
public:
    // A file picker for a file to write; `filter` has the stored form
    // ("label|patterns|...||"); `path` holds the proposed path on entry and
    // the chosen one on exit. False when cancelled.
    virtual bool PickSaveFile(void* owner, const std::u16string& filter, std::u16string& path) = 0;
    // Hands a URL (only http, https or file) to the desktop; false when the
    // desktop could not open it or the scheme is another.
    virtual bool OpenUrl(const std::u16string& url) = 0;
    // Milliseconds of a steady clock.
    virtual int64_t GetTickCount() = 0;

protected:
    ~IDesktopServices() = default;
};

// The installed service (the Qt one unless a test installed its own).
IDesktopServices* gGetDesktopServices();
// Installs a service (null: the Qt one); answers the one before.
IDesktopServices* gSetDesktopServices(IDesktopServices* services);

// The schemes that may be handed to the desktop.
bool gIsOpenableUrl(const std::u16string& url);
// A local file as a "file://" URL.
std::u16string gFileUrl(const std::u16string& path);
// The Qt file-dialog filter of a stored filter ("a|*.x;*.y|b|*.z||" gives
// "a (*.x *.y);;b (*.z)"; a label that already ends with its patterns in
// parentheses is kept).
std::u16string gQtFileFilter(const std::u16string& filter);
