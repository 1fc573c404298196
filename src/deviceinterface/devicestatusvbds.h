// DeviceStatusVBDS: the device status read from the printer's device status
// service in one query, its XML answer kept whole for the data model's
// import of device descriptions; only the directory (LDAP) settings are
// parsed here.
#pragma once

#include "deviceinterface/devicestatus.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// The service reader. Requests go to the port name given to `Initialize`
/// (the printer's address) with the HTTP port number of the port's
/// configuration ("HTTPPortNumber"). An answer counts when it holds
/// "<GetPrinterElementsResponse" and is at most `s_cbMaxAnswer` bytes; a new
/// answer that differs from the kept one only inside its first
/// "date-time-at-creation" element changes nothing. The answer is parsed
/// without network, external entities or DTD.
class QDENGINE_API DeviceStatusVBDS : public DeviceStatus
{
public:
    /// The marker of a usable answer.
    static constexpr const char* s_pszAnswerMarker = "<GetPrinterElementsResponse";
    /// The largest answer that is kept and parsed.
    static constexpr std::size_t s_cbMaxAnswer = std::size_t{4} * 1024 * 1024;
    /// Time-outs of the status query, in milliseconds.
    static constexpr DWORD s_dwTimeout = 10000;
    static constexpr DWORD s_dwShortTimeout = 5000;
    /// The time-out of the directory query (the network library's default).
    static constexpr DWORD s_dwDirectoryTimeout = 30000;

    /// `bShortTimeout`: shorter waits, a second try and no further polls
    /// after a failed one (while the driver's installation is not complete).
    DeviceStatusVBDS(HANDLE hPrinter, std::uint64_t ullStatusOptions, bool bShortTimeout);
    ~DeviceStatusVBDS() override;

    bool Update() override;
    bool GetLDAPServerData() override;

    /// The status query (with `bDirectoryOnly`, the directory query) for the
    /// language, user and domain, each encoded as a URL parameter by the
    /// caller.
    static CVString BuildQuery(const CVString& sLanguage, const CVString& sUser,
                               const CVString& sDomain, bool bDirectoryOnly);
    /// Whether two answers are the same apart from their first creation-time
    /// element; answers of different length always differ.
    static bool AnswersDiffer(const ByteBuffer& oKept, const ByteBuffer& oNew);

    /// Reads the directory settings of an answer into `oData` (fields whose
    /// element is missing keep their values, and so do a port that is no
    /// number from 0 to 65535 and an address that is not numbers joined by
    /// dots; names lose their control characters); false, `oData` unchanged, for an
    /// answer without the marker, above `s_cbMaxAnswer` or without a root
    /// element. Throws the XML parser's exception for a malformed document.
    static bool ReadLDAPServerData(const ByteBuffer& oAnswer, _LDAPServerData& oData);

    /// The interface language, for tests.
    const CVString& GetLanguage() const { return m_sLanguage; }

private:
    CVString Query(bool bDirectoryOnly) const;
    bool Download(DWORD dwTimeout, bool bDirectoryOnly, ByteBuffer& oAnswer);
    /// Reads the directory settings out of an answer into the record.
    bool UpdateLDAPServerDataWithVBDSDataXML(const ByteBuffer& oAnswer);

    CVString m_sLanguage;
    const bool m_bShortTimeoutFlag;
};
