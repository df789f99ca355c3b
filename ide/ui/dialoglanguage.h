// Qt's own dialogs in the IDE's language. Qt's translations give their
// texts (CTessorQtApp::InstallQtTranslation); this gives the rest: the
// language's locale becomes Qt's default locale (what widgets format dates
// and sizes with), and the file dialogs, whose file model formats sizes and
// dates with the system's locale, show them in the language's too, in a
// size column wide enough for the language's units. The C
// library's locale is left alone: the IDE's own numbers stay in the C
// locale.
#pragma once

#include <QString>
#include <QtGlobal>

class QApplication;

// `language` as Qt names locales ("zh_CN"). The file model's type words
// that Qt's catalogue lacks ("Drive", "Folder") are given the words of
// Qt's file dialog.
void gUseLanguageInQtDialogs(QApplication* app, const QString& language);
// A file's size as the file dialogs list it: the default locale's digits,
// the units in the IDE's words ("2.00 千字节", never "KiB").
QString gFileSizeText(qint64 bytes);
