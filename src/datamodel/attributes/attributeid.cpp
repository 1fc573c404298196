/*
 * Names an id's kind for debug output and turns a list-item id plus a caller's item into an id of
 * that item's index. Both depend only on the stored kind, and whatever is not resolved is cloned.
 */
#include "datamodel/attributes/attributeid.h"

#include "datamodel/attributes/listofvaluesitemid.h"

CVString AttributeId::GetDumpDisplayString(bool /*fVerbose*/) const
{
    return GetTypeDebugDisplayString();
}

CVString AttributeId::GetDebugDisplayString(AttributeIdEnum eKind)
{
    switch (eKind)
    {
        case ATTRIBUTE_ID_FEATURE:
            return CVString(u"Feature");
        case ATTRIBUTE_ID_CAPABILITY:
            return CVString(u"Capability");
        case ATTRIBUTE_ID_LIST_ITEM:
            return CVString(u"ItemId");
        case ATTRIBUTE_ID_VALUE:
            return CVString(u"ValueId");
    }
    // Reached by numbers cast to the enum, such as 0 or 5.
    return CVString(u"UNKNOWN!");
}

std::unique_ptr<AttributeId> AttributeId::ResolveToSpecificAttributeId(
    SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem) const
{
    if (m_eKind == ATTRIBUTE_ID_LIST_ITEM && poItem.Get() != nullptr)
    {
        // Read the index first: after the reset poItem no longer gives access to the item.
        auto poResolved = std::make_unique<ListOfValuesItemId>(poItem->GetItemIndex());
        poItem.Reset();
        return poResolved;
    }
    return Clone();
}
