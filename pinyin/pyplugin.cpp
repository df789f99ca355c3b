/*
 * Implements the plug-in's interfaces on one object. LoadLib must succeed before pinyin works: it
 * installs the host's user-interface services and checks the built-in reading table, pointing
 * table_ at it. Each comparator made by CreateComparator, and each GetCharPinyin call, reads that
 * same table_ view, so they find no readings until the table loads.
 */
#include "pinyin/pyplugin.h"

#include <new>

#include "foundation/hostuiservices.h"
#include "foundation/membuffer.h"
#include "pinyin/pinyindata.h"
#include "pinyin/pycomparator.h"

namespace {

const char16_t kDescription[] =
    u"本输入法为程序中的中文字词提供以首拼或全拼方式快速输入支持,可以用来输入程序中所涉及到的一切名称.\r\n"
    u"本输入法支持南方音及多音字,输入时会自动判别所输入的拼音字母组合文本是首拼方式还是全拼方式.例如,使用\"qz\"或者\"quzheng\"均可以输入\"取整\"方法名称.\r\n"
    u"在使用首拼输入方式时,需要注意纯韵母发音汉字的输入.如:\"按钮\"中的\"按\"字,它的发音是韵母\"an\".对于此类汉字,在首拼输入方式中必须写全.譬如\"按钮\"的首拼输入方式就应该为\"ann\"(即an, n).\r\n"
    u"本输入法的使用注意事项:\r\n"
    u"1. 为了匹配目标名称中的大小写英文字母和半角数字,请在相应位置处使用对应的大写英文字母和半角数字.如:\"jsjA\"匹配\"计算机a\"和\"计算机A\";\r\n"
    u"2. 为了匹配目标名称中的汉字符号或不知道发音的汉字,请在相应位置处使用该汉字.如:\"j算j1\"匹配\"计算机1\";\r\n"
    u"3. 拼音字母组合文本内不能包含除了\"_\"以外的所有其它半角符号.";

const LIB_INFO kLibInfo = {
    u"zerin.plugin.im.cn.pinyin.1", u"1.0", 0, 0x804, 1, u"首全拼输入法", kDescription, u"", 0, 0,
};

}  // namespace

// Answers this object as each interface it implements, or null for any other name.
void* CICPYComLibPlugin::QueryInterface(const HASHED_NAME& name) {
    if (void* p = gAnswerInterface<IComLibLoadAndUnLoad>(this, name)) return p;
    if (void* p = gAnswerInterface<IComVersion>(this, name)) return p;
    if (void* p = gAnswerInterface<IComLibInfo>(this, name)) return p;
    if (void* p = gAnswerInterface<IComInputMethod>(this, name)) return p;
    if (void* p = gAnswerInterface<IComPYHelper>(this, name)) return p;
    return nullptr;
}

// A damaged built-in table makes the whole load fail.
bool CICPYComLibPlugin::LoadLib(IInterfaceQuerier* host) {
    gUseHostUiServices(host);
    return LoadPinyinTable();
}

bool CICPYComLibPlugin::CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) {
    return language_id == 2052 && version <= 2 && kind == 1;
}

const SETTING_GROUP_ENTRY* CICPYComLibPlugin::GetSettingGroups() { return setting_groups_; }

bool CICPYComLibPlugin::Initialize(const char16_t* folder, IComPluginOwner* owner) {
    owner_ = owner;
    return true;
}

const LIB_INFO* CICPYComLibPlugin::GetLibInfo() { return &kLibInfo; }

// The comparator is built in place in memory from _MAllocMemory_MaybeRetNull. On allocation
// failure the answer is false, and *comparator, if given, is set to null. The comparator keeps the
// address of table_, which lasts as long as this object.
bool CICPYComLibPlugin::CreateComparator(CInputMethodComparator** comparator) {
    CPYComparator* made = nullptr;
    if (void* memory = _MAllocMemory_MaybeRetNull(sizeof(CPYComparator)))
        made = new (memory) CPYComparator(&table_);
    if (comparator) *comparator = made;
    return made != nullptr;
}

// A null buffer answers 0 with nothing appended.
int32_t CICPYComLibPlugin::GetCharPinyin(char16_t ch, CMemBuffer* text, int32_t mode) {
    return text ? gAppendCharPinyin(table_, ch, *text, mode) : 0;
}

bool CICPYComLibPlugin::LoadPinyinTable() { return LoadPinyinTable(gPinyinReadingData, gPinyinReadingDataSize); }

bool CICPYComLibPlugin::LoadPinyinTable(const void* data, size_t size) {
    return gLoadPinyinTable(data, size, table_);
}
