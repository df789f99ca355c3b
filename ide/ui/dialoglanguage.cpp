#include "ide/ui/dialoglanguage.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <cstring>

namespace {

// Marks a file dialog that has its sizes and dates formatted.
constexpr char kLanguageModelProperty[] = "tessorLanguageModel";

// The file model's columns of sizes and dates.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The file model's size and date columns in the default locale.
class CFileDialogLocaleModel final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn) return files->isDir(source) ? QString() : gFileSizeText(files->size(source));
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

// The detail view's size column at least as wide as the widest size it
// shows ("1,024.00 千字节"): Qt makes it as wide as "128.88 GB", and the
// language's units are wider. A column the user made wider stays so.
void WidenSizeColumn(QFileDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    // a cell's width as the view's delegate asks the style for it
    QStyleOptionViewItem cell;
    cell.initFrom(view);
    cell.font = view->font();
    cell.features = QStyleOptionViewItem::HasDisplay;
    QStyle* style = view->style();
    QHeaderView* header = view->header();
    int needed = header->sectionSizeHint(kSizeColumn);
    // the widest text of each unit, bytes to tebibytes
    for (qint64 bytes = 1023, unit = 0; unit < 5; ++unit, bytes = bytes * 1024 + 1023) {
        cell.text = gFileSizeText(bytes);
        needed = std::max(needed, style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), view).width());
    }
    if (header->sectionSize(kSizeColumn) < needed) header->resizeSection(kSizeColumn, needed);
}

// Gives each file dialog, as it is shown, the locale's sizes and dates, and
// room for its sizes.
class CDialogLanguageFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog) WidenSizeColumn(dialog);
        if (!dialog || dialog->proxyModel() || dialog->property(kLanguageModelProperty).toBool()) return false;
        dialog->setProperty(kLanguageModelProperty, true);
        // A native dialog (no file model of Qt's) keeps it unused.
        dialog->setProxyModel(new CFileDialogLocaleModel(dialog));
        return false;
    }
};

// The file type words of Qt's file model ("Drive", "Folder", "%1 File"),
// whose catalogue of the language lacks them under the name Qt now asks
// with: the same words of Qt's file dialog, which it has.
class CFileTypeWords final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        if (!context || std::strcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        const QString text = QCoreApplication::translate("QFileDialog", source, disambiguation, n);
        return text == QString::fromUtf8(source) ? QString() : text;
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

QString gFileSizeText(qint64 bytes) {
    // Qt's own units ("KiB") in the IDE's words
    static const char16_t* const kUnits[][2] = {{u"KiB", u"千字节"}, {u"MiB", u"兆字节"}, {u"GiB", u"吉字节"},
                                                {u"TiB", u"太字节"}, {u"PiB", u"拍字节"}, {u"EiB", u"艾字节"}};
    QString text = QLocale().formattedDataSize(bytes);
    for (const auto& unit : kUnits) text.replace(QString::fromUtf16(unit[0]), QString::fromUtf16(unit[1]));
    return text;
}

void gUseLanguageInQtDialogs(QApplication* app, const QString& language) {
    if (!app) return;
    QLocale::setDefault(QLocale(language));
    app->installEventFilter(new CDialogLanguageFilter(app));
    QCoreApplication::installTranslator(new CFileTypeWords(app));
}
