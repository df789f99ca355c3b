/*
 * Provides the "global" settings group for the southern-accent item. The item's getter and setter
 * cast the group to CPYGlobalSetting and use that group's own value. Only a live group passes the
 * value on to the process-wide flag, both at construction and on every change.
 */
#include "pinyin/pysetting.h"

#include "pinyin/pinyintable.h"

namespace {

void GetSouth(CEditingPropTable* group, PROPERTY_VALUE& value) {
    value.SetBool(static_cast<CPYGlobalSetting*>(group)->GetSouthPronunciation());
}

void SetSouth(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    static_cast<CPYGlobalSetting*>(group)->SetSouthPronunciation(gPropertyValueToBool(value));
}

// The table is built once, and the empty item after the real one ends it.
const SETTING_ITEM* GlobalItems() {
    static const SETTING_ITEM items[] = {
        [] {
            SETTING_ITEM item{};
            item.key = u"enable_south_pronunciation";
            item.key_hash = gNameHash(item.key);
            item.caption = u"支持南方音";
            item.description = u"指定输入时是否支持南方发音";
            item.value_kind = SETTING_KIND_BOOL;
            item.editor_kind = SETTING_EDITOR_PLAIN;
            item.getter = GetSouth;
            item.setter = SetSouth;
            item.category = u"输入法配置";
            return item;
        }(),
        SETTING_ITEM{},
    };
    return items;
}

}  // namespace

CPYGlobalSetting::CPYGlobalSetting(bool live) : CEditingPropTable(u"global", u"全局"), live_(live) {
    if (live_) gSetSouthPronunciation(south_);
}

// This class's items are placed ahead of the base table's.
void CPYGlobalSetting::GetItemTable(CMemBuffer& tables) const {
    tables.AppendPointer(GlobalItems());
    CEditingPropTable::GetItemTable(tables);
}

void CPYGlobalSetting::SetSouthPronunciation(bool on) {
    south_ = on;
    if (live_) gSetSouthPronunciation(on);
}
