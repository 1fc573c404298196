// The print-ticket provider of the driver package.
#include "driverpackage/qdschema/velkorptprovider.h"

#include "filterpipeline/filterutilities/printcapabilitiesxmldocument.h"
#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/com/commemory.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/velkorcomexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;

// The standard keywords the provider reads and writes, without their prefix.
constexpr const char16_t* kPageMediaSize = u"PageMediaSize";
constexpr const char16_t* kPageOrientation = u"PageOrientation";
// Names a ParameterInit of the ticket, not a feature, so it is read, written and removed through
// the parameter calls.
constexpr const char16_t* kJobCopies = u"JobCopiesAllDocuments";
constexpr const char16_t* kJobDuplex = u"JobDuplexAllDocumentsContiguously";
constexpr const char16_t* kPageOutputColor = u"PageOutputColor";
constexpr const char16_t* kPageResolution = u"PageResolution";
constexpr const char16_t* kResolutionX = u"ResolutionX";
constexpr const char16_t* kResolutionY = u"ResolutionY";
constexpr const char16_t* kPageScaling = u"PageScaling";
constexpr const char16_t* kScalingNone = u"None";
constexpr const char16_t* kScalingCustomSquare = u"CustomSquare";
constexpr const char16_t* kScale = u"Scale";
// The parameter that holds the per cent. The option's Scale property refers to it by this name, so
// both must use the same constant.
constexpr const char16_t* kPageScalingScale = u"PageScalingScale";

// Bounds the copies read from and written to a ticket, and stands in when the printer gives no
// usable maximum.
constexpr short kMaxCopies = 9999;
// The largest value the 16-bit resolution fields of a DEVMODE can hold.
constexpr short kMaxResolution = 32767;
// The core driver's scale, in per cent, as the data model bounds it.
constexpr short kMinScale = 10;
constexpr short kMaxScale = 400;
constexpr short kFullScale = 100;

// One row of a table that is searched from the front in both directions. A value may occur in
// several rows, and then the first one names it; an option name should occur once.
struct OptionValue
{
    const char16_t* pszOption;
    short iValue;
};

// The paper sizes with a standard media-size option (DMPAPER values).
constexpr OptionValue kaPaperSizes[] = {
    {u"NorthAmericaLetter", 1},
    {u"NorthAmericaLetterSmall", 2},
    {u"NorthAmericaTabloid", 3},
    {u"NorthAmericaLedger", 4},
    {u"NorthAmericaLegal", 5},
    {u"NorthAmericaStatement", 6},
    {u"NorthAmericaExecutive", 7},
    {u"ISOA3", 8},
    {u"ISOA4", 9},
    {u"ISOA4Small", 10},
    {u"ISOA5", 11},
    {u"JISB4", 12},
    {u"JISB5", 13},
    {u"NorthAmericaNumber10Envelope", 20},
    {u"ISODLEnvelope", 27},
    {u"ISOC5Envelope", 28},
    {u"ISOB5Envelope", 34},
    {u"NorthAmericaMonarchEnvelope", 37},
    {u"ISOA6", 70},
    {u"ISOB4", 33},
};
// Portrait must stay first: ConvertDevModeToPrintTicket takes row 0 as the default for an
// orientation it does not know.
constexpr OptionValue kaOrientations[] = {{u"Portrait", 1}, {u"Landscape", 2}};
constexpr OptionValue kaDuplexModes[] = {
    {u"OneSided", 1}, {u"TwoSidedLongEdge", 2}, {u"TwoSidedShortEdge", 3}};
// The first option of a value is the one written.
constexpr OptionValue kaColorModes[] = {{u"Monochrome", 1}, {u"Color", 2}, {u"Grayscale", 1}};

// Gives the option name for a DEVMODE value, or null when no row has it. In kaColorModes the value
// 1 gives Monochrome, since that row comes before Grayscale; paper size 256 gives null, which
// WriteOption takes as a feature to leave out.
template <std::size_t N>
const char16_t* OptionOf(const OptionValue (&aTable)[N], short iValue)
{
    for (const OptionValue& o : aTable)
        if (o.iValue == iValue)
            return o.pszOption;
    return nullptr;
}

// The reverse lookup; *piValue is left alone when the name is unknown. Grayscale and Monochrome
// both read as 1, so a Grayscale ticket that passes through a DEVMODE comes back as Monochrome.
template <std::size_t N>
bool ValueOf(const OptionValue (&aTable)[N], const CVString& sOption, short* piValue)
{
    for (const OptionValue& o : aTable)
        if (sOption == CVString(o.pszOption))
        {
            *piValue = o.iValue;
            return true;
        }
    return false;
}

/// A ticket with the usual declarations and nothing else.
std::string EmptyTicketText()
{
    // LoadTicket refuses a document in which it finds no prefix for the framework or the keywords
    // namespace, so this text has to declare both although no element uses psk yet.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" xmlns:psf=\"" +
           CVString(PrintSchema::FrameworkNamespaceUri).ToUtf8() + "\" xmlns:psk=\"" +
           CVString(PrintSchema::KeywordsNamespaceUri).ToUtf8() + "\" xmlns:xsi=\"" +
           CVString(PrintSchema::XsiNamespaceUri).ToUtf8() + "\" xmlns:xsd=\"" +
           CVString(PrintSchema::XsdNamespaceUri).ToUtf8() + "\" xmlns:vk=\"" +
           CVString(PrintSchema::PrivateKeywordsNamespaceUri).ToUtf8() + "\"></psf:PrintTicket>";
}

/// The ticket parsed from its bytes by the XML layer (which honours the
/// byte-order mark and the encoding declaration); null when the bytes are no
/// print ticket with the standard keywords declared.
std::unique_ptr<PrintTicketXmlDocument> LoadTicket(const BYTE* pbTicket, DWORD cbTicket)
{
    std::shared_ptr<PrintSchemaDom> poDom;
    // No bytes means starting from an empty ticket. ConvertDevModeToPrintTicket reaches this with
    // a null pointer; methods that refuse a null ticket still reach it with a length of 0.
    if (pbTicket == nullptr || cbTicket == 0)
    {
        const std::string sEmpty = EmptyTicketText();
        poDom = PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sEmpty.data()), sEmpty.size());
    }
    else
    {
        poDom = PrintSchemaDom::Load(pbTicket, cbTicket);
    }
    if (poDom == nullptr)
        return nullptr;
    // The document's constructor can throw for a DOM that does not suit it. Turning that into null
    // lets the callers answer E_PRINTTICKET_FORMAT in place of the exception's own code. A failed
    // allocation is not caught here and goes on to the caller's handler.
    try
    {
        auto poTicket = std::make_unique<PrintTicketXmlDocument>(poDom);
        if (poTicket->GetRootNode().IsNull() || poTicket->GetKeywordsNsPrefix().IsEmpty() ||
            poTicket->GetFrameworkNsPrefix().IsEmpty())
            return nullptr;
        return poTicket;
    }
    catch (const VelkorComException&)
    {
        return nullptr;
    }
}

/// Hands bytes out as task memory.
HRESULT HandOutBytes(const void* pvData, std::size_t cb, BYTE** ppbOut, DWORD* pcbOut)
{
    // An empty result still asks for one byte, so that null can only mean a lack of memory; the
    // count handed out stays 0. The outputs are set on success alone, and the receiver frees the
    // block with CoTaskMemFree.
    auto* pb = static_cast<BYTE*>(platform::CoTaskMemAlloc(cb == 0 ? 1 : cb));
    if (pb == nullptr)
        return E_OUTOFMEMORY;
    if (cb != 0)
        std::memcpy(pb, pvData, cb);
    *ppbOut = pb;
    *pcbOut = static_cast<DWORD>(cb);
    return S_OK;
}

HRESULT HandOutTicket(const PrintTicketXmlDocument& oTicket, BYTE** ppbOut, DWORD* pcbOut)
{
    // The text goes out as UTF-8, whatever encoding the ticket came in.
    const std::string sXml = oTicket.GetDomDocPtr()->GetXmlUtf8();
    return HandOutBytes(sXml.data(), sXml.size(), ppbOut, pcbOut);
}

/// The size of a DEVMODE that the bytes received hold whole; 0 when they do
/// not hold its public part and its driver-extra area.
std::size_t WholeDevmodeSize(const DEVMODEW* poDevmode, std::size_t cbReceived)
{
    // The received length is tested before anything is read, because the two size fields lie
    // within this first part.
    if (poDevmode == nullptr || cbReceived < Block::kPublicFieldsThroughDriverExtra)
        return 0;
    const auto* pb = reinterpret_cast<const BYTE*>(poDevmode);
    const std::size_t cbSize = Block::ReadU16(pb + Block::kDmSizeOffset);
    // Both sizes are 16-bit values added as std::size_t, so the sum cannot wrap.
    const std::size_t cbTotal = cbSize + Block::ReadU16(pb + Block::kDmDriverExtraOffset);
    // Bytes after the DEVMODE are allowed and not counted. A dmSize of 220 with 100 extra bytes
    // gives 320: that passes with 400 bytes received and fails with 300.
    if (cbSize < Block::kMinimumDmSize || cbTotal > cbReceived)
        return 0;
    return cbTotal;
}

/// Whether a DEVMODE taken from a ticket may stand for the job: the ticket
/// side's test (sizes, signature, version, payload size), and a payload that
/// is the empty bag or matches its CRC.
bool IsTrustedSnapshot(const ByteBuffer& oDevmode)
{
    const BYTE* pbBlock = Block::FindInDevmode(oDevmode.data(), oDevmode.size());
    if (pbBlock == nullptr)
        return false;
    // An empty bag has a CRC of 0 and no entries, and is accepted without a CRC check. If either
    // field is non-zero, the entries must match their CRC.
    const bool fEmpty = Block::ReadU32(pbBlock + Block::kCrcOffset) == 0 &&
                        Block::ReadU16(pbBlock + Block::kEntryCountOffset) == 0;
    return fEmpty || Block::HasVerifiedEntries(pbBlock);
}

void RemoveFeature(PrintTicketXmlDocument& oTicket, const CVString& sName)
{
    // Repeats until nothing more is deleted, so a feature that occurs twice does not leave its
    // second copy behind.
    while (oTicket.DeleteFeatureNodeIfExists(oTicket.GetKeywordsNsPrefix(), sName) == S_OK)
    {
    }
}

void WriteOption(PrintTicketXmlDocument& oTicket, const CVString& sFeature,
                 const char16_t* pszOption)
{
    // The old feature goes even when there is no option to write. A ticket that says ISOA4,
    // rewritten for paper size 256, ends up without PageMediaSize and not with the stale A4.
    RemoveFeature(oTicket, sFeature);
    if (pszOption == nullptr)
        return;
    PrintSchemaDomNode oFeature;
    PrintSchemaDomNode oOption;
    oTicket.CreateFeatureOptionPair(true, sFeature, true, CVString(pszOption), &oFeature, &oOption);
    oTicket.AppendChildToRootNode(oFeature);
}

void WriteCopies(PrintTicketXmlDocument& oTicket, short iCopies)
{
    // Removes repeated parameters too, so at most one copy count remains.
    while (oTicket.DeleteParameterInitNodeIfExists(oTicket.GetKeywordsNsPrefix(), kJobCopies) ==
           S_OK)
    {
    }
    // A count outside 1 to 9999 writes nothing, so a call with 0 just deletes the parameter.
    // ValidatePrintTicket relies on this.
    if (iCopies >= 1 && iCopies <= kMaxCopies)
        oTicket.AppendIntegerParameterInit(oTicket.GetKeywordsNsPrefix(), kJobCopies, iCopies);
}

void WriteResolution(PrintTicketXmlDocument& oTicket, short iX, short iY)
{
    RemoveFeature(oTicket, kPageResolution);
    // dmPrintQuality may hold one of the negative quality levels, such as DMRES_HIGH (-4), which
    // is no number of dots per inch. The ticket then carries no resolution, and neither does it
    // when dmYResolution is 0.
    if (iX < 1 || iY < 1)
        return;
    PrintSchemaDomNode oFeature;
    PrintSchemaDomNode oOption;
    oTicket.CreateFeatureOptionPair(true, kPageResolution, &oFeature, &oOption);
    // Both numbers go on the same option, since ReadTicketPublicSettings accepts a resolution only
    // when it finds the two of them.
    oTicket.AppendChildIntegerScoredProperty(oOption, kResolutionX, iX);
    oTicket.AppendChildIntegerScoredProperty(oOption, kResolutionY, iY);
    oTicket.AppendChildToRootNode(oFeature);
}

/// Takes the scale out: its feature and the per cent it names.
void RemoveScaling(PrintTicketXmlDocument& oTicket)
{
    // Feature and parameter go together; a parameter left behind would supply an old per cent to a
    // CustomSquare option written later without one.
    RemoveFeature(oTicket, kPageScaling);
    while (oTicket.DeleteParameterInitNodeIfExists(oTicket.GetKeywordsNsPrefix(),
                                                   kPageScalingScale) == S_OK)
    {
    }
}

/// The scale: psk:None at 100 per cent (or a DEVMODE without a scale),
/// otherwise psk:CustomSquare, whose psk:Scale names the ParameterInit
/// psk:PageScalingScale that holds the per cent.
void WriteScaling(PrintTicketXmlDocument& oTicket, const DEVMODEW& oDevmode)
{
    RemoveScaling(oTicket);
    // dmScale has a meaning only when its bit in dmFields is set.
    short iScale = (oDevmode.dmFields & DM_SCALE) != 0 ? oDevmode.dmScale : kFullScale;
    // A scale out of range is replaced by 100, not moved to the nearest bound: 5 and 500 both give
    // 100.
    if (iScale < kMinScale || iScale > kMaxScale)
        iScale = kFullScale;
    PrintSchemaDomNode oFeature;
    PrintSchemaDomNode oOption;
    oTicket.CreateFeatureOptionPair(
        true, kPageScaling, true,
        CVString(iScale == kFullScale ? kScalingNone : kScalingCustomSquare), &oFeature, &oOption);
    oTicket.AppendChildToRootNode(oFeature);
    if (iScale == kFullScale)
        return;
    const CVString sKeywords = oTicket.GetKeywordsNsPrefix();
    // The option holds just a reference; the number itself is a ParameterInit under the root.
    // Without the second call the reference would name a parameter that this method has just
    // removed.
    oTicket.AppendChildParameterRefScoredProperty(oOption, sKeywords, kScale, sKeywords,
                                                  kPageScalingScale);
    oTicket.AppendIntegerParameterInit(sKeywords, kPageScalingScale, iScale);
}

/// Reads the option of a standard feature through its table: no feature
/// leaves the value alone; an option the table does not know is a conflict.
template <std::size_t N>
void ReadOption(PrintTicketXmlDocument& oTicket, const char16_t* pszFeature,
                const OptionValue (&aTable)[N], bool* pfPresent, short* piValue,
                std::vector<std::u16string>& rvsConflicts)
{
    CVString sOption;
    CVString sPrefix;
    try
    {
        // Any answer but S_OK counts as an absent feature, which is no conflict.
        if (oTicket.GetFeatureOption(pszFeature, &sOption, &sPrefix) != S_OK)
            return;
    }
    catch (const VelkorComException&)
    {
        // An option name without a prefix.
        rvsConflicts.emplace_back(pszFeature);
        return;
    }
    // The prefix has to be that of the standard keywords as this ticket declares it, so an option
    // of the same local name under another prefix is a conflict. The present flag is set on
    // success alone; after a conflict the value must not be used.
    if (sPrefix == oTicket.GetKeywordsNsPrefix() && ValueOf(aTable, sOption, piValue))
        *pfPresent = true;
    else
        rvsConflicts.emplace_back(pszFeature);
}

/// Reads an integer held to [iMin, iMax]; text that is no number is a
/// conflict.
bool ReadBoundedInteger(const CVString& sText, short iMin, short iMax, short* piValue)
{
    const std::string s = sText.ToUtf8();
    // Nine digits at most keep the sum below within 999999999, which fits a 32-bit long. Longer
    // text is refused even if it is mostly leading zeros.
    if (s.empty() || s.size() > 9)
        return false;
    long lValue = 0;
    for (const char c : s)
    {
        // Only plain digits pass: a sign, a blank or a decimal point makes the text invalid, while
        // "007" reads as 7.
        if (c < '0' || c > '9')
            return false;
        lValue = lValue * 10 + (c - '0');
    }
    // A number out of range is refused, not clamped, and *piValue keeps what it held.
    if (lValue < iMin || lValue > iMax)
        return false;
    *piValue = static_cast<short>(lValue);
    return true;
}

}  // namespace

// Collects the settings a DEVMODE's public fields can hold. An absent setting leaves its flag
// false; one that cannot be used also adds its keyword to vsConflicts, at most once.
// ConvertPrintTicketToDevMode uses the flagged values, and ValidatePrintTicket uses the conflicts
// to decide what to remove.
TicketPublicSettings ReadTicketPublicSettings(PrintTicketXmlDocument& oTicket)
{
    TicketPublicSettings o;
    ReadOption(oTicket, kPageMediaSize, kaPaperSizes, &o.fPaperSize, &o.iPaperSize, o.vsConflicts);
    ReadOption(oTicket, kPageOrientation, kaOrientations, &o.fOrientation, &o.iOrientation,
               o.vsConflicts);
    ReadOption(oTicket, kJobDuplex, kaDuplexModes, &o.fDuplex, &o.iDuplex, o.vsConflicts);
    ReadOption(oTicket, kPageOutputColor, kaColorModes, &o.fColor, &o.iColor, o.vsConflicts);

    PrintSchemaDomNode oValue;
    if (oTicket.GetParameterInitValueNodeIfExists(oTicket.GetKeywordsNsPrefix(), kJobCopies,
                                                  &oValue) == S_OK)
    {
        if (ReadBoundedInteger(oTicket.GetDomDocPtr()->GetText(oValue), 1, kMaxCopies, &o.iCopies))
            o.fCopies = true;
        else
            o.vsConflicts.emplace_back(kJobCopies);
    }

    CVString sX;
    CVString sY;
    const bool fX = oTicket.GetScoredPropertyValue(kPageResolution, kResolutionX, &sX) == S_OK;
    const bool fY = oTicket.GetScoredPropertyValue(kPageResolution, kResolutionY, &sY) == S_OK;
    // A resolution needs both directions: a ticket with ResolutionX alone is a conflict. If X is
    // valid and Y is not, iResolutionX has already been written, but fResolution stays false and
    // the value is not applied.
    if (fX || fY)
    {
        if (fX && fY && ReadBoundedInteger(sX, 1, kMaxResolution, &o.iResolutionX) &&
            ReadBoundedInteger(sY, 1, kMaxResolution, &o.iResolutionY))
            o.fResolution = true;
        else
            o.vsConflicts.emplace_back(kPageResolution);
    }

    // The scale: psk:None is 100 per cent; psk:CustomSquare takes its per
    // cent from psk:PageScalingScale (100 when the ticket gives none, the
    // parameter's default).
    CVString sScaling;
    CVString sScalingPrefix;
    // Starting from S_FALSE makes the block below a no-op after an exception, so the conflict is
    // not recorded twice.
    HRESULT hrScaling = S_FALSE;
    try
    {
        hrScaling = oTicket.GetFeatureOption(kPageScaling, &sScaling, &sScalingPrefix);
    }
    catch (const VelkorComException&)
    {
        o.vsConflicts.emplace_back(kPageScaling);
    }
    if (hrScaling == S_OK)
    {
        // As in ReadOption, a None or CustomSquare under another prefix does not count as the
        // standard option.
        const bool fKeyword = sScalingPrefix == oTicket.GetKeywordsNsPrefix();
        if (fKeyword && sScaling == CVString(kScalingNone))
        {
            o.fScale = true;
            o.iScale = kFullScale;
        }
        else if (fKeyword && sScaling == CVString(kScalingCustomSquare))
        {
            // The default has to be in place before the test: when the parameter is missing, the
            // right side of the || is not evaluated and 100 stands. When it is present it must
            // parse and lie within 10 to 400, so "150" gives 150 and "401" is a conflict.
            o.iScale = kFullScale;
            if (oTicket.GetParameterInitValueNodeIfExists(oTicket.GetKeywordsNsPrefix(),
                                                          kPageScalingScale, &oValue) != S_OK ||
                ReadBoundedInteger(oTicket.GetDomDocPtr()->GetText(oValue), kMinScale, kMaxScale,
                                   &o.iScale))
                o.fScale = true;
            else
                o.vsConflicts.emplace_back(kPageScaling);
        }
        else
            o.vsConflicts.emplace_back(kPageScaling);
    }
    return o;
}

// Works on either the ticket's snapshot or the caller's base DEVMODE. Conflicts are not consulted:
// their flags are false, so the DEVMODE's own value stands.
void ApplyTicketPublicSettings(const TicketPublicSettings& o, DEVMODEW& roDevmode)
{
    // A field is written, and its bit set, only where the ticket changes it,
    // so that a DEVMODE's own ticket gives the DEVMODE back byte for byte.
    auto apply = [&roDevmode](bool fPresent, short iValue, std::int16_t& riField, DWORD dwBit)
    {
        // With dmPaperSize at 9, a ticket that says ISOA4 changes neither the field nor dmFields;
        // one that says NorthAmericaLetter stores 1 and sets DM_PAPERSIZE.
        if (!fPresent || riField == iValue)
            return;
        riField = iValue;
        roDevmode.dmFields |= dwBit;
    };
    apply(o.fPaperSize, o.iPaperSize, roDevmode.dmPaperSize, DM_PAPERSIZE);
    apply(o.fOrientation, o.iOrientation, roDevmode.dmOrientation, DM_ORIENTATION);
    apply(o.fCopies, o.iCopies, roDevmode.dmCopies, DM_COPIES);
    apply(o.fDuplex, o.iDuplex, roDevmode.dmDuplex, DM_DUPLEX);
    apply(o.fColor, o.iColor, roDevmode.dmColor, DM_COLOR);
    // With a Y resolution given, dmPrintQuality holds the X resolution in dots per inch, the same
    // pairing that WriteResolution reads.
    apply(o.fResolution, o.iResolutionX, roDevmode.dmPrintQuality, DM_PRINTQUALITY);
    apply(o.fResolution, o.iResolutionY, roDevmode.dmYResolution, DM_YRESOLUTION);
    // A DEVMODE without a scale prints at 100 per cent: psk:None changes
    // nothing there.
    if (o.fScale && !((roDevmode.dmFields & DM_SCALE) == 0 && o.iScale == kFullScale))
        apply(o.fScale, o.iScale, roDevmode.dmScale, DM_SCALE);
}

namespace
{

/// The print system's DeviceCapabilities requests: the paper list and the
/// most copies.
constexpr WORD kDeviceCapabilityPapers = 2;
constexpr WORD kDeviceCapabilityCopies = 18;

/// The name the print system knows the printer by; empty without one.
std::u16string PrinterName(HANDLE hPrinter)
{
    if (hPrinter == nullptr)
        return {};
    DWORD cbNeeded = 0;
    // The first call has no buffer and is expected to fail while reporting the size it needs. Any
    // other answer gives no size to work with and counts as no name.
    if (platform::GetPrinter(hPrinter, 4, nullptr, 0, &cbNeeded) != ERROR_INSUFFICIENT_BUFFER)
        return {};
    std::vector<BYTE> vbInfo(cbNeeded);
    if (platform::GetPrinter(hPrinter, 4, vbInfo.data(), cbNeeded, &cbNeeded) != ERROR_SUCCESS)
        return {};
    const WCHAR* pszName =
        reinterpret_cast<const platform::PRINTER_INFO_4W*>(vbInfo.data())->pPrinterName;
    // The name lies inside vbInfo, which ends with this function, so it is copied out. The null
    // test is needed because a string cannot be built from a null pointer.
    return pszName != nullptr ? std::u16string(pszName) : std::u16string();
}

/// The paper sizes (DMPAPER values) the printer answers through the print
/// system's DeviceCapabilities; none without a printer.
std::vector<WORD> PrinterPapers(HANDLE hPrinter)
{
    const std::u16string sName = PrinterName(hPrinter);
    if (sName.empty())
        return {};
    // Asked without a buffer, the call answers the number of papers. A negative answer is a
    // failure and 0 an empty list; both give no papers.
    const LONG lCount = platform::DeviceCapabilities(sName.c_str(), kDeviceCapabilityPapers,
                                                     nullptr, 0, nullptr, 0);
    if (lCount <= 0)
        return {};
    std::vector<WORD> vwPapers(static_cast<std::size_t>(lCount));
    // The buffer's size is passed in bytes, not in papers.
    const LONG lWritten = platform::DeviceCapabilities(
        sName.c_str(), kDeviceCapabilityPapers, vwPapers.data(),
        static_cast<DWORD>(vwPapers.size() * sizeof(WORD)), nullptr, 0);
    if (lWritten < 0)
        return {};
    // The second answer may differ from the first. A shorter one cuts off the unused zeros at the
    // end; a larger one cannot take the list past the space that was allocated.
    vwPapers.resize(std::min(vwPapers.size(), static_cast<std::size_t>(lWritten)));
    return vwPapers;
}

/// The most copies the printer takes, as the print system's
/// DeviceCapabilities answers it; the ticket's own bound without a printer
/// or an answer.
short PrinterMostCopies(HANDLE hPrinter)
{
    const std::u16string sName = PrinterName(hPrinter);
    if (sName.empty())
        return kMaxCopies;
    const LONG lMost = platform::DeviceCapabilities(sName.c_str(), kDeviceCapabilityCopies, nullptr,
                                                    0, nullptr, 0);
    // A failure (-1), 0 and an answer above 9999 all give 9999.
    return lMost >= 1 && lMost <= kMaxCopies ? static_cast<short>(lMost) : kMaxCopies;
}

}  // namespace

VelkorPtProvider::VelkorPtProvider() = default;

namespace
{

/// The installed publisher of the core driver's helper.
std::atomic<PFN_VelkorPtHelperPublisher> g_pfnHelperPublisher{nullptr};

}  // namespace

// The first publisher installed stays: a second one is ignored until a call with null has removed
// the first.
extern "C" QD_EXPORT void SetVelkorPtHelperPublisher(PFN_VelkorPtHelperPublisher pfnPublisher)
{
    if (pfnPublisher == nullptr)
    {
        g_pfnHelperPublisher.store(nullptr);
        return;
    }
    PFN_VelkorPtHelperPublisher pfnNone = nullptr;
    // Stores the new publisher only if none is installed, as one atomic step, so of two
    // simultaneous installers exactly one succeeds.
    g_pfnHelperPublisher.compare_exchange_strong(pfnNone, pfnPublisher);
}

VelkorPtProvider::~VelkorPtProvider()
{
    // The publisher is told to let go while this object's reference still keeps the helper alive;
    // the release comes after. The lifetime callback is last and balances the call made in
    // CreateVelkorPtProvider.
    Withdraw();
    if (m_poHelper != nullptr)
        m_poHelper->Release();
    if (m_pfnLifetime != nullptr)
        m_pfnLifetime(false);
}

// Takes back a helper handed to the publisher, and does nothing when none is out, so it can be
// called repeatedly. It names the printer by m_hPrinter and must therefore run before that member
// changes.
void VelkorPtProvider::Withdraw()
{
    if (!m_fPublished)
        return;
    m_fPublished = false;
    // The publisher may have been removed since the helper was handed on; then clearing the flag
    // is all that happens.
    if (PFN_VelkorPtHelperPublisher pfn = g_pfnHelperPublisher.load(); pfn != nullptr)
        pfn(m_hPrinter, nullptr);
}

HRESULT VelkorPtProvider::QueryInterface(const GUID& riid, void** ppvObject) noexcept
{
    if (ppvObject == nullptr)
        return E_POINTER;
    // Both ids give the same pointer, which keeps the object's COM identity: a caller may compare
    // IUnknown pointers.
    if (riid == IID_IUnknown || riid == IID_IPrintOemPrintTicketProvider)
    {
        *ppvObject = static_cast<IPrintOemPrintTicketProvider*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG VelkorPtProvider::AddRef() noexcept
{
    return ++m_uRefCount;
}

ULONG VelkorPtProvider::Release() noexcept
{
    // The count is kept in a local because the member no longer exists after the delete.
    const ULONG uCount = --m_uRefCount;
    if (uCount == 0)
        delete this;
    return uCount;
}

// Answers an array of one version, 1, the same number BindPrinter insists on. The array is task
// memory that the caller frees.
HRESULT VelkorPtProvider::GetSupportedVersions(HANDLE /*hPrinter*/, int** ppVersions,
                                               int* pcVersions)
{
    if (ppVersions == nullptr || pcVersions == nullptr)
        return E_POINTER;
    auto* piVersions = static_cast<int*>(platform::CoTaskMemAlloc(sizeof(int)));
    if (piVersions == nullptr)
        return E_OUTOFMEMORY;
    piVersions[0] = 1;
    *ppVersions = piVersions;
    *pcVersions = 1;
    return S_OK;
}

// The namespace outputs are cleared before the other arguments are judged, so a failed call leaves
// nothing to free. The provider's own state changes after the last allocation has succeeded, so a
// failed bind keeps the earlier printer.
HRESULT VelkorPtProvider::BindPrinter(HANDLE hPrinter, int iVersion, DWORD* pdwOptions,
                                      int* pcNamespaces, BSTR** ppNamespaces)
{
    if (pcNamespaces == nullptr || ppNamespaces == nullptr)
        return E_POINTER;
    *pcNamespaces = 0;
    *ppNamespaces = nullptr;
    if (hPrinter == nullptr)
        return E_INVALIDARG;
    if (iVersion != 1)
        return E_NOTIMPL;
    const char16_t* apszNamespaces[] = {PrintSchema::FrameworkNamespaceUri,
                                        PrintSchema::KeywordsNamespaceUri,
                                        PrintSchema::PrivateKeywordsNamespaceUri};
    constexpr int cNamespaces = 3;
    auto* pbstr = static_cast<BSTR*>(platform::CoTaskMemAlloc(sizeof(BSTR) * cNamespaces));
    if (pbstr == nullptr)
        return E_OUTOFMEMORY;
    for (int i = 0; i < cNamespaces; ++i)
    {
        pbstr[i] = platform::SysAllocString(apszNamespaces[i]);
        if (pbstr[i] == nullptr)
        {
            // Frees just the strings made before the failing one, then the array that held them.
            for (int j = 0; j < i; ++j)
                platform::SysFreeString(pbstr[j]);
            platform::CoTaskMemFree(pbstr);
            return E_OUTOFMEMORY;
        }
    }
    if (pdwOptions != nullptr)
        *pdwOptions = 0;
    // The helper is withdrawn under the old handle, so this must come before the assignment.
    // Binding the same printer again leaves a published helper in place.
    if (hPrinter != m_hPrinter)
        Withdraw();
    m_hPrinter = hPrinter;
    *pcNamespaces = cNamespaces;
    *ppNamespaces = pbstr;
    return S_OK;
}

HRESULT VelkorPtProvider::PublishPrintTicketHelperInterface(IUnknown* poHelper)
{
    if (poHelper == nullptr)
        return E_POINTER;
    // The new reference is taken before the old one is released: when the same helper is passed
    // again, releasing first could destroy it.
    poHelper->AddRef();
    Withdraw();
    if (m_poHelper != nullptr)
        m_poHelper->Release();
    m_poHelper = poHelper;
    // A bound provider hands its helper on while it holds it.
    if (m_hPrinter != nullptr)
        if (PFN_VelkorPtHelperPublisher pfn = g_pfnHelperPublisher.load(); pfn != nullptr)
        {
            // The flag records that the publisher was given this helper, so that Withdraw later
            // takes it back. Without a bound printer or a publisher the helper is just held.
            pfn(m_hPrinter, m_poHelper);
            m_fPublished = true;
        }
    return S_OK;
}

HRESULT VelkorPtProvider::QueryDeviceDefaultNamespace(BSTR* pbstrNamespace)
{
    if (pbstrNamespace == nullptr)
        return E_POINTER;
    *pbstrNamespace = platform::SysAllocString(PrintSchema::PrivateKeywordsNamespaceUri);
    return *pbstrNamespace == nullptr ? E_OUTOFMEMORY : S_OK;
}

// Picks a starting DEVMODE, the ticket's snapshot or the caller's, lays the ticket's public
// settings over it and hands out a copy in task memory. A valid base DEVMODE is required even when
// the snapshot turns out to be usable.
HRESULT VelkorPtProvider::ConvertPrintTicketToDevMode(const BYTE* pbTicket, DWORD cbTicket,
                                                      ULONG cbDevmodeIn,
                                                      const DEVMODEW* poDevmodeIn,
                                                      ULONG* pcbDevmodeOut, DEVMODEW** ppDevmodeOut)
{
    if (pcbDevmodeOut == nullptr || ppDevmodeOut == nullptr || pbTicket == nullptr)
        return E_POINTER;
    *pcbDevmodeOut = 0;
    *ppDevmodeOut = nullptr;
    const std::size_t cbBase = WholeDevmodeSize(poDevmodeIn, cbDevmodeIn);
    if (cbBase == 0)
        return E_INVALIDARG;
    try
    {
        std::unique_ptr<PrintTicketXmlDocument> poTicket = LoadTicket(pbTicket, cbTicket);
        if (poTicket == nullptr)
            return E_PRINTTICKET_FORMAT;
        // The snapshot stands for the job only when it passes the acceptance
        // test; otherwise the base DEVMODE does, and S_FALSE says so.
        ByteBuffer oDevmode;
        HRESULT hr = S_OK;
        if (poTicket->GetDevmodeFromPrintTicket(oDevmode) != S_OK || !IsTrustedSnapshot(oDevmode))
        {
            // Copies the DEVMODE's own size, so surplus bytes the caller passed after it do not
            // get into the result.
            oDevmode.setWithLpbyte(reinterpret_cast<const BYTE*>(poDevmodeIn),
                                   static_cast<DWORD>(cbBase));
            hr = S_FALSE;
        }
        // The ticket's explicit settings win over the snapshot: a portrait snapshot in a ticket
        // that now says Landscape gives a landscape DEVMODE.
        ApplyTicketPublicSettings(ReadTicketPublicSettings(*poTicket),
                                  *reinterpret_cast<DEVMODEW*>(oDevmode.data()));
        BYTE* pbOut = nullptr;
        DWORD cbOut = 0;
        const HRESULT hrOut = HandOutBytes(oDevmode.data(), oDevmode.size(), &pbOut, &cbOut);
        if (FAILED(hrOut))
            return hrOut;
        *ppDevmodeOut = reinterpret_cast<DEVMODEW*>(pbOut);
        *pcbDevmodeOut = cbOut;
        // S_FALSE is a success code, so callers have to test with SUCCEEDED to receive the DEVMODE
        // in both cases.
        return hr;
    }
    catch (const VelkorComException& oError)
    {
        // An exception that carries a success code still becomes E_FAIL; otherwise the caller
        // would take the null output for a result.
        return FAILED(oError.GetHresult()) ? oError.GetHresult() : E_FAIL;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

// A ticket passed in serves as the base: the settings handled here are replaced in it and its
// other content is not touched by these steps. Without one the result starts from an empty ticket.
// The DEVMODE also goes in whole as a snapshot, from which ConvertPrintTicketToDevMode can restore
// what the public settings do not express.
HRESULT VelkorPtProvider::ConvertDevModeToPrintTicket(ULONG cbDevmode, const DEVMODEW* poDevmode,
                                                      const BYTE* pbTicket, DWORD cbTicket,
                                                      BYTE** ppbTicketOut, DWORD* pcbTicketOut)
{
    if (ppbTicketOut == nullptr || pcbTicketOut == nullptr)
        return E_POINTER;
    *ppbTicketOut = nullptr;
    *pcbTicketOut = 0;
    if (WholeDevmodeSize(poDevmode, cbDevmode) == 0)
        return E_INVALIDARG;
    try
    {
        std::unique_ptr<PrintTicketXmlDocument> poTicket = LoadTicket(pbTicket, cbTicket);
        if (poTicket == nullptr)
            return E_PRINTTICKET_FORMAT;
        PrintTicketXmlDocument& o = *poTicket;
        // A size without a standard option, such as 256, removes the feature; the size is then
        // carried by the snapshot alone.
        WriteOption(o, kPageMediaSize, OptionOf(kaPaperSizes, poDevmode->dmPaperSize));
        // An orientation, copy count or scale that the driver does not take
        // reads as its default (portrait, one copy, full size), as the
        // driver's data model reads such a DEVMODE; the copies are bounded
        // by the bound printer's range.
        const char16_t* pszOrientation = OptionOf(kaOrientations, poDevmode->dmOrientation);
        WriteOption(o, kPageOrientation,
                    pszOrientation != nullptr ? pszOrientation : kaOrientations[0].pszOption);
        // A count out of range becomes 1, not the nearest bound: with a printer that takes 99
        // copies, 150 gives 1.
        WriteCopies(o,
                    poDevmode->dmCopies >= 1 && poDevmode->dmCopies <= PrinterMostCopies(m_hPrinter)
                        ? poDevmode->dmCopies
                        : short{1});
        // Duplex and colour get no default: a value without a table row, such as 0, leaves the
        // feature out of the ticket.
        WriteOption(o, kJobDuplex, OptionOf(kaDuplexModes, poDevmode->dmDuplex));
        WriteOption(o, kPageOutputColor, OptionOf(kaColorModes, poDevmode->dmColor));
        WriteResolution(o, poDevmode->dmPrintQuality, poDevmode->dmYResolution);
        WriteScaling(o, *poDevmode);
        // The snapshot last: it is the root's last child.
        const HRESULT hr = o.AddOrReplacePageDevmodeSnapshotInPrintTicket(poDevmode);
        if (FAILED(hr))
            return hr;
        return HandOutTicket(o, ppbTicketOut, pcbTicketOut);
    }
    catch (const VelkorComException& oError)
    {
        return FAILED(oError.GetHresult()) ? oError.GetHresult() : E_FAIL;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

// Adds page sizes and scaling to a capabilities document, and just those parts it does not have
// yet, so entries already present are kept and running it on its own output adds no duplicates.
// The ticket is not looked at.
HRESULT VelkorPtProvider::CompletePrintCapabilities(const BYTE* /*pbTicket*/, DWORD /*cbTicket*/,
                                                    const BYTE* pbCapabilities,
                                                    DWORD cbCapabilities, BYTE** ppbCapabilitiesOut,
                                                    DWORD* pcbCapabilitiesOut)
{
    if (ppbCapabilitiesOut == nullptr || pcbCapabilitiesOut == nullptr || pbCapabilities == nullptr)
        return E_POINTER;
    *ppbCapabilitiesOut = nullptr;
    *pcbCapabilitiesOut = 0;
    try
    {
        std::shared_ptr<PrintSchemaDom> poDom =
            PrintSchemaDom::Load(pbCapabilities, cbCapabilities);
        if (poDom == nullptr)
            return E_PRINTTICKET_FORMAT;
        std::unique_ptr<PrintCapabilitiesXmlDocument> poCapabilities;
        // The inner handler keeps a document with a different root from reaching the outer one,
        // which would return the exception's code and not E_PRINTTICKET_FORMAT.
        try
        {
            poCapabilities = std::make_unique<PrintCapabilitiesXmlDocument>(poDom);
        }
        catch (const VelkorComException&)
        {
            return E_PRINTTICKET_FORMAT;  // another root
        }
        PrintCapabilitiesXmlDocument& oCapabilities = *poCapabilities;
        const CVString sKeywords = oCapabilities.GetKeywordsNsPrefix();
        if (oCapabilities.GetRootNode().IsNull() || sKeywords.IsEmpty() ||
            oCapabilities.GetFrameworkNsPrefix().IsEmpty())
            return E_PRINTTICKET_FORMAT;
        // The page sizes the printer answers, each once, in its order; a
        // size without a standard option is left to the driver's own.
        std::vector<const char16_t*> vpszOptions;
        // For a printer that answers 9, 1, 9, 256 the list becomes ISOA4, NorthAmericaLetter: the
        // second 9 is already there and 256 has no table row.
        for (const WORD wPaper : PrinterPapers(m_hPrinter))
        {
            const char16_t* pszOption = OptionOf(kaPaperSizes, static_cast<short>(wPaper));
            // The search compares pointers, not text. That works because equal values get their
            // pointer from the same row of kaPaperSizes.
            if (pszOption != nullptr &&
                std::find(vpszOptions.begin(), vpszOptions.end(), pszOption) == vpszOptions.end())
                vpszOptions.push_back(pszOption);
        }
        // Without an unbound or silent printer's sizes to add, no PageMediaSize feature is
        // created, so the document does not gain an empty one.
        if (!vpszOptions.empty())
        {
            PrintSchemaDomNode oFeature;
            if (oCapabilities.GetFeatureNodeIfExists(sKeywords, kPageMediaSize, &oFeature) != S_OK)
            {
                oCapabilities.CreatePickOneFeature(kPageMediaSize, CVString(), &oFeature);
                oCapabilities.AppendChildToRootNode(oFeature);
            }
            for (const char16_t* pszOption : vpszOptions)
            {
                PrintSchemaDomNode oOption;
                if (oCapabilities.GetChildOptionNodeIfExists(oFeature, sKeywords,
                                                             CVString(pszOption), &oOption) != S_OK)
                    oCapabilities.CreateAndAppendOption(CVString(pszOption), sKeywords, CVString(),
                                                        CVString(), oFeature);
            }
        }
        // The core driver's scale of a bound printer: none, or the same per
        // cent both ways.
        PrintSchemaDomNode oScaling;
        // Without a bound printer the lookup is not even made, so oScaling stays null and
        // everything on scaling below is skipped.
        if (m_hPrinter != nullptr &&
            oCapabilities.GetFeatureNodeIfExists(sKeywords, kPageScaling, &oScaling) != S_OK)
        {
            oCapabilities.CreatePickOneFeature(kPageScaling, CVString(), &oScaling);
            oCapabilities.AppendChildToRootNode(oScaling);
        }
        for (const char16_t* pszOption : {kScalingNone, kScalingCustomSquare})
        {
            if (oScaling.IsNull())
                break;
            PrintSchemaDomNode oOption;
            if (oCapabilities.GetChildOptionNodeIfExists(oScaling, sKeywords, CVString(pszOption),
                                                         &oOption) == S_OK)
                continue;
            oCapabilities.CreateOption(CVString(pszOption), sKeywords, CVString(), CVString(),
                                       &oOption);
            // The pointers can be compared directly since the loop runs over these same constants.
            // CustomSquare alone needs the reference to the per cent.
            if (pszOption == kScalingCustomSquare)
                oCapabilities.AppendChildParameterRefScoredProperty(oOption, sKeywords, kScale,
                                                                    sKeywords, kPageScalingScale);
            oCapabilities.AppendChild(oScaling, oOption);
        }
        PrintSchemaDomNode oScale;
        // The definition has to exist because the CustomSquare option refers to it by name. It
        // declares a default of 100 and the range 10 to 400, the same bounds
        // ReadTicketPublicSettings applies to a ticket.
        if (!oScaling.IsNull() && oCapabilities.GetParameterDefNodeIfExists(
                                      sKeywords, kPageScalingScale, &oScale) != S_OK)
        {
            oCapabilities.CreateIntegerParameterDef(
                sKeywords, kPageScalingScale, CVString(u"Optional"), CVString(), kFullScale,
                kMinScale, kMaxScale, 1, CVString(u"percent"), &oScale);
            oCapabilities.AppendChildToRootNode(oScale);
        }
        // The capabilities object was built on this same DOM, so the text includes what was added
        // through it.
        const std::string sXml = poDom->GetXmlUtf8();
        return HandOutBytes(sXml.data(), sXml.size(), ppbCapabilitiesOut, pcbCapabilitiesOut);
    }
    catch (const VelkorComException& oError)
    {
        return FAILED(oError.GetHresult()) ? oError.GetHresult() : E_FAIL;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

// The bytes are copied without being parsed, so content that is no ticket is not noticed here.
HRESULT VelkorPtProvider::ExpandIntentOptions(const BYTE* pbTicket, DWORD cbTicket,
                                              BYTE** ppbTicketOut, DWORD* pcbTicketOut)
{
    if (ppbTicketOut == nullptr || pcbTicketOut == nullptr || pbTicket == nullptr)
        return E_POINTER;
    *ppbTicketOut = nullptr;
    *pcbTicketOut = 0;
    // The driver has no intent options: the ticket comes back as it came.
    return HandOutBytes(pbTicket, cbTicket, ppbTicketOut, pcbTicketOut);
}

// Removes what ConvertPrintTicketToDevMode could not use and hands back the rest, using the same
// reader and the same snapshot test as that method, so the two must change together.
HRESULT VelkorPtProvider::ValidatePrintTicket(const BYTE* pbTicket, DWORD cbTicket,
                                              BYTE** ppbTicketOut, DWORD* pcbTicketOut)
{
    if (ppbTicketOut == nullptr || pcbTicketOut == nullptr || pbTicket == nullptr)
        return E_POINTER;
    *ppbTicketOut = nullptr;
    *pcbTicketOut = 0;
    try
    {
        std::unique_ptr<PrintTicketXmlDocument> poTicket = LoadTicket(pbTicket, cbTicket);
        if (poTicket == nullptr)
            return E_PRINTTICKET_FORMAT;
        PrintTicketXmlDocument& o = *poTicket;
        bool fResolved = false;
        // A setting the DEVMODE cannot hold goes, so that the driver's own
        // value stands for it.
        for (const std::u16string& sName : ReadTicketPublicSettings(o).vsConflicts)
        {
            // The conflict names are copies, so deleting nodes does not disturb the loop. Copies
            // and scaling need their own branches because they involve parameters that
            // RemoveFeature does not reach; a count of 0 deletes without writing.
            if (sName == kJobCopies)
                WriteCopies(o, 0);
            else if (sName == kPageScaling)
                RemoveScaling(o);
            else
                RemoveFeature(o, CVString(sName.c_str()));
            fResolved = true;
        }
        // So does a snapshot that would not stand for the job.
        ByteBuffer oSnapshot;
        // Fetches the snapshot without judging it. An empty buffer means the ticket has none,
        // which is no conflict; only a snapshot that is there and fails the acceptance test is
        // removed.
        o.GetPageDevmodeSnapshotFromPrintTicket(oSnapshot);
        ByteBuffer oAccepted;
        if (!oSnapshot.empty() &&
            (o.GetDevmodeFromPrintTicket(oAccepted) != S_OK || !IsTrustedSnapshot(oAccepted)))
        {
            while (o.DeleteParameterInitNodeIfExists(o.GetUserKeywordsNsPrefix(),
                                                     u"PageDevmodeSnapshot") == S_OK)
            {
            }
            fResolved = true;
        }
        const HRESULT hr = HandOutTicket(o, ppbTicketOut, pcbTicketOut);
        if (FAILED(hr))
            return hr;
        // Both are success codes, and in both cases the ticket has been handed out.
        return fResolved ? S_PT_CONFLICT_RESOLVED : S_PT_NO_CONFLICT;
    }
    catch (const VelkorComException& oError)
    {
        return FAILED(oError.GetHresult()) ? oError.GetHresult() : E_FAIL;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

// The allocation does not throw, so a lack of memory shows as null and no exception crosses the C
// interface. The caller ends its use with Release.
extern "C" QD_EXPORT IUnknown* CreateVelkorPtProvider(PFN_VelkorPtLifetime pfnLifetime)
{
    auto* poProvider = new (std::nothrow) VelkorPtProvider();
    if (poProvider == nullptr)
        return nullptr;
    if (pfnLifetime != nullptr)
    {
        // Stored before it is called with true, so that the destructor can make the matching call
        // with false.
        poProvider->m_pfnLifetime = pfnLifetime;
        pfnLifetime(true);
    }
    return static_cast<IPrintOemPrintTicketProvider*>(poProvider);
}
