// The Print Schema media types of the data model's media-type values.
#include "filterpipeline/filterutilities/mediatypedataentry.h"

#include "filterpipeline/filterutilities/ivaluetextsource.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace
{

// Checks the mapping against a fake text source, so that the expected names do not depend on real
// vocabulary texts. One test walks a table of public and framework values, and the other
// recomputes a custom type's checksum with zlib. The fixture installs the fake before each test
// and removes it afterwards, because the source is a global pointer and the fake lives only as
// long as the fixture.
class FakeTexts final : public IValueTextSource
{
public:
    CVString GetDisplayString(std::int32_t iValue) override
    {
        // The accented letter makes the encoding count: UTF-8 would give it the bytes C3 A9
        // instead of E9 00, and the checksum would differ.
        return iValue > 11165 ? CVString(u"My Heavy Stock \u00e9") : CVString(u"Display");
    }
    CVString GetAsCpssString(std::int32_t iValue) override
    {
        // The value is part of the text, so a matching option name proves that the source was
        // asked for that very value.
        return CVString::Format(u"value-%d", iValue);
    }
};

class MediaTypeDataEntryTest : public testing::Test
{
protected:
    void SetUp() override { IValueTextSource::Set(&m_oTexts); }
    void TearDown() override { IValueTextSource::Set(nullptr); }
    FakeTexts m_oTexts;
};

// Turns a property into a narrow string, so that it is compared by content with the table's texts
// and not by address.
std::string Text(const char16_t* psz)
{
    return CVString(psz).ToUtf8();
}

}  // namespace

// The rows take in both namespaces, and the last one, 11165, pins the upper bound of the
// vocabulary.
TEST_F(MediaTypeDataEntryTest, MappingTable)
{
    static const struct
    {
        std::int32_t iValue;
        const char16_t* pszOption;
        int iNamespace;
        const char* apszProperties[6];  // back, front, material, pre-printed, pre-punched, recycled
    } s_aCases[] = {
        {5001, u"AutoSelect", 1, {"", "", "", "", "", ""}},
        {6800, u"Plain", 1, {"None", "None", "Paper", "None", "None", "None"}},
        {6801, u"Transparency", 1, {"", "", "Transparency", "", "", ""}},
        {6806, u"EnvelopePlain", 1, {"", "", "", "", "", ""}},
        {6822, u"CardStock", 1, {"", "", "Paper", "", "", ""}},
        {9228, u"Archive", 1, {"", "", "", "", "", ""}},
        {6821, u"value-6821", 0, {"", "", "Paper", "Letterhead", "", ""}},
        {6833, u"value-6833", 0, {"", "", "Paper", "", "PrePunched", ""}},
        {6839, u"value-6839", 0, {"", "", "Paper", "", "", "Standard"}},
        {11165, u"value-11165", 0, {"", "", "", "", "", ""}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iValue);
        const MediaTypeDataEntry oEntry =
            MediaTypeDataEntry::GetMediaTypeAndPrintSchemaMappings(&oCase.iValue);
        EXPECT_EQ(oEntry.m_sOptionName, CVString(oCase.pszOption));
        EXPECT_EQ(oEntry.m_byNamespace, oCase.iNamespace);
        EXPECT_EQ(oEntry.m_iMediaType, oCase.iValue);
        EXPECT_EQ(oEntry.m_sDisplayName, CVString(u"Display"));
        // The order must be that of apszProperties, since the two arrays are compared index by
        // index.
        const char16_t* apszActual[6] = {oEntry.m_pszBackCoating, oEntry.m_pszFrontCoating,
                                         oEntry.m_pszMaterial,    oEntry.m_pszPrePrinted,
                                         oEntry.m_pszPrePunched,  oEntry.m_pszRecycled};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Text(apszActual[i]), oCase.apszProperties[i]) << i;
    }
}

TEST_F(MediaTypeDataEntryTest, CustomTypesAreNamedByTheCrcOfTheirDisplayName)
{
    // One above the last vocabulary value, hence the smallest custom type.
    const std::int32_t iCustom = 11166;
    const MediaTypeDataEntry oEntry =
        MediaTypeDataEntry::GetMediaTypeAndPrintSchemaMappings(&iCustom);
    // zlib's CRC-32 of the UTF-16LE bytes, an independent computation.
    const std::u16string sName = u"My Heavy Stock \u00e9";
    std::string sBytes;
    for (const char16_t ch : sName)
    {
        sBytes += static_cast<char>(ch & 0xFF);
        sBytes += static_cast<char>(ch >> 8);
    }
    // Zero is the starting value zlib expects for a new CRC-32.
    const uLong uCrc =
        crc32(0, reinterpret_cast<const Bytef*>(sBytes.data()), static_cast<uInt>(sBytes.size()));
    // The unsigned checksum is written in decimal without padding, as %u does in the mapping.
    EXPECT_EQ(oEntry.m_sOptionName.ToUtf8(), "CustomType_" + std::to_string(uCrc));
    EXPECT_EQ(oEntry.m_byNamespace, 0);
    EXPECT_EQ(Text(oEntry.m_pszMaterial), "");
}
