// PrintingDevice: who a network printer is, as its SNMP agent tells it.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The identification record of one printer: six texts, read over SNMP by
/// `GetIdentification`. Copyable; two records are equal when their model
/// names (the second text) and serial numbers (the sixth) are equal. Not
/// thread-safe. Never throws except for `std::bad_alloc`.
class QDLINK_API PrintingDevice final
{
public:
    /// The maker's private arc; the system object identifier of its devices
    /// lies below it.
    static constexpr const char16_t* s_pszMakerArc = u"1.3.6.1.4.1.58812";

    PrintingDevice() = default;

    /// Asks the device at `pszDeviceAddress` (a device address as
    /// CSNMPTransaction takes it) for sysObjectID (1.3.6.1.2.1.1.2.0),
    /// sysDescr and sysName; with `bReadModelName` for the model name, which
    /// is hrDeviceDescr of the first device (1.3.6.1.2.1.25.3.2.1.3.1) or,
    /// where the agent lacks it, sysDescr; with `bReadSerialNumber` for
    /// prtGeneralSerialNumber (1.3.6.1.2.1.43.5.1.1.17.1). `pszCommunity` is
    /// the read community (null or empty: "public"). True when the device
    /// answered with a system object identifier; the record then holds the
    /// address and every text read (objects the agent lacks give empty
    /// texts). On false the record is left unchanged. The device status
    /// service is not asked: `bMayUseDeviceStatusService` is accepted for the
    /// callers that decide it and changes nothing.
    bool GetIdentification(const WCHAR* pszDeviceAddress, bool bReadModelName,
                           bool bReadSerialNumber, bool bMayUseDeviceStatusService,
                           const char* pszCommunity);

    /// True when `pszSysObjectID` names the maker's arc or an object below it
    /// (a leading '.' allowed): "1.3.6.1.4.1.58812.2.7" is, "1.3.6.1.4.1.588120"
    /// is not.
    static bool IsVelkorDevice(const WCHAR* pszSysObjectID);

    bool operator==(const PrintingDevice& oOther) const;
    bool operator!=(const PrintingDevice& oOther) const { return !(*this == oOther); }

    // The six texts, in order.
    const CVString& GetDeviceAddress() const { return m_sDeviceAddress; }
    const CVString& GetModelName() const { return m_sModelName; }
    const CVString& GetSysObjectID() const { return m_sSysObjectID; }
    const CVString& GetSysDescription() const { return m_sSysDescription; }
    const CVString& GetSysName() const { return m_sSysName; }
    const CVString& GetSerialNumber() const { return m_sSerialNumber; }

private:
    CVString m_sDeviceAddress;
    CVString m_sModelName;
    CVString m_sSysObjectID;  ///< dotted, without a leading '.'
    CVString m_sSysDescription;
    CVString m_sSysName;
    CVString m_sSerialNumber;
};
