// DeviceStatusRecord: what a printer reports about itself (alerts, toner
// levels, input trays, saved-job disk space, the directory servers it
// publishes for fax addressing, its location), and the cache payload it is
// kept as between polls.
//
// Cache payload: a sequence of fields, each a u16 little-endian byte count
// and that many bytes (ByteBuffer's stream form). Inside a field an integer
// is 4 bytes little-endian, a string its UTF-16LE units without terminator
// (an empty string is a field of count 0).
//
// Form 1, the raw answer of the device status service:
//   integer 1 | bytes: the raw answer
// Form 2, the record:
//   integer 2
//   integer N (alerts), then N times: integer severity, string text, string location
//   integers reserved value, saved-job disk space, status severity class,
//            cyan, magenta, yellow, black level
//   integer T (trays), then T times: string media name; integers tray,
//            reserved tray value, tray status, media size; string media text;
//            integers media type, media colour, width, height, unit, level,
//            media weight
//   integer 1 when directory data was read, else 0; when 1:
//            integers fax memory, primary port, backup port, server flag,
//            server type; strings login-name attribute (twice), name, e-mail,
//            phone, address, office, city, state, postal-code, country and
//            fax attributes, primary and backup host name, primary and backup
//            address, search root
//   string printer location
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// Value identifiers the record uses.
enum DeviceStatusValueEnum : DWORD
{
    DEVICE_STATUS_VALUE_UNSPECIFIED = 5001,
    DEVICE_STATUS_VALUE_NA_LETTER = 6430,
    DEVICE_STATUS_DISK_SPACE_TOO_LOW = 8320,
    DEVICE_STATUS_DISK_SPACE_WARNING = 8321,
    DEVICE_STATUS_DISK_SPACE_AMPLE = 8322,
    DEVICE_STATUS_SEVERITY_CRITICAL = 9940,
    DEVICE_STATUS_SEVERITY_WARNING = 9941,
    DEVICE_STATUS_SEVERITY_INFO = 9942,
};

/// One alert of the printer.
struct QDENGINE_API _AlertInfo
{
    DWORD dwSeverity = DEVICE_STATUS_SEVERITY_INFO;  ///< critical, warning or info
    CVString sText;                                  ///< as the printer reports it
    CVString sLocation;                              ///< a URI or location given with it

    bool operator==(const _AlertInfo& oOther) const;
};

/// One input tray of the printer.
struct QDENGINE_API _TrayState
{
    _TrayState();

    CVString sMediaName;  ///< media type as text, for an unknown media type identifier
    DWORD dwTray;         ///< a "tray-name" value
    DWORD dwReservedTray;
    DWORD dwTrayStatus;   ///< a "tray-status" value
    DWORD dwMediaSize;    ///< 5001: dimensions unknown; else width and height hold
    CVString sMediaText;  ///< the media name as the printer reports it
    DWORD dwMediaType;    ///< a "media-type" value
    DWORD dwMediaColor;   ///< a "media-color" value; 0 unknown
    LONG lWidth;          ///< across the feed direction
    LONG lHeight;         ///< in the feed direction
    DWORD dwUnit;         ///< 1: ten-thousandths of an inch; 0: micrometres
    LONG lLevel;          ///< percentage or a negative special value
    DWORD dwMediaWeight;  ///< grams per square metre; 0 unknown

    bool operator==(const _TrayState& oOther) const;
};

/// The directory (LDAP) server settings the printer publishes.
struct QDENGINE_API _LDAPServerData
{
    DWORD dwFaxMemory = 0;
    DWORD dwPrimaryPort = 0;
    DWORD dwBackupPort = 0;
    DWORD dwServerFlag = 0;
    DWORD dwServerType = 0;
    CVString sLoginNameAttribute;
    CVString sNameAttribute;
    CVString sEmailAttribute;
    CVString sPhoneAttribute;
    CVString sAddressAttribute;
    CVString sOfficeAttribute;
    CVString sCityAttribute;
    CVString sStateAttribute;
    CVString sZipAttribute;
    CVString sCountryAttribute;
    CVString sFaxAttribute;
    CVString sPrimaryHostName;
    CVString sBackupHostName;
    CVString sPrimaryAddress;
    CVString sBackupAddress;
    CVString sSearchRoot;

    bool operator==(const _LDAPServerData& oOther) const;
};

/// The record and its cache forms. Plain data: copyable, not thread-safe (the
/// device-data object that holds it guards it). Never throws except
/// `std::bad_alloc`.
class QDENGINE_API DeviceStatusRecord
{
public:
    /// The largest field the cache's 16-bit counts can frame.
    static constexpr std::size_t s_cbMaxField = 65535;

    std::vector<_AlertInfo> voAlerts;
    DWORD dwReservedValue = DEVICE_STATUS_VALUE_UNSPECIFIED;
    DWORD dwSavedJobDiskSpace = DEVICE_STATUS_VALUE_UNSPECIFIED;
    DWORD dwStatusSeverityClass = 0;  ///< 0 info, 1 warning, 2 critical
    LONG lBlackLevel = -1;            ///< -1 unknown
    LONG lYellowLevel = -1;
    LONG lCyanLevel = -1;
    LONG lMagentaLevel = -1;
    std::vector<_TrayState> voTrays;
    _LDAPServerData oLDAPServerData;
    DWORD dwLDAPDataFlag = 0;  ///< 1 once directory data was read
    DWORD dwControllerFamily = DEVICE_STATUS_VALUE_UNSPECIFIED;
    CVString sPrinterLocation;
    ByteBuffer oRawStatusAnswer;  ///< the device status service's answer, unparsed
    LONG lStatusInstance = -1;

    /// The first tray whose tray identifier is `dwTray`, or null.
    const _TrayState* GetTrayById(DWORD dwTray) const;

    /// The cache payload: empty and false when the last download failed
    /// (`bSucceeded` false); form 1 when the device status service is used
    /// (`bUsesStatusService`) and a raw answer is kept, else form 2. False,
    /// with an empty payload, when a field is longer than the 65,535 bytes its
    /// count can hold: a cut field would read back as another record.
    bool ProvideCacheDataBytes(ByteBuffer& oPayload, bool bSucceeded,
                               bool bUsesStatusService) const;

    /// Reads a cache payload. Form 1 (only with `bUsesStatusService`)
    /// replaces the raw answer and answers whether it is not empty; form 2
    /// replaces the rest of the record, except that the directory-data flag
    /// keeps its value. Every count and length is checked against the bytes
    /// left: a payload that is cut short, has an integer field of another
    /// size than 4 or another form answers false and leaves the record as it
    /// was. Bytes after the location are ignored.
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload, bool bUsesStatusService);
};
