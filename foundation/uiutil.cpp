/*
 * Implements the header's clipboard, window-placement, message-box, hot-key, language-table and
 * off-screen-buffer helpers by passing each request to the object that gGetUiServices answers.
 * Apart from COffscreenBuffer's own pointer, the only state is two tables: the constant language
 * list and a key-name table built once, on first use, behind a function-local static.
 * gGetKeyCodeWithModifiers goes through gGetKeyName, so a key without a name never gets a hot-key
 * code. The three message boxes share FormatArgs for their printf-style text.
 */
#include "foundation/uiutil.h"

#include <cstdarg>
#include <string>

#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {

// Rows are kept in lower-case code order. The lookup lowers only its input, so codes added here
// must be lower case, and gGetLanguageTable callers rely on the order.
const LANGUAGE_ENTRY kLanguages[] = {
    {u"aa", u"Afar"}, {u"ab", u"Abkhazian"}, {u"ae", u"Avestan"}, {u"af", u"Afrikaans"}, {u"ak", u"Akan"},
    {u"am", u"Amharic"}, {u"an", u"Aragonese"}, {u"ar", u"Arabic"}, {u"as", u"Assamese"}, {u"av", u"Avaric"},
    {u"ay", u"Aymara"}, {u"az", u"Azerbaijani"}, {u"ba", u"Bashkir"}, {u"be", u"Belarusian"},
    {u"bg", u"Bulgarian"}, {u"bh", u"Bihari languages"}, {u"bi", u"Bislama"}, {u"bm", u"Bambara"},
    {u"bn", u"Bengali"}, {u"bo", u"藏语"}, {u"br", u"Breton"}, {u"bs", u"Bosnian"}, {u"ca", u"Catalan"},
    {u"ce", u"Chechen"}, {u"ch", u"Chamorro"}, {u"co", u"Corsican"}, {u"cr", u"Cree"}, {u"cs", u"Czech"},
    {u"cu", u"Church Slavic"}, {u"cv", u"Chuvash"}, {u"cy", u"Welsh"}, {u"da", u"Danish"}, {u"de", u"德语"},
    {u"dv", u"Divehi"}, {u"dz", u"Dzongkha"}, {u"ee", u"Ewe"}, {u"el", u"Greek"}, {u"en", u"英语"},
    {u"eo", u"Esperanto"}, {u"es", u"西班牙语"}, {u"et", u"Estonian"}, {u"eu", u"Basque"}, {u"fa", u"Persian"},
    {u"ff", u"Fulah"}, {u"fi", u"Finnish"}, {u"fj", u"Fijian"}, {u"fo", u"Faroese"}, {u"fr", u"法语"},
    {u"fy", u"Western Frisian"}, {u"ga", u"Irish"}, {u"gd", u"Gaelic"}, {u"gl", u"Galician"}, {u"gn", u"Guarani"},
    {u"gu", u"Gujarati"}, {u"gv", u"Manx"}, {u"ha", u"Hausa"}, {u"he", u"Hebrew"}, {u"hi", u"Hindi"},
    {u"ho", u"Hiri Motu"}, {u"hr", u"Croatian"}, {u"ht", u"Haitian"}, {u"hu", u"Hungarian"}, {u"hy", u"Armenian"},
    {u"hz", u"Herero"}, {u"ia", u"Interlingua"}, {u"id", u"Indonesian"}, {u"ie", u"Interlingue"}, {u"ig", u"Igbo"},
    {u"ii", u"Sichuan Yi"}, {u"ik", u"Inupiaq"}, {u"io", u"Ido"}, {u"is", u"Icelandic"}, {u"it", u"Italian"},
    {u"iu", u"Inuktitut"}, {u"ja", u"日语"}, {u"jv", u"Javanese"}, {u"ka", u"Georgian"}, {u"kg", u"Kongo"},
    {u"ki", u"Kikuyu"}, {u"kj", u"Kuanyama"}, {u"kk", u"Kazakh"}, {u"kl", u"Kalaallisut"},
    {u"km", u"Central Khmer"}, {u"kn", u"Kannada"}, {u"ko", u"Korean"}, {u"kr", u"Kanuri"}, {u"ks", u"Kashmiri"},
    {u"ku", u"Kurdish"}, {u"kv", u"Komi"}, {u"kw", u"Cornish"}, {u"ky", u"Kirghiz"}, {u"la", u"Latin"},
    {u"lb", u"Luxembourgish"}, {u"lg", u"Ganda"}, {u"li", u"Limburgan"}, {u"ln", u"Lingala"}, {u"lo", u"Lao"},
    {u"lt", u"Lithuanian"}, {u"lu", u"Luba-Katanga"}, {u"lv", u"Latvian"}, {u"mg", u"Malagasy"},
    {u"mh", u"Marshallese"}, {u"mi", u"Maori"}, {u"mk", u"Macedonian"}, {u"ml", u"Malayalam"},
    {u"mn", u"Mongolian"}, {u"mr", u"Marathi"}, {u"ms", u"Malay"}, {u"mt", u"Maltese"}, {u"my", u"Burmese"},
    {u"na", u"Nauru"}, {u"nb", u"Norwegian Bokmål"}, {u"nd", u"North Ndebele"}, {u"ne", u"Nepali"},
    {u"ng", u"Ndonga"}, {u"nl", u"Dutch"}, {u"nn", u"Norwegian Nynorsk"}, {u"no", u"Norwegian"},
    {u"nr", u"South Ndebele"}, {u"nv", u"Navajo"}, {u"ny", u"Chichewa"}, {u"oc", u"Occitan"}, {u"oj", u"Ojibwa"},
    {u"om", u"Oromo"}, {u"or", u"Oriya"}, {u"os", u"Ossetian"}, {u"pa", u"Panjabi"}, {u"pi", u"Pali"},
    {u"pl", u"Polish"}, {u"ps", u"Pushto"}, {u"pt", u"Portuguese"}, {u"qu", u"Quechua"}, {u"rm", u"Romansh"},
    {u"rn", u"Rundi"}, {u"ro", u"Romanian"}, {u"ru", u"Russian"}, {u"rw", u"Kinyarwanda"}, {u"sa", u"Sanskrit"},
    {u"sc", u"Sardinian"}, {u"sd", u"Sindhi"}, {u"se", u"Northern Sami"}, {u"sg", u"Sango"}, {u"si", u"Sinhala"},
    {u"sk", u"Slovak"}, {u"sl", u"Slovenian"}, {u"sm", u"Samoan"}, {u"sn", u"Shona"}, {u"so", u"Somali"},
    {u"sq", u"Albanian"}, {u"sr", u"Serbian"}, {u"ss", u"Swati"}, {u"st", u"Southern Sotho"},
    {u"su", u"Sundanese"}, {u"sv", u"Swedish"}, {u"sw", u"Swahili"}, {u"ta", u"Tamil"}, {u"te", u"Telugu"},
    {u"tg", u"Tajik"}, {u"th", u"Thai"}, {u"ti", u"Tigrinya"}, {u"tk", u"Turkmen"}, {u"tl", u"Tagalog"},
    {u"tn", u"Tswana"}, {u"to", u"Tonga"}, {u"tr", u"Turkish"}, {u"ts", u"Tsonga"}, {u"tt", u"Tatar"},
    {u"tw", u"Twi"}, {u"ty", u"Tahitian"}, {u"ug", u"Uighur"}, {u"uk", u"Ukrainian"}, {u"ur", u"Urdu"},
    {u"uz", u"Uzbek"}, {u"ve", u"Venda"}, {u"vi", u"Vietnamese"}, {u"vo", u"Volapük"}, {u"wa", u"Walloon"},
    {u"wo", u"Wolof"}, {u"xh", u"Xhosa"}, {u"yi", u"Yiddish"}, {u"yo", u"Yoruba"}, {u"za", u"Zhuang"},
    {u"zh", u"中文"}, {u"zu", u"Zulu"},
};

// Names of the virtual keys; keys not listed have none.
struct KeyNames {
    // Indexed by virtual-key code. A null entry means the key has no name, which gGetKeyName turns
    // into "".
    const char16_t* names[256] = {};
    // Fills names from the named list, then digits at 0x30..0x39, letters at 0x41..0x5A and
    // F1..F16 at 0x70..0x7F. For example, 0x43 gets letters[2], "C", and 0x75 gets "F6".
    KeyNames() {
        const struct {
            int vk;
            const char16_t* name;
        } named[] = {
            {0x03, u"Break"},    {0x08, u"BackSpace"},  {0x09, u"Tab"},      {0x0C, u"PadCenter"},
            {0x0D, u"Enter"},    {0x10, u"Shift"},      {0x11, u"Ctrl"},     {0x12, u"Alt"},
            {0x13, u"Pause"},    {0x14, u"CapsLock"},   {0x1B, u"ESC"},      {0x20, u"Space"},
            {0x21, u"PageUp"},   {0x22, u"PageDown"},   {0x23, u"End"},      {0x24, u"Home"},
            {0x25, u"Left"},     {0x26, u"Up"},         {0x27, u"Right"},    {0x28, u"Down"},
            {0x2D, u"Ins"},      {0x2E, u"Del"},        {0x6A, u"PadMul"},   {0x6B, u"PadPlus"},
            {0x90, u"NumLock"},  {0x91, u"ScrollLock"}, {0xBA, u";"},        {0xBB, u"="},
            {0xBC, u","},        {0xBD, u"-"},          {0xBE, u"."},        {0xBF, u"/"},
            {0xC0, u"`"},        {0xDB, u"["},          {0xDC, u"\\"},       {0xDD, u"]"},
            {0xDE, u"'"},
        };
        for (const auto& k : named) names[k.vk] = k.name;
        static const char16_t* const digits[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
        for (int i = 0; i < 10; ++i) names[0x30 + i] = digits[i];
        // Static, so the pointers stored in names stay valid after the constructor returns. Static
        // zero-initialisation leaves each row's second unit 0, which makes each row a one-letter
        // text.
        static char16_t letters[26][2];
        for (int i = 0; i < 26; ++i) {
            letters[i][0] = char16_t(u'A' + i);
            names[0x41 + i] = letters[i];
        }
        static const char16_t* const functions[] = {u"F1", u"F2",  u"F3",  u"F4",  u"F5",  u"F6",  u"F7",  u"F8",
                                                    u"F9", u"F10", u"F11", u"F12", u"F13", u"F14", u"F15", u"F16"};
        for (int i = 0; i < 16; ++i) names[0x70 + i] = functions[i];
    }
};

// Built on the first call and shared by every later one; C++ makes this first initialisation
// thread-safe.
const KeyNames& Keys() {
    static const KeyNames keys;
    return keys;
}

// A negative result from gFormatWideV counts as failure. The box then shows the unformatted fmt,
// or "" for a null fmt, so it is never left without text.
std::u16string FormatArgs(const char16_t* fmt, va_list args) {
    std::u16string text;
    if (gFormatWideV(text, fmt, args) < 0) text = fmt ? fmt : u"";
    return text;
}

}  // namespace

// A null text is sent as "", so the services never receive null.
bool gCopyTextToClipboard(const char16_t* t) { return gGetUiServices()->SetClipboardText(t ? t : u""); }

const char16_t* gGetClipboardText(CMemBuffer& buf) {
    std::u16string text;
    // On a failed read the text is cleared, so buf gets "" whatever the service left in it.
    if (!gGetUiServices()->GetClipboardText(text)) text.clear();
    buf.SetTextN(text.data(), int64_t(text.size()));
    return buf.GetText();
}

// A null window, or a failed monitor query, falls back to a rectangle at the origin with the
// primary screen's size, not its position. A screen of (100,0,2020,1080) gives (0,0,1920,1080).
UI_RECT gGetWindowMonitorRect(void* window) {
    IUiServices* ui = gGetUiServices();
    UI_RECT r;
    if (window && ui->GetMonitorRect(window, r)) return r;
    UI_RECT screen = ui->GetPrimaryScreenRect();
    return UI_RECT{0, 0, screen.Width(), screen.Height()};
}

void gCentreWindowOnMonitor(void* window, int32_t cx, int32_t cy) {
    if (!window) return;
    IUiServices* ui = gGetUiServices();
    void* parent = ui->GetParentWindow(window);
    UI_RECT m;
    // The parent's monitor is tried first, then the window's own, then the primary screen with its
    // real position. With m = (0,0,1920,1080), cx 800 and cy 600, the window moves to
    // (560,240,1360,840). A window larger than m gets a negative offset.
    if (!(parent && ui->GetMonitorRect(parent, m)) && !ui->GetMonitorRect(window, m)) m = ui->GetPrimaryScreenRect();
    int32_t left = m.left + (m.Width() - cx) / 2;
    int32_t top = m.top + (m.Height() - cy) / 2;
    ui->MoveWindow(window, UI_RECT{left, top, left + cx, top + cy});
}

// va_end runs before the box is shown. The formatted text lives in `text` until ShowMessageBox
// returns.
void gErrorBox(void* owner, const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::u16string text = FormatArgs(fmt, ap);
    va_end(ap);
    gGetUiServices()->ShowMessageBox(
        {owner, MessageBoxKind::Error, MessageBoxButtons::Ok, MESSAGE_BOX_OK, u"错误", text.c_str()});
}

void gInfoBox(void* owner, const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::u16string text = FormatArgs(fmt, ap);
    va_end(ap);
    gGetUiServices()->ShowMessageBox(
        {owner, MessageBoxKind::Information, MessageBoxButtons::Ok, MESSAGE_BOX_OK, u"信息", text.c_str()});
}

// Only an answer equal to MESSAGE_BOX_YES gives true. Closing the box, or any other result, counts
// as No.
bool gAskYesNo(void* owner, const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::u16string text = FormatArgs(fmt, ap);
    va_end(ap);
    return gGetUiServices()->ShowMessageBox(
               {owner, MessageBoxKind::Question, MessageBoxButtons::YesNo, MESSAGE_BOX_NO, u"询问: ", text.c_str()}) ==
           MESSAGE_BOX_YES;
}

const char16_t* gGetKeyName(int32_t virtual_key) {
    // Checked before indexing, because names holds exactly 256 entries.
    if (virtual_key < 0 || virtual_key > 255) return u"";
    const char16_t* name = Keys().names[virtual_key];
    return name ? name : u"";
}

int32_t gGetKeyCodeWithModifiers(int32_t vk) {
    // Codes 0x60..0x69 become 0x30..0x39, so 0x65 becomes 0x35, named "5". Codes 0x6D..0x6F become
    // 0xBD..0xBF, named "-", "." and "/". Codes 0x6A and 0x6B keep their own names.
    if (vk >= 0x60 && vk <= 0x69) vk = vk - 0x60 + 0x30;
    else if (vk == 0x6D) vk = 0xBD;
    else if (vk == 0x6E) vk = 0xBE;
    else if (vk == 0x6F) vk = 0xBF;
    // A key without a name answers 0 before any modifier state is read.
    if (!*gGetKeyName(vk)) return 0;
    IUiServices* ui = gGetUiServices();
    int32_t code = vk;
    // Each modifier adds its flag while held, but not for itself. With Ctrl held, key 0x41 gives
    // 0x41 | 0x2000 = 0x2041.
    if (vk != kVkControl && ui->IsKeyDown(kVkControl)) code |= kHotKeyCtrl;
    if (vk != kVkShift && ui->IsKeyDown(kVkShift)) code |= kHotKeyShift;
    if (vk != kVkMenu && ui->IsKeyDown(kVkMenu)) code |= kHotKeyAlt;
    return code;
}

const LANGUAGE_ENTRY* gFindLanguageByCode(const char16_t* code) {
    // Only codes of exactly two units pass. Both are ASCII-lowered and must then be letters, so
    // "Fr" finds the "fr" row and "f1" is refused before the scan.
    if (!code || gTextLen(code) != 2) return nullptr;
    char16_t a = gAsciiLower(code[0]), b = gAsciiLower(code[1]);
    if (a < u'a' || a > u'z' || b < u'a' || b > u'z') return nullptr;
    for (const LANGUAGE_ENTRY& e : kLanguages)
        if (e.code[0] == a && e.code[1] == b) return &e;
    return nullptr;
}

const LANGUAGE_ENTRY* gGetLanguageTable(int64_t* count) {
    // The row count comes from the array size. A null count is allowed and only the table is
    // answered.
    if (count) *count = int64_t(sizeof kLanguages / sizeof kLanguages[0]);
    return kLanguages;
}

COffscreenBuffer::~COffscreenBuffer() { delete buffer_; }

void* COffscreenBuffer::EnsureSize(int32_t cx, int32_t cy) {
    // A size below 1 is refused before any surface is made. If CreateOffscreenBuffer fails,
    // buffer_ stays null and the next call tries again.
    if (cx < 1 || cy < 1) return nullptr;
    if (!buffer_) buffer_ = gGetUiServices()->CreateOffscreenBuffer();
    return buffer_ ? buffer_->EnsureSize(cx, cy) : nullptr;
}

// Forwards to the surface but keeps the surface object itself. Only the destructor deletes it.
void COffscreenBuffer::ReleaseBitmap() {
    if (buffer_) buffer_->ReleaseBitmap();
}
