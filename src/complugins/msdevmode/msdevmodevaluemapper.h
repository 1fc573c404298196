// MsDevmodeValueMapper: the typed front of a core-driver settings strategy,
// the paper of the public DEVMODE and the settings hash.
#pragma once

#include "complugins/msdevmode/msdevmodebase.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <utility>
#include <vector>

class AttributeBytesRawList;
class FeatureServices;
class MsDevmodeServices;
class ProductData;
class VDevmode;

/// Reads and writes the core driver's settings as ValueIds and plain
/// integers through a strategy (not owned here), keeps the two colour
/// settings in step and writes the data model's current settings into the
/// DEVMODE.
///
/// The settings hash names merged DEVMODEs in caches shared between
/// processes; it is computed from explicit little-endian bytes only, so that
/// every build and process gives the same value for the same settings.
///
/// Privacy: WriteUserAndMachineAttributes stores the user's name (private
/// entry 4) and a text of the machine's network interface (entry 22) in every
/// DEVMODE it is given, so both travel with documents that carry the DEVMODE.
class QDUI_API MsDevmodeValueMapper
{
public:
    /// One core-driver setting for the hash: key and value.
    using MsSetting = std::pair<DWORD, DWORD>;

    MsDevmodeValueMapper(MsDevmodeBase* poStrategy, VDevmode* poDevmode,
                         MsDevmodeServices* poServices);
    virtual ~MsDevmodeValueMapper();
    MsDevmodeValueMapper(const MsDevmodeValueMapper&) = delete;
    MsDevmodeValueMapper& operator=(const MsDevmodeValueMapper&) = delete;

    virtual DWORD GetMsOptionFeatureDefaultDmValue(DWORD dwKey, bool& rfFound);
    virtual DWORD GetMsOptionFeatureDefaultValueId(DWORD dwKey, bool& rfFound);
    virtual DWORD GetMsOptionFeatureDefaultValue(DWORD dwKey, bool fAsValueId, bool& rfFound);
    virtual DWORD GetMsOptionFeatureValue(DWORD dwKey);
    virtual DWORD GetMsIntegerFeatureValue(DWORD dwKey);
    /// SetMsPaperSizeFeaturesCurrentValues with resolving.
    virtual void SetMsPaperSizeFeatures(std::int32_t iPageSizeType, short sPaperSize, short sWidth,
                                        short sLength, const CVString& sFormName);
    /// Places a paper into the public DEVMODE (sizes in tenths of a
    /// millimetre). ExceptionInvalidPaperSizeData for a paper size 0 without
    /// both sizes or one size without the other, ExceptionInvalidFormName for
    /// a form name of 32 characters or more; the DEVMODE is unchanged then.
    virtual void SetMsPaperSizeFeaturesCurrentValues(std::int32_t iPageSizeType, short sPaperSize,
                                                     short sWidth, short sLength,
                                                     const CVString& sFormName, bool fResolve);
    /// Writes through the strategy, then keeps the colour settings in step.
    virtual void SetMsOptionFeatureValue(DWORD dwKey, DWORD dwValueId);
    virtual void SetMsIntegerFeatureValue(DWORD dwKey, DWORD dwValue);
    virtual void SetApplicationFeatureServices(MsDevmodeServices* poServices);
    /// Moves the strategy, the services and the private DEVMODE to another
    /// DEVMODE; answers what VDevmode::AttachToDevmode answers.
    virtual bool SetDevmode(DEVMODEW* poDevmode, DWORD cbReceived);
    virtual void Dump() const {}
    /// The data model's current settings into the DEVMODE. Kind 0 and 3: every
    /// data-model setting, 1: the public fields, 2: the others; the paper
    /// for kinds 0 and 1.
    virtual void SetCurrentMsSettingsFromDataModel(FeatureServices& oFeatures, int iKind,
                                                   bool fUseDefaults);

    /// A dmDefaultSource the printer does not take becomes 15 (the forms
    /// source); answers whether it was taken. A copy count outside 1 to
    /// 9999, a scale outside 10 to 400 and an orientation without a row
    /// become 1, 100 and the table's first row.
    bool CheckPublicDevmodeField();
    bool ResolvePaperSize();
    /// The 32-bit key of the DEVMODE's driver-relevant settings: every
    /// core-driver setting but orientation, scale, copies, TrueType option and
    /// (for one copy, outside controller family 8432) collation, then the
    /// private entries 12, 24 and 23 (entry 23 computed from entry 1 when it
    /// is missing).
    DWORD ComputeDevSettingsHash(ProductData* poProduct);
    /// This mapper's settings (without the paper sizes) from the other one,
    /// then dmPaperSize, dmPaperWidth and dmPaperLength. True.
    bool CopyPublicDevmodeSettings(MsDevmodeValueMapper& rOther, ProductData* poProduct);
    /// Resolves the paper; then, when the private DEVMODE has entry 1: stores
    /// the user's name as entry 4 and the first text of the machine's first
    /// network interface (empty without one) as entry 22, and writes entry 1
    /// again with its document properties and, as its device-capability
    /// name space, `poDeviceCapabilities` (null: empty). A state over 5,400
    /// bytes leaves entry 1 as it was. The user-preference attributes (`dwX`,
    /// `dwY` are theirs) join the document properties with the user
    /// preference feature: the name overrides of their family; the passcode
    /// features are removed (a passcode enters a job at print time only).
    /// The network text is listed at most once in ten seconds per process.
    void WriteUserAndMachineAttributes(const AttributeBytesRawList* poDeviceCapabilities,
                                       ProductData* poProduct, DWORD dwX, DWORD dwY);
    /// The settings the hash covers, in the strategy's row order.
    std::vector<MsSetting> CollectMsSettings(ProductData* poProduct);
    void SyncColorModeFeatures(DWORD dwKey, DWORD dwValueId);

    MsDevmodeBase& GetStrategy() const { return *m_poStrategy; }
    VDevmode* GetVDevmode() const { return m_poDevmode; }
    MsDevmodeServices* GetApplicationFeatureServices() const { return m_poServices; }

private:
    MsDevmodeBase* m_poStrategy;
    VDevmode* m_poDevmode;
    MsDevmodeServices* m_poServices;
};
