#include "datamodel/attributes/supportedfeaturefunctions.h"

#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/attributes/sharedfeatureidsetmap.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/notifications/statusfeaturenotifier.h"
#include "datamodel/settings/settings.h"

#include <algorithm>
#include <limits>

ListOfValuesSettingsReference BuildSupportedFeaturesListForParent(const Settings& oSettings,
                                                                  const SettingIdWithContext& oPath,
                                                                  bool& fFound)
{
    SetOfSharedAttributeValues oValues;
    oSettings.GetSetOfValuesAcrossListItems(oPath, oValues);
    if (oValues.empty())
    {
        fFound = false;
        return ListOfValuesSettingsReference();
    }
    SharedPtr<ListOfValues> poList(new ListOfValues());
    for (const SharedPtr<AttributeValue>& poValue : oValues)
        poList->AppendAttributeValue(*poValue);
    return ListOfValuesSettingsReference(poList, false);
}

bool CollectSupportedFeaturesForParent(const Settings& oSettings, const SettingIdWithContext& oPath,
                                       std::int32_t& iSmallest, std::int32_t& iLargest)
{
    SetOfSharedAttributeValues oValues;
    oSettings.GetSetOfValuesAcrossListItems(oPath, oValues);
    if (oValues.empty())
        return false;
    std::int32_t iLow = std::numeric_limits<std::int32_t>::max();
    std::int32_t iHigh = std::numeric_limits<std::int32_t>::min();
    auto fnTake = [&](std::int32_t iFirst, std::int32_t iSecond)
    {
        iLow = std::min({iLow, iFirst, iSecond});
        iHigh = std::max({iHigh, iFirst, iSecond});
    };
    for (const SharedPtr<AttributeValue>& poValue : oValues)
    {
        switch (poValue->GetAttributeValueType())
        {
            case AVTE_INTEGER:
            {
                const std::int32_t i = static_cast<const IntegerValue&>(*poValue).GetValue();
                fnTake(i, i);
                break;
            }
            case AVTE_RANGEOFINTEGER:
            {
                const auto& o = static_cast<const RangeOfIntegerValue&>(*poValue);
                fnTake(o.GetLowerBound(), o.GetUpperBound());
                break;
            }
            case AVTE_OPTION:
                fnTake(0, static_cast<std::int32_t>(poValue->GetAsCpssString().GetLength()));
                break;
            case AVTE_STRING:
                fnTake(0, static_cast<std::int32_t>(
                              static_cast<const StringValue&>(*poValue).GetValue().GetLength()));
                break;
            case AVTE_BYTES:
                fnTake(0, static_cast<std::int32_t>(
                              static_cast<const BytesValue&>(*poValue).GetValue().size()));
                break;
            default:
                break;
        }
    }
    iSmallest = iLow;
    iLargest = iHigh;
    return true;
}

void NotifySupportedFeaturesByParentList(const SetOfSettingIds& oPaths,
                                         const SupportedFeatureReceiver& fnReceive)
{
    SharedFeatureIdSetMap oGroups(CVString(u"SupportedFeaturesByParentList"));
    oPaths.ForEach(StatusFeatureNotifier(oGroups));
    oGroups.ForEachFeatureIdSet(
        [&fnReceive](const SettingIdWithContext& oParent, const SharedFeatureIdSet& oFeatures)
        {
            std::vector<FeatureId> voFeatures;
            oFeatures.GetVectorOfFeatures(voFeatures);
            for (const FeatureId& oFeature : voFeatures)
                fnReceive(oParent, oFeature);
        });
}
