// Fuzz target of the recently used list of custom media types as a data
// model reads it (CustomMediaTypesSourceHandler): a model of a printer whose
// media collections offer three media types, its custom media types source
// set, then a media type chosen. The input, split at each 0xFF byte: the
// source file, then the list's values "MRU0" to "MRU4" and "Source" in the
// user's registry data (as texts of their bytes, one unit each, or with bit
// 1 of the first byte as raw bytes); the first byte also chooses whether the
// "Source" value names the model's source (bit 0) and which media type is
// chosen (bits 2-4). Whatever the list holds, no exception leaves the model
// and the list offers at most five values.
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "fuzzsupport.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using qdfuzz::Check;

FeatureId Kw(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

FeatureIdWithContext KwPath(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(Kw(psz));
    return o;
}

ValueId MediaType(const char16_t* psz)
{
    return ValueId(Kw(u"media-type"), CVString(psz));
}

/// A printer whose media collections (the job's and the front cover's) offer
/// three media types.
class MediaTypesSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        oJob.AddFeature(Kw(u"media-col"));
        oJob.AddFeature(Kw(u"cover-front"));
        oJob.AddFeature(Kw(u"vdrv-printer-name"));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oCol;
        oCol.AddFeature(Kw(u"media-type"));
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"media-col"}), oCol, true);
        FeatureIdList oCover;
        oCover.AddFeature(Kw(u"media-col"));
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"cover-front"}), oCover, true);
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"cover-front", u"media-col"}), oCol,
                                                   true);
        oCaps.AddOptionsCapability(
            KwPath({u"media-col", u"media-type"}),
            {MediaType(u"stationery"), MediaType(u"custom1"), MediaType(u"bond")}, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

constexpr const char16_t* kChoices[] = {
    u"bond",
    u"stationery",
    u"custom-media-type-1",
    u"custom-media-type-2",
    u"labels",
    u"custom-media-type-150",
    u"use-ready",
    u"system-default",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("custommediamru");
    static const std::u16string s_sSource =
        qdfuzz::MachineFile(u"C:\\ProgramData\\CustomMediaMruFuzz", u"MediaTypes.xml");
    static ProductData s_oProduct;
    static ProductStringLoader s_oStrings{s_oProduct};
    if (nSize == 0)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    std::vector<ByteBuffer> voParts;
    for (const std::uint8_t* pb = pbData + 1; voParts.size() < 7;)
    {
        const std::uint8_t* const pbStop = std::find(pb, pbData + nSize, 0xFF);
        voParts.emplace_back(pb, pbStop);
        if (pbStop == pbData + nSize)
            break;
        pb = pbStop + 1;
    }
    qdfuzz::WriteMachineFile(s_sSource, voParts[0].data(), voParts[0].size());

    const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    const CVString sKey(u"Office\\MRUCustomMediaType");
    oUser.DeleteUserKeyInRegistry(sKey, true);
    // The source's list last read and the time of the last look: each input
    // reads its own file.
    oUser.DeleteUserKeyInRegistry(CVString(u"PrivateConfiguration"), true);
    for (std::size_t i = 1; i < voParts.size(); ++i)
    {
        const CVString sName =
            i <= 5 ? CVString::Format(u"MRU%u", static_cast<unsigned>(i - 1)) : CVString(u"Source");
        if ((bFlags & 2) != 0)
        {
            oUser.StoreUserDataBytesInRegistry(sKey, sName, false, voParts[i], true);
            continue;
        }
        std::u16string sText(voParts[i].begin(), voParts[i].end());
        oUser.StoreUserDataStringInRegistry(sKey, sName, false, CVString(sText), true);
    }
    if ((bFlags & 1) != 0)
        oUser.StoreUserDataStringInRegistry(sKey, CVString(u"Source"), false, CVString(s_sSource),
                                            true);

    MediaTypesSource oSource;
    DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(u"/data"), s_oStrings, nullptr,
                            false, false);
    std::vector<DataSource*> vpo{&oSource};
    oModel.PopulateFromSourceData(vpo, true);
    oModel.GetOptionFeature(KwPath({u"vdrv-printer-name"}))->SetValue(CVString(u"Office"), true);
    oModel.GetStringFeature(KwPath({u"vdrv-custom_media-types-source"}))
        ->SetValue(CVString(s_sSource));
    oModel.NotifyObservers();
    oModel.GetOptionFeature(KwPath({u"media-col", u"media-type"}))
        ->SetValue(MediaType(kChoices[(bFlags >> 2) % std::size(kChoices)]), true, false);
    oModel.NotifyObservers();

    std::vector<ValueId> voOffered;
    oModel.GetCapabilitiesManagerRef().GetOptions(KwPath({u"vdrv-priv-custom-media-type-mru"}),
                                                  voOffered);
    Check(voOffered.size() <= 5);
    return 0;
}
