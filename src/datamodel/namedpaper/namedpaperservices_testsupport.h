// Fixtures of the named-paper tests and benchmarks (not shipped): a printer
// that supports "media" and a media collection with a few papers' members,
// and the folder of the user's stock files.
#pragma once

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/namedpaper/namedpaperservices.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "platform/paths/windowspath.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace namedpapertest
{

using namespace DataModelIds;
using vcaptest::Path;

constexpr auto FEAT_MEDIA_SIZE_OPTION = static_cast<tagFeatureEnum>(168);
constexpr auto FEAT_DEVICE_ADDRESS = static_cast<tagFeatureEnum>(257);
constexpr auto FEAT_EFFECTIVE_COL = static_cast<tagFeatureEnum>(477);
constexpr auto FEAT_USER_PAPER_COL = static_cast<tagFeatureEnum>(569);
constexpr auto FEAT_USE_MEDIA_BY_NAME = static_cast<tagFeatureEnum>(572);
constexpr auto FEAT_MEDIA_OR_KEY_NAME = static_cast<tagFeatureEnum>(573);
constexpr auto FEAT_ACTIVE_LIST = static_cast<tagFeatureEnum>(575);
constexpr auto FEAT_LIST_ORIGIN = static_cast<tagFeatureEnum>(579);
constexpr auto FEAT_NEW_EDIT_COL = static_cast<tagFeatureEnum>(597);

// Paper names: values of the media names, which "media" shares.
constexpr auto VAL_NAME_STATIONERY = static_cast<tagValueEnum>(9148);
constexpr auto VAL_NAME_TRANSPARENCY = static_cast<tagValueEnum>(9134);
constexpr auto VAL_NAME_LABELS = static_cast<tagValueEnum>(9139);
constexpr auto VAL_NAME_ENVELOPE = static_cast<tagValueEnum>(9149);
constexpr auto VAL_TYPE_STATIONERY = static_cast<tagValueEnum>(6800);
constexpr auto VAL_TYPE_TRANSPARENCY = static_cast<tagValueEnum>(6801);
constexpr auto VAL_TYPE_LABELS = static_cast<tagValueEnum>(6805);
constexpr auto VAL_ORDERED_STOCK = static_cast<tagValueEnum>(6865);
constexpr auto VAL_RECYCLED_STANDARD = static_cast<tagValueEnum>(6910);
constexpr auto VAL_RECYCLED_NONE = static_cast<tagValueEnum>(6911);
constexpr auto VAL_PRINTER_LIST = static_cast<tagValueEnum>(8710);
constexpr auto VAL_USER_LIST = static_cast<tagValueEnum>(8711);

/// A printer with "media" and a media collection of type, colour, weight
/// (60-220 and 221-280) and order count, but no key; types stationery and
/// labels.
class PaperPrinterSource final : public DataSource
{
public:
    /// Without `fWeights` the media collection has no weight.
    explicit PaperPrinterSource(bool fWeights = true) : m_fWeights(fWeights) {}

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        oCaps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            List({FEAT_MEDIA, FEAT_MEDIA_COL, FEAT_DEVICE_ADDRESS, FEAT_EFFECTIVE_COL,
                  FEAT_MEDIA_OR_KEY_NAME, FEAT_LIST_ORIGIN, FEAT_USE_MEDIA_BY_NAME}),
            false);
        FeatureIdList oMedia =
            List({FEAT_MEDIA_TYPE, FEAT_MEDIA_COLOR, FEAT_MEDIA_ORDER_COUNT, FEAT_MEDIA_RECYCLED});
        if (m_fWeights)
            oMedia.AddFeature(FEAT_MEDIA_WEIGHT_METRIC);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}), oMedia, false);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_EFFECTIVE_COL}),
                                                   FeatureId(FEAT_MEDIA_COL), false);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL}),
                                                   List({FEAT_MEDIA_TYPE, FEAT_MEDIA_SIZE_OPTION}),
                                                   false);
        oCaps.AddOptionsCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                   {ValueId(VAL_TYPE_STATIONERY), ValueId(VAL_TYPE_LABELS)}, false);
        oCaps.AddListOfRangesCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}),
                                        {RangeOfInteger(60, 220), RangeOfInteger(221, 280)}, false);
        oCaps.AddIntegerRangeCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_ORDER_COUNT}), 1, 100);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_fWeights;

    static FeatureIdList List(std::initializer_list<tagFeatureEnum> le)
    {
        FeatureIdList o;
        for (tagFeatureEnum e : le)
            o.AddFeature(e);
        return o;
    }
};

/// Element `u` of the printer's or the user's list.
inline FeatureIdWithContext Paper(bool fUser, std::uint32_t u)
{
    FeatureIdWithContext oPath = NamedPaperItem::GetRootPath(fUser);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

inline FeatureIdWithContext Below(FeatureIdWithContext oPath,
                                  std::initializer_list<tagFeatureEnum> le)
{
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

/// The real folder of the user's stock files.
inline std::filesystem::path StockFolder()
{
    std::filesystem::path oReal;
    platform::MapWindowsPath(platform::GetRoamingAppDataDirectory() + u"\\Velkor", oReal);
    return oReal;
}

/// Removes the stock files a test before left.
inline void ClearStockFolder()
{
    std::error_code oError;
    std::filesystem::remove_all(StockFolder(), oError);
}

}  // namespace namedpapertest
