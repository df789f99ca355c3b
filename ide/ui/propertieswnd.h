// The properties pane: the docking pane "属性" with the settings of the item
// selected in the solution pane (the solution itself or one of its document
// files) in a coloured property grid, under a one-line caption that names
// what is shown. Other parts set the refresh flag; the main frame's idle
// pass refreshes the pane when it is set.
#pragma once

#include <QDockWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ide/ui/propertygrid.h"

class QLineEdit;
class CQSolution;
class CQDocFile;

// The grid data of a solution item.
class CPropGridWndData : public CPropGridData {
public:
    enum : int { KIND_SOLUTION_ITEM = 1 };

    // `doc` null stands for the solution as a whole.
    CPropGridWndData(int kind, CQSolution* solution, CQDocFile* doc) : kind_(kind), solution_(solution), doc_(doc) {}

    int GetKind() const { return kind_; }
    CQSolution* GetSolution() const { return solution_; }
    CQDocFile* GetDocFile() const { return doc_; }

    // While the solution is open: its own group without a document file, the
    // document file's group while it is still a document of the solution's
    // tree; null in every other case.
    CEditingPropTable* GetSettingGroup() override;
    // Marks the solution modified and asks for a tree rebuild.
    void OnPropertyChanged(const char16_t* key) override;
    // The IDE's one guard of changes (none during a busy wait).
    bool MayChangeNow() override;
    // Whether the document file is still in the solution's tree (found by
    // identity, never read before it is found).
    bool IsDocFileInTree() const;
    // Called after a change (the solution pane's rebuild request).
    void SetRebuildRequest(std::function<void()> request) { rebuild_request_ = std::move(request); }

private:
    bool IsSolutionOpen() const;

    int kind_;
    CQSolution* solution_;
    CQDocFile* doc_;
    std::function<void()> rebuild_request_;
};

class CPropertiesWnd : public QDockWidget {
public:
    static constexpr int kPaneId = 150;

    explicit CPropertiesWnd(QWidget* parent = nullptr);
    ~CPropertiesWnd() override;

    // Shows the data (one reference kept; the same data again adds none) and
    // rebuilds the grid; null empties the grid and the caption.
    void ShowData(CPropGridWndData* data);
    CPropGridWndData* GetShownData() const { return data_; }
    // Builds the grid and the caption again from the shown data.
    void Refresh();
    void SetRefreshNeeded() { refresh_needed_ = true; }
    // Clears the flag; answers whether it was set.
    bool TakeRefreshNeeded();
    // Releases the shown data and empties the grid and the caption.
    void Clear() { ShowData(nullptr); }
    // The idle check: data that can no longer be shown is released, the grid
    // emptied and the caption cleared.
    void ValidateShownData();
    // The caption line: "解决方案", "\"<path>\"文件" or empty.
    void UpdateObjectCaption();
    std::u16string GetCaptionText() const;

    // The caption and the grid are made when the pane first comes into view
    // or is asked for them: behind another pane's tab at start they cost
    // nothing until then. What was shown and set meanwhile is kept for them.
    CColorPropGrid* GetPropGrid() { return MakeContent(), grid_; }
    // The grid's rows.
    QTreeWidget* GetGrid() { return GetPropGrid()->GetTree(); }
    QLineEdit* GetCaptionEdit() { return MakeContent(), caption_; }
    bool HasContent() const { return grid_ != nullptr; }
    // The IDE's colours for the caption and the grid (0x00BBGGRR).
    void ApplyColors(uint32_t text, uint32_t back);

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeContent();

    QLineEdit* caption_ = nullptr;
    CColorPropGrid* grid_ = nullptr;
    CPropGridWndData* data_ = nullptr;
    bool refresh_needed_ = false;
    // The IDE's colours once set (0x00BBGGRR), for content made later.
    struct COLORS {
        uint32_t text;
        uint32_t back;
    };
    std::optional<COLORS> colors_;
};
