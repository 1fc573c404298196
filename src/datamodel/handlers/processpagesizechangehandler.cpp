/*
 * Works out a change on either side of a media collection, dimensions or page-size option, into
 * the other side. A notification is first reduced to a set of changed paths, and each collection
 * in it is then served in one turn. Serving gathers candidate page sizes, narrows them to one and
 * writes option and dimensions together in a mass set; with nothing to go by, the stale side is
 * withdrawn instead. IntegrateSourceData and UpdateCurrentSettings hand over the interfaces this
 * works on, and both must have run before a change can be served.
 */
#include "datamodel/handlers/processpagesizechangehandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/capabilitiesnode.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"

#include <algorithm>
#include <vector>

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

bool IsOffered(const std::vector<ValueId>& voOffered, const ValueId& oValue)
{
    return std::find(voOffered.begin(), voOffered.end(), oValue) != voOffered.end();
}

}  // namespace

// A null pointer is accepted here; ProcessNotification then returns without serving anything.
ProcessPageSizeChangeHandler::ProcessPageSizeChangeHandler(ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

// ProcessPageSizeChange reads and extends the job's offered sizes through this integrator, so this
// call has to come before the first served change, and the interfaces must outlive the handler's
// use of them.
void ProcessPageSizeChangeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void ProcessPageSizeChangeHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The dimensions are registered under their own paths beside their collection, so a write to
    // one length alone is noticed too.
    for (const FeatureIdWithContext& o : {Anywhere({u"media-col", u"media-size"}),
                                          Anywhere({u"media-col", u"media-size", u"x-dimension"}),
                                          Anywhere({u"media-col", u"media-size", u"y-dimension"}),
                                          Anywhere({u"media-col", u"vdrv-media-size-option"})})
        RegisterValueChanges(oInterfaces, *this, DataModelIds::SETTINGS_CURRENT, o,
                             OBSERVER_PRIORITY_FEATURE_SYNC);
}

void ProcessPageSizeChangeHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void ProcessPageSizeChangeHandler::ProcessNotification(const INotification& oNotification,
                                                       std::uint32_t /*uiPriority*/)
{
    // Before the current settings were handed over there is nothing to set.
    if (m_poFeatureServices == nullptr || m_poApplicationFeatureServices == nullptr)
        return;
    // The set removes duplicates: changes of x-dimension and y-dimension below one media-size both
    // insert that media-size, and the collection is served once.
    PathSet oChanged;
    ForEachFeatureChange(
        oNotification,
        [&oChanged](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            if (!PassesEffectiveCollectionFilter(oPath))
                return;
            // A changed dimension is a change of its media-size collection.
            if (LeafIsOneOf(oPath, {u"x-dimension", u"y-dimension"}))
                oChanged.insert(ContextOf(oPath));
            else
                oChanged.insert(oPath);
        });

    // Each turn takes one collection: its size and its option leave the set,
    // and so does the path taken, whatever its last feature.
    while (!oChanged.empty())
    {
        const FeatureIdWithContext oFirst = *oChanged.begin();
        const FeatureIdWithContext oSize = WithLeaf(oFirst, u"media-size");
        const FeatureIdWithContext oOption = WithLeaf(oFirst, u"vdrv-media-size-option");
        // When size and option of one collection changed together, the size is passed on as the
        // change, and the option's own entry is dropped below without a turn of its own.
        if (oChanged.contains(oSize))
            ProcessPageSizeChange(oSize, oSize, oOption);
        else if (oChanged.contains(oOption))
            ProcessPageSizeChange(oOption, oSize, oOption);
        oChanged.erase(oSize);
        oChanged.erase(oOption);
        // This makes the loop end: a path that is neither a size nor an option would otherwise
        // stay in the set and be taken again and again.
        oChanged.erase(oFirst);
    }
}

// Ends in one of three ways: mixed sizes withdraw the dimensions, a change with nothing to go by
// withdraws what is left, and otherwise one page size is written to both sides. For example, A4
// chosen as the option is the single candidate and gives 210 x 297 mm.
void ProcessPageSizeChangeHandler::ProcessPageSizeChange(const FeatureIdWithContext& oChanged,
                                                         const FeatureIdWithContext& oSizePath,
                                                         const FeatureIdWithContext& oOptionPath)
{
    FeatureServices& oServices = *m_poFeatureServices;
    ApplicationFeatureServicesBase& oApp = *m_poApplicationFeatureServices;
    const FeatureIdWithContext oWidthPath = Below(oSizePath, {u"x-dimension"});
    const FeatureIdWithContext oLengthPath = Below(oSizePath, {u"y-dimension"});
    std::unique_ptr<OptionFeatureRef> poOption = oServices.GetOptionFeature(oOptionPath);

    ValueId oValue(DataModelIds::VAL_UNSPECIFIED);
    const bool fOwnValue = poOption->GetValue(oValue, kAccept);
    Dimension oWidth;
    Dimension oLength;
    // The collection and both of its lengths must be specified; a width without a length counts as
    // no dimensions at all.
    bool fDimensions = IsSpecified(oServices, oSizePath) && IsSpecified(oServices, oWidthPath) &&
                       IsSpecified(oServices, oLengthPath);
    if (fDimensions)
    {
        oServices.GetDimensionFeature(oWidthPath)->GetValue(oWidth, kAccept);
        oServices.GetDimensionFeature(oLengthPath)->GetValue(oLength, kAccept);
    }

    std::vector<PageSize> voCandidates;
    bool fProceed = true;
    bool fSizeDecides = !oChanged.IsEqual(oOptionPath);
    // The dimensions normally decide when they changed, but an option holding the custom size
    // value is asked first even then. The decision returns to the dimensions if the application
    // services do not know the value.
    if (oChanged.IsEqual(oOptionPath) || oValue == ValueId(PageSizeDictionary::s_eCustomSizeValue))
    {
        fSizeDecides = false;
        if (!fOwnValue)
            fProceed = false;
        else if (oValue == ValueId(VAL_MIXED_SIZES))
        {
            // Mixed sizes have no single width and length, so the option stays and the dimensions
            // go.
            if (fDimensions)
                SetSpecified(oServices, oSizePath, false);
            return;
        }
        else if (oApp.Exists(oValue))
            voCandidates.push_back(oApp.GetPageSize(oValue));
        else
            fSizeDecides = true;
    }
    if (fSizeDecides)
    {
        if (fDimensions)
            voCandidates = oApp.GetPageSizes(oWidth, oLength, true, true);
        else
            fProceed = false;
    }

    // Reached when the option gave no value or when dimensions were needed and were not complete.
    // A required option falls back to mixed sizes, another one becomes not specified, and one
    // already at mixed sizes is left alone.
    if (!fProceed)
    {
        if (fOwnValue && oValue != ValueId(VAL_MIXED_SIZES))
        {
            std::unique_ptr<CapabilitiesNode> poNode = poOption->GetCapabilities();
            if (poNode != nullptr && poNode->IsRequired())
                SetOption(oServices, oOptionPath, ValueId(VAL_MIXED_SIZES));
            else
                SetSpecified(oServices, oOptionPath, false);
        }
        // Dimensions can still be present here only if the option gave no value, so they belong to
        // a size that is no longer chosen.
        if (fDimensions)
            SetSpecified(oServices, oSizePath, false);
        return;
    }

    // Narrowing: the present option, then exact dimensions, then the best
    // match for the collection's media type.
    if (voCandidates.size() > 1 && fOwnValue)
    {
        // Several page sizes may share the same dimensions; keeping the present option avoids a
        // switch to another name for the same paper.
        const auto it =
            std::find_if(voCandidates.begin(), voCandidates.end(),
                         [&oValue](const PageSize& o) { return o.GetValueId() == oValue; });
        if (it != voCandidates.end())
            voCandidates = {*it};
    }
    if (voCandidates.size() > 1 && fDimensions)
    {
        std::vector<PageSize> voExact;
        for (const PageSize& o : voCandidates)
            if (o.GetWidth() == oWidth && o.GetLength() == oLength)
                voExact.push_back(o);
        // Without an exact match the whole list is kept, so the best match below still has a pool
        // to choose from.
        if (!voExact.empty())
            voCandidates = voExact;
    }
    if (voCandidates.size() > 1)
    {
        // An option inside media-col has the media type as its sibling; for an option in another
        // collection the type is looked up in the media-col below that collection. More than one
        // candidate can only come from the dimensions, so width and length are filled in here.
        const FeatureIdWithContext oContext = ContextOf(oOptionPath);
        const FeatureIdWithContext oTypePath = LeafIs(oContext, u"media-col")
                                                   ? Below(oContext, {u"media-type"})
                                                   : Below(oContext, {u"media-col", u"media-type"});
        const ValueId oType = OptionValue(oServices, oTypePath);
        std::vector<PageSize> voPool = voCandidates;
        voCandidates = {oApp.GetBestMatchPageSize(oWidth, oLength, oType, false, &voPool)};
    }
    // Dimensions that yield no page size leave option and dimensions as they are.
    if (voCandidates.empty())
        return;

    const PageSize oChosen = voCandidates.front();
    // The mass set keeps observers from seeing the new option beside the old dimensions.
    MassSetScope oMassSet(oServices);
    SetOption(oServices, oOptionPath, oChosen.GetValueId());
    // The list consulted and extended is the job's, even when the change was made in another media
    // collection.
    const FeatureIdWithContext oOffered = AtJob({u"media-col", u"vdrv-media-size-option"});
    std::vector<ValueId> voOffered;
    m_poCapabilitiesIntegrator->GetOptions(oOffered, voOffered);
    if (!IsOffered(voOffered, oChosen.GetValueId()))
    {
        PageSizeDictionary& oDictionary = *oChosen.GetDictionaryPtr();
        if (oChosen.GetType() == DataModelIds::PST_VELKOR_STANDARD ||
            oChosen.GetType() == DataModelIds::PST_VELKOR_ENVELOPE)
        {
            // The entry returned by the type change is the one that receives the form number,
            // which is generated from the size's display string.
            const PageSizeDictionaryEntry& oEntry =
                oDictionary.SetPageSizeType(*oChosen.GetEntryPtr(), DataModelIds::PST_TRANSIENT);
            oDictionary.SetMsId(oEntry,
                                PageSizeDictionary::GetCustomSizeMsId(oChosen.GetDisplayString()));
        }
        // The type is asked again after the conversion above, so a size that has just become
        // transient is offered as well as one that already was. The list is handed back whole:
        // with letter and A4 offered, legal makes it letter, A4, legal.
        if (oChosen.GetType() == DataModelIds::PST_TRANSIENT)
        {
            voOffered.push_back(oChosen.GetValueId());
            m_poCapabilitiesIntegrator->AddOptionsCapability(oOffered, voOffered, false);
        }
    }
    // An earlier change to mixed sizes may have left the collection not specified, so it is
    // specified again along with its lengths.
    SetSpecified(oServices, oSizePath, true);
    SetDimension(oServices, oWidthPath, oChosen.GetWidth());
    SetDimension(oServices, oLengthPath, oChosen.GetLength());
    oMassSet.End();
}
