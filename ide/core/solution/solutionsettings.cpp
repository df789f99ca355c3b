/*
 * Defines two settings groups for the solution model: the solution's group, with a drop-down item
 * for the active project name, and each document file's group, with a boolean for whether the file
 * is compiled. Each group supplies a static SETTING_ITEM table ended by an empty item. The table's
 * getter and setter cast the CEditingPropTable back to the owning class. GetItemTable appends the
 * group's own table before the base class's tables.
 */
#include "ide/core/solution/solutionsettings.h"

#include "foundation/propvalue.h"
#include "ide/core/idesettings.h"
#include "ide/core/solution/qsolution.h"

namespace {

// Forwards its arguments plus one fixed category text to gMakeSettingItem, so every table row
// shares that category.
SETTING_ITEM Item(const char16_t* key, const char16_t* caption, const char16_t* description, int32_t kind,
                  int32_t editor, SettingGetter getter, SettingSetter setter,
                  SettingChoiceListProvider choices = nullptr) {
    return gMakeSettingItem(key, caption, description, kind, editor, getter, setter, u"通常", choices);
}

}  // namespace

struct SolutionSettingItems {
    using G = CQSolutionSetting;
    static void Get(CEditingPropTable* g, PROPERTY_VALUE& v) {
        gPropertyValueSetTextCopy(v, static_cast<G*>(g)->active_project_name_.c_str());
    }
    static void Set(CEditingPropTable* g, const PROPERTY_VALUE& v) {
        // The converted text is assigned into the member string before buf goes out of scope.
        char16_t buf[kPropertyTextUnits];
        static_cast<G*>(g)->active_project_name_ = gPropertyValueToText(v, buf);
    }
    static int64_t Choices(CEditingPropTable* g, CMemBlockArray& list) {
        return static_cast<G*>(g)->FillProjectChoices(list);
    }
    static const SETTING_ITEM* Table() {
        // The table is built once, on first use, and the value-initialized SETTING_ITEM{} marks
        // its end.
        static const SETTING_ITEM table[] = {
            Item(u"active_project_name", u"活动项目名称", u"记录解决方案中当前活动项目的名称", SETTING_KIND_TEXT,
                 kSettingEditorDropDownList, Get, Set, Choices),
            SETTING_ITEM{},
        };
        return table;
    }
};

struct DocFileSettingItems {
    using G = CQDocFileSetting;
    static void Get(CEditingPropTable* g, PROPERTY_VALUE& v) { v.SetBool(static_cast<G*>(g)->need_compile_); }
    static void Set(CEditingPropTable* g, const PROPERTY_VALUE& v) {
        static_cast<G*>(g)->need_compile_ = gPropertyValueToBool(v);
    }
    static const SETTING_ITEM* Table() {
        static const SETTING_ITEM table[] = {
            Item(u"need_compile", u"是否进行编译", u"设置在编译项目时是否编译本文件", SETTING_KIND_BOOL,
                 SETTING_EDITOR_PLAIN, Get, Set),
            SETTING_ITEM{},
        };
        return table;
    }
};

CQSolutionSetting::CQSolutionSetting(CQSolution* solution)
    : CEditingPropTable(u"settings", u"解决方案"), solution_(solution) {}

// The clone is built without a solution, so its FillProjectChoices returns 0.
CEditingPropTable* CQSolutionSetting::Clone() const { return new CQSolutionSetting(nullptr); }

void CQSolutionSetting::GetItemTable(CMemBuffer& tables) const {
    tables.AppendPointer(SolutionSettingItems::Table());
    CEditingPropTable::GetItemTable(tables);
}

int64_t CQSolutionSetting::FillProjectChoices(CMemBlockArray& list) const {
    // The list is emptied first, so a group without a solution returns 0 with an empty list;
    // otherwise the names appear in the order CollectProjects gives.
    list.FreeTextArray();
    if (!solution_) return 0;
    std::vector<CQProject*> projects;
    solution_->CollectProjects(projects);
    for (CQProject* project : projects) list.AppendTextCopy(project->GetName().c_str());
    return list.GetCount();
}

CQDocFileSetting::CQDocFileSetting() : CEditingPropTable(u"settings", u"文档") {}

// A fresh group starts with need_compile_ set to true.
CEditingPropTable* CQDocFileSetting::Clone() const { return new CQDocFileSetting; }

void CQDocFileSetting::GetItemTable(CMemBuffer& tables) const {
    tables.AppendPointer(DocFileSettingItems::Table());
    CEditingPropTable::GetItemTable(tables);
}
