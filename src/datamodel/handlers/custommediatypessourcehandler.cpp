#include "datamodel/handlers/custommediatypessourcehandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "utilities/utilitiesdll/custommediatypessourcemanager.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>

namespace
{

using namespace DataModelIds;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;
constexpr std::size_t s_nMruEntries = 5;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

/// The media-type paths of the media collections shown: the job's, the
/// effective one, the trays', the covers', the inserts' and the page
/// overrides'.
std::vector<FeatureIdWithContext> MediaTypePaths()
{
    return {P({u"media-col", u"media-type"}),
            P({u"vdrv-effective-col", u"media-col", u"media-type"}),
            P({u"input-trays-col", u"media-col", u"media-type"}),
            P({u"cover-back", u"media-col", u"media-type"}),
            P({u"cover-front", u"media-col", u"media-type"}),
            P({u"insert-sheet", u"media-col", u"media-type"}),
            P({u"page-overrides", u"media-col", u"media-type"})};
}

CVString MruValueName(std::size_t i)
{
    return CVString::Format(u"MRU%u", static_cast<unsigned int>(i));
}

CVString MruEntry(const CVString& sKeyword, const CVString& sName)
{
    return sKeyword + u"|" + sName;
}

bool IsFeature(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    if (oPath.IsFeatJob())
        return false;
    const auto* po = dynamic_cast<const FeatureId*>(&oPath.GetSetting());
    return po != nullptr && po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

}  // namespace

CustomMediaTypesSourceHandler::CustomMediaTypesSourceHandler()
    : m_oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"))
{
}

CustomMediaTypesSourceHandler::~CustomMediaTypesSourceHandler() = default;

bool CustomMediaTypesSourceHandler::SplitMruEntry(const CVString& sEntry, CVString& sKeyword,
                                                  CVString& sName)
{
    const int i = sEntry.Find(u'|');
    if (i <= 0)
        return false;
    sKeyword = sEntry.Left(i);
    sName = sEntry.Mid(i + 1);
    return true;
}

void CustomMediaTypesSourceHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    FeatureIdList oJob;
    for (const FeatureKeyword oKeyword : std::initializer_list<FeatureKeyword>{
             u"vdrv-custom_media-types-source", u"vdrv-priv-custom-media-type-mru",
             u"vdrv-priv-custom-media-type"})
        oJob.AddFeature(F(oKeyword));
    m_poCapabilitiesIntegrator->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob,
                                                                     true);
    CVString sSource;
    oInterfaces.GetDefaultSettings()
        ->GetStringFeature(P({u"vdrv-custom_media-types-source"}))
        .GetDefaultValue(sSource, kAccept);
    UpdateCustomMediaTypeCapabilities(sSource);
}

void CustomMediaTypesSourceHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    std::vector<FeatureIdWithContext> vo{P({u"vdrv-custom_media-types-source"})};
    for (const FeatureIdWithContext& o : MediaTypePaths())
        if (!o.Contains(F(u"vdrv-effective-col")))
            vo.push_back(o);
    for (const FeatureIdWithContext& o : vo)
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, o,
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
}

void CustomMediaTypesSourceHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void CustomMediaTypesSourceHandler::ProcessNotification(const INotification& oNotification,
                                                        std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle() || m_poFeatureServices == nullptr)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT ||
            poChange->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED)
            continue;
        const auto* poPath =
            dynamic_cast<const FeatureIdWithContext*>(&poChange->GetSettingIdWithContext());
        if (poPath == nullptr)
            continue;
        CVString sSource;
        if (!m_poFeatureServices->GetStringFeature(P({u"vdrv-custom_media-types-source"}))
                 ->GetValue(sSource, kAccept) ||
            sSource.IsBlank())
            continue;
        if (IsFeature(*poPath, u"vdrv-custom_media-types-source"))
        {
            StoreSource(sSource);
            UpdateCustomMediaTypeCapabilities(sSource);
        }
        else
            UpdateMruList(ReadMruList(),
                          m_poFeatureServices->GetOptionFeature(*poPath)->GetValue());
    }
}

CustomMediaTypesSourceManager& CustomMediaTypesSourceHandler::GetCustomMediaTypesSourceManager(
    const CVString& sSource)
{
    // A manager answers for the source it read.
    if (m_poCustomMediaTypesSourceManager == nullptr ||
        m_poCustomMediaTypesSourceManager->GetSource().Compare(sSource) != 0)
        m_poCustomMediaTypesSourceManager =
            std::make_unique<CustomMediaTypesSourceManager>(m_oUser, sSource);
    return *m_poCustomMediaTypesSourceManager;
}

CVString CustomMediaTypesSourceHandler::GetMruRegistryKey() const
{
    const CVString sPrinter = m_poFeatureServices->GetOptionFeature(P({u"vdrv-printer-name"}))
                                  ->GetValue()
                                  .GetDisplayString();
    return VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinter, nullptr) +
           u"\\MRUCustomMediaType";
}

std::vector<ValueId> CustomMediaTypesSourceHandler::ReadMruList() const
{
    const CVString sKey = GetMruRegistryKey();
    std::vector<ValueId> vo;
    for (std::size_t i = 0; i < s_nMruEntries; ++i)
    {
        const CVString sEntry =
            m_oUser.GetUserDataStringFromRegistry(sKey, MruValueName(i), CVString(), true);
        if (sEntry.IsBlank())
            break;
        CVString sKeyword;
        CVString sName;
        if (SplitMruEntry(sEntry, sKeyword, sName))
            vo.push_back(ValueId::GetValueIdForStringValue(F(u"media-type"), sKeyword, sName));
    }
    return vo;
}

void CustomMediaTypesSourceHandler::WriteMruList(const std::vector<ValueId>& voList) const
{
    const CVString sKey = GetMruRegistryKey();
    for (std::size_t i = 0; i < s_nMruEntries; ++i)
    {
        if (i < voList.size())
            m_oUser.StoreUserDataStringInRegistry(
                sKey, MruValueName(i), false,
                MruEntry(voList[i].GetAsCpssString(), voList[i].GetDisplayString()), true);
        else
            m_oUser.DeleteUserDataInRegistry(sKey, MruValueName(i), true);
    }
}

void CustomMediaTypesSourceHandler::UpdateMruList(std::vector<ValueId> voList,
                                                  const ValueId& oChosen)
{
    const FeatureId oMediaType = F(u"media-type");
    const bool fListed = std::find(voList.begin(), voList.end(), oChosen) != voList.end();
    if (!fListed && oChosen.GetValueEnum() != VAL_UNSPECIFIED &&
        oChosen != ValueId(oMediaType, CVString(u"use-ready")) &&
        oChosen != ValueId(oMediaType, CVString(u"system-default")))
    {
        if (voList.size() >= s_nMruEntries)
            voList.resize(s_nMruEntries - 1);
        voList.insert(voList.begin(), oChosen);
        WriteMruList(voList);
    }
    const FeatureIdWithContext oMru = P({u"vdrv-priv-custom-media-type-mru"});
    m_poCapabilitiesIntegrator->AddOptionsCapability(oMru, voList, false);
    m_poFeatureServices->GetOptionFeature(oMru)->SetValue(oChosen, true, false);
}

void CustomMediaTypesSourceHandler::StoreSource(const CVString& sSource)
{
    const CVString sKey = GetMruRegistryKey();
    const CVString sStored =
        m_oUser.GetUserDataStringFromRegistry(sKey, CVString(u"Source"), CVString(), true);
    if (sStored.IsBlank())
        m_oUser.StoreUserDataStringInRegistry(sKey, CVString(u"Source"), false, sSource, true);
    else if (sStored.Compare(sSource) != 0)
    {
        // Another source: its list starts empty.
        m_oUser.DeleteUserKeyInRegistry(sKey, true);
        m_oUser.StoreUserDataStringInRegistry(sKey, CVString(u"Source"), false, sSource, true);
    }
    SynchronizeMruWithSource(sSource);
}

void CustomMediaTypesSourceHandler::SynchronizeMruWithSource(const CVString& sSource)
{
    CustomMediaTypesSourceManager& oManager = GetCustomMediaTypesSourceManager(sSource);
    if (!oManager.HasCustomMediaTypes() || !oManager.HasCustomMediaTypesChanged())
        return;
    std::map<std::u16string, _CustomMediaType> mapTypes;
    for (const _CustomMediaType& o : oManager.GetCustomMediaTypes())
        mapTypes.emplace(std::u16string(o.GetKeyword().GetView()), o);

    // One pass over the five places: entries of hidden types leave, those of
    // visible types take their current names, the others stay as they are.
    const CVString sKey = GetMruRegistryKey();
    std::vector<CVString> vsEntries;
    bool fChanged = false;
    for (std::size_t i = 0; i < s_nMruEntries; ++i)
    {
        const CVString sEntry =
            m_oUser.GetUserDataStringFromRegistry(sKey, MruValueName(i), CVString(), true);
        CVString sKeyword;
        CVString sName;
        if (sEntry.IsBlank() || !SplitMruEntry(sEntry, sKeyword, sName))
        {
            fChanged = fChanged || !sEntry.IsEmpty();
            continue;
        }
        const auto it = mapTypes.find(std::u16string(sKeyword.GetView()));
        if (it == mapTypes.end())
            vsEntries.push_back(sEntry);
        else if (it->second.fVisible)
        {
            vsEntries.push_back(MruEntry(sKeyword, it->second.sName));
            fChanged = fChanged || sName.Compare(it->second.sName) != 0;
        }
        else
            fChanged = true;
        fChanged = fChanged || vsEntries.size() != i + 1;
    }
    if (!fChanged)
        return;
    for (std::size_t i = 0; i < s_nMruEntries; ++i)
    {
        if (i < vsEntries.size())
            m_oUser.StoreUserDataStringInRegistry(sKey, MruValueName(i), false, vsEntries[i], true);
        else
            m_oUser.DeleteUserDataInRegistry(sKey, MruValueName(i), true);
    }
}

void CustomMediaTypesSourceHandler::UpdateCustomMediaTypeCapabilities(const CVString& sSource)
{
    CustomMediaTypesSourceManager& oManager = GetCustomMediaTypesSourceManager(sSource);
    if (!oManager.HasCustomMediaTypesVisible())
        return;
    const FeatureId oMediaType = F(u"media-type");
    std::vector<ValueId> voList;
    for (const _CustomMediaType& o : oManager.GetCustomMediaTypesVisible())
        voList.push_back(ValueId::GetValueIdForStringValue(oMediaType, o.GetKeyword(), o.sName));
    const std::vector<FeatureIdWithContext> voPaths = MediaTypePaths();
    std::vector<ValueId> voSupported;
    m_poCapabilitiesIntegrator->GetOptions(voPaths[0], voSupported);
    for (const ValueId& o : voSupported)
        if (std::find(voList.begin(), voList.end(), o) == voList.end())
            voList.push_back(o);
    m_poCapabilitiesIntegrator->AddOptionsCapability(P({u"vdrv-priv-custom-media-type"}), voList,
                                                     false);
    for (const FeatureIdWithContext& o : voPaths)
        m_poCapabilitiesIntegrator->AddOptionsCapability(o, voList, false);
    std::vector<ValueId> voGeneric;
    for (int i = 1; i <= 7; ++i)
        voGeneric.emplace_back(oMediaType, CVString::Format(u"custom%d", i));
    for (std::size_t i = 0; i < 3; ++i)
        m_poCapabilitiesIntegrator->RemoveOptionsCapability(voPaths[i], voGeneric);
}
