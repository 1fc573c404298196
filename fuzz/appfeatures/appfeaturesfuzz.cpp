// Fuzz target of the tray mappings and the margins file. Each input is read
// as a mapping blob (against its own CRC, so that the checks past the CRC are
// reached, and against the CRC field it carries), expanded as a stored
// "TrayMappings" value, and read as the UTF-16 text of a margins section. A
// blob that is read must hold every entry it claims; a margins record must
// describe a paper with a sound imageable area.
#include "complugins/appfeatures/traymappingblob.h"
#include "complugins/layout/layoutfeaturemanager.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

void ReadBlob(const ByteBuffer& oBlob, DWORD dwCrc)
{
    CVString sText;
    std::vector<TrayMappingEntry> vo;
    if (TrayMappingBlob::Parse(oBlob, dwCrc, sText, vo) != TrayMappingBlob::PARSE_OK)
    {
        Check(vo.empty());
        return;
    }
    Check(oBlob.size() >= TrayMappingBlob::s_cbHeader + TrayMappingBlob::s_cbEntry * vo.size());
    Check(sText.GetLength() < static_cast<int>(TrayMappingBlob::s_cchText));
    for (const TrayMappingEntry& o : vo)
    {
        Check(o.sTrayKeyword.GetLength() < static_cast<int>(TrayMappingBlob::s_cchKeyword));
        Check(o.sName.GetLength() < static_cast<int>(TrayMappingBlob::s_cchName));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const ByteBuffer oInput(pbData, pbData + nSize);
    ReadBlob(oInput, TrayMappingBlob::ComputeCrc(oInput));
    if (nSize >= 4)
        ReadBlob(oInput, PrivateDevmodeBlock::ReadU32(pbData));

    ByteBuffer oExpanded;
    if (TrayMappingBlob::Expand(oInput, oExpanded))
        ReadBlob(oExpanded, TrayMappingBlob::ComputeCrc(oExpanded));

    std::u16string sSection;
    for (std::size_t i = 0; i + 1 < nSize; i += 2)
        sSection.push_back(static_cast<char16_t>(pbData[i] | (pbData[i + 1] << 8)));
    for (const PaperMarginsRecord& o : LayoutFeatureManager::ParseMarginsSection(sSection))
    {
        Check(o.iWidth > 0 && o.iLength > 0);
        Check(o.iLeft >= 0 && o.iTop >= 0 && o.iRight >= 0 && o.iBottom >= 0);
        Check(static_cast<std::int64_t>(o.iLeft) + o.iRight <= o.iWidth);
        Check(static_cast<std::int64_t>(o.iTop) + o.iBottom <= o.iLength);
    }
    return 0;
}
