// Settings files: the IDE's "tessor.cfg_w" and one ".cfg_w" file per plug-in.
//
// A settings file is a text property table with unique keys. Every group of
// the owner's list writes the items that differ from its defaults under
// "<group id>.<key>" and reads them back from there. A file that would hold
// no row is removed, so a user who never changed a setting has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ide/core/plugincontract.h"

class CUniqueTextPropertyTable;

// What reading a settings file's bytes found.
struct SETTINGS_READING {
    bool in_form = false;     // FF FE and UTF-16 text, or no byte at all
    bool odd_length = false;  // UTF-16 with a byte after its last whole unit
    bool big_endian = false;  // UTF-16 the other way round, with or without FE FF (not in the form)
    bool mixed_forms = false;  // lines (or byte-order marks) of more than one form: UTF-8, UTF-16 either way round
    bool whole = false;       // the text read whole
    // Read row by row: the first line that did not read (from 1), else 0.
    int64_t first_damaged_line = 0;
    // The bytes are as the writer writes them.
    bool IsIntact() const { return in_form && !odd_length && whole; }
};

// Reads a settings file's bytes into the table (emptied first). A text that
// reads whole gives its rows; else its readable rows, read row by row: a
// row ends at its line's end (CR, LF or CRLF; a quoted value with line
// breaks runs on to its closing quote), a damaged row loses only its own
// line, and the rows after it, in its block too, are read. UTF-16 of odd
// length is read as the units before its last byte; a file in UTF-8 is
// read as such (gSettingsBytesLookLikeUtf16 tells the two apart), line by
// line, so that a line of bytes that are no UTF-8 (another code page) is a
// damaged row; UTF-16 with FE FF before it, or whose first units have
// their zero byte first, is read big-endian. Where a line does not read as
// a line of a settings file in the form of the line before it but does in
// another (UTF-8 rows among UTF-16 ones, or the other way), it is read in
// that form, and so are the lines after it. A row with a 0 unit inside it
// is damaged too, and so is a row whose key is not ASCII text (the keys of
// settings are; other units are bytes read in another form than theirs).
SETTINGS_READING gReadSettingsBytes(const void* data, size_t n, CUniqueTextPropertyTable& table);
// Whether a settings file's bytes are read as UTF-16: FF FE first, or the
// units of UTF-16 text of ASCII keys at its start (at least half of its
// first units with a first byte other than zero and a zero second byte). A
// file of another form is read as UTF-8 (after its EF BB BF), also with a
// zero byte in a line.
bool gSettingsBytesLookLikeUtf16(const void* data, size_t n);

// Reads the file into the groups (in list order), as gReadSettingsBytes
// reads it. A missing or unreadable file leaves every group as it is and
// answers false. For a file not as the writer writes it, `damage` (when
// given) gets a line that names the file, what is wrong with it (its first
// damaged line, an odd length, another form), whether any setting could be
// read, and the name its bytes will be kept under; else it is emptied.
bool gLoadSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups, std::u16string* damage = nullptr);
// Writes the groups' changed items to the file (atomically), or removes the
// file when there is nothing to write. False when the write or the removal
// failed; the old file then stays whole, and `failure` (when given) gets a
// line that names the file and says why (else it is emptied). A file there
// that is not as the writer writes it (whatever its form, also through a
// symbolic link) keeps its bytes under a second name beside it
// ("<name>.damaged", numbered when taken) before it is replaced or
// removed; when that cannot be done, nothing is written.
bool gSaveSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups, std::u16string* failure = nullptr);
// Both in one, as the plug-in host calls it: `note` gets the load's damage
// line or the save's failure line.
bool gLoadOrSaveSettingsFile(bool load, const char16_t* path, const SETTING_GROUP_ENTRY* groups,
                             std::u16string* note = nullptr);
// The line that names a settings file whose write failed with an errno value.
std::u16string gSettingsSaveFailureLine(const std::u16string& path, int error);
// The text that tells the user which settings files were not written, and
// why: a line each (as gSaveSettingsFile gives them).
std::u16string gSettingsSaveFailureReport(const std::vector<std::u16string>& lines);
