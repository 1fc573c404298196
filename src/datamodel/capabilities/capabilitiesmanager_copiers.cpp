// CapabilitiesManager: copiers.
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/capabilitiesmanager_internal.h"
#include "datamodel/capabilities/istatusfeaturemanager.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributefilter.h"

#include <algorithm>

using namespace capabilitiesmanager_internal;

// ---------------------------------------------------------------------------
// Copiers.

void CapabilitiesManager::CopyListOfAttributesCapabilities(const SettingIdWithContext& oFrom,
                                                           const SettingIdWithContext& oTo)
{
    // One status path on either side is enough to stop the copy, before the store is fetched.
    if (IsStatus(oFrom) || IsStatus(oTo))
        return;
    // Both ends must be collections. A mixed pair, such as a collection and an option feature,
    // leaves the store untouched.
    if (oFrom.GetSetting().GetSyntax() != AVTE_LISTOFATTRIBUTES ||
        oTo.GetSetting().GetSyntax() != AVTE_LISTOFATTRIBUTES)
        return;
    Settings& oStore = GetCapabilitiesStore();
    // The supported list has a capability id of its own, built here for each side. The two
    // temporary ids live until the end of this statement, so dereferencing them in the call is
    // valid.
    oStore.CopyValue(
        *MakeListOfFeaturesCapabilityId(oFrom, DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
        *MakeListOfFeaturesCapabilityId(oTo, DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
    // This second copy names no capability type: it takes the value stored at the collection's own
    // path.
    oStore.CopyValue(oFrom, oTo);
    // Cleared after both copies, so that answers kept for the target are worked out again from its
    // new contents.
    ClearIsSupportedCache();
}

namespace
{
// Copies one capability between two features, using the same eType on both sides so that a range
// cannot land in an option list. It makes no status test of its own; callers must do that first.
void CopyOneCapability(Settings& oStore, const SettingIdWithContext& oFrom,
                       const SettingIdWithContext& oTo, CapabilityTypeEnum eType)
{
    oStore.CopyValue(CapabilityIdWithContext(FeatureIdWithContext(oFrom), eType),
                     CapabilityIdWithContext(FeatureIdWithContext(oTo), eType));
}
}  // namespace

// The paths are used as given, without the edit-path translation that the adders apply. Since
// AddResolutionsCapability writes the same capability type, this copy covers resolution lists too.
void CapabilitiesManager::CopyOptionCapabilities(const SettingIdWithContext& oFrom,
                                                 const SettingIdWithContext& oTo)
{
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo,
                          DataModelIds::CAPTYPE_SUPPORTED_VALUES);
}

void CapabilitiesManager::CopyRangeOfIntegerCapabilities(const SettingIdWithContext& oFrom,
                                                         const SettingIdWithContext& oTo)
{
    // The store is fetched only after both status tests pass.
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo, DataModelIds::CAPTYPE_INT_RANGE);
}

// Minimum and maximum travel as one capability value, so the target cannot end up with a bound
// from each side.
void CapabilitiesManager::CopyRangeOfDimensionCapabilities(const SettingIdWithContext& oFrom,
                                                           const SettingIdWithContext& oTo)
{
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo,
                          DataModelIds::CAPTYPE_DIMENSION_RANGE);
}

void CapabilitiesManager::CopySupportedCharactersCapabilities(const SettingIdWithContext& oFrom,
                                                              const SettingIdWithContext& oTo)
{
    // The syntax of the two features is not compared here, unlike in the collection copy; the
    // caller picks a matching pair.
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo,
                          DataModelIds::CAPTYPE_SUPPORTED_CHARS);
}

void CapabilitiesManager::CopyIsSupportedCapabilities(const SettingIdWithContext& oFrom,
                                                      const SettingIdWithContext& oTo)
{
    // This copies the stored flag alone; the supported list of the parent collection, a separate
    // capability, is not touched.
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo, DataModelIds::CAPTYPE_IS_SUPPORTED);
}
