// Removing the passcode features from attribute lists and stored states.
#include "complugins/userpreferences/jobpasscodeattributes.h"

#include "complugins/vdevmode/vdevmode.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace JobPasscodeAttributes
{

namespace
{

// Strips passcode features from attribute lists at three levels: a list in memory, an encoded
// persistent state, and a DEVMODE that carries such a state. The recursive Without does the
// filtering by feature number and reports through a flag whether anything went. The list functions
// rest on it, the state function decodes, filters and encodes again, and the DEVMODE function
// hands its entry to the state function. Each layer writes its result back only after a removal,
// so an input without these features keeps its content untouched.
bool IsPasscodeItem(const AttributeBytes& oItem)
{
    const AttributeBytesId& oId = oItem.GetAttributeBytesId();
    // The type test has to come first: only an id of type ABIDE_FEATURE may be cast to
    // AttributeBytesFeatureId, and && skips the cast for the others.
    return oId.GetAttributeBytesIdType() == AttributeBytesId::ABIDE_FEATURE &&
           IsPasscodeFeature(static_cast<const AttributeBytesFeatureId&>(oId).GetFeatureId());
}

/// The list without the passcode features; `fChanged` tells whether any went.
AttributeBytesRawList Without(const AttributeBytesRawList& oList, bool& fChanged)
{
    AttributeBytesRawList oOut;
    const std::unique_ptr<AttributeBytesListIterator> poIterator(oList.GetIterator());
    while (oList.IsValid(*poIterator))
    {
        AttributeBytes oItem = oList.GetNextAttributeBytes(*poIterator);
        if (IsPasscodeItem(oItem))
        {
            // The flag is set but never cleared here, so callers pass it in as false.
            fChanged = true;
            continue;
        }
        if (oItem.GetAttributeBytesValue().IsList())
        {
            const auto& oValue =
                static_cast<const AttributeBytesListValue&>(oItem.GetAttributeBytesValue());
            // The nested list gets a flag of its own, so that an earlier removal in the outer list
            // does not cause this item to be rebuilt.
            bool fInner = false;
            AttributeBytesRawList oInner = Without(oValue.GetListRef(), fInner);
            if (fInner)
            {
                // Starts from a copy of the old value and replaces its list. A nested list that
                // loses all its items stays in place as an empty list.
                AttributeBytesListValue oNew(oValue);
                oNew.SetValue(oInner);
                oItem.SetAttributeBytesValue(oNew);
                fChanged = true;
            }
        }
        oOut.AddAttributeBytes(oItem);
    }
    return oOut;
}

}  // namespace

bool IsPasscodeFeature(std::int32_t iFeature)
{
    // Every feature whose value is a passcode, a PIN or an account secret,
    // whatever its DEVMODE and default-settings policies say. The LAN fax
    // password (1019) is not among them: its feature keeps it enciphered.
    static constexpr std::int32_t s_aiSecrets[] = {
        638,   // job-password
        640,   // save-password
        965,   // vdrv-job-password-backup
        960,   // vdrv-job-password-override, the secure-print PIN
        604,   // vdrv-job-accounting-user-id-passcode
        605,   // vdrv-job-billing-id-passcode
        847,   // job-accounting-user-passcode
        853,   // job-billing-passcode
        1068,  // encrypted-passphrase
        2055,  // vdrv-priv-ui-secure-print-passcode
        2318,  // vdrv-priv-ui-save-passcode
    };
    return std::find(std::begin(s_aiSecrets), std::end(s_aiSecrets), iFeature) !=
           std::end(s_aiSecrets);
}

bool RemoveFrom(AttributeBytesRawList& oList)
{
    bool fChanged = false;
    AttributeBytesRawList oOut = Without(oList, fChanged);
    if (fChanged)
        oList = oOut;
    return fChanged;
}

bool RemoveFrom(AttributeBytesIndexedList& oList)
{
    // The filter works on raw lists, so the indexed list makes a round trip, and is imported back
    // only after a removal.
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    if (!RemoveFrom(oRaw))
        return false;
    oList.ImportFromRawList(oRaw);
    return true;
}

bool IsHeldIn(const AttributeBytesRawList& oList)
{
    // Runs the real removal and drops the result, so the check and the removal cannot disagree on
    // what counts or how deep to look.
    bool fChanged = false;
    Without(oList, fChanged);
    return fChanged;
}

bool RemoveFromPersistentState(ByteBuffer& oState)
{
    if (oState.empty())
        return false;
    try
    {
        const PersistentAttributes oOld(oState, false, nullptr);
        // A copy of the old name spaces, so whatever the loop does not replace is carried over
        // into the new state.
        AttributeBytesNameSpaces oNameSpaces = oOld.GetAttributeBytesNameSpaces();
        bool fChanged = false;
        for (const AttributeBytesNameSpacesId& oId :
             {PersistentAttributes::GetDataModelDocPropNameSpaceId(),
              PersistentAttributes::GetDataModelDevicePropNameSpaceId(),
              PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId()})
        {
            AttributeBytesRawList oList;
            oOld.GetAttributeBytesListForNameSpace(oId, oList);
            if (RemoveFrom(oList))
            {
                oNameSpaces.SetNameSpaceAttributes(oId, oList);
                fChanged = true;
            }
        }
        // Assigned only once the new state is fully encoded; a VelkorException before that leaves
        // the caller's bytes as they were.
        if (fChanged)
            oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
        return fChanged;
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

bool RemoveFromDevmode(VDevmode& oDevmode)
{
    const ByteBuffer* poState =
        oDevmode.GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes);
    if (poState == nullptr)
        return false;
    // Edited as a copy, so the DEVMODE entry changes only through SetAttributeBytes below.
    ByteBuffer oState = *poState;
    if (!RemoveFromPersistentState(oState))
        return false;
    oDevmode.SetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes, oState);
    oDevmode.EncodePropertyBag();
    return true;
}

}  // namespace JobPasscodeAttributes
