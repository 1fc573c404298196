// The device status record's cache payload: both forms read back, fields
// that the 16-bit counts cannot frame are refused, and a payload cut at any
// point reads as absent.
#include "deviceinterface/devicestatusrecord.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Two alerts, three trays and directory data.
DeviceStatusRecord SampleRecord()
{
    DeviceStatusRecord o;
    o.voAlerts.push_back(
        {DEVICE_STATUS_SEVERITY_CRITICAL, CVString(u"Paper jam"), CVString(u"http://prn/jam")});
    o.voAlerts.push_back({DEVICE_STATUS_SEVERITY_INFO, CVString(u"Caf\u00e9 \u2713"), CVString()});
    o.dwSavedJobDiskSpace = DEVICE_STATUS_DISK_SPACE_WARNING;
    o.dwStatusSeverityClass = 2;
    o.lBlackLevel = 50;
    o.lCyanLevel = -2;
    o.lMagentaLevel = -3;
    o.lYellowLevel = 100;
    for (int i = 0; i < 3; ++i)
    {
        _TrayState oTray;
        oTray.sMediaName = CVString(u"Plain Paper");
        oTray.dwTray = 7100 + static_cast<DWORD>(i);
        oTray.dwTrayStatus = 7569;
        oTray.dwMediaSize = i == 2 ? DWORD{DEVICE_STATUS_VALUE_UNSPECIFIED} : DWORD{6430};
        oTray.sMediaText = CVString(u"Letter");
        oTray.dwMediaType = 6800;
        oTray.dwMediaColor = static_cast<DWORD>(i);
        oTray.lWidth = 85000;
        oTray.lHeight = -1;
        oTray.dwUnit = 1;
        oTray.lLevel = -3 + i;
        oTray.dwMediaWeight = 80;
        o.voTrays.push_back(oTray);
    }
    o.dwLDAPDataFlag = 1;
    _LDAPServerData& d = o.oLDAPServerData;
    d.dwFaxMemory = 64;
    d.dwPrimaryPort = 389;
    d.dwBackupPort = 636;
    d.dwServerFlag = 15;
    d.dwServerType = 3;
    d.sLoginNameAttribute = CVString(u"uid");
    d.sNameAttribute = CVString(u"cn");
    d.sEmailAttribute = CVString(u"mail");
    d.sPhoneAttribute = CVString(u"telephoneNumber");
    d.sFaxAttribute = CVString(u"facsimileTelephoneNumber");
    d.sPrimaryHostName = CVString(u"ldap1.example.test");
    d.sPrimaryAddress = CVString(u"10.0.0.5");
    d.sSearchRoot = CVString(u"dc=example,dc=test");
    o.sPrinterLocation = CVString(u"Floor 3");
    return o;
}

void ExpectSameRecord(const DeviceStatusRecord& a, const DeviceStatusRecord& b)
{
    EXPECT_EQ(a.voAlerts, b.voAlerts);
    EXPECT_EQ(a.dwReservedValue, b.dwReservedValue);
    EXPECT_EQ(a.dwSavedJobDiskSpace, b.dwSavedJobDiskSpace);
    EXPECT_EQ(a.dwStatusSeverityClass, b.dwStatusSeverityClass);
    EXPECT_EQ(a.lBlackLevel, b.lBlackLevel);
    EXPECT_EQ(a.lCyanLevel, b.lCyanLevel);
    EXPECT_EQ(a.lMagentaLevel, b.lMagentaLevel);
    EXPECT_EQ(a.lYellowLevel, b.lYellowLevel);
    EXPECT_EQ(a.voTrays, b.voTrays);
    EXPECT_EQ(a.oLDAPServerData, b.oLDAPServerData);
    EXPECT_EQ(a.sPrinterLocation, b.sPrinterLocation);
    EXPECT_EQ(a.oRawStatusAnswer, b.oRawStatusAnswer);
}

TEST(DeviceStatusRecordTest, TheRecordReadsBackExceptTheDirectoryFlag)
{
    const DeviceStatusRecord oWritten = SampleRecord();
    ByteBuffer oPayload;
    ASSERT_TRUE(oWritten.ProvideCacheDataBytes(oPayload, true, false));
    // The first field is the form, an integer 2 framed by its count.
    ASSERT_GE(oPayload.size(), 6u);
    EXPECT_EQ(ByteBuffer(oPayload.begin(), oPayload.begin() + 6), (ByteBuffer{4, 0, 2, 0, 0, 0}));

    DeviceStatusRecord oRead;
    ASSERT_TRUE(oRead.UnpackCachedDataBytes(oPayload, false));
    ExpectSameRecord(oRead, oWritten);
    EXPECT_EQ(oRead.dwLDAPDataFlag, 0u);

    // Without directory data the five numbers and seventeen texts are left out
    // and the record's own directory data stays.
    DeviceStatusRecord oNoLDAP = SampleRecord();
    oNoLDAP.dwLDAPDataFlag = 0;
    ASSERT_TRUE(oNoLDAP.ProvideCacheDataBytes(oPayload, true, false));
    DeviceStatusRecord oKeeps;
    oKeeps.oLDAPServerData.sSearchRoot = CVString(u"kept");
    ASSERT_TRUE(oKeeps.UnpackCachedDataBytes(oPayload, false));
    EXPECT_EQ(oKeeps.oLDAPServerData.sSearchRoot, CVString(u"kept"));
    EXPECT_EQ(oKeeps.voTrays, oNoLDAP.voTrays);
}

TEST(DeviceStatusRecordTest, TheRawAnswerIsTheFirstFormOnlyWithTheStatusService)
{
    DeviceStatusRecord oWritten = SampleRecord();
    oWritten.oRawStatusAnswer = ByteBuffer{'<', 'v', '/', '>'};
    ByteBuffer oPayload;
    ASSERT_TRUE(oWritten.ProvideCacheDataBytes(oPayload, true, true));
    EXPECT_EQ(oPayload, (ByteBuffer{4, 0, 1, 0, 0, 0, 4, 0, '<', 'v', '/', '>'}));

    DeviceStatusRecord oRead;
    ASSERT_TRUE(oRead.UnpackCachedDataBytes(oPayload, true));
    EXPECT_EQ(oRead.oRawStatusAnswer, oWritten.oRawStatusAnswer);
    EXPECT_TRUE(oRead.voTrays.empty());
    // The same payload on a printer without the service is refused.
    DeviceStatusRecord oOther;
    EXPECT_FALSE(oOther.UnpackCachedDataBytes(oPayload, false));
    EXPECT_TRUE(oOther.oRawStatusAnswer.empty());

    // With the service but no raw answer the record itself is written.
    DeviceStatusRecord oNoRaw = SampleRecord();
    ASSERT_TRUE(oNoRaw.ProvideCacheDataBytes(oPayload, true, true));
    EXPECT_EQ(oPayload[2], 2);
    // An empty raw answer read back answers false.
    EXPECT_FALSE(oRead.UnpackCachedDataBytes(ByteBuffer{4, 0, 1, 0, 0, 0, 0, 0}, true));
}

TEST(DeviceStatusRecordTest, AFailedDownloadOrAFieldOver64KiBWritesNothing)
{
    ByteBuffer oPayload{1, 2, 3};
    EXPECT_FALSE(SampleRecord().ProvideCacheDataBytes(oPayload, false, false));
    EXPECT_TRUE(oPayload.empty());

    static const struct
    {
        std::size_t cbRaw;    // raw answer bytes (form 1)
        std::size_t cchText;  // location units (form 2)
        bool bWritten;
    } s_aCases[] = {
        {65535, 0, true},
        {65536, 0, false},
        {0, 32767, true},  // 65,534 bytes
        {0, 32768, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.cbRaw) + "/" + std::to_string(oCase.cchText));
        DeviceStatusRecord o = SampleRecord();
        o.oRawStatusAnswer = ByteBuffer(oCase.cbRaw, 'x');
        o.sPrinterLocation = CVString(std::u16string(oCase.cchText, u'y').c_str());
        EXPECT_EQ(o.ProvideCacheDataBytes(oPayload, true, oCase.cbRaw > 0), oCase.bWritten);
        EXPECT_EQ(oPayload.empty(), !oCase.bWritten);
        if (oCase.bWritten)
        {
            DeviceStatusRecord oRead;
            ASSERT_TRUE(oRead.UnpackCachedDataBytes(oPayload, true));
            EXPECT_EQ(oRead.oRawStatusAnswer.size(), oCase.cbRaw);
            if (oCase.cbRaw == 0)
            {
                EXPECT_EQ(oRead.sPrinterLocation.GetLength(), static_cast<int>(oCase.cchText));
            }
        }
    }
}

TEST(DeviceStatusRecordTest, APayloadCutAnywhereReadsAsAbsent)
{
    ByteBuffer oPayload;
    ASSERT_TRUE(SampleRecord().ProvideCacheDataBytes(oPayload, true, false));
    DeviceStatusRecord oBefore;
    oBefore.sPrinterLocation = CVString(u"before");
    oBefore.lBlackLevel = 7;
    for (std::size_t cb = 0; cb < oPayload.size(); ++cb)
    {
        SCOPED_TRACE(cb);
        DeviceStatusRecord o = oBefore;
        EXPECT_FALSE(
            o.UnpackCachedDataBytes(ByteBuffer(oPayload.begin(), oPayload.begin() + cb), false));
        ExpectSameRecord(o, oBefore);
    }
}

TEST(DeviceStatusRecordTest, MalformedPayloadsAreRefused)
{
    static const struct
    {
        const char* pszCase;
        ByteBuffer oPayload;
    } s_aCases[] = {
        {"form 3", {4, 0, 3, 0, 0, 0}},
        {"form integer of 2 bytes", {2, 0, 2, 0}},
        {"a count that claims more than is left", {4, 0, 2, 0, 0, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"an alert count the bytes cannot hold",
         {4, 0, 2, 0, 0, 0, 4, 0, 0x40, 0x42, 0x0F, 0x00, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"a text of an odd byte count",
         {4, 0, 2, 0, 0, 0, 4, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0, 'a', 0, 0}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        DeviceStatusRecord o;
        EXPECT_FALSE(o.UnpackCachedDataBytes(oCase.oPayload, true));
        EXPECT_TRUE(o.voAlerts.empty());
    }
}

TEST(DeviceStatusRecordTest, TraysAreFoundByTheirIdentifier)
{
    const DeviceStatusRecord o = SampleRecord();
    ASSERT_NE(o.GetTrayById(7101), nullptr);
    EXPECT_EQ(o.GetTrayById(7101)->dwMediaColor, 1u);
    EXPECT_EQ(o.GetTrayById(7200), nullptr);
    const _TrayState oDefault;
    EXPECT_EQ(oDefault.dwMediaSize, 6430u);
    EXPECT_EQ(oDefault.dwTray, 5001u);
    EXPECT_EQ(oDefault.dwMediaColor, 0u);
}

}  // namespace
