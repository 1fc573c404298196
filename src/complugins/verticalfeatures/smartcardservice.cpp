// pcsc-lite and p11-kit, behind the folder's own declarations.
#include "complugins/verticalfeatures/smartcardservice_internal.h"

#include <p11-kit/p11-kit.h>
#include <p11-kit/pkcs11.h>
#include <winscard.h>

namespace smartcardservice
{

// Each call takes what it needs from pcsc-lite or a PKCS#11 module and gives it back before
// returning, so no state is kept between calls. ListReaders reduces a reader listing to its status
// code. ReadFirstCertificate goes from module to slot, session, object search and attribute value,
// and answers an empty vector at the first step that fails. Two guard classes hold the module and
// the session, so that an early return still closes the session before the module is finalised.
std::uint32_t ListReaders()
{
    SCARDCONTEXT hContext = 0;
    LONG lResult = SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &hContext);
    if (lResult != SCARD_S_SUCCESS)
        return static_cast<std::uint32_t>(lResult);
    lResult = SCardIsValidContext(hContext);
    if (lResult == SCARD_S_SUCCESS)
    {
        // Automatic allocation; only whether the listing succeeds matters.
        LPSTR pszReaders = nullptr;
        // With this length the library allocates the list itself and writes its address through
        // the string parameter, hence the cast of a pointer to a pointer.
        DWORD dwLength = SCARD_AUTOALLOCATE;
        lResult =
            SCardListReaders(hContext, nullptr, reinterpret_cast<LPSTR>(&pszReaders), &dwLength);
        if (lResult == SCARD_S_SUCCESS && pszReaders != nullptr)
            SCardFreeMemory(hContext, pszReaders);
    }
    // The result of the release is dropped, so that the caller gets the code of the check or the
    // listing.
    SCardReleaseContext(hContext);
    return static_cast<std::uint32_t>(lResult);
}

namespace
{

/// A module loaded through p11-kit, initialised and finalised with it.
class LoadedModule
{
public:
    explicit LoadedModule(const std::string& sPath)
    {
        m_poModule = p11_kit_module_load(sPath.c_str(), 0);
        // A module that fails to initialise is released at once and the pointer cleared: non-null
        // therefore means initialised, which the destructor relies on.
        if (m_poModule != nullptr && p11_kit_module_initialize(m_poModule) != CKR_OK)
        {
            p11_kit_module_release(m_poModule);
            m_poModule = nullptr;
        }
    }
    ~LoadedModule()
    {
        if (m_poModule != nullptr)
        {
            p11_kit_module_finalize(m_poModule);
            p11_kit_module_release(m_poModule);
        }
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    CK_FUNCTION_LIST* operator->() const { return m_poModule; }
    CK_FUNCTION_LIST* Get() const { return m_poModule; }
    explicit operator bool() const { return m_poModule != nullptr; }

private:
    CK_FUNCTION_LIST* m_poModule = nullptr;
};

/// A read-only session, closed at the end.
class Session
{
public:
    Session(CK_FUNCTION_LIST* poModule, CK_SLOT_ID ulSlot) : m_poModule(poModule)
    {
        if (poModule->C_OpenSession(ulSlot, CKF_SERIAL_SESSION, nullptr, nullptr, &m_hSession) !=
            CKR_OK)
            m_hSession = CK_INVALID_HANDLE;
    }
    ~Session()
    {
        if (m_hSession != CK_INVALID_HANDLE)
            m_poModule->C_CloseSession(m_hSession);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    CK_SESSION_HANDLE Get() const { return m_hSession; }

private:
    // Borrowed: the LoadedModule must outlive the session.
    CK_FUNCTION_LIST* m_poModule;
    CK_SESSION_HANDLE m_hSession = CK_INVALID_HANDLE;
};

}  // namespace

std::vector<std::uint8_t> ReadFirstCertificate(const std::string& sModulePath)
{
    LoadedModule oModule(sModulePath);
    if (!oModule)
        return {};
    CK_ULONG ulSlots = 0;
    if (oModule->C_GetSlotList(CK_TRUE, nullptr, &ulSlots) != CKR_OK || ulSlots == 0)
        return {};
    std::vector<CK_SLOT_ID> vSlots(ulSlots);
    // The first call only counts the slots. The count is checked again because a token may be
    // pulled out in between, and vSlots[0] needs one.
    if (oModule->C_GetSlotList(CK_TRUE, vSlots.data(), &ulSlots) != CKR_OK || ulSlots == 0)
        return {};

    Session oSession(oModule.Get(), vSlots[0]);
    if (oSession.Get() == CK_INVALID_HANDLE)
        return {};
    CK_OBJECT_CLASS ulClass = CKO_CERTIFICATE;
    CK_ATTRIBUTE oTemplate = {CKA_CLASS, &ulClass, sizeof ulClass};
    if (oModule->C_FindObjectsInit(oSession.Get(), &oTemplate, 1) != CKR_OK)
        return {};
    CK_OBJECT_HANDLE hObject = CK_INVALID_HANDLE;
    CK_ULONG ulFound = 0;
    const CK_RV rvFind = oModule->C_FindObjects(oSession.Get(), &hObject, 1, &ulFound);
    oModule->C_FindObjectsFinal(oSession.Get());
    if (rvFind != CKR_OK || ulFound == 0)
        return {};

    // A null pValue asks for the length alone; the second call fills the buffer.
    CK_ATTRIBUTE oValue = {CKA_VALUE, nullptr, 0};
    if (oModule->C_GetAttributeValue(oSession.Get(), hObject, &oValue, 1) != CKR_OK ||
        oValue.ulValueLen == CK_UNAVAILABLE_INFORMATION || oValue.ulValueLen == 0)
        return {};
    std::vector<std::uint8_t> vbDer(oValue.ulValueLen);
    oValue.pValue = vbDer.data();
    if (oModule->C_GetAttributeValue(oSession.Get(), hObject, &oValue, 1) != CKR_OK)
        return {};
    vbDer.resize(oValue.ulValueLen);
    return vbDer;
}

}  // namespace smartcardservice
