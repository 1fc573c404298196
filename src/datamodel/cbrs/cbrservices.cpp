/*
 * Parses a restrictions document into a fresh settings store, swaps it in on success, rebuilds the
 * instance list with its message index and has the instances add their constraint definitions.
 * While the document is read the service observes the upgrade services, and ProcessNotification
 * records the creation time behind the clock delta. In the other direction, fired requests reach
 * GenerateMessage, which gathers their instances, lets the index add those that restrict alike and
 * writes values, times and applications as text. The UI report runs the same writer over groups of
 * instances. The order is fixed: the list is built from the swapped-in store, the definitions from
 * the list.
 */
#include "datamodel/cbrs/cbrservices.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/driverversionattributes.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributefilter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/vpifparseexception.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/vdatetime.h"

#include <cstdlib>
#include <iostream>
#include <set>

namespace
{

using namespace DataModelIds;

constexpr auto kFeatCbrs = FEAT_CONTEXT_BASED_RESTRICTIONS;
constexpr auto kFeatWebLink = FEAT_WEB_LINK_USER_RESTRICTIONS;
constexpr auto kValPublic = VAL_SAVE_CONTEXT_PUBLIC;
constexpr auto kValPrivate = VAL_SAVE_CONTEXT_PRIVATE;
constexpr unsigned int kTextValuesLeadIn = 2959;
constexpr unsigned int kTextPublic = 4173;
constexpr unsigned int kTextPrivate = 564;
constexpr unsigned int kTextApplications = 2842;
constexpr unsigned int kTextAllBut = 1721;

// Joins texts with ", ".
void Append(CVString& s, const CVString& sItem)
{
    // The separator goes in front of an item when something is already written, so "A" then "B"
    // gives "A, B" with nothing trailing.
    if (!s.IsEmpty())
        s += u", ";
    s += sItem;
}

// Gives null for a null request, for one of another message type and for one that is not a
// CbrInstance, so a caller can pass a mixed batch and skip the nulls.
const CbrInstance* AsInstance(const SharedPtr<IConstraintMsgRequest>& po)
{
    if (po.Get() == nullptr ||
        po->GetConstraintMsgTypeEnum() != IConstraintMsgGenerator::CMT_CBR_MESSAGE)
        return nullptr;
    return dynamic_cast<const CbrInstance*>(po.Get());
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list.
// CreateCbrSpecificSettings takes the addresses of the change manager and reads the policies,
// filter creator and upgrade services, so m_poSettings must stay declared after all of them.
CbrServices::CbrServices(CbrDataSource& oSource, IConstraintsIntegratorMkII& oIntegrator,
                         EventObserverManager& oEvents, IAttributeFilterCreator& oFilterCreator,
                         const FeaturePolicies& oPolicies, FeatureServices& oObservers,
                         TranslatorUpgradeServices& oUpgradeServices, ProductStringLoader& oStrings)
    : IConstraintMsgGenerator(CMT_CBR_MESSAGE),
      m_oSource(oSource),
      m_oIntegrator(oIntegrator),
      m_oEvents(oEvents),
      m_oFilterCreator(oFilterCreator),
      m_oObservers(oObservers),
      m_oPolicies(oPolicies),
      m_oUpgradeServices(oUpgradeServices),
      m_oStrings(oStrings),
      m_oFeatureChanges(CVString(u"CbrFeatureChangeObserverManager"), true),
      m_poSettings(CreateCbrSpecificSettings())
{
    // An empty list with its index exists before the first import, so the methods that dereference
    // m_poList or m_poMessageIndex need no null check.
    SetList(std::make_shared<CbrList>());
}

CbrServices::~CbrServices() = default;

std::unique_ptr<Settings> CbrServices::CreateCbrSpecificSettings()
{
    // Each store gets the address of the same m_oFeatureChanges, so replacing the store at an
    // import leaves that manager and its observers in place.
    return std::make_unique<Settings>(SettingsContext(
        SETTINGS_CBRS, &m_oFeatureChanges, &m_oEvents, &m_oFilterCreator, nullptr, nullptr,
        &m_oPolicies, &m_oUpgradeServices, true, IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE));
}

// The translator works on the store it is given. The import hands it the fresh one, which is why a
// document that fails halfway leaves m_poSettings untouched.
std::unique_ptr<CbrTranslator> CbrServices::CreateCbrTranslator(Settings& oSettings)
{
    return std::make_unique<CbrTranslator>(
        oSettings,
        m_oFilterCreator.CreateAttributeFilter(FPE_CBR_FEATURES, IOECONTEXT_EXCLUSIVE,
                                               IOEFE_INCLUSIVE),
        &m_oFilterCreator, m_oPolicies, &m_oUpgradeServices);
}

CbrConstraintServices& CbrServices::GetCbrConstraintServices()
{
    // Registration sits in the creation branch, so the engine is given this generator once,
    // however often the method is called.
    if (m_poConstraintServices == nullptr)
    {
        m_poConstraintServices = std::make_unique<CbrConstraintServices>(m_oIntegrator);
        m_oIntegrator.RegisterConstraintMsgGenerator(
            SharedPtr<IConstraintMsgGenerator>(this, false));
    }
    return *m_poConstraintServices;
}

// Works on the magnitude and puts the sign back, so both directions round alike. 3590 is 0 hours
// and 3590 seconds, 10 short of the next hour, and becomes 3600; -7205 is 2 hours and 5 seconds
// and becomes -7200. The bound is strict: a rest of 209 snaps, while 210 (or 3390, which is 210
// short) returns the delta unchanged.
std::int32_t CbrServices::GetRoundedDeviceTimeDelta(const std::int32_t& iDelta)
{
    // In 64 bits: the magnitude of the least 32-bit number does not fit 32.
    const std::int64_t iValue = iDelta;
    const std::int64_t iAbs = iValue < 0 ? -iValue : iValue;
    const std::int64_t iHours = iAbs / 3600;
    const std::int64_t iRest = iAbs - 3600 * iHours;
    const std::int64_t iSign = iValue < 0 ? -1 : 1;
    if (iRest == 0)
        return iDelta;
    // Just past a whole hour the rest is dropped, which moves the delta towards zero: 209 gives 0.
    if (iRest < 210)
        return static_cast<std::int32_t>(iSign * 3600 * iHours);
    if (3600 - iRest < 210)
    {
        const std::int64_t iRounded = iSign * 3600 * (iHours + 1);
        // The next whole hour beyond the 32-bit range keeps the delta.
        if (iRounded > INT32_MAX || iRounded < INT32_MIN)
            return iDelta;
        return static_cast<std::int32_t>(iRounded);
    }
    return iDelta;
}

void CbrServices::ImportCbrXmlData(const ByteBuffer& oDocument)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_CBR_XML_DATA, u"CbrServices::ImportCbrXmlData");
    // Parsing goes into a separate store, so the restrictions in force stay intact until the whole
    // document has been read.
    std::unique_ptr<Settings> poFresh = CreateCbrSpecificSettings();
    // Reset for each document; otherwise an undated one would be matched with the creation time of
    // the document before it.
    m_fDeviceTimeKnown = false;
    const FeatureIdWithContext oCbrs{FeatureId(kFeatCbrs)};
    const SettingsInstanceId oInstance(SETTINGS_CBRS);
    // Must precede the import: the creation time arrives through ProcessNotification while the
    // translator runs. Each way out of the try block, normal or by exception, has its own matching
    // unregistration with the same arguments.
    m_oUpgradeServices.RegisterUpgradeObserver(*this, oInstance, oCbrs,
                                               OBSERVER_PRIORITY_FEATURE_DEFAULT);
    try
    {
        CreateCbrTranslator(*poFresh)->ImportFromBuffer(
            oDocument, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    }
    catch (const VpifParseException& o)
    {
        m_oUpgradeServices.UnregisterUpgradeObserver(*this, oInstance, oCbrs,
                                                     OBSERVER_PRIORITY_FEATURE_DEFAULT);
        std::clog << "CbrServices: the restrictions document does not parse (code "
                  << static_cast<int>(o.GetCode()) << ", " << o.GetCodeString().ToUtf8()
                  << "); the restrictions in force stay" << std::endl;
        return;
    }
    catch (...)
    {
        // Failures other than a parse error are passed on to the caller, but the observer is
        // withdrawn first, so that later upgrades of other documents do not reach this service.
        m_oUpgradeServices.UnregisterUpgradeObserver(*this, oInstance, oCbrs,
                                                     OBSERVER_PRIORITY_FEATURE_DEFAULT);
        throw;
    }
    m_oUpgradeServices.UnregisterUpgradeObserver(*this, oInstance, oCbrs,
                                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // From here on the new document is in force. poFresh now holds the former store and keeps it
    // alive until the method returns, past the point where the former list is replaced.
    m_poSettings.swap(poFresh);

    CVString sLink;
    // A link counts when the setting is specified and not empty. SetWebLink is called in either
    // case, so a document without a link also clears the flag that an earlier one set.
    const bool fLink = m_poSettings->GetStringValue(FeatureIdWithContext(FeatureId(kFeatWebLink)),
                                                    sLink) == SETTING_SPECIFIED &&
                       !sLink.IsEmpty();
    m_oSource.SetWebLink(sLink, fLink);
    // This comes before SetList, so at this moment GetCbrList still returns the list of the
    // previous import, while the store and the web link are already new.
    m_oFeatureChanges.NotifyObservers();

    // The clocks are read at each import: a long-lived data model matches
    // windows against the present moment, and an undated document is taken
    // to be on the local clock.
    const std::int32_t iDelta =
        m_fDeviceTimeKnown
            ? GetRoundedDeviceTimeDelta(m_oDeviceTime.GetDeltaInSecondsBetweenTwoClocks(UtcTime()))
            : 0;
    const ValueId oApplication = m_oSource.GetCallingApplication();
    const std::tm tmLocal = VDateTime::GetTickCount();
    SetList(CbrList::Build(*m_poSettings, FeatureIdWithContext(), iDelta, oApplication, tmLocal));

    // An initialised engine takes no definitions, so the method stops here with the store, list
    // and index already new and m_vpoDefinitions unchanged. Requests that fire later then belong
    // to instances of the import that made those definitions.
    auto* poEngine = dynamic_cast<ConstraintEngineMkII*>(&m_oIntegrator);
    if (poEngine != nullptr && poEngine->IsInitialized())
    {
        std::clog << "CbrServices: the constraint engine is initialised; it keeps the "
                  << m_vpoDefinitions.size()
                  << " restriction definitions it has and takes no new ones" << std::endl;
        return;
    }
    if (poEngine != nullptr)
        for (const SharedPtr<ConstraintMkIIDefinition>& po : m_vpoDefinitions)
            poEngine->RemoveConstraintDefinition(po);
    m_vpoDefinitions.clear();
    CbrConstraintServices& oServices = GetCbrConstraintServices();
    // Throws away whatever was collected since the last batch, so that the vector taken after the
    // loop holds the definitions of this import alone.
    oServices.TakeAddedDefinitions();
    for (std::uint32_t i = 0; i < m_poList->GetSize(); ++i)
    {
        const SharedPtr<CbrInstance>& po = m_poList->GetCbrInstance(i);
        // The shared pointer is passed along with the call so that the definitions can own a share
        // of the instance, and the instance outlives the list if that is replaced first.
        po->AddConstraints(po, oServices, m_oObservers);
    }
    m_vpoDefinitions = oServices.TakeAddedDefinitions();
}

// Takes single notifications and bundles alike and looks for a change of the CBR feature itself.
// If several match, the last creation time wins. Nothing but the two device time members is
// changed here; the import reads them after the parse.
void CbrServices::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    const auto Handle = [this](const INotification& o)
    {
        const auto* po = dynamic_cast<const FeatureChangeNotification*>(&o);
        if (po == nullptr)
            return;
        const SettingIdWithContext& oPath = po->GetSettingIdWithContext();
        // The path must be exactly the feature, with no deeper context. The kind is tested before
        // the feature enum is read, so the enum is asked for on feature settings alone.
        if (oPath.GetNumberOfElements() != 1 ||
            oPath.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE ||
            oPath.GetSetting().GetFeatureEnum() != kFeatCbrs)
            return;
        SharedPtr<DriverVersionAttributes> poVersion =
            m_oUpgradeServices.GetImportedDriverVersionAttributes();
        if (poVersion.Get() == nullptr)
            return;
        bool fExists = false;
        const UtcTime oCreated = poVersion->GetDateTimeAtCreation(fExists);
        // A document without a creation time leaves the flag as the import reset it, and the
        // import then uses a delta of 0.
        if (fExists)
        {
            m_fDeviceTimeKnown = true;
            m_oDeviceTime = oCreated;
        }
    };
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        NotificationBundleIterator it = poBundle->GetIterator();
        while (it.MoreNotifications())
            Handle(it.GetNext());
        return;
    }
    Handle(oNotification);
}

// Equality is identity: two generators of the same type are still different unless they are one
// object.
bool CbrServices::IsEqual(const IConstraintMsgGenerator& oOther) const
{
    return GetConstraintMsgTypeEnum() == oOther.GetConstraintMsgTypeEnum() && this == &oOther;
}

// Orders by message type first, then by address, which agrees with IsEqual: neither of two
// generators is less exactly when they are the same object. std::less is used because the built-in
// comparison gives no guaranteed order for pointers to unrelated objects.
bool CbrServices::LessThan(const IConstraintMsgGenerator& oOther) const
{
    if (GetConstraintMsgTypeEnum() != oOther.GetConstraintMsgTypeEnum())
        return GetConstraintMsgTypeEnum() < oOther.GetConstraintMsgTypeEnum();
    return std::less<const IConstraintMsgGenerator*>()(this, &oOther);
}

CVString CbrServices::FeatureName(const FeatureId& oFeature) const
{
    return m_oStrings.GetStringForFeature(oFeature.GetFeatureEnum());
}

// The list and its index are replaced together, since an index over a former list would add
// instances that are no longer current. The index keeps a callback that captures this, so it must
// not outlive the service.
void CbrServices::SetList(std::shared_ptr<CbrList> poList)
{
    m_poList = std::move(poList);
    m_poMessageIndex = std::make_unique<CbrMessageIndex>(
        m_poList, [this](const FeatureId& oFeature) { return FeatureName(oFeature); });
}

// Collects the CBR instances among the requests, widens the group through the index and writes it
// in message form. Requests of other kinds are passed over, and if none is left the text is empty.
CVString CbrServices::GenerateMessage(
    const std::vector<SharedPtr<IConstraintMsgRequest>>& vpoRequests)
{
    CbrList oList;
    for (const SharedPtr<IConstraintMsgRequest>& po : vpoRequests)
        if (const CbrInstance* poInstance = AsInstance(po))
            oList.Add(*poInstance);
    if (oList.IsEmpty())
        return CVString();
    // Index 0 is valid because of the empty check above.
    const FeatureId oFirst = oList.GetCbrInstance(0)->GetFirstRestrictedFeature();
    // Instances of the current list that restrict the same feature in the
    // same way in another context join the message.
    m_poMessageIndex->AddInstancesRestrictingAlike(oList);
    return GetCbrDescriptionForSingleFeature(oFirst, oList, true);
}

// Groups the list by the feature's display name rather than its id, so two features shown under
// one name share a row. Rows follow the first appearance in the list. A group without any
// restricted value still gets its row, with an empty description.
void CbrServices::GetCbrReportForUi(std::vector<std::pair<CVString, CVString>>& voReport) const
{
    voReport.clear();
    voReport.reserve(m_poList->GetSize());
    std::vector<std::pair<FeatureId, CbrList>> voGroups;
    for (std::uint32_t i = 0; i < m_poList->GetSize(); ++i)
    {
        const SharedPtr<CbrInstance>& po = m_poList->GetCbrInstance(i);
        const CVString sName = FeatureName(po->GetFirstRestrictedFeature());
        auto it =
            std::find_if(voGroups.begin(), voGroups.end(),
                         [&](const auto& oGroup) { return FeatureName(oGroup.first) == sName; });
        if (it == voGroups.end())
        {
            voGroups.emplace_back(po->GetFirstRestrictedFeature(), CbrList());
            // Appending may reallocate the vector and invalidate iterators, so the position is
            // taken anew.
            it = voGroups.end() - 1;
        }
        it->second.AddShared(po);
    }
    for (const auto& oGroup : voGroups)
        voReport.emplace_back(FeatureName(oGroup.first), GetCbrDescriptionForSingleFeature(
                                                             oGroup.first, oGroup.second, false));
}

CVString CbrServices::GetRestrictedValuesDescription(const CbrList& oList) const
{
    // The set merges values that several instances share and fixes their order: the text follows
    // the order of ValueId, not that of the document.
    std::set<ValueId> oValues;
    for (std::uint32_t i = 0; i < oList.GetSize(); ++i)
        for (const auto& po : oList.GetCbrInstance(i)->GetRestrictions())
            if (po->IsRestricted())
                oValues.insert(po->GetValues().begin(), po->GetValues().end());
    oValues.erase(ValueId(VAL_UNSPECIFIED));
    CVString sJoined;
    std::vector<CVString> vsWritten;
    for (const ValueId& o : oValues)
    {
        CVString sText;
        // These two values have message texts of their own, which take the place of their ordinary
        // value names.
        if (o == ValueId(kValPublic))
            sText = m_oStrings.LoadStringW(kTextPublic);
        else if (o == ValueId(kValPrivate))
            sText = m_oStrings.LoadStringW(kTextPrivate);
        else
            sText = m_oStrings.GetStringForValue(o.GetValueEnum());
        // Different values can carry the same name, and the set cannot see that. Two values both
        // called "Same" are written once.
        if (std::find(vsWritten.begin(), vsWritten.end(), sText) != vsWritten.end())
            continue;
        vsWritten.push_back(sText);
        Append(sJoined, sText);
    }
    // No text at all, not even the lead-in. GetCbrDescriptionForSingleFeature relies on this to
    // drop the whole description.
    if (vsWritten.empty())
        return CVString();
    return m_oStrings.LoadStringW(kTextValuesLeadIn) + u" " + sJoined;
}

CVString CbrServices::GetDateTimeContextDescription(const CbrList& oList) const
{
    // Joins the windows of the instances that have any. An instance without a time restriction
    // contributes nothing and does not widen the result.
    CbrTimeRestriction oUnion;
    for (std::uint32_t i = 0; i < oList.GetSize(); ++i)
    {
        const CbrContext& oContext = oList.GetCbrInstance(i)->GetContext();
        if (oContext.IsTimeRestricted() && oContext.GetJobCreationTimes() != nullptr)
            oUnion += *oContext.GetJobCreationTimes();
    }
    return oUnion.GetDescription(m_oStrings);
}

CVString CbrServices::GetApplicationContextDescription(const CbrList& oList) const
{
    std::set<ValueId> oApplications;
    std::set<ValueId> oAllBut;
    for (std::uint32_t i = 0; i < oList.GetSize(); ++i)
    {
        const CbrContext& oContext = oList.GetCbrInstance(i)->GetContext();
        oApplications.insert(oContext.GetApplications().begin(), oContext.GetApplications().end());
        oAllBut.insert(oContext.GetAllButApplications().begin(),
                       oContext.GetAllButApplications().end());
    }
    oApplications.erase(ValueId(VAL_UNSPECIFIED));
    oAllBut.erase(ValueId(VAL_UNSPECIFIED));
    const auto Keywords = [](unsigned int uiLeadIn, const std::set<ValueId>& oSet,
                             const ProductStringLoader& oStrings)
    {
        CVString sJoined;
        for (const ValueId& o : oSet)
            Append(sJoined, o.GetValueName());
        return oStrings.LoadStringW(uiLeadIn) + u" " + sJoined;
    };
    // Without all-but lists the named applications are written as they are. Otherwise the named
    // ones are taken out of the all-but set: all-but A and B together with a named B leaves "all
    // but A". If nothing remains, the text is empty.
    if (oAllBut.empty())
        return oApplications.empty() ? CVString()
                                     : Keywords(kTextApplications, oApplications, m_oStrings);
    for (const ValueId& o : oApplications)
        oAllBut.erase(o);
    return oAllBut.empty() ? CVString() : Keywords(kTextAllBut, oAllBut, m_oStrings);
}

CVString CbrServices::GetCbrDescriptionForSingleFeature(const FeatureId&, const CbrList& oList,
                                                        bool fForMessage) const
{
    const CVString sValues = GetRestrictedValuesDescription(oList);
    if (sValues.IsEmpty())
        return CVString();
    // The report shows times and applications whenever there is text for them. A message shows
    // each part only if some instance that is in force has that part matching now, so the loop
    // below runs for messages alone.
    bool fShowTimes = !fForMessage;
    bool fShowApplications = !fForMessage;
    for (std::uint32_t i = 0; i < oList.GetSize() && fForMessage; ++i)
    {
        const CbrInstance& o = *oList.GetCbrInstance(i);
        // An instance that is not in force does not count, even if one of its conditions happens
        // to match.
        if (!o.IsInForce())
            continue;
        fShowTimes = fShowTimes || o.GetContext().IsTimeInForce();
        fShowApplications = fShowApplications || o.GetContext().IsApplicationMatched();
    }
    // Both texts cover the whole list; the flags decide whether a text is shown, not which
    // instances enter it.
    const CVString sTimes = GetDateTimeContextDescription(oList);
    const CVString sApplications = GetApplicationContextDescription(oList);
    CVString sText = sValues;
    const bool fTimesWritten = fShowTimes && !sTimes.IsEmpty();
    if (fTimesWritten)
        sText += u"\r\n" + sTimes;
    // The report parts times from applications with an extra carriage return. If no times were
    // written, the applications follow the values with the plain line break, as in a message.
    if (fShowApplications && !sApplications.IsEmpty())
        sText += ((!fForMessage && fTimesWritten) ? u"\r\r\n" : u"\r\n") + sApplications;
    return sText;
}
