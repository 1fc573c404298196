// DeviceStatusSNMP: the device status read over SNMP: alerts, toner levels,
// input trays and location from the Printer MIB, the Host Resources MIB,
// MIB-II and the maker's private arc, as the printer's controller family
// reads them; the saved-job disk space; the directory servers the printer
// publishes for fax addressing.
#pragma once

#include "deviceinterface/devicestatus.h"
#include "deviceinterface/devicestatussnmprules.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

class SnmpSession;

/// The SNMP reader. Requests go to the port name given to `Initialize` (the
/// printer's address), with the SNMP port number of the port's configuration
/// ("SNMPPortNumber"), through the network library loaded by name. Every
/// walk ends at its table's end, at an identifier that does not increase, or
/// after 10,000 rows; every request watches the stop event. Lists are built
/// apart and swapped into the record under the lock; nothing that a printer
/// answers can divide by zero or overflow a level.
class QDENGINE_API DeviceStatusSNMP : public DeviceStatus
{
public:
    /// Status option bit: read alerts, toners and trays.
    static constexpr std::uint64_t s_ullReadStatus = 2;

    /// The product texts (4099: the interface language's three-letter code,
    /// 1151: the idle status text) come from the printer's language resources.
    DeviceStatusSNMP(HANDLE hPrinter, const CVString& sIdentifiedModel,
                     const CVString& sCommunityName, std::uint64_t ullStatusOptions);
    ~DeviceStatusSNMP() override;

    /// The download. False at once, nothing asked, for a product of the
    /// product data's list of products without device status
    /// ("NODEVICESTATUSPRODUCTS").
    bool Update() override;
    /// The directory server data of the printer's private arc into the
    /// record; false, the record unchanged, when the port name is empty or
    /// the family is not asked. Otherwise true whatever the printer answers:
    /// an object not answered gives an empty text, the port 0 and the
    /// defaults of the name, e-mail and fax attributes.
    bool GetLDAPServerData() override;

    bool UpdateStatusString();
    bool UpdateTonerLevels();
    bool UpdateTrayStatus();

    /// The product text values, for tests: the language code and the idle text.
    void SetProductTexts(const CVString& sLanguageCode, const CVString& sIdleStatusText);
    /// How long each request waits for an answer, in milliseconds (1000 at
    /// first); set before the object is started.
    void SetRequestTimeout(DWORD dwTimeout) { m_dwRequestTimeout = dwTimeout; }

private:
    /// The controller family, recorded from the product data when the
    /// download starts (or a step runs first).
    DWORD Family();
    void RecordFamily();
    DeviceStatusSNMPRules::Family RulesFamily() const;
    bool IsStopped() const;
    /// A session for the printer's address.
    SnmpSession NewSession() const;

    bool GetQuorinStatusStrings(SnmpSession& oSession, std::vector<_AlertInfo>& voAlerts);
    bool GetMorvaneProductionStatus(SnmpSession& oSession, std::vector<_AlertInfo>& voAlerts);
    bool GetQuorinDeviceLocation(SnmpSession& oSession);
    bool GetTonerLevels(SnmpSession& oSession);
    bool GetQuorinTonerLevels(SnmpSession& oSession);
    bool Get27QuorinTonerLevels(SnmpSession& oSession);
    bool GetQuorinTrayStatus(SnmpSession& oSession, std::vector<_TrayState>& voTrays);
    bool GetMorvane4TrayStatus(SnmpSession& oSession, std::vector<_TrayState>& voTrays);
    void UpdateSavedJobAbilities(SnmpSession& oSession);
    /// Writes one toner level under the lock; marks the record changed when
    /// it differs.
    void SetLevel(LONG DeviceStatusRecord::*pLevel, LONG lLevel);

    DWORD ConvertSNMPColorToTrayColor(const CVString& sColor) const;
    DWORD ConvertSNMPTrayIdToTrayId(const CVString& sName) const;
    DWORD ConvertSNMPTypeToTrayType(const CVString& sType) const;

    const CVString m_sIdentifiedModel;
    const CVString m_sCommunityName;
    CVString m_sLanguageCode;
    CVString m_sIdleStatusText;
    /// The record's controller family, recorded at each download (read often).
    DWORD m_dwFamily = DEVICE_STATUS_VALUE_UNSPECIFIED;
    /// The product data's own family is "vdrv-tullis" (read as "vdrv-morvane").
    bool m_bTullis = false;
    DWORD m_dwRequestTimeout = 1000;
};
