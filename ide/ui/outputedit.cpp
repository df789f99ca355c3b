/*
 * Shows output text in externally coloured plain-text edits and keeps one OUTPUT_LINE_RECORD per
 * visible line of the output edit. COutputLineLog owns the record buffer and writes into the
 * QPlainTextEdit it was given in Init; every append goes through InsertLineAtEnd, which adds the
 * text, keeps the records in step with the block count, trims the top at the line limit and
 * reports when a repaint step was passed. CMOuputEdit owns such a log over itself and, on a double
 * click, hands the clicked line's record and text to its listener.
 */
#include "ide/ui/outputedit.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "ide/core/hostinterfaces.h"
#include "ide/ui/qtext.h"

// --- CMColorEdit ---

CMColorEdit::CMColorEdit(IControlColorProvider* colors, QWidget* parent) : QPlainTextEdit(parent), colors_(colors) {
    RefreshColors();
}

void CMColorEdit::SetColorProvider(IControlColorProvider* colors) {
    colors_ = colors;
    RefreshColors();
}

void CMColorEdit::RefreshColors() {
    QPalette p = palette();
    if (colors_) {
        p.setColor(QPalette::Text, gColorFromRef(colors_->GetTextColor()));
        // The provider's back brush is an untyped pointer read as a QBrush; a brush wins over the
        // plain back colour.
        if (auto* brush = static_cast<QBrush*>(colors_->GetBackBrush())) p.setBrush(QPalette::Base, *brush);
        else p.setColor(QPalette::Base, gColorFromRef(colors_->GetBackColor()));
    } else {
        // A default-constructed QPalette holds the application's default colours, so dropping the
        // provider restores them.
        QPalette defaults = QPalette();
        p.setColor(QPalette::Text, defaults.color(QPalette::Text));
        p.setColor(QPalette::Base, defaults.color(QPalette::Base));
    }
    setPalette(p);
    // Redraws the viewport so the new Base colour shows at once.
    viewport()->update();
}

// --- COutputLineLog ---

void COutputLineLog::Init(QPlainTextEdit* edit) {
    edit_ = edit;
    added_ = 0;
    records_.Free();
    if (edit_) edit_->clear();
}

void COutputLineLog::Clear() {
    records_.Free();
    added_ = 0;
    if (edit_) edit_->clear();
}

int64_t COutputLineLog::GetLineCount() const {
    // Every line ends with a line break, so the last block is the empty one
    // after the last line.
    return edit_ ? std::max<int64_t>(0, edit_->document()->blockCount() - 1) : 0;
}

const OUTPUT_LINE_RECORD* COutputLineLog::GetRecord(int64_t line) const {
    if (line < 0 || line >= GetRecordCount()) return nullptr;
    // The buffer is a packed array of records, and record i belongs to text block i, so a line
    // number indexes it directly.
    return reinterpret_cast<const OUTPUT_LINE_RECORD*>(records_.GetData()) + line;
}

void COutputLineLog::AppendLine(const OUTPUT_LINE_RECORD* record, const char16_t* text) {
    const LINE line{record, text};
    AppendLines(&line, 1);
}

void COutputLineLog::AppendLines(const LINE* lines, size_t count) {
    if (!edit_ || count == 0) return;
    bool repaint = false;
    // InsertLineAtEnd is called before the || so no line is ever skipped once repaint is true.
    for (size_t i = 0; i < count; ++i) repaint = InsertLineAtEnd(lines[i].record, lines[i].text) || repaint;
    edit_->moveCursor(QTextCursor::End);
    edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
    if (repaint && edit_->isVisible()) edit_->viewport()->repaint();
}

bool COutputLineLog::InsertLineAtEnd(const OUTPUT_LINE_RECORD* record, const char16_t* text) {
    int64_t before = GetLineCount();
    QString line = gToQString(text);
    // CR LF is replaced before a lone CR; in the other order each CR LF would become two line
    // breaks.
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(u'\r', u'\n');
    line += u'\n';
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line);

    int64_t lines = GetLineCount();
    int64_t records = GetRecordCount();
    // Keeps the record count equal to the line count: a text with embedded breaks adds several
    // lines, and each gets a copy of the same record.
    if (lines > records) {
        OUTPUT_LINE_RECORD zero{0, nullptr};
        const OUTPUT_LINE_RECORD& r = record ? *record : zero;
        records_.AppendRepeated(&r, sizeof r, lines - records);
    } else if (lines < records) {
        records_.Resize(lines * int64_t(sizeof(OUTPUT_LINE_RECORD)));
    }

    if (lines >= kLineLimit) {
        // With 300 and 10 the quotient is 30, so step is 31; when the count reaches 300, n =
        // max(1, 31) = 31 and 269 lines remain, leaving room for 31 more lines before the next
        // trim.
        int64_t step = kLineLimit / kRepaintStep > 8 ? kLineLimit / kRepaintStep + 1 : 10;
        int64_t n = std::max(lines - kLineLimit + 1, step);
        // When the document has too few blocks to remove n of them, the whole log is cleared
        // instead.
        if (n >= edit_->document()->blockCount()) {
            Clear();
        } else {
            // Records and blocks are removed by the same count so record i still matches block i.
            records_.Remove(0, n * int64_t(sizeof(OUTPUT_LINE_RECORD)));
            QTextCursor top(edit_->document());
            top.movePosition(QTextCursor::Start);
            top.setPosition(edit_->document()->findBlockByNumber(int(n)).position(), QTextCursor::KeepAnchor);
            top.removeSelectedText();
        }
    }

    int64_t previous = added_;
    added_ += std::max<int64_t>(0, lines - before);
    // True when added_ crosses a multiple of kRepaintStep, e.g. from 9 to 11: 9 / 10 = 0 but 11 /
    // 10 = 1.
    return previous / kRepaintStep != added_ / kRepaintStep;
}

// --- CMOuputEdit ---

CMOuputEdit::CMOuputEdit(IControlColorProvider* colors, QWidget* parent) : CMColorEdit(colors, parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    log_.Init(this);
}

void CMOuputEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    CMColorEdit::mouseDoubleClickEvent(event);
    // The base handler has already moved the text cursor to the clicked position, so its block
    // number is the clicked line.
    ActivateLine(textCursor().blockNumber());
}

void CMOuputEdit::ActivateLine(int64_t line) {
    const OUTPUT_LINE_RECORD* record = log_.GetRecord(line);
    if (!record || !listener_) return;
    // Passes at most the first 511 characters of the line.
    QString text = document()->findBlockByNumber(int(line)).text().left(511);
    // Passes a copy so the listener's reference stays valid even if it appends to or clears this
    // log.
    OUTPUT_LINE_RECORD copy = *record;
    listener_(copy, gFromQString(text));
}
