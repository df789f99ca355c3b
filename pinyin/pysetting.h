// The pinyin plug-in's settings group "global" with its one item,
// "enable_south_pronunciation".
//
// Every group holds its own value, so that a fresh group (the defaults) and
// the settings dialog's editing copies stay apart from the value in use. Only
// the plug-in's own group hands its value on to the process-wide flag that
// the comparators read.
#pragma once

#include "foundation/settinggroup.h"

class CPYGlobalSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CPYGlobalSetting, CEditingPropTable)

public:
    // live: the value is handed on to the process-wide flag.
    explicit CPYGlobalSetting(bool live = false);
    CEditingPropTable* Clone() const override { return new CPYGlobalSetting(false); }
    void GetItemTable(CMemBuffer& tables) const override;

    bool GetSouthPronunciation() const { return south_; }
    void SetSouthPronunciation(bool on);

private:
    bool live_;
    bool south_ = true;
};
