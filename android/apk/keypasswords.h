// The passwords of the signing keystores. They are settings whose default is
// the plug-in's built-in password; a password the user changes is kept in a
// file of its own that only the user can read ("tessor/droidkit-keys" under
// $XDG_CONFIG_HOME, else ~/.config), never in the settings file, and the
// settings grid shows it masked.
#pragma once

#include <string>

// Which keystore.
enum : int { KEY_PASSWORD_DEBUG = 0, KEY_PASSWORD_RELEASE = 1 };

// What the settings grid shows for a password.
inline constexpr const char16_t* kMaskedPassword = u"********";

// The password file's path ("" when there is no home folder).
std::string gKeyPasswordFile();
// The password of a keystore: the file's entry, else the built-in default.
std::u16string gGetKeyPassword(int which);
// Sets a keystore's password: the mask leaves it unchanged, "" returns to
// the default. The file is written atomically with mode 0600 in a 0700
// folder. False when it could not be written.
bool gSetKeyPassword(int which, const std::u16string& password);
