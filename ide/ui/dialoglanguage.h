// Qt's own dialogs in the IDE's language. Qt's translations give their
// texts (CTessorQtApp::InstallQtTranslation); this gives the rest: the
// language's locale becomes Qt's default locale (what widgets format dates
// and sizes with), and the file dialogs, whose file model formats sizes and
// dates with the system's locale, show them in the language's too. The C
// library's locale is left alone: the IDE's own numbers stay in the C
// locale.
#pragma once

#include <QString>

class QApplication;

// `language` as Qt names locales ("zh_CN").
void gUseLanguageInQtDialogs(QApplication* app, const QString& language);
