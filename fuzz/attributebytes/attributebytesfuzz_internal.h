// What the attribute-bytes fuzz targets do with every list they manage to
// read: walk it to the bottom, write it again and read that back.
#pragma once

#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdint>
#include <cstdlib>

namespace AttributeBytesFuzz
{

inline void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// An item written, read back and written again gives the same bytes; its
/// dump text can be made.
inline void CheckItem(const AttributeBytes& oItem)
{
    oItem.GetDumpDisplayString(true);
    const ByteBuffer oState = oItem.GetAttributeBytesState();
    const AttributeBytes oAgain(oState);
    Check(oAgain.GetAttributeBytesState() == oState);
    Check(oAgain.GetAttributeBytesId().IsEqual(oItem.GetAttributeBytesId()));
    Check(!oAgain.GetAttributeBytesId().LessThan(oItem.GetAttributeBytesId()));
}

/// Walks every item of the list and, recursively, of every list value, as
/// the settings translators do. The depth of the recursion is bounded by the
/// readers' nesting cap; a damaged item ends the walk of its list with the
/// reader's exception.
inline void WalkRawList(const AttributeBytesRawList& oList)
{
    Check(oList.GetListNestingDepth() <= 32);
    AttributeBytesRawListIterator oIterator = oList.GetRawListIterator();
    while (oList.IsValidRawListIterator(oIterator))
    {
        const DWORD dwBefore = oIterator.GetOffset();
        const SharedPtr<AttributeBytes> poItem =
            oList.GetNextAttributeBytesFromRawListIterator(oIterator);
        Check(oIterator.GetOffset() > dwBefore && oIterator.GetOffset() <= oList.GetLength());
        CheckItem(*poItem);
        const AttributeBytesValue& oValue = poItem->GetAttributeBytesValue();
        if (oValue.IsList())
            WalkRawList(oValue.GetListValue().GetListRef());
    }
}

/// Asks the list what the device-mode and ticket readers ask, then walks its
/// collections.
inline void WalkIndexedList(const AttributeBytesIndexedList& oList)
{
    for (std::int32_t iKey : {0, 1, 2, 100, 172, 173})
    {
        const AttributeBytesFeatureId oFeature(iKey);
        bool bSpecified = false;
        oList.GetOptionValue(oFeature, &bSpecified);
        oList.GetStringValue(oFeature, &bSpecified);
        oList.GetIntegerValue(oFeature, &bSpecified);
        ByteBuffer oBlob;
        oList.GetDataBlobValue(oFeature, oBlob, &bSpecified);
        Dimension oX;
        Dimension oY;
        try
        {
            // Reads the collection's members: a damaged one throws.
            oList.GetPaperSizeValues(oFeature, oX, oY, &bSpecified);
        }
        catch (const VelkorException&)
        {
        }
    }
    oList.GetListOfValues();
    oList.GetListOfFeatures();
    for (AttributeBytesIndexedListIterator oIterator = oList.GetIndexedListIterator();
         oList.IsValidIndexedListIterator(oIterator); oList.IncrementIndexedListIterator(oIterator))
    {
        const AttributeBytes& oItem = oList.GetAttributeBytesRefFromIndexedListIterator(oIterator);
        CheckItem(oItem);
        AttributeBytesIndexedList oCollection;
        try
        {
            if (oList.GetCollection(oItem.GetAttributeBytesId(), oCollection))
                WalkIndexedList(oCollection);
        }
        catch (const VelkorException&)
        {
            // A damaged nested list: the collection reader's exception.
        }
    }
}

}  // namespace AttributeBytesFuzz
