// DeviceStatusSNMPRules: how the SNMP status reader turns what a printer
// answers into the status record: the media-type, media-colour and tray-name
// conversions, the toner orders (the rows of devicestatusrows.def), the
// level arithmetic, the Host Resources error bits and the directory server
// texts. Pure functions: no traffic, no state; thread-safe. Never throw
// except `std::bad_alloc`.
#pragma once

#include "deviceinterface/devicestatusrecord.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <vector>

class QDENGINE_API DeviceStatusSNMPRules final
{
public:
    /// How information 18 of the product data says the toners are read.
    enum class TonerOrderKind
    {
        Pairs,       ///< capacity and level pairs of the supplies table
        LevelsOnly,  ///< levels alone: -3 and 0 as they are, else "unspecified"
        NoToner,     ///< the reader answers true without asking
    };
    /// The supply index of each toner; 0 when there is none.
    struct TonerOrder
    {
        const char16_t* pszName;
        TonerOrderKind eKind;
        int iBlack;
        int iSecondBlack;
        int iCyan;
        int iMagenta;
        int iYellow;
    };

    /// The row of information 18's text (compared exactly), or null: no known
    /// order, and the toner step fails.
    static const TonerOrder* FindTonerOrder(const CVString& sInformation18);

    /// The "media-color" keyword of a colour text (without regard to case);
    /// "unspecified" for anything else.
    static CVString ConvertSNMPColorToTrayColor(const CVString& sColor);
    /// The "tray-name" keyword of an input name or description; "unspecified"
    /// when none matches.
    static CVString ConvertSNMPTrayIdToTrayId(const CVString& sName);
    /// The "media-type" keyword of a media-type text (without regard to case).
    /// `bListedProduct` selects the first keyword of the product-dependent
    /// keys; `bTullisFamily` the glossy-lightweight reading of "coated" on
    /// other products. "unspecified" for anything else.
    static CVString ConvertSNMPTypeToTrayType(const CVString& sType, bool bListedProduct = false,
                                              bool bTullisFamily = false);

    /// The text without control characters (C0, DEL, C1): for the texts a
    /// device gives that become names of the settings (media names, the
    /// directory server's names and attributes).
    static CVString WithoutControls(const CVString& sText);

    /// The Printer MIB's own level and capacity markers: "other", "unknown"
    /// and "at least one unit remains".
    static constexpr LONG s_lOther = -1;
    static constexpr LONG s_lUnknown = -2;
    static constexpr LONG s_lSomeRemaining = -3;
    /// The record's toner level that says "no level known": it is not written
    /// into the settings.
    static constexpr LONG s_lNoLevel = -1;
    /// True for the three markers.
    static bool IsMarker(LONG lValue);

    /// The black level from the first and an optional second capacity/level
    /// pair. A pair with a capacity of 0 or less does not count; pairs with a
    /// level from 0 to their capacity give the per cent of the sums (in 64
    /// bits, truncated; a level sum of 0 gives 0). A level above its capacity
    /// or below -3 is no level a supply can have: the black level is
    /// unknown (`s_lNoLevel`). Without a pair that counts: a level of -3 keeps
    /// -3 (toner remains; read literally, a level sum of 0 would report an
    /// empty supply), a level of -2 gives 0 as for the colours, anything else
    /// leaves `lCurrent`.
    static LONG BlackLevel(LONG lCapacity, LONG lLevel, bool bSecond, LONG lSecondCapacity,
                           LONG lSecondLevel, LONG lCurrent);
    /// A colour level from its pair: a capacity of 0 or less leaves `lCurrent`;
    /// a level of -2 gives 0; -3 stays -3; a level from 0 to the capacity
    /// gives the per cent, in 64 bits, truncated; any other level (above the
    /// capacity, -1, below -3) is unknown (`s_lNoLevel`).
    static LONG ColourLevel(LONG lCapacity, LONG lLevel, LONG lCurrent);
    /// A level without a capacity: -3 and 0 as they are, anything else is
    /// unknown (`s_lNoLevel`). (The figure 5001 that a literal reading gives
    /// would reach the settings as a level of 5001 per cent.)
    static LONG OnOffLevel(LONG lLevel);
    /// A level the printer gives in per cent: 0 to 100, -2 and -3 as they
    /// are, anything else unknown (`s_lNoLevel`).
    static LONG PercentLevel(LONG lLevel);
    /// A tray's fill level: the markers -1, -2 and -3 as reported; a level
    /// from 0 to a maximum capacity above 0 as the per cent of the capacity,
    /// in 64 bits, truncated; anything else (a capacity of 0 or less, a level
    /// above the capacity or below -3) is unknown (-2): a sheet count is
    /// never passed on as a percentage.
    static LONG TrayLevel(LONG lCurrentLevel, LONG lMaxCapacity);
    /// Whether a media dimension of an input can be a sheet's: above 0 and
    /// at most 2 m (`dwUnit` 0, micrometres) or 80 inches (`dwUnit` 1,
    /// ten-thousandths of an inch).
    static bool IsMediaDimension(LONG lDimension, DWORD dwUnit);
    /// A media weight in grams per square metre: 1 to 2000, else 0 (unknown).
    static DWORD MediaWeight(LONG lWeight);

    /// Controller families as the readers tell them apart.
    enum class Family
    {
        Quorin,
        Morvane,  ///< "vdrv-tullis" printers are read as these
        Pendrix,
        Other,
    };
    /// The "tray-status" value of a Printer-MIB input: not ready for the
    /// family's not-ready input states (Pendrix 2 to 4, Morvane 16 to 31 and
    /// 48 to 63), empty at a current level of 0, low at a computed level of
    /// 1 to 14, else ready.
    static DWORD InputTrayStatus(Family eFamily, LONG lInputStatus, LONG lCurrentLevel,
                                 LONG lComputedLevel);
    /// The tray status and level of a Quorin input from its status and current
    /// level; `lLevel` is set where the family gives a level of its own.
    static DWORD QuorinTrayStatus(LONG lInputStatus, LONG lCurrentLevel, LONG& lLevel);

    /// True when a newly read alert list differs from the record's: another
    /// count, or a pair with another severity or text (and, with
    /// `bCompareLocation`, location).
    static bool AlertsDiffer(const std::vector<_AlertInfo>& voOld,
                             const std::vector<_AlertInfo>& voNew, bool bCompareLocation);
    /// True when a newly read tray list differs from the record's; the
    /// reserved tray value and the media text are not compared.
    static bool TraysDiffer(const std::vector<_TrayState>& voOld,
                            const std::vector<_TrayState>& voNew);

    /// The alert severities of hrDeviceStatus and hrPrinterStatus: the first
    /// alert (empty text) that the Host Resources MIB gives.
    static DWORD DeviceStatusSeverity(LONG lDeviceStatus, LONG lPrinterStatus);
    /// The alerts of hrPrinterDetectedErrorState: its first two octets as
    /// octet0 | octet1 << 8 (missing octets are 0), tested against the masks
    /// in their order; one severity per mask that matches.
    static std::vector<DWORD> ErrorStateSeverities(const BYTE* pbState, std::size_t cbState);

    /// A directory server text split into address and port: at its eighth dot
    /// when it has eight, else at its fourth when it has four; the port is the
    /// leading decimal number after the dot (0 without one, at most 65535,
    /// else 0). False with an empty address and port 0 when it has fewer than
    /// four dots, or when the text before the dot is not numbers joined by
    /// dots (a device's text is no address). `bUsable` says whether the
    /// address counts for the server flag (not "0.0.0.0", nor
    /// "0.0.0.0.0.0.0.0").
    static bool SplitServerText(const CVString& sText, CVString& sAddress, DWORD& dwPort,
                                bool& bUsable);
    /// The server type of a server-kind text (without regard to case).
    static DWORD ServerType(const CVString& sKind);
    /// The index number of the attribute object of `iRow` (1 to 12) for
    /// `dwServerType` (0 to 5; others read as 5).
    static int AttributeIndex(int iRow, DWORD dwServerType);
};
