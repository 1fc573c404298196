// The helpers shared by the device interface's source files: the driver's
// PDL bits, features, paths and values by their names, and the product-code
// lists' test. Used only inside this folder.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace deviceinterfaceinternal
{

/// The driver PDL bits read from the driver.
inline constexpr std::uint64_t kPdlMask = 0x807C0;
inline constexpr std::uint64_t kPdlPclXl = 0x40;
inline constexpr std::uint64_t kPdlHpgl2 = 0x80;
inline constexpr std::uint64_t kPdlPostScript = 0x200;
inline constexpr std::uint64_t kPdlXps = 0x400;

/// An installation state below this one is not complete.
inline constexpr WORD kInstallationComplete = 32;

inline FeatureId F(const char16_t* pszName)
{
    return FeatureId(CVString(pszName));
}

/// A setting path from the root, one feature a level.
inline FeatureIdWithContext P(std::initializer_list<const char16_t*> ilNames)
{
    FeatureIdWithContext oPath;
    bool bFirst = true;
    for (const char16_t* psz : ilNames)
    {
        if (bFirst)
            oPath = FeatureIdWithContext(F(psz));
        else
            oPath.PushFeature(F(psz));
        bFirst = false;
    }
    return oPath;
}

inline ValueId V(const char16_t* pszFeature, const char16_t* pszValue)
{
    return ValueId(F(pszFeature), CVString(pszValue));
}

inline std::vector<ValueId> Values(const char16_t* pszFeature,
                                   std::initializer_list<const char16_t*> il)
{
    std::vector<ValueId> vo;
    for (const char16_t* psz : il)
        vo.push_back(V(pszFeature, psz));
    return vo;
}

inline bool IsOneOf(const CVString& sCode, const std::vector<CVString>& vsCodes)
{
    return !sCode.IsEmpty() && std::find(vsCodes.begin(), vsCodes.end(), sCode) != vsCodes.end();
}

/// A path under a wildcard parent: it matches the feature in any context.
inline FeatureIdWithContext Wildcarded(const char16_t* pszFeature)
{
    FeatureIdWithContext oPath{FeatureId(DataModelIds::FEAT_ANY)};
    oPath.PushFeature(F(pszFeature));
    return oPath;
}

inline bool IsFeature(const SettingIdWithContext& oPath, const char16_t* pszFeature)
{
    return oPath.GetSetting().GetFeatureEnum() == F(pszFeature).GetFeatureEnum();
}

}  // namespace deviceinterfaceinternal
