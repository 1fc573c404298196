/*
 * Reads and writes core driver settings by translating a feature key into a keyword and a value
 * into an option string, then calling the helper. A key that yields no keyword goes to the public
 * DEVMODE fields instead. GetMsFeatureValue and IsMsFeatureAvailable share GetOptionGuarded, while
 * SetMsFeatureValue calls SetOptions itself; both routes hold an MsPaperGuard during the call and
 * stop early when the DEVMODE was refused. The guard keeps its saved paper in the owner object, so
 * calls on one object must not overlap between threads. TestIPrintCoreHelperWithDevmode stands
 * apart and probes a helper with a private copy of a DEVMODE.
 */
#include "complugins/msdevmode/msdevmodeusingiprintcorehelper.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

constexpr DWORD kPaperFields = 0x1000E;  // DM_PAPERSIZE, DM_PAPERLENGTH, DM_PAPERWIDTH, DM_FORMNAME
constexpr std::uint64_t kBaseXpsPostScript = 4;

}  // namespace

/// Saves the public DEVMODE's paper before a helper call and puts it back
/// after it, failed or not.
class MsPaperGuard
{
public:
    // The values are saved at depth 0 alone. A nested guard would otherwise save paper that the
    // helper may already have changed, and the outer guard would then restore the wrong state.
    explicit MsPaperGuard(MsDevmodeUsingIPrintCoreHelper& rOwner) : m_rOwner(rOwner)
    {
        DEVMODEW* po = m_rOwner.GetPublicDevmode();
        if (po != nullptr && m_rOwner.m_dwSaveDepth == 0)
        {
            std::memcpy(m_rOwner.m_awSavedFormName, po->dmFormName, sizeof po->dmFormName);
            // dmFormName need not be terminated when it fills all 32 characters, so a name of that
            // length comes back cut to 31.
            m_rOwner.m_awSavedFormName[31] = 0;
            m_rOwner.m_iSavedPaperSize = po->dmPaperSize;
            m_rOwner.m_iSavedPaperWidth = po->dmPaperWidth;
            m_rOwner.m_iSavedPaperLength = po->dmPaperLength;
            m_rOwner.m_dwSavedFields = po->dmFields & kPaperFields;
        }
        ++m_rOwner.m_dwSaveDepth;
    }
    ~MsPaperGuard()
    {
        DEVMODEW* po = m_rOwner.GetPublicDevmode();
        if (po != nullptr)
        {
            std::memset(po->dmFormName, 0, sizeof po->dmFormName);
            std::memcpy(po->dmFormName, m_rOwner.m_awSavedFormName, sizeof po->dmFormName);
            po->dmPaperSize = m_rOwner.m_iSavedPaperSize;
            po->dmPaperWidth = m_rOwner.m_iSavedPaperWidth;
            po->dmPaperLength = m_rOwner.m_iSavedPaperLength;
            // Replaces just the four paper bits. Other dmFields bits that the helper set or
            // cleared during the call stay as it left them.
            po->dmFields = (po->dmFields & ~kPaperFields) | m_rOwner.m_dwSavedFields;
        }
        --m_rOwner.m_dwSaveDepth;
    }
    MsPaperGuard(const MsPaperGuard&) = delete;
    MsPaperGuard& operator=(const MsPaperGuard&) = delete;

private:
    MsDevmodeUsingIPrintCoreHelper& m_rOwner;
};

MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper(HANDLE hPrinter,
                                                               IPrintCoreHelper* poHelper,
                                                               DEVMODEW* poHelperDevmode,
                                                               DEVMODEW* poDevmode,
                                                               DWORD cbReceived)
    : MsDevmodeUsingIPrintCoreHelper(hPrinter, poHelper, poHelperDevmode, poDevmode, cbReceived,
                                     MsDriverBits::FromPrinter(hPrinter))
{
}

// `poHelperDevmode` serves as a switch: null lets the helper use its own DEVMODE, and otherwise
// the pointer taken is the one the base class accepted, not the argument.
MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper(
    HANDLE hPrinter, IPrintCoreHelper* poHelper, DEVMODEW* poHelperDevmode, DEVMODEW* poDevmode,
    DWORD cbReceived, const MsDriverBits& oBits)
    : MsDevmodeBase(hPrinter, poDevmode, cbReceived, oBits),
      m_poHelper(poHelper),
      m_fHelperOwnDevmode(poHelperDevmode == nullptr)
{
    if (poHelper == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    if (!m_fHelperOwnDevmode)
    {
        m_poHelperDevmode = GetPublicDevmode();
        m_fDevmodeRefused = m_poHelperDevmode == nullptr;
    }
    // Must come last, because pruning asks the helper which features have an option and so needs
    // the helper pointer, the DEVMODE and the refusal flag in place.
    PruneUnavailableFeatures();
}

void MsDevmodeUsingIPrintCoreHelper::SetPublicDevmode(DEVMODEW* poDevmode, DWORD cbReceived)
{
    // The base class must take the new DEVMODE first, since GetPublicDevmode is read right after.
    // The refusal flag is worked out again, so an acceptable DEVMODE lifts an earlier refusal.
    MsDevmodeBase::SetPublicDevmode(poDevmode, cbReceived);
    if (!m_fHelperOwnDevmode)
    {
        m_poHelperDevmode = GetPublicDevmode();
        m_fDevmodeRefused = m_poHelperDevmode == nullptr;
    }
}

const char* MsDevmodeUsingIPrintCoreHelper::GetCoreHelperKeyword(DWORD dwKey,
                                                                 bool fAlsoUnselected) const
{
    const MsFeatureDescriptor* poRow = FindSelectedFeature(dwKey);
    // A pruned key has no selected row left. The availability check falls back to the static
    // table, so such a key is still put to the helper and not reported available for want of a
    // keyword.
    if (poRow == nullptr && fAlsoUnselected)
        poRow = FindStaticFeatureForThisDriver(dwKey);
    if (poRow == nullptr || poRow->coreHelperKeyword == nullptr || poRow->coreHelperKeyword[0] == 0)
        return nullptr;
    if (dwKey == MsFeatureKey::kOrientation && GetDriverBits().ullBaseType == kBaseXpsPostScript)
        return "PageOrientation";
    return poRow->coreHelperKeyword;
}

HRESULT MsDevmodeUsingIPrintCoreHelper::GetOptionGuarded(const char* pszKeyword,
                                                         const char** ppszOption)
{
    *ppszOption = nullptr;
    if (m_fDevmodeRefused)
        return E_FAIL;
    // A null DEVMODE goes with size 0; the helper then answers from its own current settings.
    const DWORD cb = m_poHelperDevmode == nullptr ? 0 : GetPublicDevmodeSize();
    MsPaperGuard oGuard(*this);
    return m_poHelper->GetOption(m_poHelperDevmode, cb, pszKeyword, ppszOption);
}

DWORD MsDevmodeUsingIPrintCoreHelper::GetMsFeatureValue(DWORD dwKey, bool fAsValueId)
{
    const char* pszKeyword = GetCoreHelperKeyword(dwKey, false);
    if (pszKeyword == nullptr)
        return GetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, fAsValueId);
    const char* pszOption = nullptr;
    const HRESULT hr = GetOptionGuarded(pszKeyword, &pszOption);
    // Success with a null or empty option counts as no answer and falls through to the table
    // default, as a failure does.
    if (SUCCEEDED(hr) && pszOption != nullptr && pszOption[0] != 0)
        return GetFeatureValueFromIPrintCoreHelperValue_Helper(dwKey, pszOption, fAsValueId);
    bool fFound = false;
    return GetMsOptionFeatureDefaultValue(dwKey, fAsValueId, fFound);
}

void MsDevmodeUsingIPrintCoreHelper::SetMsFeatureValue(DWORD dwKey, DWORD dwValue, bool fIsValueId)
{
    using namespace MsFeatureKey;
    const char* pszKeyword = GetCoreHelperKeyword(dwKey, false);
    if (pszKeyword == nullptr)
    {
        SetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, dwValue, fIsValueId);
        return;
    }
    // N-up and booklet share one core-driver feature: writing the value it
    // already has would undo the other.
    if ((dwKey == kNup || dwKey == kBooklet) && GetMsFeatureValue(dwKey, fIsValueId) == dwValue)
        return;
    const char* pszOption =
        GetIPrintCoreHelperValueFromFeatureValue_Helper(dwKey, dwValue, fIsValueId);
    // A null helper DEVMODE would mean the helper's own settings, so a refused one must stop here
    // and not be passed on as null.
    if (m_fDevmodeRefused)
        QD_THROW(ExceptionIPrintCoreHelperWriteFailure);
    const PRINT_FEATURE_OPTION oPair{pszKeyword, pszOption};
    DWORD cWritten = 0;
    DWORD dwResult = 0;
    // `hr` lives outside the block so that the guard ends, and the paper is back, before the
    // result is judged.
    HRESULT hr = S_OK;
    {
        const DWORD cb = m_poHelperDevmode == nullptr ? 0 : GetPublicDevmodeSize();
        MsPaperGuard oGuard(*this);
        hr = m_poHelper->SetOptions(m_poHelperDevmode, cb, TRUE, &oPair, 1, &cWritten, &dwResult);
    }
    // Success alone is not enough: S_OK with no pair written still ends in the exception, unless
    // the key is one of the two download options.
    if (SUCCEEDED(hr) && cWritten == 1)
        return;
    if (dwKey == kPsTrueTypeDownload || dwKey == kUniTrueTypeDownload)
        return;
    if (hr == E_UNEXPECTED && cWritten == 1)
        return;
    QD_THROW(ExceptionIPrintCoreHelperWriteFailure);
}

bool MsDevmodeUsingIPrintCoreHelper::IsMsFeatureAvailable(DWORD dwKey)
{
    const char* pszKeyword = GetCoreHelperKeyword(dwKey, true);
    if (pszKeyword == nullptr)
        return true;
    const char* pszOption = nullptr;
    const HRESULT hr = GetOptionGuarded(pszKeyword, &pszOption);
    return SUCCEEDED(hr) && pszOption != nullptr && pszOption[0] != 0;
}

HRESULT TestIPrintCoreHelperWithDevmode(IPrintCoreHelper* poHelper, const DEVMODEW* poDevmode,
                                        DWORD cbReceived)
{
    if (poHelper == nullptr)
        return E_POINTER;
    // The size fields end at byte 72: dmDriverExtra starts at 70 and takes 2 bytes. Anything
    // shorter is refused before they are read.
    constexpr std::size_t kSizeFieldsEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (poDevmode == nullptr || cbReceived < kSizeFieldsEnd)
        return E_FAIL;
    const auto* pb = reinterpret_cast<const BYTE*>(poDevmode);
    WORD wSize = 0;
    WORD wExtra = 0;
    // Copied bytewise because the received buffer need not be aligned for a DEVMODEW.
    std::memcpy(&wSize, pb + offsetof(DEVMODEW, dmSize), sizeof wSize);
    std::memcpy(&wExtra, pb + offsetof(DEVMODEW, dmDriverExtra), sizeof wExtra);
    // Two WORDs added as DWORD reach 131070 at most, so the sum cannot wrap.
    const DWORD cbClaimed = static_cast<DWORD>(wSize) + wExtra;
    if (wSize == 0 || cbClaimed < sizeof(DEVMODEW) || cbClaimed > cbReceived)
        return E_FAIL;
    // A copy of its own, aligned as a DEVMODE, so the helper sees exactly the
    // bytes the DEVMODE claims.
    std::vector<DEVMODEW> voCopy((cbClaimed + sizeof(DEVMODEW) - 1) / sizeof(DEVMODEW));
    std::memcpy(voCopy.data(), pb, cbClaimed);
    const char* pszOption = nullptr;
    const HRESULT hr = poHelper->GetOption(voCopy.data(), cbClaimed, "BogusKeywordXYZ", &pszOption);
    return hr == E_FAIL ? S_OK : E_FAIL;
}
