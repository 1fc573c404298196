// ProductData: identity, initialisation, folders, info keys and files.
#include "environment/productdata.h"

#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/core/text.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/vfolder.h"

#include <filesystem>

namespace
{

// This is the table key shared by objects that have no printer, so all transient objects of the
// process see one and the same mapping list.
constexpr const char16_t* s_pszTransientKey = u"Transient";

/// The key of each InfoType that GetInfo reads from the data string.
const char16_t* InfoKeyOf(int iType)
{
    // The cases are the numeric values of InfoType. Types 4 and 8 are missing because GetInfo
    // answers them from members, and the path types give null here, except 7. A null makes GetInfo
    // return false.
    switch (iType)
    {
        case 1:
            return u"CONTROLLERFAMILY";
        case 2:
            return u"CONTROLLERFAMILY_ALT";
        case 7:
            return u"FAMPATH";
        case 11:
            return u"COMPANYNAME";
        case 12:
            return u"SEFPRODUCT";
        case 13:
            return u"PLATFORMVERSION";
        case 14:
            return u"COLORCAPABLE";
        case 15:
            return u"RATEDSPEED";
        case 17:
            return u"PRINTERLANG";
        case 18:
            return u"TONERTYPE";
        case 19:
            return u"PRODUCTNAME";
        case 20:
            return u"PCL6LANGLEVELLOW";
        case 21:
            return u"PCL6LANGLEVELHIGH";
        case 22:
            return u"ALLOWCOLORCHANGEONDOC";
        case 25:
            return u"ALLOWMEDIATYPEINTRAYS";
        case 27:
            return u"USESSAMSUNGAPI";
        case 28:
            return u"VCPT_SUPPORT";
        case 30:
            return u"CUSTOMHALFTONING";
        case 31:
            return u"ACCOUNTINGPROMPTS";
        case 32:
            return u"DEVICEFONTS";
        case 33:
            return u"SMARTUSB";
        case 34:
            return u"LANFAX";
        case 35:
            return u"PCL4MMMARGINS";
        case 36:
            return u"CLOUDPRINTING";
        case 37:
            return u"DEVICEADDRESSBOOK";
        case 38:
            return u"VCPTPARTIALSUPPORT";
        case 39:
            return u"SUPPORTSPRODUCTIONFINISHER";
        case 40:
            return u"SUPPORTSJOBTRACKERTROUBLESHOOTING";
        case 41:
            return u"MODELREQDRVCOLLATE";
        case 42:
            return u"PCL5VCPTCMDREORDER";
        case 43:
            return u"DRIVERCOLLATION";
        default:
            return nullptr;
    }
}

/// The key of each InfoType that GetPath reads.
const char16_t* PathKeyOf(int iType)
{
    // Only type 7 is found both here and in InfoKeyOf: GetInfo gives its raw text, GetPath the
    // checked full path below the compatibility-pack folder.
    switch (iType)
    {
        case 0:
            return u"AUTO";
        case 3:
            return u"HLK";
        case 5:
            return u"PDL";
        case 6:
            return u"PMM";
        case 7:
            return u"FAMPATH";
        case 9:
            return u"PSCOUT";
        case 10:
            return u"VCAP";
        case 16:
            return u"MARG";
        case 24:
            return u"HALFTONES";
        case 26:
            return u"XMLCONSTRAINT";
        case 29:
            return u"FDB";
        default:
            return nullptr;
    }
}

// Win32 calls report a missing handle either as null or as INVALID_HANDLE_VALUE, so both count as
// "no printer" and make an object transient.
bool IsNoHandle(void* h)
{
    return h == nullptr || h == INVALID_HANDLE_VALUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Statics
// ---------------------------------------------------------------------------

CriticalResource& ProductData::GetCriticalStaticResource()
{
    // The object is allocated once, on first use, and never deleted, so the lock still exists
    // while other static objects are destroyed at process exit. The lock must be re-entrant:
    // Initialize holds it while LookUp and UpdateCachedMapData take it again.
    static CriticalResource* s_po = new CriticalResource(u"ProductDataResource");
    return *s_po;
}

CVString& ProductData::TransientPath()
{
    static CVString* s_ps = new CVString;
    return *s_ps;
}

std::map<CVString, CVString>& ProductData::ProductMappings()
{
    static auto* s_pmap = new std::map<CVString, CVString>;
    return *s_pmap;
}

// A std::map keeps references to its values valid while other keys are added, so a list obtained
// from here can be held across further insertions. Erasing the entry or clearing the table ends
// that.
std::map<CVString, std::vector<MappingData>>& ProductData::PrinterMappings()
{
    static auto* s_pmap = new std::map<CVString, std::vector<MappingData>>;
    return *s_pmap;
}

// This destroys the mapping lists themselves, so no reference from MappingList may be used
// afterwards. Objects keep their own copy of the current mapping and are not reset.
void ProductData::ResetStaticsForTesting()
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    TransientPath().Empty();
    ProductMappings().clear();
    PrinterMappings().clear();
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

ProductData::ProductData()
{
    // INVALID_HANDLE_VALUE is the one value for "no printer" inside the object; Initialize turns a
    // null handle into it as well.
    m_oPrinter.SetPrinterHandle(INVALID_HANDLE_VALUE, false);
}

// The result of Initialize is dropped here, so a caller has to ask IsValidated to learn whether a
// model was found.
ProductData::ProductData(void* hPrinter, const CVString& sModel, ModelTypeEnum eType,
                         const CVString& sFallbackModel)
    : ProductData()
{
    Initialize(hPrinter, sModel, eType, sFallbackModel);
}

ProductData::~ProductData()
{
    m_mapDcp.clear();
}

ProductData& ProductData::operator=(const ProductData& oOther)
{
    CopyFromAnother(const_cast<ProductData&>(oOther), false, false);
    return *this;
}

// The steps depend on each other: old results are cleared, the handle is set, the printer's
// product id is read and checked, the folder name is built from it, and only then is the model
// identified in the way eType asks. The result is m_fValidated, so it tells whether a model was
// accepted, not merely whether the call ran.
bool ProductData::Initialize(void* hPrinter, const CVString& sModel, ModelTypeEnum eType,
                             const CVString& sFallbackModel)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    // This is set before anything can fail, so IsInitialized means that Initialize was called,
    // even when it returned false.
    m_fInitialized = true;
    // What was derived from the previous model does not hold for the next.
    m_uiSupportedPdlMask = 0;
    m_voPdlInstructions.clear();
    m_oCurrentMapping.Clear();
    m_sProductUniqueId.Empty();
    // LookUp only ever sets this flag and never clears it. Without the reset, a failed search
    // would still report the match of the previous model.
    m_fValidated = false;
    m_oPrinter.SetPrinterHandle(IsNoHandle(hPrinter) ? INVALID_HANDLE_VALUE : hPrinter, false);
    m_eModelType = eType;
    m_fTransient = IsNoHandle(hPrinter);
    try
    {
        // An object without a printer counts as local, and the transient test comes first so that
        // the print system is not asked about an invalid handle.
        m_fPrinterIsLocal = m_fTransient || !m_oPrinter.IsRemotePrinterConnection();
        const CVString sPrinterId =
            m_fTransient ? CVString() : m_oPrinter.GetPrinterProductUniqueIdFromIniFile();
        // A real printer must have a product id, because its folder name is built from it. A
        // transient object goes on with an empty id.
        if (sPrinterId.IsEmpty() && !m_fTransient)
            return false;
        // The id names folders and the product cabinet: only a plain name.
        if (!sPrinterId.IsEmpty() && (sPrinterId.Find(u'\\') >= 0 || sPrinterId.Find(u'/') >= 0 ||
                                      !IsContainedRelativePath(sPrinterId)))
            return false;
        // An id of "ABC" gives "qdABCTZ", and an empty id gives "qdTZ".
        // DeleteOrphanedProductDataFolders builds and recognises the same pattern, so the two must
        // change together.
        m_sProductDataFolderName = CVString::Format(u"%s%s%s", u"qd", sPrinterId, u"TZ");
        // The given name is tried first. If it is unknown, a transient object tries the fallback
        // model, while a real printer tries the model id stored for it. In that last case the
        // product id is the printer's own, whether or not the model is found, and not the FAMPATH
        // of the mapping.
        auto fnByNameWithFallbacks = [&](const CVString& sFirst)
        {
            if (ValidateModelInfo(sFirst, true))
            {
                TakeFamPath();
                return;
            }
            if (m_fTransient)
            {
                ValidateModelInfo(sFallbackModel, true);
                TakeFamPath();
                return;
            }
            ValidateModelInfo(m_oPrinter.GetPrinterModelIdFromIniFile(), true);
            m_sProductUniqueId = sPrinterId;
        };
        switch (eType)
        {
            case ProductIdGiven:
                // The caller's id is taken without a search, so the object counts as validated
                // although the current mapping stays cleared.
                m_sProductUniqueId = sModel;
                m_fValidated = true;
                break;
            case ModelName:
                fnByNameWithFallbacks(sModel);
                break;
            case SysObjectId:
                // A sysObjectId that matches no entry leads to the name fallbacks with an empty
                // name, which ends at the fallback model or at the printer's stored model id.
                if (ValidateModelInfo(sModel, false))
                    TakeFamPath();
                else
                    fnByNameWithFallbacks(CVString());
                break;
            case Unspecified:
                break;
            case PrinterModelId:
            {
                // The stored model id selects the mapping data, but the product id still comes
                // from the printer. With a blank model id neither is set and the result is false.
                const CVString sModelId =
                    m_fTransient ? sFallbackModel : m_oPrinter.GetPrinterModelIdFromIniFile();
                if (!sModelId.IsBlank())
                {
                    ValidateModelInfo(sModelId, true);
                    m_sProductUniqueId = sPrinterId;
                }
                break;
            }
            case PrinterProductId:
                // No search runs for this type, so the id is set while m_fValidated stays false,
                // and Initialize returns false.
                m_sProductUniqueId = sPrinterId;
                break;
            case ModelNameOnly:
                if (sModel.IsEmpty())
                    return false;
                if (ValidateModelInfo(sModel, true))
                    TakeFamPath();
                break;
            case SysObjectIdOnly:
                // Unlike SysObjectId, this type has no fallback: without a match the mapping and
                // the product id stay empty.
                if (ValidateModelInfo(sModel, false))
                    TakeFamPath();
                break;
            case UsbProductId:
                if (ValidateUsbProductId(sModel))
                    TakeFamPath();
                break;
            default:
                break;
        }
    }
    catch (const ExceptionPrinterFailure&)
    {
        // Members set before the failure keep their values; only the result tells the caller that
        // the printer could not be asked.
        return false;
    }
    return m_fValidated;
}

void ProductData::TakeFamPath()
{
    // The product id names the model's content folder: a value that would
    // lead out of the compatibility-pack folder gives no id.
    const CVString sFamPath = m_oCurrentMapping.GetData(u"FAMPATH");
    // FAMPATH may name a subfolder, such as "x\y", but not an absolute path or one with a ".."
    // component. The id is later joined to the public folder by GetPrinterModelProductDataFolder.
    m_sProductUniqueId = IsContainedRelativePath(sFamPath) ? sFamPath : CVString();
}

// Searches the mapping list of this printer and copies the first matching entry into
// m_oCurrentMapping, so the order of the list decides between several matches. Without a match the
// earlier mapping and flag stay as they were.
bool ProductData::LookUp(const CVString& sModel, int iHow)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    // The list is found once: its key is the printer's name, read from the
    // print system.
    std::vector<MappingData>& voList = MappingList();
    // A transient object has no printer to load from, so its shared list is searched as it stands.
    if (!m_fTransient)
        UpdateCachedMapData(voList, false);
    for (const MappingData& oEntry : voList)
    {
        // Every iHow other than 1 and 2 compares the USB product id, and does so exactly, with no
        // pattern or list matching in this function.
        const bool fMatch = iHow == 1   ? oEntry.MatchesModel(sModel)
                            : iHow == 2 ? oEntry.MatchesSysObjectId(sModel)
                                        : oEntry.GetData(u"USB_PRODUCT_ID") == sModel;
        if (fMatch)
        {
            m_oCurrentMapping = oEntry;
            m_fValidated = true;
            return true;
        }
    }
    return false;
}

// Takes over the identity and mapping of another object. With fOpenOwnHandle a new handle is
// opened from the other printer's name; otherwise both objects use the same handle value, so it
// must stay open as long as either needs it.
void ProductData::CopyFromAnother(ProductData& oOther, bool fOpenOwnHandle, bool fGreatestAccess)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    HANDLE hOther = oOther.m_oPrinter.GetPrinterHandle();
    if (Printer::IsValidHandle(hOther))
    {
        if (fOpenOwnHandle)
        {
            CVString sName;
            if (oOther.m_oPrinter.GetPrinterName(sName))
            {
                // A printer that cannot be opened does not stop the copy: the product id, folder
                // name and mapping below are still taken over.
                try
                {
                    if (fGreatestAccess)
                        m_oPrinter.CreateGreatestAccessHandleAllowed(sName);
                    else
                        m_oPrinter.CreateHandle(static_cast<const char16_t*>(sName), nullptr);
                }
                catch (const ExceptionPrinterFailure&)
                {
                }
            }
        }
        else
        {
            m_oPrinter.SetPrinterHandle(hOther, false);
        }
    }
    m_oCurrentMapping = oOther.m_oCurrentMapping;
    m_sProductUniqueId = oOther.m_sProductUniqueId;
    m_sProductDataFolderName = oOther.m_sProductDataFolderName;
    m_eModelType = oOther.m_eModelType;
    m_fInitialized = oOther.m_fInitialized;
    m_fValidated = oOther.m_fValidated;
    m_fTransient = oOther.m_fTransient;
    m_fPrinterIsLocal = oOther.m_fPrinterIsLocal;
    if (&oOther != this)
        m_mapDcp = oOther.m_mapDcp;
}

void* ProductData::GetAssociatedPrinterHandle()
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    return m_oPrinter.GetPrinterHandle();
}

CVString ProductData::GetPrinterName()
{
    CVString s;
    m_oPrinter.GetPrinterName(s);
    return s;
}

CVString ProductData::GetServerName()
{
    CVString s;
    m_oPrinter.GetServerName(s);
    return s;
}

bool ProductData::IsPrinterLocalPrinter()
{
    return !m_oPrinter.IsRemotePrinterConnection();
}

// Objects for the same printer name get the same key and so share one loaded list. The name is
// read from the print system on each call, which is why LookUp asks for the list once and passes
// it on.
CVString ProductData::MappingKey()
{
    if (m_fTransient)
        return CVString(s_pszTransientKey);
    return GetPrinterName();
}

// The index operator adds an empty list for a new key. An empty list therefore means "not loaded
// yet" to UpdateCachedMapData. Callers hold the static lock, as the table belongs to the whole
// process.
std::vector<MappingData>& ProductData::MappingList()
{
    return PrinterMappings()[MappingKey()];
}

void ProductData::UpdateCachedMapData(bool fForce)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    UpdateCachedMapData(MappingList(), fForce);
}

// Fills a list in stages: read the stored value, unpack the product cabinet if there is none, read
// again, uncompress, then parse.
void ProductData::UpdateCachedMapData(std::vector<MappingData>& voList, bool fForce)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    // Only a list with entries counts as loaded. If an attempt found nothing, the next lookup
    // tries the print system again.
    if (!voList.empty() && !fForce)
        return;
    ByteBuffer oStored;
    if (HasProductCabBeenExtracted())
        m_oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"VProductData", oStored);
    // Only a local printer may unpack the cabinet here. A remote connection has to do with what is
    // already stored, and a transient object has no printer to store it for.
    if (oStored.empty() && !m_oPrinter.IsRemotePrinterConnection() && !m_fTransient)
    {
        UnpackProductCabFile(0, CVString(), CVString());
        m_oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"VProductData", oStored);
    }
    // Nothing was read, so the list is left as it is; even a forced update keeps the earlier
    // entries in this case.
    if (oStored.empty())
        return;
    std::vector<MappingData>& voEntries = voList;
    // The clearing comes before the uncompressing, so a damaged value leaves an empty list rather
    // than entries of an older record.
    voEntries.clear();
    ByteBuffer oRecord;
    try
    {
        CabCompressedBuffer::UncompressBuffer(oStored, oRecord);
    }
    catch (const VelkorException&)
    {
        return;  // a damaged value: no mapping from it
    }
    ParseProductMappingsRecord(oRecord, voEntries);
}

void ProductData::ParseProductMappingsRecord(const ByteBuffer& oRecord,
                                             std::vector<MappingData>& voEntries)
{
    const BYTE* pb = oRecord.data();
    DWORD cb = static_cast<DWORD>(oRecord.size());
    if (cb < 4)
        return;
    // The count is put together byte by byte, so neither the alignment of the buffer nor the byte
    // order of the machine matters: the bytes 02 00 00 00 give 2 entries.
    DWORD cEntries = DWORD(pb[0]) | DWORD(pb[1]) << 8 | DWORD(pb[2]) << 16 | DWORD(pb[3]) << 24;
    pb += 4;
    cb -= 4;
    // Each pair needs at least its two lengths: a count beyond that is damage.
    try
    {
        // Both conditions are needed: the count ends a whole record, and the remaining bytes end
        // one whose count is too large. With a count of 1000 but only two pairs present, the loop
        // stops after the second.
        for (DWORD i = 0; i < cEntries && cb >= 4; ++i)
        {
            ByteBuffer oModel, oData;
            oModel.initializeFromByteStream(pb, cb);
            oData.initializeFromByteStream(pb, cb);
            MappingData oEntry(oModel.getAsStringValue(), CVString());
            oEntry.SetMapData(oData.getAsStringValue());
            voEntries.push_back(oEntry);
        }
    }
    catch (const VelkorException&)
    {
        // A record cut short: the entries before it stay.
    }
}

// Adds the models whose PRINTERLANG names the language of uiPdl, then drops certain driver names
// from the set. The set is not cleared first, so names the caller put in remain, unless they are
// dropped too.
void ProductData::EnumerateInstalledDriverModels(std::set<CVString>& setModels, std::uint64_t uiPdl)
{
    OwnedCriticalResource oListLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    std::vector<MappingData>& voList = MappingList();
    UpdateCachedMapData(voList, false);
    static const struct
    {
        std::uint64_t uiBit;
        const char16_t* pszWord;
    } s_aWords[] = {{0x40, u"pcl6"},     {0x80, u"pcl5"}, {0x100, u"vraster"},
                    {0x200, u"pscript"}, {0x400, u"xps"}, {0x80000, u"pdf"}};
    {
        OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
        for (const auto& oWord : s_aWords)
        {
            // The comparison is for equality, not a bit test, so uiPdl has to be one single bit.
            // 0x40 finds "pcl6" models, while 0xC0, the bits of pcl6 and pcl5 together, finds
            // none.
            if (oWord.uiBit != uiPdl)
                continue;
            for (const MappingData& oEntry : voList)
            {
                // The text is a copy, so lower-casing it for the search does not change the cached
                // entry.
                CVString sLang = oEntry.GetData(u"PRINTERLANG");
                sLang.MakeLower();
                if (sLang.Find(oWord.pszWord) >= 0)
                    setModels.insert(oEntry.GetModel());
            }
        }
    }
    for (auto it = setModels.begin(); it != setModels.end();)
    {
        bool fDrop = false;
        for (const char16_t* psz : {u"Velkor Wayfell", u"Velkor WPD", u"vdrv-walkup",
                                    u"vdrv-upd-fallback-vcpt", u"Roamline"})
            fDrop = fDrop || it->Find(psz) >= 0;
        // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
        it = fDrop ? setModels.erase(it) : std::next(it);
    }
}

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

CVString ProductData::GetDriverDataFolder()
{
    // A failure of the print system gives an empty folder instead of an exception, as callers
    // build paths from the answer without a handler of their own.
    try
    {
        return PrintDriver::GetVelkorDriverDataFilePathFromHandle(m_oPrinter.GetPrinterHandle());
    }
    catch (const VelkorException&)
    {
        return CVString();
    }
}

CVString ProductData::GetDriverFolder()
{
    try
    {
        return PrintDriver().GetDriverPathFromHandle(m_oPrinter.GetPrinterHandle());
    }
    catch (const VelkorException&)
    {
        return CVString();
    }
}

CVString ProductData::GetProductDataFolderWithoutVersion(bool fUseDriverFolder)
{
    if (m_fTransient)
        return TransientPath();
    // A remote connection normally uses the current user's application data folder;
    // fUseDriverFolder asks for the driver's data folder regardless.
    if (m_fPrinterIsLocal || fUseDriverFolder)
        return CVString::Format(u"%s\\%s\\%s", GetDriverDataFolder(), u"Product Data",
                                m_sProductDataFolderName);
    return GetVelkorAppDataFolderPath();
}

CVString ProductData::GetVelkorAppDataFolderPath()
{
    return CVString(platform::GetRoamingAppDataDirectory()) + u"\\Velkor\\" +
           m_sProductDataFolderName;
}

// Turns the printer's product data folder into the shared content folder. With "D" as the driver
// data folder, "D\Product Data\qdABCTZ" becomes "D\Product Data\Public\DCPs", and the folder name
// and version are then added: "D\Product Data\Public\DCPs\qdABCTZ\V5.0".
CVString ProductData::GetPublicDCPFolderPath(bool fWithVersion)
{
    CVString sPath = GetProductDataFolderWithoutVersion(true);
    if (!m_fTransient && sPath.Find(static_cast<const char16_t*>(m_sProductDataFolderName)) != 0)
    {
        if (!m_sProductDataFolderName.IsEmpty())
            sPath.Replace(m_sProductDataFolderName, u"Public\\DCPs");
        sPath = fWithVersion
                    ? CVString::Format(u"%s\\%s\\%s", sPath, m_sProductDataFolderName, u"V5.0")
                    : CVString::Format(u"%s\\%s", sPath, m_sProductDataFolderName);
    }
    else if (fWithVersion)
    {
        // A transient path is the folder as given, so it gets no "Public\DCPs" part, only the
        // version.
        sPath += u"\\V5.0";
    }
    return sPath;
}

CVString ProductData::GetPrinterModelProductDataFolder()
{
    // With an empty product id the result is the version folder followed by a backslash.
    return CVString::Format(u"%s\\%s", GetPublicDCPFolderPath(true), m_sProductUniqueId);
}

// ---------------------------------------------------------------------------
// Info keys, paths and files
// ---------------------------------------------------------------------------

bool ProductData::GetInfo(InfoType eType, CVString& sValue)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    // The model and the product id are members, not mapping keys, and are answered with true even
    // when they are empty. The other types return false for an empty value.
    if (eType == InfoModel)
    {
        sValue = m_oCurrentMapping.GetModel();
        return true;
    }
    if (eType == InfoProductUniqueId)
    {
        sValue = m_sProductUniqueId;
        return true;
    }
    const char16_t* pszKey = InfoKeyOf(eType);
    if (!pszKey)
        return false;
    // The key is remembered in m_sLastInfoKey, which GetPath also writes and then reads, so the
    // order of these calls on one object matters.
    m_sLastInfoKey = pszKey;
    sValue = GetMappingFromRegistry(pszKey);
    return !sValue.IsEmpty();
}

CVString ProductData::GetInfo(const CVString& sKey)
{
    return m_oCurrentMapping.GetData(sKey);
}

bool ProductData::IsProductCodeListed(const CVString& sKey, const CVString& sProductCode)
{
    if (sProductCode.IsEmpty())
        return false;
    // Each code is a copy, so it can be trimmed. The list "abc, VUPD" contains "vupd", but not
    // "UPD", as whole codes are compared.
    for (CVString sCode : GetInfo(sKey).Tokenize(u','))
    {
        sCode.TrimLeft();
        sCode.TrimRight();
        if (!sCode.IsEmpty() && sCode.CompareNoCase(sProductCode) == 0)
            return true;
    }
    return false;
}

CVString ProductData::GetMappingFromRegistry(const char16_t* pszKey)
{
    return m_oCurrentMapping.GetData(pszKey, m_fValidated);
}

bool ProductData::IsContainedRelativePath(const CVString& sPath)
{
    // The colon test refuses drives such as "C:x" and also stream names; a leading separator would
    // make the path absolute or a network path. The empty test must come first, because the first
    // character is read here.
    if (sPath.IsEmpty() || sPath.Find(u':') >= 0 || sPath[0] == u'\\' || sPath[0] == u'/')
        return false;
    CVString sForward = sPath;
    sForward.Replace(u'/', u'\\');
    for (CVString sPart : sForward.Tokenize(u'\\'))
    {
        // Windows drops trailing dots and spaces: ". ." and "..." are ".." too.
        sPart.TrimRight(u" .");
        // A part that is empty after trimming was made of dots and spaces alone. In "a\.. \b" the
        // middle part becomes empty and the path is refused, while "a\b.txt" passes.
        if (sPart.IsEmpty())
            return false;
    }
    return true;
}

bool ProductData::NamesTheFolderOrItsParent(const CVString& sName)
{
    // An empty name also gives true, as it has no other character either.
    return sName.GetView().find_first_not_of(u". ") == std::u16string_view::npos;
}

bool ProductData::HasNoLinkBelow(const CVString& sFolder, const CVString& sPath)
{
    std::filesystem::path oFolder, oFile;
    // Both paths are converted to the form of the file system first, since the walk below compares
    // them as std::filesystem paths. If either cannot be mapped, the answer is false.
    if (platform::MapWindowsPath(std::u16string_view(sFolder), oFolder) != ERROR_SUCCESS ||
        platform::MapWindowsPath(std::u16string_view(sPath), oFile) != ERROR_SUCCESS)
        return false;
    std::error_code oError;
    // The walk goes upwards from the file and stops at the folder, which is not tested itself. For
    // the folder "F" and the path "F\a\b.xml" it looks at "b.xml", then at "a". The comparison
    // with the parent ends the loop at a root, which is its own parent.
    for (std::filesystem::path p = oFile; !p.empty() && p != oFolder && p != p.parent_path();
         p = p.parent_path())
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(p, oError)))
            return false;
    return true;
}

bool ProductData::GetMapFilePathFromRegistry(const char16_t* pszKey, CVString& sPath, bool)
{
    const CVString sValue = GetMappingFromRegistry(pszKey);
    if (sValue.IsEmpty())
        return false;
    // The value comes from product data that a printer or a server handed
    // over: it names a file inside the compatibility-pack folder, never one
    // elsewhere.
    if (!IsContainedRelativePath(sValue))
        return false;
    // The value is joined to the folder only after the text check, and the link check then looks
    // at the joined path. sPath is written only on success, so a caller's old value survives a
    // false result. The file itself need not exist.
    const CVString sFolder = GetPublicDCPFolderPath(true);
    const CVString sCandidate = CVString::Format(u"%s\\%s", sFolder, sValue);
    if (!HasNoLinkBelow(sFolder, sCandidate))
        return false;
    sPath = sCandidate;
    return true;
}

bool ProductData::GetPath(InfoType eType, CVString& sPath)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    // Without a folder name, as before Initialize has built one, there is no content folder to
    // resolve the value against.
    if (m_sProductDataFolderName.IsEmpty())
        return false;
    if (const char16_t* pszKey = PathKeyOf(eType))
        m_sLastInfoKey = pszKey;
    return GetMapFilePathFromRegistry(m_sLastInfoKey, sPath, false);
}

bool ProductData::GetPath(const CVString& sKey, CVString& sPath)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    if (m_sProductDataFolderName.IsEmpty())
        return false;
    m_sLastInfoKey = sKey;
    return GetMapFilePathFromRegistry(m_sLastInfoKey, sPath, false);
}

bool ProductData::LoadFile(InfoType eType, ByteBuffer& oContents)
{
    // Two attempts are enough: if the file is missing, the cabinet is unpacked once and the path
    // is worked out anew. A file still missing after that gives false.
    for (int iAttempt = 0; iAttempt < 2; ++iAttempt)
    {
        CVString sPath;
        if (!GetPath(eType, sPath))
            return false;
        bool fExists = false;
        try
        {
            // The wrapper is declared inside the try block, so it covers the file check and the
            // reading, and is gone before the cabinet is unpacked below.
            RevertToPrinterSelfWrapper oRevert;
            oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
            SimpleFile oFile(sPath, kCharacterEncodingAsStored);
            fExists = oFile.FileExists();
            if (fExists)
            {
                oFile.ReadTheFile(oContents, 0);
                return true;
            }
        }
        catch (const VelkorException&)
        {
            // A file that exists but cannot be read ends the attempts at once; only a missing file
            // leads to unpacking.
            return false;
        }
        if (iAttempt == 0 && !UnpackProductCabFile(0, CVString(), CVString()))
            return false;
    }
    return false;
}

CVString ProductData::GetModelName()
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    return m_oCurrentMapping.GetModel();
}

CVString ProductData::GetPrinterProductUniqueId()
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    return m_sProductUniqueId;
}

CVString ProductData::GetUserFriendlyProductName()
{
    CVString s;
    GetInfo(InfoProductName, s);
    return s;
}

double ProductData::GetPlatformVersion()
{
    CVString s;
    if (!GetInfo(InfoPlatformVersion, s))
        return 0.0;
    // The text comes from product data and can be of any length, so at most its first 20
    // characters are converted. A missing value gives 0.0.
    if (s.GetLength() > 20)
        s = s.Left(20);
    Number oNumber;
    oNumber.SetStringValue(s, false);
    return oNumber.GetDoubleValue();
}

bool ProductData::ValidateModelInfo(const CVString& sModel, bool fByModelName)
{
    // The result of LookUp is not used: the answer is the flag, which stays true once any earlier
    // search or a given product id has set it.
    LookUp(sModel, fByModelName ? 1 : 2);
    return m_fValidated;
}

bool ProductData::ValidateUsbProductId(const CVString& sId)
{
    LookUp(sId, 8);
    return m_fValidated;
}

// Values that the mapping does not have are skipped, so the printer keeps what it had stored for
// them. The model name is written in every case, even when empty.
void ProductData::UpdateRegistryWithProductDataValues()
{
    CVString s;
    if (GetInfo(InfoColorCapable, s))
        m_oPrinter.SetPrinterDataString(u"vColor", s);
    if (GetInfo(InfoPcl6LangLevelLow, s))
        m_oPrinter.SetPrinterDataString(u"VPCL6LangLevelLow", s);
    if (GetInfo(InfoPcl6LangLevelHigh, s))
        m_oPrinter.SetPrinterDataString(u"VPCL6LangLevelHigh", s);
    m_oPrinter.SetPrinterDataString(u"vUPDCurrentModel", GetModelName());
}

// Works in two passes: first the folder names of all listed printers are collected, then the
// folders outside that set are deleted. No deletion may start before the first pass has ended, as
// a printer further down the list may use the folder.
int ProductData::DeleteOrphanedProductDataFolders()
{
    // The folders the installed printers use, upper-cased.
    std::set<std::u16string> setInUse;
    ByteBuffer oData;
    const DWORD cPrinters = Printer::EnumLocalPrinters(oData);
    const auto* poInfo = reinterpret_cast<const platform::PRINTER_INFO_2W*>(oData.data());
    for (DWORD i = 0; i < cPrinters; ++i)
    {
        // A printer that cannot be identified might use any of the folders, so the whole call ends
        // with nothing removed. The same holds when opening or reading a printer throws.
        if (poInfo[i].pPrinterName == nullptr)
            return 0;
        CVString sId;
        try
        {
            Printer oPrinter(poInfo[i].pPrinterName, false);
            sId = oPrinter.GetPrinterProductUniqueIdFromIniFile();
        }
        catch (const VelkorException&)
        {
            return 0;
        }
        if (sId.IsEmpty())
            continue;  // a printer without a product uses no folder
        // Windows folder names do not depend on case, so both sides are upper-cased: a printer's
        // "qdAbTZ" and a folder "QDABTZ" meet as the same text.
        setInUse.insert(
            platform::UpperCase(CVString::Format(u"%s%s%s", u"qd", sId, u"TZ").GetView()));
    }
    const CVString sRoot = PrintDriver::GetVelkorDriverDataFilePath(CVString()) + u"\\Product Data";
    std::vector<CVString> vsFolders;
    if (!VFolder::EnumChildFolders(sRoot, vsFolders))
        return 0;
    int cRemoved = 0;
    for (const CVString& sFolder : vsFolders)
    {
        // The listed entry is cut after its last backslash, leaving the bare folder name for the
        // comparison.
        const std::u16string sUpper =
            platform::UpperCase(sFolder.Mid(sFolder.ReverseFind(u'\\') + 1).GetView());
        // The shortest name that qualifies has 5 characters: "QD", one character of id, and "TZ".
        // "QDTZ" is therefore kept, as are folders such as "Public" that do not fit the pattern.
        // The length test also keeps the prefix and suffix comparisons within the text.
        if (sUpper.size() < 5 || sUpper.compare(0, 2, u"QD") != 0 ||
            sUpper.compare(sUpper.size() - 2, 2, u"TZ") != 0 || setInUse.count(sUpper) != 0)
            continue;
        // Only folders that were really deleted are counted; one that cannot be deleted does not
        // stop the others.
        if (OperatingSystem::DeleteDirectoryUsingShell(sFolder))
            ++cRemoved;
    }
    return cRemoved;
}
