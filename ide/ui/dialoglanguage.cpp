#include "ide/ui/dialoglanguage.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// Marks a file dialog that has its sizes and dates formatted.
constexpr char kLanguageModelProperty[] = "tessorLanguageModel";

// The file model's size and date columns in the default locale.
class CFileDialogLocaleModel final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        enum { kSizeColumn = 1, kDateColumn = 3 };
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn)
            return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

// Gives each file dialog, as it is shown, the locale's sizes and dates.
class CDialogLanguageFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog || dialog->proxyModel() || dialog->property(kLanguageModelProperty).toBool()) return false;
        dialog->setProperty(kLanguageModelProperty, true);
        // A native dialog (no file model of Qt's) keeps it unused.
        dialog->setProxyModel(new CFileDialogLocaleModel(dialog));
        return false;
    }
};

}  // namespace

void gUseLanguageInQtDialogs(QApplication* app, const QString& language) {
    if (!app) return;
    QLocale::setDefault(QLocale(language));
    app->installEventFilter(new CDialogLanguageFilter(app));
}
