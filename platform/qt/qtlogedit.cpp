/*
 * Adapts a QPlainTextEdit to the log control: text goes in at the document's end with "\r\n"
 * folded to "\n", and leading lines are cut as whole text blocks from the start.
 */
#include "platform/qt/qtlogedit.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void CQtLogEditControl::AppendAtEnd(const std::u16string& text) {
    if (!edit_) return;
    QString t = QString::fromUtf16(text.data(), qsizetype(text.size()));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(t);
}

void CQtLogEditControl::RemoveLeadingLines(int64_t n) {
    if (!edit_ || n <= 0) return;
    QTextDocument* doc = edit_->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::Start);
    // The block number is clamped to the last block, so an n at or past the line count removes
    // everything before the last block.
    QTextBlock block = doc->findBlockByNumber(int(std::min<int64_t>(n, doc->blockCount() - 1)));
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}
