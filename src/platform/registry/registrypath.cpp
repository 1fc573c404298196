// Key paths of the registry store and the case-insensitive comparison of names.
#include "platform/registry/registrypath.h"

#include "platform/core/hexdigit.h"
#include "platform/registry/effectiveuser.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform
{

namespace
{

// One run of the upper-case mapping outside ASCII: every stride-th code unit
// from first to last maps to itself plus delta. Made from the simple
// upper-case mappings of the Basic Multilingual Plane whose result is one code
// unit of that plane and not ASCII (so that no letter outside ASCII becomes
// equal to an ASCII one). Ordered by first.
struct FoldRun
{
    // Both ends belong to the run, and a single letter is a run whose first and last are equal.
    // For stride 1 each unit between them is mapped.
    std::uint16_t uiFirst;
    std::uint16_t uiLast;
    // Signed and wider than a code unit because the steps go both ways and past 16 signed bits:
    // 0x025C plus 42319 is 0xA7AB, and 0xAB70 minus 38864 is 0x13A0.
    std::int32_t iDelta;
    // 2 where upper and lower case alternate. In the run from 0x0101 to 0x012F, 0x0103 becomes
    // 0x0102, while 0x0102 itself lies off the stride and stays.
    std::uint16_t uiStride;
};

// FoldChar searches this table by halves and looks at one run only, so the runs must stay sorted
// by uiFirst and must not overlap. Letters whose upper case is ASCII are left out on purpose:
// 0x0131 and 0x017F fall into gaps between runs and therefore stay as they are. Changing an entry
// changes which stored names count as equal.
constexpr FoldRun s_aFoldRuns[] = {
    {0x00B5, 0x00B5, 743, 1},    {0x00E0, 0x00F6, -32, 1},   {0x00F8, 0x00FE, -32, 1},
    {0x00FF, 0x00FF, 121, 1},    {0x0101, 0x012F, -1, 2},    {0x0133, 0x0137, -1, 2},
    {0x013A, 0x0148, -1, 2},     {0x014B, 0x0177, -1, 2},    {0x017A, 0x017E, -1, 2},
    {0x0180, 0x0180, 195, 1},    {0x0183, 0x0185, -1, 2},    {0x0188, 0x0188, -1, 1},
    {0x018C, 0x018C, -1, 1},     {0x0192, 0x0192, -1, 1},    {0x0195, 0x0195, 97, 1},
    {0x0199, 0x0199, -1, 1},     {0x019A, 0x019A, 163, 1},   {0x019E, 0x019E, 130, 1},
    {0x01A1, 0x01A5, -1, 2},     {0x01A8, 0x01A8, -1, 1},    {0x01AD, 0x01AD, -1, 1},
    {0x01B0, 0x01B0, -1, 1},     {0x01B4, 0x01B6, -1, 2},    {0x01B9, 0x01B9, -1, 1},
    {0x01BD, 0x01BD, -1, 1},     {0x01BF, 0x01BF, 56, 1},    {0x01C5, 0x01C5, -1, 1},
    {0x01C6, 0x01C6, -2, 1},     {0x01C8, 0x01C8, -1, 1},    {0x01C9, 0x01C9, -2, 1},
    {0x01CB, 0x01CB, -1, 1},     {0x01CC, 0x01CC, -2, 1},    {0x01CE, 0x01DC, -1, 2},
    {0x01DD, 0x01DD, -79, 1},    {0x01DF, 0x01EF, -1, 2},    {0x01F2, 0x01F2, -1, 1},
    {0x01F3, 0x01F3, -2, 1},     {0x01F5, 0x01F5, -1, 1},    {0x01F9, 0x021F, -1, 2},
    {0x0223, 0x0233, -1, 2},     {0x023C, 0x023C, -1, 1},    {0x023F, 0x0240, 10815, 1},
    {0x0242, 0x0242, -1, 1},     {0x0247, 0x024F, -1, 2},    {0x0250, 0x0250, 10783, 1},
    {0x0251, 0x0251, 10780, 1},  {0x0252, 0x0252, 10782, 1}, {0x0253, 0x0253, -210, 1},
    {0x0254, 0x0254, -206, 1},   {0x0256, 0x0257, -205, 1},  {0x0259, 0x0259, -202, 1},
    {0x025B, 0x025B, -203, 1},   {0x025C, 0x025C, 42319, 1}, {0x0260, 0x0260, -205, 1},
    {0x0261, 0x0261, 42315, 1},  {0x0263, 0x0263, -207, 1},  {0x0265, 0x0265, 42280, 1},
    {0x0266, 0x0266, 42308, 1},  {0x0268, 0x0268, -209, 1},  {0x0269, 0x0269, -211, 1},
    {0x026A, 0x026A, 42308, 1},  {0x026B, 0x026B, 10743, 1}, {0x026C, 0x026C, 42305, 1},
    {0x026F, 0x026F, -211, 1},   {0x0271, 0x0271, 10749, 1}, {0x0272, 0x0272, -213, 1},
    {0x0275, 0x0275, -214, 1},   {0x027D, 0x027D, 10727, 1}, {0x0280, 0x0280, -218, 1},
    {0x0282, 0x0282, 42307, 1},  {0x0283, 0x0283, -218, 1},  {0x0287, 0x0287, 42282, 1},
    {0x0288, 0x0288, -218, 1},   {0x0289, 0x0289, -69, 1},   {0x028A, 0x028B, -217, 1},
    {0x028C, 0x028C, -71, 1},    {0x0292, 0x0292, -219, 1},  {0x029D, 0x029D, 42261, 1},
    {0x029E, 0x029E, 42258, 1},  {0x0345, 0x0345, 84, 1},    {0x0371, 0x0373, -1, 2},
    {0x0377, 0x0377, -1, 1},     {0x037B, 0x037D, 130, 1},   {0x03AC, 0x03AC, -38, 1},
    {0x03AD, 0x03AF, -37, 1},    {0x03B1, 0x03C1, -32, 1},   {0x03C2, 0x03C2, -31, 1},
    {0x03C3, 0x03CB, -32, 1},    {0x03CC, 0x03CC, -64, 1},   {0x03CD, 0x03CE, -63, 1},
    {0x03D0, 0x03D0, -62, 1},    {0x03D1, 0x03D1, -57, 1},   {0x03D5, 0x03D5, -47, 1},
    {0x03D6, 0x03D6, -54, 1},    {0x03D7, 0x03D7, -8, 1},    {0x03D9, 0x03EF, -1, 2},
    {0x03F0, 0x03F0, -86, 1},    {0x03F1, 0x03F1, -80, 1},   {0x03F2, 0x03F2, 7, 1},
    {0x03F3, 0x03F3, -116, 1},   {0x03F5, 0x03F5, -96, 1},   {0x03F8, 0x03F8, -1, 1},
    {0x03FB, 0x03FB, -1, 1},     {0x0430, 0x044F, -32, 1},   {0x0450, 0x045F, -80, 1},
    {0x0461, 0x0481, -1, 2},     {0x048B, 0x04BF, -1, 2},    {0x04C2, 0x04CE, -1, 2},
    {0x04CF, 0x04CF, -15, 1},    {0x04D1, 0x052F, -1, 2},    {0x0561, 0x0586, -48, 1},
    {0x10D0, 0x10FA, 3008, 1},   {0x10FD, 0x10FF, 3008, 1},  {0x13F8, 0x13FD, -8, 1},
    {0x1C80, 0x1C80, -6254, 1},  {0x1C81, 0x1C81, -6253, 1}, {0x1C82, 0x1C82, -6244, 1},
    {0x1C83, 0x1C84, -6242, 1},  {0x1C85, 0x1C85, -6243, 1}, {0x1C86, 0x1C86, -6236, 1},
    {0x1C87, 0x1C87, -6181, 1},  {0x1C88, 0x1C88, 35266, 1}, {0x1D79, 0x1D79, 35332, 1},
    {0x1D7D, 0x1D7D, 3814, 1},   {0x1D8E, 0x1D8E, 35384, 1}, {0x1E01, 0x1E95, -1, 2},
    {0x1E9B, 0x1E9B, -59, 1},    {0x1EA1, 0x1EFF, -1, 2},    {0x1F00, 0x1F07, 8, 1},
    {0x1F10, 0x1F15, 8, 1},      {0x1F20, 0x1F27, 8, 1},     {0x1F30, 0x1F37, 8, 1},
    {0x1F40, 0x1F45, 8, 1},      {0x1F51, 0x1F57, 8, 2},     {0x1F60, 0x1F67, 8, 1},
    {0x1F70, 0x1F71, 74, 1},     {0x1F72, 0x1F75, 86, 1},    {0x1F76, 0x1F77, 100, 1},
    {0x1F78, 0x1F79, 128, 1},    {0x1F7A, 0x1F7B, 112, 1},   {0x1F7C, 0x1F7D, 126, 1},
    {0x1FB0, 0x1FB1, 8, 1},      {0x1FBE, 0x1FBE, -7205, 1}, {0x1FD0, 0x1FD1, 8, 1},
    {0x1FE0, 0x1FE1, 8, 1},      {0x1FE5, 0x1FE5, 7, 1},     {0x214E, 0x214E, -28, 1},
    {0x2170, 0x217F, -16, 1},    {0x2184, 0x2184, -1, 1},    {0x24D0, 0x24E9, -26, 1},
    {0x2C30, 0x2C5F, -48, 1},    {0x2C61, 0x2C61, -1, 1},    {0x2C65, 0x2C65, -10795, 1},
    {0x2C66, 0x2C66, -10792, 1}, {0x2C68, 0x2C6C, -1, 2},    {0x2C73, 0x2C73, -1, 1},
    {0x2C76, 0x2C76, -1, 1},     {0x2C81, 0x2CE3, -1, 2},    {0x2CEC, 0x2CEE, -1, 2},
    {0x2CF3, 0x2CF3, -1, 1},     {0x2D00, 0x2D25, -7264, 1}, {0x2D27, 0x2D27, -7264, 1},
    {0x2D2D, 0x2D2D, -7264, 1},  {0xA641, 0xA66D, -1, 2},    {0xA681, 0xA69B, -1, 2},
    {0xA723, 0xA72F, -1, 2},     {0xA733, 0xA76F, -1, 2},    {0xA77A, 0xA77C, -1, 2},
    {0xA77F, 0xA787, -1, 2},     {0xA78C, 0xA78C, -1, 1},    {0xA791, 0xA793, -1, 2},
    {0xA794, 0xA794, 48, 1},     {0xA797, 0xA7A9, -1, 2},    {0xA7B5, 0xA7C3, -1, 2},
    {0xA7C8, 0xA7CA, -1, 2},     {0xA7D1, 0xA7D1, -1, 1},    {0xA7D7, 0xA7D9, -1, 2},
    {0xA7F6, 0xA7F6, -1, 1},     {0xAB53, 0xAB53, -928, 1},  {0xAB70, 0xABBF, -38864, 1},
    {0xFF41, 0xFF5A, -32, 1},
};

// The roots that a full path may start with.
struct RootName
{
    std::u16string_view sName;
    RegistryPath::HiveEnum eHive;
    // The user is taken from the calling thread, not from the path.
    bool fCurrentUser;
    // Parse puts SOFTWARE and Classes in front of the path's own components.
    bool fClasses;
};

// Each root has a long and a short spelling with equal settings. HKEY_USERS is entered as Users,
// and Parse turns it into User when a component follows.
constexpr RootName s_aRoots[] = {
    {u"HKEY_LOCAL_MACHINE", RegistryPath::HiveEnum::Machine, false, false},
    {u"HKLM", RegistryPath::HiveEnum::Machine, false, false},
    {u"HKEY_CURRENT_USER", RegistryPath::HiveEnum::User, true, false},
    {u"HKCU", RegistryPath::HiveEnum::User, true, false},
    {u"HKEY_USERS", RegistryPath::HiveEnum::Users, false, false},
    {u"HKU", RegistryPath::HiveEnum::Users, false, false},
    {u"HKEY_CLASSES_ROOT", RegistryPath::HiveEnum::Machine, false, true},
    {u"HKCR", RegistryPath::HiveEnum::Machine, false, true},
};

// Splits at backslashes; one trailing backslash is allowed, any other empty
// component is an error.
LSTATUS SplitComponents(std::u16string_view sPath, std::vector<std::u16string>& vsComponents)
{
    // Nothing below the root is valid and names the hive root itself.
    if (sPath.empty())
        return ERROR_SUCCESS;
    // Only one backslash is taken off. A path that was a single backslash is now empty and fails
    // in the loop below, so "HKLM\" is accepted and "HKLM\\" is not.
    if (sPath.back() == u'\\')
        sPath.remove_suffix(1);
    std::size_t iStart = 0;
    while (true)
    {
        // For "a\b" the first round takes "a" and moves iStart to 2. The second finds no further
        // backslash, takes the rest and ends. iStart can reach the size of the path but not pass
        // it, so substr stays in range.
        const std::size_t iEnd = sPath.find(u'\\', iStart);
        const std::u16string_view sPart = sPath.substr(
            iStart, iEnd == std::u16string_view::npos ? std::u16string_view::npos : iEnd - iStart);
        if (sPart.empty())
            return ERROR_BAD_PATHNAME;
        // Counted in UTF-16 code units: 255 pass, 256 do not. Components before the failing one
        // are already in the vector, so a caller must not use it after an error.
        if (sPart.size() > RegistryPath::s_cchMaxKeyName)
            return ERROR_INVALID_PARAMETER;
        vsComponents.emplace_back(sPart);
        if (iEnd == std::u16string_view::npos)
            return ERROR_SUCCESS;
        iStart = iEnd + 1;
    }
}

// Expects a value from 0 to 15, which the callers ensure by masking with 0xF. 12 gives 'C';
// letters are upper case.
char16_t HexDigit(unsigned uiValue)
{
    return static_cast<char16_t>(uiValue < 10 ? u'0' + uiValue : u'A' + uiValue - 10);
}

}  // namespace

char16_t RegistryPath::FoldChar(char16_t ch)
{
    // ASCII is settled without the table, which has no run below 0x80.
    if (ch < 0x80)
        return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 0x20) : ch;
    // Finds the first run that starts after ch. The run before it is the only one that can contain
    // ch.
    const auto* pRun =
        std::upper_bound(std::begin(s_aFoldRuns), std::end(s_aFoldRuns), ch,
                         [](char16_t c, const FoldRun& oRun) { return c < oRun.uiFirst; });
    // Units from 0x80 up to 0xB4 lie before the first run. Stepping back from here would leave the
    // array.
    if (pRun == std::begin(s_aFoldRuns))
        return ch;
    --pRun;
    // The nearest run may end before ch, as for 0x00F7 after the run ending at 0x00F6, or ch may
    // lie between two strides.
    if (ch > pRun->uiLast || (ch - pRun->uiFirst) % pRun->uiStride != 0)
        return ch;
    return static_cast<char16_t>(static_cast<std::int32_t>(ch) + pRun->iDelta);
}

// The result has as many code units as the name. Surrogates are in no run, so letters outside the
// Basic Multilingual Plane keep their case.
std::u16string RegistryPath::Fold(std::u16string_view sName)
{
    std::u16string sFolded(sName);
    for (char16_t& ch : sFolded)
        ch = FoldChar(ch);
    return sFolded;
}

bool RegistryPath::NamesEqual(std::u16string_view s1, std::u16string_view s2)
{
    // Folding maps one unit to one unit, so names of different length can't be equal; "ß" doesn't
    // match "SS".
    if (s1.size() != s2.size())
        return false;
    // Identical units skip the table lookup; only differing ones are folded.
    for (std::size_t i = 0; i < s1.size(); ++i)
        if (s1[i] != s2[i] && FoldChar(s1[i]) != FoldChar(s2[i]))
            return false;
    return true;
}

// Gives 0 exactly where NamesEqual gives true, and the two must keep agreeing. The order is by
// numeric code unit and depends on no locale.
int RegistryPath::CompareNames(std::u16string_view s1, std::u16string_view s2)
{
    const std::size_t n = std::min(s1.size(), s2.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const char16_t c1 = FoldChar(s1[i]);
        const char16_t c2 = FoldChar(s2[i]);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }
    // With a common beginning the shorter name comes first: "Sub" before "Subkey".
    return s1.size() == s2.size() ? 0 : (s1.size() < s2.size() ? -1 : 1);
}

LSTATUS RegistryPath::Parse(std::u16string_view sFullPath, RegistryPath& oPath)
{
    const std::size_t iSlash = sFullPath.find(u'\\');
    const std::u16string_view sRoot = sFullPath.substr(0, iSlash);
    // A path without a backslash is a root alone and leaves nothing to split.
    const std::u16string_view sRest =
        iSlash == std::u16string_view::npos ? std::u16string_view() : sFullPath.substr(iSlash + 1);
    const RootName* pRoot = nullptr;
    for (const RootName& oRoot : s_aRoots)
        if (NamesEqual(oRoot.sName, sRoot))
            pRoot = &oRoot;
    if (pRoot == nullptr)
        return ERROR_BAD_PATHNAME;

    // Built aside and moved out at the end, so oPath is untouched when parsing fails.
    RegistryPath oResult;
    oResult.m_eHive = pRoot->eHive;
    if (pRoot->fClasses)
    {
        oResult.m_vsComponents.emplace_back(u"SOFTWARE");
        oResult.m_vsComponents.emplace_back(u"Classes");
    }
    std::vector<std::u16string> vsComponents;
    const LSTATUS lResult = SplitComponents(sRest, vsComponents);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // Points at the first component not yet used; a user name taken from the path moves it on by
    // one.
    auto itComponent = vsComponents.begin();
    if (pRoot->fCurrentUser)
    {
        // Resolved now and stored by name. The same text parsed on a thread with another effective
        // user gives another hive.
        oResult.m_sUser = GetThreadEffectiveUser();
    }
    else if (pRoot->eHive == HiveEnum::Users && itComponent != vsComponents.end())
    {
        // "HKU\bob\Software" becomes the hive User with user "bob" and the one component
        // "Software". "HKU" alone stays Users.
        oResult.m_eHive = HiveEnum::User;
        oResult.m_sUser = *itComponent++;
    }
    // Appended, not assigned, because SOFTWARE and Classes may already be in place: "HKCR\.ext"
    // ends as SOFTWARE, Classes, .ext.
    oResult.m_vsComponents.insert(oResult.m_vsComponents.end(), itComponent, vsComponents.end());
    oPath = std::move(oResult);
    return ERROR_SUCCESS;
}

// Writes the resolved form, so "HKCR\.ext" comes out as "HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.ext"
// and a current-user path carries the user's name. The text no longer depends on the thread that
// reads it.
std::u16string RegistryPath::ToString() const
{
    std::u16string sText;
    if (m_eHive == HiveEnum::Machine)
    {
        sText = u"HKEY_LOCAL_MACHINE";
    }
    else
    {
        sText = u"HKEY_USERS";
        if (m_eHive == HiveEnum::User)
            sText.append(u"\\").append(m_sUser);
    }
    for (const std::u16string& sComponent : m_vsComponents)
        sText.append(u"\\").append(sComponent);
    return sText;
}

std::u16string RegistryPath::EscapeKeyName(std::u16string_view sText)
{
    // A lone '%' can't come from any other text, since a real '%' is written as "%25".
    if (sText.empty())
        return u"%";
    std::u16string sName;
    sName.reserve(sText.size());
    for (char16_t ch : sText)
    {
        // '%' has to be escaped along with the others, or the text "%5C" would come back as a
        // backslash.
        if (ch == u'%' || ch == u'\\' || ch < 0x20)
        {
            sName.push_back(u'%');
            // Two digits are enough because each unit escaped here is below 0x80; a tab becomes
            // "%09". The name can grow to three times the text, and its length isn't checked here:
            // Parse refuses a component above 255 units.
            sName.push_back(HexDigit((ch >> 4) & 0xF));
            sName.push_back(HexDigit(ch & 0xF));
        }
        else
        {
            sName.push_back(ch);
        }
    }
    return sName;
}

std::u16string RegistryPath::UnescapeKeyName(std::u16string_view sName)
{
    if (sName == u"%")
        return std::u16string();
    std::u16string sText;
    sText.reserve(sName.size());
    for (std::size_t i = 0; i < sName.size(); ++i)
    {
        // Both digits must lie inside the name. A '%' without two hex digits after it is kept as
        // plain text, so "50%" stays "50%".
        if (sName[i] == u'%' && i + 2 < sName.size() && HexDigitValue(sName[i + 1]) >= 0 &&
            HexDigitValue(sName[i + 2]) >= 0)
        {
            sText.push_back(static_cast<char16_t>(HexDigitValue(sName[i + 1]) * 16 +
                                                  HexDigitValue(sName[i + 2])));
            // Together with the loop's own step this passes the whole escape. Decoded units aren't
            // looked at again: "%255C" gives "%5C", not a backslash.
            i += 2;
        }
        else
        {
            sText.push_back(sName[i]);
        }
    }
    return sText;
}

}  // namespace platform
