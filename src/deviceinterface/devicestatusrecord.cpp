// The device status record and its cache payload.
#include "deviceinterface/devicestatusrecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace
{

constexpr int s_iFormRawAnswer = 1;
constexpr int s_iFormRecord = 2;

// Writes fields in the stream form; remembers when one could not be framed.
class FieldWriter
{
public:
    explicit FieldWriter(ByteBuffer& oOut) : m_oOut(oOut) {}

    void Bytes(const BYTE* pb, std::size_t cb)
    {
        if (cb > DeviceStatusRecord::s_cbMaxField)
        {
            m_bTooLong = true;
            return;
        }
        m_oOut.appendByte(static_cast<BYTE>(cb & 0xFF));
        m_oOut.appendByte(static_cast<BYTE>(cb >> 8));
        if (cb > 0)
            m_oOut.appendLpbyte(pb, static_cast<DWORD>(cb));
    }
    void Bytes(const ByteBuffer& o) { Bytes(o.data(), o.size()); }
    void Int(LONG lValue) { Bytes(ByteBuffer::createFromIntValue(static_cast<int>(lValue))); }
    void Text(const CVString& s) { Bytes(ByteBuffer(s)); }

    bool TooLong() const { return m_bTooLong; }

private:
    ByteBuffer& m_oOut;
    bool m_bTooLong = false;
};

// Reads fields in the stream form, each count checked against the bytes left.
class FieldReader
{
public:
    explicit FieldReader(const ByteBuffer& oIn) : m_pb(oIn.data()), m_cbLeft(oIn.size()) {}

    bool Bytes(ByteBuffer& oField)
    {
        if (m_cbLeft < 2)
            return false;
        const std::size_t cb =
            static_cast<std::size_t>(m_pb[0]) | (static_cast<std::size_t>(m_pb[1]) << 8);
        if (cb > m_cbLeft - 2)
            return false;
        oField.assign(m_pb + 2, m_pb + 2 + cb);
        m_pb += 2 + cb;
        m_cbLeft -= 2 + cb;
        return true;
    }
    bool Int(LONG& lValue)
    {
        ByteBuffer oField;
        if (!Bytes(oField) || oField.size() != 4)
            return false;
        lValue = static_cast<LONG>(static_cast<std::uint32_t>(oField[0]) |
                                   (static_cast<std::uint32_t>(oField[1]) << 8) |
                                   (static_cast<std::uint32_t>(oField[2]) << 16) |
                                   (static_cast<std::uint32_t>(oField[3]) << 24));
        return true;
    }
    bool Int(DWORD& dwValue)
    {
        LONG l = 0;
        if (!Int(l))
            return false;
        dwValue = static_cast<DWORD>(l);
        return true;
    }
    bool Text(CVString& s)
    {
        ByteBuffer oField;
        if (!Bytes(oField) || oField.size() % 2 != 0)
            return false;
        std::u16string sUnits(oField.size() / 2, u'\0');
        for (std::size_t i = 0; i < sUnits.size(); ++i)
            sUnits[i] = static_cast<char16_t>(oField[2 * i] | (oField[2 * i + 1] << 8));
        s = CVString(std::u16string_view(sUnits));
        return true;
    }
    /// True when `lCount` entries of at least `cbEach` bytes can still follow.
    bool CountFits(LONG lCount, std::size_t cbEach) const
    {
        return lCount <= 0 || static_cast<std::size_t>(lCount) <= m_cbLeft / cbEach;
    }

private:
    const BYTE* m_pb;
    std::size_t m_cbLeft;
};

// The seventeen strings of the directory data in cache order.
template <typename Data>
auto LDAPStrings(Data& o)
{
    return std::array{&o.sLoginNameAttribute, &o.sLoginNameAttribute, &o.sNameAttribute,
                      &o.sEmailAttribute,     &o.sPhoneAttribute,     &o.sAddressAttribute,
                      &o.sOfficeAttribute,    &o.sCityAttribute,      &o.sStateAttribute,
                      &o.sZipAttribute,       &o.sCountryAttribute,   &o.sFaxAttribute,
                      &o.sPrimaryHostName,    &o.sBackupHostName,     &o.sPrimaryAddress,
                      &o.sBackupAddress,      &o.sSearchRoot};
}

}  // namespace

bool _AlertInfo::operator==(const _AlertInfo& oOther) const
{
    return dwSeverity == oOther.dwSeverity && sText == oOther.sText &&
           sLocation == oOther.sLocation;
}

_TrayState::_TrayState()
    : dwTray(DEVICE_STATUS_VALUE_UNSPECIFIED),
      dwReservedTray(DEVICE_STATUS_VALUE_UNSPECIFIED),
      dwTrayStatus(DEVICE_STATUS_VALUE_UNSPECIFIED),
      dwMediaSize(DEVICE_STATUS_VALUE_NA_LETTER),
      dwMediaType(DEVICE_STATUS_VALUE_UNSPECIFIED),
      dwMediaColor(0),
      lWidth(0),
      lHeight(0),
      dwUnit(0),
      lLevel(0),
      dwMediaWeight(0)
{
}

bool _TrayState::operator==(const _TrayState& o) const
{
    return sMediaName == o.sMediaName && dwTray == o.dwTray && dwReservedTray == o.dwReservedTray &&
           dwTrayStatus == o.dwTrayStatus && dwMediaSize == o.dwMediaSize &&
           sMediaText == o.sMediaText && dwMediaType == o.dwMediaType &&
           dwMediaColor == o.dwMediaColor && lWidth == o.lWidth && lHeight == o.lHeight &&
           dwUnit == o.dwUnit && lLevel == o.lLevel && dwMediaWeight == o.dwMediaWeight;
}

bool _LDAPServerData::operator==(const _LDAPServerData& o) const
{
    if (dwFaxMemory != o.dwFaxMemory || dwPrimaryPort != o.dwPrimaryPort ||
        dwBackupPort != o.dwBackupPort || dwServerFlag != o.dwServerFlag ||
        dwServerType != o.dwServerType)
        return false;
    const auto aMine = LDAPStrings(*this);
    const auto aTheirs = LDAPStrings(o);
    for (std::size_t i = 0; i < aMine.size(); ++i)
        if (!(*aMine[i] == *aTheirs[i]))
            return false;
    return true;
}

const _TrayState* DeviceStatusRecord::GetTrayById(DWORD dwTray) const
{
    for (const _TrayState& oTray : voTrays)
        if (oTray.dwTray == dwTray)
            return &oTray;
    return nullptr;
}

bool DeviceStatusRecord::ProvideCacheDataBytes(ByteBuffer& oPayload, bool bSucceeded,
                                               bool bUsesStatusService) const
{
    oPayload.clear();
    if (!bSucceeded)
        return false;
    FieldWriter oWriter(oPayload);
    if (bUsesStatusService && !oRawStatusAnswer.empty())
    {
        oWriter.Int(s_iFormRawAnswer);
        oWriter.Bytes(oRawStatusAnswer);
    }
    else
    {
        oWriter.Int(s_iFormRecord);
        oWriter.Int(static_cast<LONG>(voAlerts.size()));
        for (const _AlertInfo& oAlert : voAlerts)
        {
            oWriter.Int(static_cast<LONG>(oAlert.dwSeverity));
            oWriter.Text(oAlert.sText);
            oWriter.Text(oAlert.sLocation);
        }
        for (const LONG l :
             {static_cast<LONG>(dwReservedValue), static_cast<LONG>(dwSavedJobDiskSpace),
              static_cast<LONG>(dwStatusSeverityClass), lCyanLevel, lMagentaLevel, lYellowLevel,
              lBlackLevel})
            oWriter.Int(l);
        oWriter.Int(static_cast<LONG>(voTrays.size()));
        for (const _TrayState& oTray : voTrays)
        {
            oWriter.Text(oTray.sMediaName);
            for (const DWORD dw :
                 {oTray.dwTray, oTray.dwReservedTray, oTray.dwTrayStatus, oTray.dwMediaSize})
                oWriter.Int(static_cast<LONG>(dw));
            oWriter.Text(oTray.sMediaText);
            for (const LONG l :
                 {static_cast<LONG>(oTray.dwMediaType), static_cast<LONG>(oTray.dwMediaColor),
                  oTray.lWidth, oTray.lHeight, static_cast<LONG>(oTray.dwUnit), oTray.lLevel,
                  static_cast<LONG>(oTray.dwMediaWeight)})
                oWriter.Int(l);
        }
        oWriter.Int(dwLDAPDataFlag == 1 ? 1 : 0);
        if (dwLDAPDataFlag == 1)
        {
            const _LDAPServerData& o = oLDAPServerData;
            for (const DWORD dw :
                 {o.dwFaxMemory, o.dwPrimaryPort, o.dwBackupPort, o.dwServerFlag, o.dwServerType})
                oWriter.Int(static_cast<LONG>(dw));
            for (const CVString* ps : LDAPStrings(o))
                oWriter.Text(*ps);
        }
        oWriter.Text(sPrinterLocation);
    }
    if (oWriter.TooLong())
    {
        oPayload.clear();
        return false;
    }
    return !oPayload.empty();
}

bool DeviceStatusRecord::UnpackCachedDataBytes(const ByteBuffer& oPayload, bool bUsesStatusService)
{
    if (oPayload.empty())
        return false;
    FieldReader oReader(oPayload);
    LONG lForm = 0;
    if (!oReader.Int(lForm))
        return false;
    if (lForm == s_iFormRawAnswer && bUsesStatusService)
    {
        ByteBuffer oRaw;
        if (!oReader.Bytes(oRaw))
            return false;
        oRawStatusAnswer.swap(oRaw);
        return !oRawStatusAnswer.empty();
    }
    if (lForm != s_iFormRecord)
        return false;

    // Read into a copy: a payload cut anywhere leaves the record as it was.
    DeviceStatusRecord oNew = *this;
    // The smallest alert is three fields of their counts alone; a tray is
    // eleven integers and two counts.
    constexpr std::size_t s_cbMinAlert = 2 + 4 + 2 + 2;
    constexpr std::size_t s_cbMinTray = 2 + 2 + 11 * (2 + 4);
    LONG lCount = 0;
    if (!oReader.Int(lCount) || !oReader.CountFits(lCount, s_cbMinAlert))
        return false;
    oNew.voAlerts.clear();
    for (LONG i = 0; i < lCount; ++i)
    {
        _AlertInfo oAlert;
        if (!oReader.Int(oAlert.dwSeverity) || !oReader.Text(oAlert.sText) ||
            !oReader.Text(oAlert.sLocation))
            return false;
        oNew.voAlerts.push_back(oAlert);
    }
    if (!oReader.Int(oNew.dwReservedValue) || !oReader.Int(oNew.dwSavedJobDiskSpace) ||
        !oReader.Int(oNew.dwStatusSeverityClass) || !oReader.Int(oNew.lCyanLevel) ||
        !oReader.Int(oNew.lMagentaLevel) || !oReader.Int(oNew.lYellowLevel) ||
        !oReader.Int(oNew.lBlackLevel))
        return false;
    if (!oReader.Int(lCount) || !oReader.CountFits(lCount, s_cbMinTray))
        return false;
    oNew.voTrays.clear();
    for (LONG i = 0; i < lCount; ++i)
    {
        _TrayState oTray;
        if (!oReader.Text(oTray.sMediaName) || !oReader.Int(oTray.dwTray) ||
            !oReader.Int(oTray.dwReservedTray) || !oReader.Int(oTray.dwTrayStatus) ||
            !oReader.Int(oTray.dwMediaSize) || !oReader.Text(oTray.sMediaText) ||
            !oReader.Int(oTray.dwMediaType) || !oReader.Int(oTray.dwMediaColor) ||
            !oReader.Int(oTray.lWidth) || !oReader.Int(oTray.lHeight) ||
            !oReader.Int(oTray.dwUnit) || !oReader.Int(oTray.lLevel) ||
            !oReader.Int(oTray.dwMediaWeight))
            return false;
        oNew.voTrays.push_back(oTray);
    }
    LONG lLDAP = 0;
    if (!oReader.Int(lLDAP))
        return false;
    if (lLDAP == 1)
    {
        _LDAPServerData& o = oNew.oLDAPServerData;
        if (!oReader.Int(o.dwFaxMemory) || !oReader.Int(o.dwPrimaryPort) ||
            !oReader.Int(o.dwBackupPort) || !oReader.Int(o.dwServerFlag) ||
            !oReader.Int(o.dwServerType))
            return false;
        // The login-name attribute is written twice; the second one wins.
        for (CVString* ps : LDAPStrings(o))
            if (!oReader.Text(*ps))
                return false;
    }
    if (!oReader.Text(oNew.sPrinterLocation))
        return false;
    *this = std::move(oNew);
    return true;
}
