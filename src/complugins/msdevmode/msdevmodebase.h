// MsDevmodeBase: the core driver's own settings (the public DEVMODE fields and
// the settings of the core driver's private DEVMODE) as keys with value
// tables, and the base of the three ways of reading and writing them.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// The keys of the core driver's settings. Keys that are FeatureIds of the
/// data model ("vdrv-ms-orientation" is 3) keep that number; the others are
/// internal keys.
namespace MsFeatureKey
{
enum : DWORD
{
    kOrientation = 3,
    kScale = 4,
    kCopies = 5,
    kCollation = 6,
    kInputTray = 7,
    kResolution = 8,
    kColorMode = 9,
    kSides = 10,
    kTrueTypeOption = 11,
    kPaperSize = 12,
    kPaperWidth = 13,
    kPaperLength = 14,
    kIcmMethod = 15,
    kIcmIntent = 16,
    kMediaType = 17,
    kDitherType = 18,
    kNup = 19,
    kBooklet = 20,
    kPageOrder = 21,
    kQualityMacro = 22,
    kAdvancedPrinting = 23,
    kPsOutputFormat = 24,
    kPsLanguageLevel = 25,
    kPsErrorHandler = 26,
    kPsMirroredImage = 27,
    kPsNegativeImage = 28,
    kPsTrueTypeDownload = 29,
    kUniPrintOptimization = 30,
    kUniGraphicsMode = 31,
    kUniTrueTypeDownload = 32,
    kUniHalftone = 33,
    kUniColorPrintingMode = 34,
    kUniEdgeToEdge = 35,
};
}  // namespace MsFeatureKey

/// One row of a value table. A row whose `debugName` is null ends the table;
/// the first row is the setting's default.
struct MsValueMapping
{
    std::int32_t dmValue;          ///< the value as the DEVMODE stores it
    std::int32_t valueId;          ///< the data model's ValueId
    const char* debugName;         ///< null: the end of the table
    const char* coreHelperOption;  ///< IPrintCoreHelper option keyword, or null
    std::int32_t optitemSel;       ///< OPTITEM selection index
    std::int32_t reserved;         ///< 0
};

/// One row of the feature table.
struct MsFeatureDescriptor
{
    DWORD driverMask;          ///< PDL bits, optionally with colour bits
    DWORD isDataModelFeature;  ///< `featureKey` is a FeatureId of the data model
    DWORD featureKey;
    const char* debugName;
    DWORD isPublicDevmodeField;
    const char* coreHelperKeyword;  ///< the GPD/PPD feature keyword, or null
    DWORD dmpubId;                  ///< DMPUB_ id of the property-sheet item; 0: none
    /// The OPTITEM's name: a string resource id of the core UI module (0:
    /// none), or a text (null: none); at most one of the two is set.
    DWORD optitemNameId;
    const char16_t* optitemNameText;
    const MsValueMapping* valueTable;  ///< null: the value is a plain number
};

/// The driver-capability bits that select the rows.
struct MsDriverBits
{
    std::uint64_t ullPdl = 0;       ///< within 0x807C0
    std::uint64_t ullColor = 0;     ///< within 0x1800
    std::uint64_t ullBaseType = 0;  ///< within 15: 1 Unidrv, 2 PScript5, 4 and 8 the XPS driver

    /// The three answers of PrintDriver::GetDriverCapability for the printer.
    static MsDriverBits FromPrinter(HANDLE hPrinter);
};

/// Owns the selected rows of the feature table and reads and writes the
/// public DEVMODE fields directly. The strategies implement the pure slots.
///
/// Every lookup takes the first selected row of a key and, in a value table,
/// the first row that matches, in both directions. Public fields: 16-bit
/// fields read sign-extended and are written as their low 16 bits; key 8 is
/// dmPrintQuality << 16 | dmYResolution (both unsigned 16-bit). A DEVMODE is
/// outside input: it is used only when the bytes received hold the public
/// part and what dmSize + dmDriverExtra claim; otherwise the object works as
/// without a DEVMODE (public access raises ExceptionInvalidArgumentNullPointer).
/// Failures raise members of the VelkorException family with an empty message,
/// and a write that raises leaves the DEVMODE as it was. One thread at a time.
class QDUI_API MsDevmodeBase
{
public:
    virtual ~MsDevmodeBase();
    MsDevmodeBase(const MsDevmodeBase&) = delete;
    MsDevmodeBase& operator=(const MsDevmodeBase&) = delete;

    /// Keeps the DEVMODE (null, or one the bytes received do not hold: none)
    /// and ends dmDeviceName and dmFormName with a zero when dmSize is 220 or
    /// more.
    virtual void SetPublicDevmode(DEVMODEW* poDevmode, DWORD cbReceived);
    virtual DWORD GetMsFeatureValue(DWORD dwKey, bool fAsValueId) = 0;
    /// The first row of the key's table: found false and 0 when no selected
    /// row has the key; ExceptionMicrosoftFeatureNotFound when it has no table.
    virtual DWORD GetMsOptionFeatureDefaultValue(DWORD dwKey, bool fAsValueId, bool& rfFound);
    virtual DWORD GetMsOptionFeatureDefaultDmValue(DWORD dwKey, bool& rfFound);
    virtual DWORD GetMsOptionFeatureDefaultValueId(DWORD dwKey, bool& rfFound);
    virtual void SetMsFeatureValue(DWORD dwKey, DWORD dwValue, bool fIsValueId) = 0;
    /// Whether the core driver offers the setting.
    virtual bool IsMsFeatureAvailable(DWORD dwKey) = 0;
    virtual void Dump() const {}

    /// The public field of the key. With `pfFound`: true, or false and 0 for
    /// a key without a field; without it that raises
    /// ExceptionMicrosoftFeatureNotFound.
    DWORD GetPublicDmFeatureValue_Helper(const DEVMODEW* poDevmode, DWORD dwKey, bool fAsValueId,
                                         bool* pfFound = nullptr);
    /// Writes the field and ORs its dmFields bit in; key 4 on a PCL 5 or PCL XL
    /// driver changes nothing; keys 12 to 14 and keys without a field raise
    /// ExceptionMicrosoftFeatureNotFound.
    void SetPublicDmFeatureValue_Helper(DEVMODEW* poDevmode, DWORD dwKey, DWORD dwValue,
                                        bool fIsValueId);
    /// The table of the first selected row with the key (null: none);
    /// ExceptionMicrosoftFeatureNotFound when no row has the key.
    const MsValueMapping* GetDmValueTable_Helper(DWORD dwKey) const;
    DWORD GetFeatureValueFromIPrintCoreHelperValue_Helper(DWORD dwKey, const char* pszOption,
                                                          bool fAsValueId) const;
    const char* GetIPrintCoreHelperValueFromFeatureValue_Helper(DWORD dwKey, DWORD dwValue,
                                                                bool fIsValueId) const;
    DWORD GetFeatureValueFromOptitemSelValue_Helper(DWORD dwKey, DWORD dwSel,
                                                    bool fAsValueId) const;
    DWORD GetOptitemSelValueFromFeatureValue_Helper(DWORD dwKey, DWORD dwValue,
                                                    bool fIsValueId) const;
    /// ValueId to DEVMODE value; ExceptionMicrosoftDevmodeValueMappingFailed
    /// when no row carries it. Without a table the value itself.
    DWORD GetMsDmValueFromValueEnum_Helper(DWORD dwKey, DWORD dwValueId) const;
    /// DEVMODE value to ValueId; a value no row carries gives the default.
    DWORD GetValueEnumFromMsDmValue_Helper(DWORD dwKey, DWORD dwDmValue) const;
    bool IsFeatureForThisDriver(DWORD dwMask) const;

    /// The selected rows, in table order.
    const std::vector<MsFeatureDescriptor>& GetSelectedFeatures() const { return m_voSelected; }
    /// The first selected row with the key, or null.
    const MsFeatureDescriptor* FindSelectedFeature(DWORD dwKey) const;
    /// The first row of the static table for this driver with the key, or null.
    const MsFeatureDescriptor* FindStaticFeatureForThisDriver(DWORD dwKey) const;

    HANDLE GetPrinter() const { return m_hPrinter; }
    DEVMODEW* GetPublicDevmode() const { return m_poDevmode; }
    /// The bytes of the public DEVMODE that may be used: dmSize + dmDriverExtra.
    DWORD GetPublicDevmodeSize() const { return m_cbDevmode; }
    const MsDriverBits& GetDriverBits() const { return m_oBits; }
    bool IsPostScriptStyle() const { return m_fPostScriptStyle; }

    /// The 37 rows of the static feature table, in their order.
    static std::span<const MsFeatureDescriptor> GetStaticFeatureTable();
    /// The rows of a value table up to its end row.
    static std::span<const MsValueMapping> RowsOf(const MsValueMapping* paTable);
    /// Whether the bytes received hold the public part and what dmSize +
    /// dmDriverExtra claim.
    static bool HoldsClaimedSize(const DEVMODEW* poDevmode, DWORD cbReceived);

protected:
    /// Asks the driver bits of the printer.
    MsDevmodeBase(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived);
    MsDevmodeBase(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived,
                  const MsDriverBits& oBits);

    /// Drops page order, advanced printing, N-up, booklet and the negative
    /// image where the core driver lacks them; each strategy's constructor
    /// calls it once its own fields are set.
    void PruneUnavailableFeatures();
    /// Gives the first selected row with the key a table built at run time,
    /// owned by the object (its rows end with a row whose name is null), and
    /// a DMPUB id.
    void AttachRunTimeValueTable(DWORD dwKey, std::vector<MsValueMapping> voRows, DWORD dwDmpubId);

private:
    void BuildFeatureTable();

    HANDLE m_hPrinter;
    DEVMODEW* m_poDevmode = nullptr;
    DWORD m_cbDevmode = 0;
    MsDriverBits m_oBits;
    bool m_fPostScriptStyle = false;
    std::vector<MsFeatureDescriptor> m_voSelected;
    std::vector<std::shared_ptr<std::vector<MsValueMapping>>> m_vpoRunTimeTables;
};
