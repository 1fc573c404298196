// The fax settings of a job's DEVMODE, as an application's DEVMODE carries
// them: the lists of settings and the DEVMODE that holds them as its
// document properties, for the print-time tests and the fuzz target of the
// fax feature.
#pragma once

#include "complugins/vdevmode/vdevmode.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/utctime.h"

#include <string>

namespace faxprinttest
{

/// The settings of one list: option, integer and string items and nested
/// collections.
class JobSettings
{
public:
    // Like the other setters, returns the object itself, so that a list can be written as one
    // chain of calls.
    JobSettings& Option(int iFeature, int iValue)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                  AttributeBytesOptionValue(AttributeBytesValueId(iValue)));
        return *this;
    }
    // Identifies the option's value by a name instead of a number.
    JobSettings& NewValue(int iFeature, const CVString& sName)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                  AttributeBytesOptionValue(AttributeBytesNewValueId(sName)));
        return *this;
    }
    JobSettings& Integer(int iFeature, int iValue)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                  AttributeBytesIntegerValue(iValue));
        return *this;
    }
    JobSettings& String(int iFeature, const CVString& s)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature), AttributeBytesStringValue(s));
        return *this;
    }
    // The string is only a container of bytes: its whole range is copied, embedded zeros included.
    JobSettings& Blob(int iFeature, const std::string& s)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                  AttributeBytesDataBlobValue(ByteBuffer(s.begin(), s.end())));
        return *this;
    }
    JobSettings& Time(int iFeature, const UtcTime& o)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                  AttributeBytesDateTimeValue(o));
        return *this;
    }
    // Imports the nested list as it is at the time of the call, so fill o before passing it. The
    // overload below does the storing.
    JobSettings& Collection(int iFeature, const JobSettings& o)
    {
        AttributeBytesRawList oRaw;
        oRaw.ImportFromIndexedList(o.m_oList);
        return Collection(iFeature, oRaw);
    }
    /// A collection given as its attribute bytes.
    JobSettings& Collection(int iFeature, const AttributeBytesRawList& oRaw)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                  AttributeBytesListValue(1, oRaw));
        return *this;
    }
    // A reference to the member, valid only as long as this object lives.
    const AttributeBytesIndexedList& List() const { return m_oList; }

private:
    AttributeBytesIndexedList m_oList;
};

// The size of a DEVMODEW; the private part follows directly.
inline constexpr std::size_t kPublicSize = 220;
// Where the block begins within the private part, so at byte 220 + 24 = 244 of the whole buffer.
inline constexpr std::size_t kBlockAt = 24;

/// A DEVMODE (public part of 220 bytes and the private block) holding the
/// settings as its document properties; empty settings give a block without
/// entries.
inline ByteBuffer MakeDevmode(const JobSettings& oSettings)
{
    // Zero-filled, so DEVMODE fields not set below stay 0. poDevmode and oView point into this
    // buffer, which must not be resized while they are in use.
    ByteBuffer oBytes(kPublicSize + kBlockAt + PrivateDevmodeBlock::kBlockSize, 0);
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    poDevmode->dmSize = kPublicSize;
    // Counts everything behind the public part. The field has 16 bits, so 24 plus the block size
    // must not exceed 65535.
    poDevmode->dmDriverExtra = static_cast<WORD>(kBlockAt + PrivateDevmodeBlock::kBlockSize);
    poDevmode->dmPrintQuality = 300;
    // Paper sizes are in tenths of a millimetre: 2159 by 2794 is 8.5 by 11 inches (2159 / 254 =
    // 8.5).
    poDevmode->dmPaperWidth = 2159;
    poDevmode->dmPaperLength = 2794;
    poDevmode->dmColor = 1;
    // Byte 8 of the private part holds the offset of the block, counted from the start of the
    // private part and not of the DEVMODE.
    PrivateDevmodeBlock::WriteU16(oBytes.data() + kPublicSize + 8, kBlockAt);
    // Written before the check for empty settings, so the early return already hands out a DEVMODE
    // with a block in it.
    PrivateDevmodeBlock::WriteEmptyBlock(oBytes.data() + kPublicSize + kBlockAt);
    if (oSettings.List().IsEmpty())
        return oBytes;
    VDevmode oView(poDevmode, static_cast<DWORD>(oBytes.size()), true);
    oView.SetUsePerThreadCaches(false);
    AttributeBytesRawList oRaw;
    // The settings are wrapped step by step: the indexed list becomes a raw list, which is placed
    // under the document property name space, and the state of the whole is stored as the
    // persisted attributes property.
    oRaw.ImportFromIndexedList(oSettings.List());
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    oView.SetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes,
                            PersistentAttributes(oNameSpaces).GetPersistentAttributesState());
    // Has to come after the property is set and before the return: the caller receives only
    // oBytes, while oView ends with this function.
    oView.EncodePropertyBag();
    return oBytes;
}

}  // namespace faxprinttest
