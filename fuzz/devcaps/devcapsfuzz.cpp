// Fuzz target of the device-capability group readers. The first byte of the
// input chooses the group (modulo 8), the second how the value arrives (bit 0:
// padded as in the spooler; bit 1: inside a DEVMODE, as a group copy whose
// checksum is made to match); the rest is the group value. Every index of the
// group is asked for its count and then filled into a buffer of exactly the
// slots that count promised; the value's soundness test runs too.
#include "complugins/devcaps/devicecapabilitygroups.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/crc32.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace devcaps;

namespace
{

// The indexes of each group.
const std::vector<WORD>& IndexesOf(DevCapsGroupEnum eGroup)
{
    static const std::vector<WORD> s_av[DCG_COUNT] = {
        {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES, VLK_DC_PAPER_DATABASE, VLK_DC_PAPERNAMES_MULTI_SZ},
        {DC_BINS, DC_BINNAMES, VLK_DC_BINNAMES_MULTI_SZ, VLK_DC_BINVALUEENUMPAIRS,
         VLK_DC_BINVALUEENUMS, VLK_DC_BINS_INTERNAL, VLK_DC_BINNAMES_INTERNAL,
         VLK_DC_BINDATA_INTERNAL},
        {DC_MEDIATYPENAMES, DC_MEDIATYPES},
        {DC_MEDIAREADY, VLK_DC_MEDIAREADY_MULTI_SZ},
        {DC_FILEDEPENDENCIES},
        {DC_MINEXTENT, DC_MAXEXTENT, DC_DUPLEX, DC_COPIES, DC_PRINTRATE, DC_PRINTRATEUNIT,
         DC_PRINTERMEM, DC_PRINTRATEPPM, DC_COLORDEVICE, VLK_DC_BINS_MAPPING_STATUS,
         VLK_DC_COLORDEVICE, VLK_DC_DEVICECOLLATE},
        {DC_STAPLE},
        {DC_ENUMRESOLUTIONS, VLK_DC_ENUMRESOLUTIONS},
    };
    return s_av[eGroup];
}

void ReadEveryIndex(DevCapsGroupEnum eGroup, const ByteBuffer& oValue, bool fSpooler)
{
    (void)IsGroupValueValid(eGroup, oValue);
    for (const WORD wIndex : IndexesOf(eGroup))
    {
        DevCapsReadContext oContext;
        oContext.fSpooler = fSpooler;
        oContext.sUnspecifiedName = CVString(u"Unspecified");
        oContext.sNoBinName = CVString(u"None");
        DWORD dwCount = 0;
        if (ReadCapabilityGroup(eGroup, &oValue, wIndex, nullptr, kNoCount, &dwCount, oContext) ==
            E_FAIL)
            continue;
        const DWORD cbSlot = GetSlotSize(wIndex);
        if (cbSlot == 0 || dwCount > 4096)
            continue;
        // Exactly the promised slots: AddressSanitizer sees a write past them.
        std::vector<BYTE> vbOut(static_cast<std::size_t>(cbSlot) * dwCount);
        oContext.dwSlotLimit = dwCount;
        DWORD dwFilled = 0;
        ReadCapabilityGroup(eGroup, &oValue, wIndex, vbOut.empty() ? nullptr : vbOut.data(),
                            kNoCount, &dwFilled, oContext);
        if (!vbOut.empty() && dwFilled > dwCount)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    if (nSize < 2)
        return 0;
    const auto eGroup = static_cast<DevCapsGroupEnum>(pbData[0] % DCG_COUNT);
    const bool fSpooler = (pbData[1] & 1) != 0;
    const ByteBuffer oValue(pbData + 2, pbData + nSize);
    if ((pbData[1] & 2) == 0)
    {
        ReadEveryIndex(eGroup, oValue, fSpooler);
        return 0;
    }
    // The value as a group copy of a DEVMODE (an unbound handler's copies are
    // seeded with 0); only a sound copy is taken.
    const DWORD dwCrc = Crc32::GetCrc(oValue.data(), static_cast<DWORD>(oValue.size()), 0);
    ByteBuffer oBlob = ByteBuffer::createFromLongValue(static_cast<LONG>(dwCrc));
    oBlob.append(oValue);
    if (oBlob.size() > 5000)
        return 0;
    AttributeBytesIndexedList oList;
    const WORD wNumber =
        eGroup == DCG_RESOLUTIONS ? WORD{VLK_DC_ENUMRESOLUTIONS} : GetGroupInfo(eGroup).wNumber;
    oList.SetAttributeBytes(AttributeBytesFeatureId(wNumber), AttributeBytesDataBlobValue(oBlob));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                       oRaw);
    const ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    if (oState.size() > 5800)
        return 0;
    ByteBuffer oDevmode = vdevmodetest::MakeDevmode();
    vdevmodetest::WriteEntries(oDevmode, {{WORD{1}, oState}});
    VDevmode oVDevmode(vdevmodetest::AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()));
    MSDeviceCapabilities oHandler;
    oHandler.ImportGroupsFromDevmode(oVDevmode);
    if (const ByteBuffer* po = oHandler.GetGroupBuffer(eGroup))
    {
        if (!IsGroupValueValid(eGroup, *po))
            std::abort();  // an unsound copy was taken
        ReadEveryIndex(eGroup, *po, fSpooler);
    }
    return 0;
}
