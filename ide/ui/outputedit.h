// Edits of the IDE's own: an edit whose colours come from outside
// (CMColorEdit) and the read-only output edit with one record per line
// (CMOuputEdit), whose double-clicked line hands its record to a listener.
#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/membuffer.h"

class IControlColorProvider;

// A multi-line edit drawn in the colours of a provider (none: the default
// colours). RefreshColors reads them again.
class CMColorEdit : public QPlainTextEdit {
public:
    explicit CMColorEdit(IControlColorProvider* colors = nullptr, QWidget* parent = nullptr);
    void SetColorProvider(IControlColorProvider* colors);
    IControlColorProvider* GetColorProvider() const { return colors_; }
    void RefreshColors();

private:
    IControlColorProvider* colors_;
};

// What the writer of an output line attaches to it (16 bytes, opaque to
// the edit): where the line came from.
struct OUTPUT_LINE_RECORD {
    int64_t position;  // source position, -1 for none
    void* document;    // the plug-in document, or null
};
static_assert(sizeof(OUTPUT_LINE_RECORD) == 16);

// The line records of an output edit. The edit keeps at most 300 lines: the
// line that reaches the limit removes at least 31 lines from the top at once,
// so the text does not shift on every line. The edit repaints every 10 lines.
class COutputLineLog {
public:
    static constexpr int64_t kLineLimit = 300;
    static constexpr int64_t kRepaintStep = 10;

    void Init(QPlainTextEdit* edit);
    // Appends the text as a line with a copy of the record (zeros without
    // one) for every line it adds.
    void AppendLine(const OUTPUT_LINE_RECORD* record, const char16_t* text);
    // Appends lines as AppendLine does one by one, but scrolls to the end
    // and repaints (when a repaint step was passed) once, after the last:
    // the lines of one message.
    struct LINE {
        const OUTPUT_LINE_RECORD* record;
        const char16_t* text;
    };
    void AppendLines(const LINE* lines, size_t count);
    // Empties the edit and the records.
    void Clear();
    int64_t GetRecordCount() const { return records_.GetLength() / int64_t(sizeof(OUTPUT_LINE_RECORD)); }
    const OUTPUT_LINE_RECORD* GetRecord(int64_t line) const;

private:
    int64_t GetLineCount() const;
    // Inserts one line at the end with its records, keeping the line limit;
    // true when the count of added lines passed a repaint step.
    bool InsertLineAtEnd(const OUTPUT_LINE_RECORD* record, const char16_t* text);

    QPlainTextEdit* edit_ = nullptr;
    CMemBuffer records_{1024};
    int64_t added_ = 0;
};

class CMOuputEdit : public CMColorEdit {
public:
    // (record, line text) of a double-clicked line that has a record.
    using DoubleClickListener = std::function<void(const OUTPUT_LINE_RECORD&, const std::u16string&)>;

    explicit CMOuputEdit(IControlColorProvider* colors = nullptr, QWidget* parent = nullptr);
    COutputLineLog& GetLog() { return log_; }
    void SetDoubleClickListener(DoubleClickListener listener) { listener_ = std::move(listener); }
    void AppendLine(const OUTPUT_LINE_RECORD* record, const char16_t* text) { log_.AppendLine(record, text); }
    void AppendLines(const COutputLineLog::LINE* lines, size_t count) { log_.AppendLines(lines, count); }
    // What a double click on a line does (also for tests).
    void ActivateLine(int64_t line);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    COutputLineLog log_;
    DoubleClickListener listener_;
};

// The output pages of the IDE: output edits in the IDE's colours.
using CTessorOuputEdit = CMOuputEdit;
