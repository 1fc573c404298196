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

constexpr auto FEAT_MEDIA_SIZE_OPTION = FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr auto FEAT_DEVICE_ADDRESS = FEAT_VDRV_DEVICE_BIDI_IP_ADDRESS;
constexpr auto FEAT_EFFECTIVE_COL = FEAT_VDRV_EFFECTIVE_COL;
constexpr auto FEAT_USER_PAPER_COL = FEAT_VDRV_USER_PAPER_COL;
constexpr auto FEAT_USE_MEDIA_BY_NAME = FEAT_VDRV_USE_MEDIA_BY_NAME;
constexpr auto FEAT_MEDIA_OR_KEY_NAME = FEAT_VDRV_MEDIA_OR_MEDIA_KEY_NAME;
constexpr auto FEAT_ACTIVE_LIST = FEAT_VDRV_ACTIVE_NAMED_PAPER_LIST;
constexpr auto FEAT_LIST_ORIGIN = FEAT_VDRV_NAMED_PAPER_LIST_ORIGIN;
constexpr auto FEAT_NEW_EDIT_COL = FEAT_VDRV_NEW_EDIT_NAMED_PAPER_COL;

// Paper names: values of the media names, which "media" shares.
constexpr auto VAL_NAME_STATIONERY = VAL_MEDIA_STATIONERY;
constexpr auto VAL_NAME_TRANSPARENCY = VAL_MEDIA_TRANSPARENCY;
constexpr auto VAL_NAME_LABELS = VAL_MEDIA_LABELS;
constexpr auto VAL_NAME_ENVELOPE = VAL_MEDIA_ENVELOPE;
constexpr auto VAL_TYPE_STATIONERY = VAL_MEDIA_TYPE_STATIONERY;
constexpr auto VAL_TYPE_TRANSPARENCY = VAL_MEDIA_TYPE_TRANSPARENCY;
constexpr auto VAL_TYPE_LABELS = VAL_MEDIA_TYPE_LABELS;
constexpr auto VAL_ORDERED_STOCK = VAL_MEDIA_TYPE_VDRV_ORDERED_STOCK;
constexpr auto VAL_RECYCLED_STANDARD = VAL_MEDIA_RECYCLED_STANDARD;
constexpr auto VAL_RECYCLED_NONE = VAL_MEDIA_RECYCLED_NONE;
constexpr auto VAL_PRINTER_LIST = VAL_NAMED_PAPER_PRINTER;
constexpr auto VAL_USER_LIST = VAL_NAMED_PAPER_USER;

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
