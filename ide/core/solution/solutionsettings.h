// The settings groups that live in the solution model: the solution's own
// group (the active project) and the group of each document file (whether
// the build compiles it). Both have the group id "settings", so their rows
// are written as <prefix>.settings.<key>.
#pragma once

#include <string>

#include "foundation/settinggroup.h"

class CQSolution;

class CQSolutionSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CQSolutionSetting, CEditingPropTable)

public:
    // The solution offers the choices of the active-project item; a group
    // without one offers none.
    explicit CQSolutionSetting(CQSolution* solution = nullptr);
    CEditingPropTable* Clone() const override;
    void GetItemTable(CMemBuffer& tables) const override;

    const std::u16string& GetActiveProjectName() const { return active_project_name_; }
    void SetActiveProjectName(const std::u16string& name) { active_project_name_ = name; }
    CQSolution* GetSolution() const { return solution_; }
    // The names of every project of the solution, depth-first.
    int64_t FillProjectChoices(CMemBlockArray& list) const;

private:
    friend struct SolutionSettingItems;
    CQSolution* solution_;
    std::u16string active_project_name_;
};

class CQDocFileSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CQDocFileSetting, CEditingPropTable)

public:
    CQDocFileSetting();
    CEditingPropTable* Clone() const override;
    void GetItemTable(CMemBuffer& tables) const override;

    bool GetNeedCompile() const { return need_compile_; }
    void SetNeedCompile(bool need) { need_compile_ = need; }

private:
    friend struct DocFileSettingItems;
    bool need_compile_ = true;
};
