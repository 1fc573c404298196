/*
 * Reads and writes driver settings directly at fixed byte positions in the private part of a
 * DEVMODE. FindPosition turns a key into an offset, a bit mask and an inversion flag, and two
 * helpers then check the bounds and move one WORD. Keys without a position go to the public field
 * or, for some options, nowhere. The helpers share a cached pointer, size and bound, so ReadBound
 * must run again whenever the DEVMODE is replaced.
 */
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <cstring>

namespace
{

// Offsets in this file count from the start of the private data. At this one, or at 8 for drivers
// that are not PostScript-style, lies a WORD that limits the positions that may be accessed.
constexpr DWORD kPostScriptBoundAt = 114;
constexpr DWORD kUnidrvBoundAt = 8;
constexpr DWORD kOptionWordsAt = 48;

}  // namespace

MsDevmodeUsingReverseEngineering::MsDevmodeUsingReverseEngineering(HANDLE hPrinter,
                                                                   DEVMODEW* poDevmode,
                                                                   DWORD cbReceived)
    : MsDevmodeUsingReverseEngineering(hPrinter, poDevmode, cbReceived,
                                       MsDriverBits::FromPrinter(hPrinter))
{
}

MsDevmodeUsingReverseEngineering::MsDevmodeUsingReverseEngineering(HANDLE hPrinter,
                                                                   DEVMODEW* poDevmode,
                                                                   DWORD cbReceived,
                                                                   const MsDriverBits& oBits)
    : MsDevmodeBase(hPrinter, poDevmode, cbReceived, oBits)
{
    using namespace MsFeatureKey;
    if (!IsPostScriptStyle())
    {
        const bool fColour = (oBits.ullColor & 0x800) != 0;
        // Drivers with bit 0x80 have a graphics mode word, which moves the later options up by 2.
        // Colour printing mode and halftone share the last slot, at 48 + 10 = 58 here and 48 + 8 =
        // 56 for bit 0x40; the one not chosen has no position. With neither bit the list stays
        // empty.
        if ((oBits.ullPdl & 0x80) != 0)
            m_vOptionIndexes = {{kUniGraphicsMode, 4},
                                {kUniTrueTypeDownload, 6},
                                {kUniEdgeToEdge, 8},
                                {fColour ? kUniColorPrintingMode : kUniHalftone, 10}};
        else if ((oBits.ullPdl & 0x40) != 0)
            m_vOptionIndexes = {{kUniTrueTypeDownload, 4},
                                {kUniEdgeToEdge, 6},
                                {fColour ? kUniColorPrintingMode : kUniHalftone, 8}};
    }
    // The base constructor cannot fill this class's members, so the bounds are read here, before
    // pruning.
    ReadBound();
    PruneUnavailableFeatures();
}

void MsDevmodeUsingReverseEngineering::SetPublicDevmode(DEVMODEW* poDevmode, DWORD cbReceived)
{
    // The base class must take the new pointer first, because ReadBound fetches it through
    // GetPublicDevmode.
    MsDevmodeBase::SetPublicDevmode(poDevmode, cbReceived);
    ReadBound();
}

void MsDevmodeUsingReverseEngineering::ReadBound()
{
    // Cleared first, so that an early return leaves no pointer into the previous DEVMODE and
    // CheckPosition rejects every position.
    m_pbPrivate = nullptr;
    m_cbPrivate = 0;
    m_wBound = 0;
    DEVMODEW* poDevmode = GetPublicDevmode();
    if (poDevmode == nullptr)
        return;  // none, or one that claims more than was received
    // The private data starts after the number of bytes the DEVMODE itself states, which can
    // differ from the size of the structure compiled in here.
    m_pbPrivate = reinterpret_cast<BYTE*>(poDevmode) + poDevmode->dmSize;
    m_cbPrivate = poDevmode->dmDriverExtra;
    const DWORD dwAt = IsPostScriptStyle() ? kPostScriptBoundAt : kUnidrvBoundAt;
    // Takes at least 117 private bytes for a PostScript-style driver and 11 for others. With fewer
    // the bound stays 0, and every position is refused.
    if (m_cbPrivate >= dwAt + 3)
        std::memcpy(&m_wBound, m_pbPrivate + dwAt, sizeof m_wBound);
}

// The whole WORD must fit both the bound stored in the data and the private size in the header.
// Position 58 therefore needs both to be at least 60.
void MsDevmodeUsingReverseEngineering::CheckPosition(DWORD dwPosition) const
{
    if (m_pbPrivate == nullptr || dwPosition + sizeof(WORD) > m_wBound ||
        dwPosition + sizeof(WORD) > m_cbPrivate)
        QD_THROW(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
}

DWORD MsDevmodeUsingReverseEngineering::GetMsPrivateDmFeatureValue_Helper(DWORD dwPosition,
                                                                          WORD wMask) const
{
    CheckPosition(dwPosition);
    WORD w = 0;
    // Copied bytewise because positions can be odd, such as 5, where a direct WORD access would be
    // misaligned.
    std::memcpy(&w, m_pbPrivate + dwPosition, sizeof w);
    if (wMask == 0)
        return w;
    return (w & wMask) != 0 ? 1 : 0;
}

// A zero mask replaces the whole WORD with the low 16 bits of the value. Otherwise just the masked
// bits change. The WORD is read afresh each time because positions 4 and 5 overlap by one byte and
// hold several flags.
void MsDevmodeUsingReverseEngineering::SetMsPrivateDmFeatureValue_Helper(DWORD dwPosition,
                                                                         WORD wMask, DWORD dwValue)
{
    CheckPosition(dwPosition);
    WORD w = 0;
    std::memcpy(&w, m_pbPrivate + dwPosition, sizeof w);
    if (wMask == 0)
        w = static_cast<WORD>(dwValue & 0xFFFF);
    else if (dwValue != 0)
        w = static_cast<WORD>(w | wMask);
    else
        w = static_cast<WORD>(w & ~wMask);
    std::memcpy(m_pbPrivate + dwPosition, &w, sizeof w);
}

// Returning false sends the caller on to the public field or the unplaced options. Keys that
// belong to the other driver style raise instead, so they are never mistaken for public ones.
bool MsDevmodeUsingReverseEngineering::FindPosition(DWORD dwKey, Position& roPosition) const
{
    using namespace MsFeatureKey;
    if (IsPostScriptStyle())
    {
        switch (dwKey)
        {
            case kNup:
            case kBooklet:
                roPosition = {136, 0, false};
                return true;
            case kPageOrder:
                roPosition = {132, 0, false};
                return true;
            case kAdvancedPrinting:
                roPosition = {5, 0x20, false};
                return true;
            case kPsOutputFormat:
                roPosition = {124, 0, false};
                return true;
            case kPsLanguageLevel:
                roPosition = {140, 0, false};
                return true;
            case kPsErrorHandler:
                roPosition = {4, 0x2, false};
                return true;
            case kPsMirroredImage:
                roPosition = {4, 0x4, false};
                return true;
            case kPsNegativeImage:
                roPosition = {4, 0x10, false};
                return true;
            case kPsTrueTypeDownload:
                roPosition = {128, 0, false};
                return true;
            case kQualityMacro:
            case kUniPrintOptimization:
                QD_THROW(ExceptionMicrosoftFeatureNotFound);
            default:
                return false;
        }
    }
    switch (dwKey)
    {
        case kNup:
        case kBooklet:
            roPosition = {24, 0, false};
            return true;
        case kPageOrder:
            roPosition = {20, 0, false};
            return true;
        case kQualityMacro:
            roPosition = {28, 0, false};
            return true;
        // This bit and the next are stored inverted: a set bit 0x10 means that advanced printing
        // is off.
        case kAdvancedPrinting:
            roPosition = {16, 0x10, true};
            return true;
        case kUniPrintOptimization:
            roPosition = {16, 0x2, true};
            return true;
        case kPsErrorHandler:
        case kPsMirroredImage:
        case kPsNegativeImage:
            QD_THROW(ExceptionMicrosoftFeatureNotFound);
        // These keys raise a different exception type from the three above, which matters to a
        // caller that catches by type.
        case kPsOutputFormat:
        case kPsLanguageLevel:
        case kPsTrueTypeDownload:
            QD_THROW(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
        default:
            break;
    }
    // The range test relies on the option keys being numbered consecutively. With bit 0x80,
    // kUniTrueTypeDownload has index 6 and so lies at 48 + 6 = 54. An option missing from the list
    // ends in false.
    if (dwKey >= kUniGraphicsMode && dwKey <= kUniEdgeToEdge)
        for (const auto& [dwIndexKey, dwIndex] : m_vOptionIndexes)
            if (dwIndexKey == dwKey)
            {
                roPosition = {kOptionWordsAt + dwIndex, 0, false};
                return true;
            }
    return false;
}

DWORD MsDevmodeUsingReverseEngineering::GetMsFeatureValue(DWORD dwKey, bool fAsValueId)
{
    using namespace MsFeatureKey;
    DWORD dwValue = 0;
    Position oPosition{};
    const bool fPostScriptOrientation =
        dwKey == kOrientation && IsPostScriptStyle() && (GetDriverBits().ullPdl & 0x200) != 0;
    if (fPostScriptOrientation)
    {
        // The public orientation field has just the values 1 and 2, so the third is kept as public
        // 2 plus a private bit. With public 1 the bit is not looked at.
        dwValue = GetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, false);
        if (dwValue == 2 && GetMsPrivateDmFeatureValue_Helper(5, 0x2) != 0)
            dwValue = 3;
    }
    else if (FindPosition(dwKey, oPosition))
    {
        dwValue = GetMsPrivateDmFeatureValue_Helper(oPosition.dwOffset, oPosition.wMask);
        if (oPosition.fInverted)
            dwValue = dwValue != 0 ? 0 : 1;
        // N-up and booklet share one word in which 6 means booklet. A 6 reads as N-up 0 and
        // booklet 1; a 4 reads as N-up 4 and booklet 0. The quality word is signed, so 0xFFFF
        // becomes 0xFFFFFFFF, that is -1.
        if (dwKey == kNup)
            dwValue = dwValue == 6 ? 0 : dwValue;
        else if (dwKey == kBooklet)
            dwValue = dwValue == 6 ? 1 : 0;
        else if (dwKey == kQualityMacro)
            dwValue =
                static_cast<DWORD>(static_cast<std::int32_t>(static_cast<std::int16_t>(dwValue)));
    }
    else if (IsUnplacedOptionKey(dwKey))
    {
        // A GPD option this driver's layout does not hold (the halftone of a
        // colour driver): it reads as 0, the table's first DEVMODE value.
        bool fFound = false;
        dwValue = GetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, false, &fFound);
    }
    else
        dwValue = GetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, false);
    // Converted last, so the value table sees booklet as 1 and not as the stored 6.
    return fAsValueId ? GetValueEnumFromMsDmValue_Helper(dwKey, dwValue) : dwValue;
}

void MsDevmodeUsingReverseEngineering::SetMsFeatureValue(DWORD dwKey, DWORD dwValue,
                                                         bool fIsValueId)
{
    using namespace MsFeatureKey;
    // Converted before any write, so a value id without a mapping raises while the DEVMODE is
    // still unchanged.
    const DWORD dwDm = fIsValueId ? GetMsDmValueFromValueEnum_Helper(dwKey, dwValue) : dwValue;
    Position oPosition{};
    const bool fPostScriptOrientation =
        dwKey == kOrientation && IsPostScriptStyle() && (GetDriverBits().ullPdl & 0x200) != 0;
    if (fPostScriptOrientation)
    {
        // The bit first: it raises before the public field changes.
        SetMsPrivateDmFeatureValue_Helper(5, 0x2, dwDm == 3 ? 1 : 0);
        // Value 3 is stored as public 2 with the bit set; any other value has just cleared the
        // bit.
        SetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, dwDm == 3 ? 2 : dwDm, false);
        return;
    }
    if (!FindPosition(dwKey, oPosition))
    {
        if (IsUnplacedOptionKey(dwKey))
            return;  // nowhere to keep it; the core driver has no such option
        SetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, dwDm, false);
        return;
    }
    if (dwKey == kNup || dwKey == kBooklet)
    {
        // The current word decides what may be overwritten. N-up 0 leaves a booklet's 6 alone,
        // while N-up 4 replaces it and ends the booklet. Turning booklet off clears only a 6, so
        // an N-up of 4 survives.
        const DWORD dwWord = GetMsPrivateDmFeatureValue_Helper(oPosition.dwOffset, 0);
        if (dwKey == kNup)
        {
            if (dwDm == 0 && dwWord == 6)
                return;
            SetMsPrivateDmFeatureValue_Helper(oPosition.dwOffset, 0, dwDm);
        }
        else if (dwDm == 1)
            SetMsPrivateDmFeatureValue_Helper(oPosition.dwOffset, 0, 6);
        else if (dwDm == 0 && dwWord == 6)
            SetMsPrivateDmFeatureValue_Helper(oPosition.dwOffset, 0, 0);
        return;
    }
    if (dwKey == kQualityMacro)
    {
        // The higher word is checked before the lower one is written, so the pair is not left half
        // changed. A value of -1 stores 0xFFFF in both words, and 1 stores 1 and 0.
        CheckPosition(30);
        SetMsPrivateDmFeatureValue_Helper(28, 0, dwDm);
        SetMsPrivateDmFeatureValue_Helper(30, 0, (dwDm & 0xFFFF) == 0xFFFF ? 0xFFFF : 0);
        return;
    }
    const DWORD dwStored = oPosition.fInverted ? (dwDm != 0 ? 0 : 1) : dwDm;
    if (dwKey == kUniColorPrintingMode && FindSelectedFeature(kColorMode) != nullptr)
    {
        // dmColor follows: the colour mode's DEVMODE value for the same ValueId.
        const DWORD dwValueId =
            fIsValueId ? dwValue : GetValueEnumFromMsDmValue_Helper(dwKey, dwDm);
        // Looked up before either write, so a mode without a matching colour value changes
        // nothing. The private write then comes first because its bounds check can raise.
        const DWORD dwColor = GetMsDmValueFromValueEnum_Helper(kColorMode, dwValueId);
        SetMsPrivateDmFeatureValue_Helper(oPosition.dwOffset, oPosition.wMask, dwStored);
        SetPublicDmFeatureValue_Helper(GetPublicDevmode(), kColorMode, dwColor, false);
        return;
    }
    SetMsPrivateDmFeatureValue_Helper(oPosition.dwOffset, oPosition.wMask, dwStored);
}

// Also true for options that do have a position, so it is meaningful only after FindPosition has
// returned false.
bool MsDevmodeUsingReverseEngineering::IsUnplacedOptionKey(DWORD dwKey) const
{
    return !IsPostScriptStyle() && dwKey >= MsFeatureKey::kUniGraphicsMode &&
           dwKey <= MsFeatureKey::kUniEdgeToEdge;
}

// Nothing is ruled out in advance. A position outside the private data shows up only when the
// value is read or written and CheckPosition raises.
bool MsDevmodeUsingReverseEngineering::IsMsFeatureAvailable(DWORD)
{
    return true;
}
