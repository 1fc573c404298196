// Tests of the device settings store in a seeded printer's data, and of the
// device address taken from the stored settings or from the printer's port.
#include "environment/devicesettingsmanager.h"

#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks the settings store against a seeded print system: missing values, round trips, checksums,
// copies and refused writes, and then the address a printer reports. SetUp seeds the same three
// printers before each test, and the tests edit attribute lists through SetString and SetOption.
// Feature 257 holds the address text and feature 256 the mode that chooses its source. Tests that
// must write open the printer with true as the second argument; with false, the write is expected
// to fail.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

class DeviceSettingsManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The three printers differ in what their port can tell: "Office" has a port with an IP
        // address, "Six" one with a bracketed host name, and "Nowhere" a local port. None of them
        // is seeded with device settings. A fatal failure while seeding ends SetUp here.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[port "Standard TCP/IP Port" "IP_10.1.2.3"]
"IPAddress"="10.1.2.3"
[port "Standard TCP/IP Port" "IP_V6"]
"HostName"="[fe80::1]"
[printer "Office"]
"Driver"="D"
"Port"="IP_10.1.2.3"
[printer "Six"]
"Driver"="D"
"Port"="IP_V6"
[printer "Nowhere"]
"Driver"="D"
"Port"="FILE:"
)"));
    }

    static void SetString(AttributeBytesIndexedList& oList, std::int32_t iFeature,
                          const char16_t* psz)
    {
        oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                AttributeBytesStringValue(CVString(psz)));
    }
    static void SetOption(AttributeBytesIndexedList& oList, std::int32_t iFeature,
                          std::int32_t iValue)
    {
        oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                AttributeBytesOptionValue(AttributeBytesValueId(iValue)));
    }
};

TEST_F(DeviceSettingsManagerTest, APrinterWithoutSettingsHasAnEmptyList)
{
    Printer oPrinter(u"Office", false);
    DeviceSettingsManager oStore(oPrinter);
    // The bytes and the 77 are there beforehand to show that a failed read empties the buffer but
    // leaves the caller's checksum alone.
    ByteBuffer oData{1, 2};
    unsigned long ulCrc = 77;
    EXPECT_FALSE(oStore.GetDeviceSettingsDataFromStorage(oData, ulCrc));
    EXPECT_TRUE(oData.empty());
    EXPECT_EQ(ulCrc, 77u);
    EXPECT_FALSE(oStore.WereSettingsRead());
    EXPECT_EQ(oStore.GetAttributeBytesIndexedListRef().GetNumberOfAttributeBytes(), 0u);
}

TEST_F(DeviceSettingsManagerTest, SettingsRoundTripAndTheirChecksumFollowsTheBytes)
{
    Printer oPrinter(u"Office", true);
    DeviceSettingsManager oStore(oPrinter);
    // Stores an empty list first, which gives a checksum to compare with once the list has
    // content.
    ASSERT_TRUE(oStore.SaveUpdatedDeviceSettingsFromDataModel(AttributeBytesRawList()));
    ByteBuffer oData;
    unsigned long ulEmpty = 0;
    ASSERT_TRUE(oStore.GetDeviceSettingsDataFromStorage(oData, ulEmpty));
    EXPECT_FALSE(oData.empty()) << "an empty list is still a valid block";
    EXPECT_EQ(oStore.GetAttributeBytesIndexedListRef().GetNumberOfAttributeBytes(), 0u);

    // The check above has already loaded the store's list, so this edits that kept list in memory;
    // storage changes only with the save that follows.
    SetString(oStore.GetAttributeBytesIndexedListRef(), 257, u"printer.example");
    ASSERT_TRUE(oStore.SaveUpdatedAttributeBytesIndexedList());
    unsigned long ulFirst = 0, ulSecond = 0;
    // Two reads with no write between them must give the same checksum, and it must differ from
    // that of the empty list.
    ASSERT_TRUE(oStore.GetDeviceSettingsDataFromStorage(oData, ulFirst));
    ASSERT_TRUE(oStore.GetDeviceSettingsDataFromStorage(oData, ulSecond));
    EXPECT_EQ(ulFirst, ulSecond);
    EXPECT_NE(ulFirst, ulEmpty);

    // A second manager has no list yet and must read from storage, so finding the text here proves
    // that it was written and not merely kept in oStore.
    DeviceSettingsManager oReader(oPrinter);
    EXPECT_EQ(Text(oReader.GetAttributeBytesIndexedListRef().GetStringValue(
                  AttributeBytesFeatureId(257))),
              u"printer.example");

    // A whole new list from the data model replaces the store's own.
    AttributeBytesIndexedList oNew;
    SetString(oNew, 257, u"other.example");
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oNew);
    // oStore still holds the earlier text in its list. The save has to discard that list, or the
    // next access would return the old value.
    ASSERT_TRUE(oStore.SaveUpdatedDeviceSettingsFromDataModel(oRaw));
    EXPECT_EQ(
        Text(oStore.GetAttributeBytesIndexedListRef().GetStringValue(AttributeBytesFeatureId(257))),
        u"other.example");
}

TEST_F(DeviceSettingsManagerTest, ACopyKeepsItsOwnList)
{
    Printer oPrinter(u"Office", true);
    DeviceSettingsManager oStore(oPrinter);
    // The list must be loaded before Clone, so that there is one to copy; otherwise the clone
    // would simply load its own and the test would show nothing about the deep copy.
    SetString(oStore.GetAttributeBytesIndexedListRef(), 257, u"a");
    auto poCopy = oStore.Clone();
    SetString(poCopy->GetAttributeBytesIndexedListRef(), 257, u"b");
    EXPECT_EQ(
        Text(oStore.GetAttributeBytesIndexedListRef().GetStringValue(AttributeBytesFeatureId(257))),
        u"a");
}

TEST_F(DeviceSettingsManagerTest, AFailedWriteIsReported)
{
    Printer oReader(u"Office", false);  // use rights only
    DeviceSettingsManager oStore(oReader);
    EXPECT_FALSE(oStore.SaveUpdatedAttributeBytesIndexedList()) << "no list was loaded";
    // Loads a list, which is empty here, so that the next false comes from the refused write and
    // no longer from the missing list.
    oStore.GetAttributeBytesIndexedListRef();
    EXPECT_FALSE(oStore.SaveUpdatedAttributeBytesIndexedList());
    EXPECT_FALSE(oStore.SaveUpdatedDeviceSettingsFromDataModel(AttributeBytesRawList()));
}

TEST_F(DeviceSettingsManagerTest, TheDeviceAddressComesFromTheSettingsOrThePort)
{
    const struct
    {
        const char* pszCase;
        const char16_t* pszPrinter;
        // With 0, feature 256 is left out of the settings altogether, and the address is then
        // expected from the port.
        int iMode;  ///< 0: none stored
        const char16_t* pszStored;
        bool fFound;
        // Where no address is found, the output text is expected to be empty as well.
        const char16_t* pszAddress;
    } aCases[] = {
        {"no address", u"Office", 7751, u"stored.example", false, u""},
        {"the stored address", u"Office", 7752, u"stored.example", true, u"stored.example"},
        {"the port's address", u"Office", 0, u"stored.example", true, u"10.1.2.3"},
        {"an IPv6 literal loses its brackets", u"Six", 0, u"", true, u"fe80::1"},
        {"a local port has none", u"Nowhere", 0, u"stored.example", false, u""},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Printer oPrinter(oCase.pszPrinter, false);
        AttributeBytesIndexedList oSettings;
        // Set in every case, also where the port decides: "Office" with mode 0 must report its
        // port's address although "stored.example" is in the list.
        SetString(oSettings, 257, oCase.pszStored);
        if (oCase.iMode)
            SetOption(oSettings, 256, oCase.iMode);
        CVString sAddress;
        // The settings are passed in directly and not saved to the printer, so the cases do not
        // affect each other through storage.
        EXPECT_EQ(
            oPrinter.GetCurrentPrinterIPOrHost(oPrinter.GetPrinterHandle(), sAddress, &oSettings),
            oCase.fFound);
        EXPECT_EQ(Text(sAddress), oCase.pszAddress);
    }
}

}  // namespace
