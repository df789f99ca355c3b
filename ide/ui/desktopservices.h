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
    // the chosen one on exit, `filter_index` the filter entry shown first
    // (0-based) on entry and the one chosen on exit. False when cancelled.
    virtual bool PickSaveFile(void* owner, const std::u16string& filter, std::u16string& path,
                              int& filter_index) = 0;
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
// The entry of a stored filter whose patterns are exactly "*.<extension>"
// (ASCII case ignored); -1 for none.
int gFilterEntryOfExtension(const std::u16string& filter, const std::u16string& extension);
// A path chosen with a filter entry: a file name without an extension gets
// the entry's extension, `preferred` when the entry lists it, else its
// first one that names an extension ("*.*" names none). Any other path is
// answered unchanged.
std::u16string gAddFilterExtension(const std::u16string& path, const std::u16string& filter, int filter_index,
                                   const std::u16string& preferred = std::u16string());
