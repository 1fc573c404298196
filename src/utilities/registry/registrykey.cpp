// RegistryKey over the platform's key handles.
#include "utilities/registry/registrykey.h"

#include "environment/user.h"
#include "platform/registry/effectiveuser.h"
#include "platform/registry/registrypath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <array>

namespace
{

constexpr DWORD s_cchEnumBuffer = 520;
constexpr DWORD s_cchFirstSubKeyBuffer = 260;

// Tells the failures that mean "there is no value to read" from those that throw. GetValue applies
// it to both of its queries, so a value that disappears between them is treated like one that was
// never there.
bool IsSilentReadFailure(LSTATUS lResult)
{
    return lResult == ERROR_FILE_NOT_FOUND || lResult == ERROR_ACCESS_DENIED ||
           lResult == ERROR_INVALID_HANDLE;
}

void CloseHandle(HKEY hKey)
{
    if (hKey != nullptr)
        platform::RegistryCloseKey(hKey);
}

// The names that fnEnum(index, buffer, &cch) reads at 0, 1, ... until
// ERROR_NO_MORE_ITEMS; another failure empties the list and answers false.
template <class Enum>
bool CollectNames(std::vector<WCHAR>& vBuffer, std::vector<CVString>& vsNames, Enum&& fnEnum)
{
    // The loop has no end condition of its own; it ends only through the returns below.
    for (DWORD dwIndex = 0;; ++dwIndex)
    {
        // The call overwrites cchName with the length it read, so the full size is set again on
        // each pass. Otherwise, after reading "Hive", the next call would be told that the buffer
        // has room for 4 characters.
        DWORD cchName = static_cast<DWORD>(vBuffer.size());
        const LSTATUS lResult = fnEnum(dwIndex, vBuffer.data(), &cchName);
        if (lResult == ERROR_NO_MORE_ITEMS)
            return true;
        if (lResult != ERROR_SUCCESS)
        {
            // Names gathered before the failure are dropped, so a caller never takes a partial
            // list for a complete one.
            vsNames.clear();
            return false;
        }
        vsNames.emplace_back(vBuffer.data(), static_cast<int>(cchName));
    }
}

// How many indexes from 0 on fnEnum(index, buffer, &cch) reads without failure.
template <class Enum>
int CountEntries(Enum&& fnEnum)
{
    std::vector<WCHAR> vBuffer(s_cchEnumBuffer);
    // The counter is also the index being asked for: when indexes 0, 1 and 2 succeed and 3 fails,
    // the answer is 3.
    int iCount = 0;
    for (;; ++iCount)
    {
        DWORD cchName = s_cchEnumBuffer;
        if (fnEnum(static_cast<DWORD>(iCount), vBuffer.data(), &cchName) != ERROR_SUCCESS)
            return iCount;
    }
}

}  // namespace

// --- construction, copying, destruction -----------------------------------------

RegistryKey::RegistryKey(HKEY hKey, bool fClose)
    : m_hKey(hKey), m_fClose(fClose), m_hUserHive(nullptr)
{
    // Under impersonation HKEY_CURRENT_USER means the impersonated user's
    // hive; the choice is made here, once, on the constructing thread.
    if (hKey == HKEY_CURRENT_USER && platform::IsThreadImpersonating())
    {
        HKEY hHive = nullptr;
        // If the hive cannot be opened, m_hKey stays HKEY_CURRENT_USER and m_hUserHive stays null,
        // and the object works on the predefined root.
        if (platform::RegistryOpenCurrentUser(platform::MAXIMUM_ALLOWED, &hHive) == ERROR_SUCCESS)
        {
            // Both members now hold the same handle. m_hUserHive alone records the duty to close
            // it, so it is closed even when the caller passed false for fClose.
            m_hUserHive = hHive;
            m_hKey = hHive;
        }
    }
}

RegistryKey::RegistryKey(RegistryKey& oOther)
    : m_hKey(nullptr), m_fClose(false), m_hUserHive(nullptr)
{
    TakeFrom(oOther);
}

RegistryKey::RegistryKey(RegistryKey&& oOther) noexcept
    : m_hKey(nullptr), m_fClose(false), m_hUserHive(nullptr)
{
    TakeFrom(oOther);
}

RegistryKey& RegistryKey::operator=(RegistryKey& oOther)
{
    // Without this test, assigning an object to itself would close its handles in Release and then
    // take back the closed values.
    if (this != &oOther)
    {
        // The old handles go first, because TakeFrom overwrites the members without closing
        // anything.
        Release();
        TakeFrom(oOther);
    }
    return *this;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& oOther) noexcept
{
    if (this != &oOther)
    {
        Release();
        TakeFrom(oOther);
    }
    return *this;
}

RegistryKey::~RegistryKey()
{
    Release();
}

// Moves the duty to close, not the ability to use. It may be called only on an object that owns
// nothing: the constructors ensure this with their initial values, the assignments by calling
// Release first.
void RegistryKey::TakeFrom(RegistryKey& oOther)
{
    m_hKey = oOther.m_hKey;
    m_fClose = oOther.m_fClose;
    m_hUserHive = oOther.m_hUserHive;
    // The source keeps its handle values, usable while this object lives.
    oOther.m_fClose = false;
    // m_hKey of the source is left alone even when it equals the hive handle, so the source can
    // still read through it until the new owner closes it.
    oOther.m_hUserHive = nullptr;
}

void RegistryKey::Release()
{
    // Every handle is closed exactly once: the user hive, and the key when it
    // is owned and not that same hive.
    if (m_hUserHive != nullptr)
        CloseHandle(m_hUserHive);
    // When HKEY_CURRENT_USER was wrapped with fClose true under impersonation, m_hKey equals
    // m_hUserHive, which was closed just above; the comparison prevents a second close.
    if (m_fClose && m_hKey != m_hUserHive)
        CloseHandle(m_hKey);
    // Clearing both ownership marks makes a repeated Release do nothing. m_hKey keeps its old
    // value, so IsKeyValid does not show that the handle was closed.
    m_hUserHive = nullptr;
    m_fClose = false;
}

// --- creating and opening -------------------------------------------------------

RegistryKey RegistryKey::CreateRegistryKey(RegistryKey& oParent, const CVString& sPath,
                                           REGSAM samAccess, bool fVolatile)
{
    HKEY hKey = nullptr;
    // The path is resolved below the parent's handle, so a parent that was redirected to the
    // impersonated user's hive creates its subkeys there as well.
    const LSTATUS lResult = platform::RegistryCreateKey(
        oParent.m_hKey, sPath.GetView(),
        fVolatile ? platform::REG_OPTION_VOLATILE : platform::REG_OPTION_NON_VOLATILE, samAccess,
        &hKey, nullptr);
    if (lResult != ERROR_SUCCESS)
        QD_THROW(ExceptionRegistryRequest);
    return RegistryKey(hKey, true);
}

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(RegistryKey& oParent,
                                                            const CVString& sPath, REGSAM samAccess,
                                                            CVString& sError, bool fVolatile)
{
    sError.Empty();
    int iError = 0;
    // Passing an int selects the overload that reports the platform's code, from which the message
    // below is built.
    std::unique_ptr<RegistryKey> poKey =
        CreateRegistryKey(oParent, sPath, samAccess, iError, fVolatile);
    if (!poKey)
        sError = CVString::Format(
            u"RegCreateKeyEx(%s) failed! %s", sPath.GetString(),
            VelkorUtilities::FormatLastErrorDisplayString(static_cast<DWORD>(iError), true)
                .GetString());
    return poKey;
}

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(RegistryKey& oParent,
                                                            const CVString& sPath, REGSAM samAccess,
                                                            int& iError, bool fVolatile)
{
    HKEY hKey = nullptr;
    const LSTATUS lResult = platform::RegistryCreateKey(
        oParent.m_hKey, sPath.GetView(),
        fVolatile ? platform::REG_OPTION_VOLATILE : platform::REG_OPTION_NON_VOLATILE, samAccess,
        &hKey, nullptr);
    // Stored before the test, so that a caller also gets 0 after a success and not its own earlier
    // value.
    iError = lResult;
    if (lResult != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<RegistryKey>(hKey, true);
}

bool RegistryKey::OpenRegistryKey(std::unique_ptr<RegistryKey>& poKey, RegistryKey& oParent,
                                  const CVString& sPath, REGSAM samAccess, int& iError,
                                  bool /*fUnused*/)
{
    HKEY hKey = nullptr;
    // The subkey is opened before poKey is touched, so oParent may be the very key that poKey
    // holds, as when a caller walks down a path one level at a time.
    const LSTATUS lResult =
        platform::RegistryOpenKey(oParent.m_hKey, sPath.GetView(), samAccess, &hKey);
    iError = lResult;
    if (lResult != ERROR_SUCCESS)
    {
        // This destroys the key that poKey held before, closing its handle if it was owned.
        poKey.reset();
        return false;
    }
    poKey = std::make_unique<RegistryKey>(hKey, true);
    return true;
}

bool RegistryKey::OpenRegistryKey(RegistryKey& oTarget, RegistryKey& oParent, const CVString& sPath,
                                  REGSAM samAccess)
{
    HKEY hKey = nullptr;
    if (platform::RegistryOpenKey(oParent.m_hKey, sPath.GetView(), samAccess, &hKey) !=
        ERROR_SUCCESS)
        return false;
    RegistryKey oOpened(hKey, true);
    // The assignment closes what oTarget owned and takes the new handle, after which oOpened
    // closes nothing at the end of the scope. As the open has already succeeded, oTarget and
    // oParent may be the same object.
    oTarget = oOpened;
    return true;
}

// --- values ---------------------------------------------------------------------

bool RegistryKey::DoesValueExist(const CVString& sName) const
{
    DWORD cbData = 0;
    // Only the size is asked for, no data is read. A refused access or an invalid handle also
    // answers true, so true means "not known to be missing" and does not promise that GetValue
    // will succeed.
    return platform::RegistryQueryValue(m_hKey, sName.GetView(), nullptr, nullptr, &cbData) !=
           ERROR_FILE_NOT_FOUND;
}

bool RegistryKey::GetValue(const CVString& sName, ByteBuffer& oData, DWORD* pdwType) const
{
    // Emptying the buffer before the first query lets the typed readers take an empty buffer as
    // "no value", whichever way GetValue returns.
    oData.clear();
    oData.shrink_to_fit();
    DWORD cbData = 0;
    // With no data pointer the call only reports the size and type; the bytes are fetched by the
    // second call.
    LSTATUS lResult =
        platform::RegistryQueryValue(m_hKey, sName.GetView(), pdwType, nullptr, &cbData);
    if (lResult != ERROR_SUCCESS)
    {
        if (IsSilentReadFailure(lResult))
            return false;
        QD_THROW(ExceptionRegistryRequest);
    }
    // An empty value ends here with true and an empty buffer. GetStringValue therefore returns an
    // empty string for it, while GetLongValue returns its default.
    if (cbData == 0)
        return true;
    oData.resize(cbData);
    lResult = platform::RegistryQueryValue(m_hKey, sName.GetView(), pdwType, oData.data(), &cbData);
    if (lResult == ERROR_SUCCESS)
    {
        // The value may have shrunk since it was measured. If 8 bytes were announced and 4 were
        // read, the buffer is cut to 4, so no filler bytes follow the data.
        oData.resize(cbData);
        return true;
    }
    // The value vanished or became unreadable between the two calls: it is
    // not there, and no stale bytes are handed out.
    oData.clear();
    if (IsSilentReadFailure(lResult))
        return false;
    QD_THROW(ExceptionRegistryRequest);
}

bool RegistryKey::GetBooleanValue(const CVString& sName, bool fDefault) const
{
    ByteBuffer oData;
    // The answer is not needed: the buffer is empty both for a missing value and for an empty one,
    // and both give the default.
    GetValue(sName, oData);
    return oData.empty() ? fDefault : oData.getAsBoolValue();
}

LONG RegistryKey::GetLongValue(const CVString& sName, LONG lDefault) const
{
    ByteBuffer oData;
    GetValue(sName, oData);
    // The default does not cover short data: a value of 2 bytes is not empty, so it goes to
    // getAsLongValue, which throws.
    return oData.empty() ? lDefault : oData.getAsLongValue();
}

std::int64_t RegistryKey::GetLong64Value(const CVString& sName, std::int64_t llDefault) const
{
    ByteBuffer oData;
    GetValue(sName, oData);
    // A number stored by SetLongValue is not widened: its 4 bytes are too few for this reader,
    // which throws instead of returning the default.
    return oData.empty() ? llDefault : oData.getAsLong64Value();
}

CVString RegistryKey::GetStringValue(const CVString& sName, const CVString& sDefault) const
{
    ByteBuffer oData;
    // Here the answer of GetValue decides and not the emptiness of the buffer, because an empty
    // string is a valid stored text.
    return GetValue(sName, oData) ? oData.getAsStringValue() : sDefault;
}

ByteBuffer RegistryKey::GetBytesValue(const CVString& sName, const ByteBuffer& oDefault) const
{
    ByteBuffer oData;
    return GetValue(sName, oData) ? oData : oDefault;
}

void RegistryKey::SetBooleanValue(const CVString& sName, bool fValue)
{
    // The type matters although the readers here ignore it: RegistryBoolDataMap takes a queried
    // value only as REG_BINARY. The number and string setters are tied to their bindings in the
    // same way.
    SetValue(sName, REG_BINARY, ByteBuffer::createFromBoolValue(fValue));
}

void RegistryKey::SetLongValue(const CVString& sName, LONG lValue)
{
    SetValue(sName, REG_DWORD, ByteBuffer::createFromLongValue(lValue));
}

void RegistryKey::SetLong64Value(const CVString& sName, std::int64_t llValue)
{
    SetValue(sName, REG_QWORD, ByteBuffer::createFromLong64Value(llValue));
}

void RegistryKey::SetStringValue(const CVString& sName, const CVString& sValue)
{
    ByteBuffer oData(sValue);
    // The terminator is part of the stored data: "V5" is written as the six bytes 56 00 35 00 00
    // 00, and an empty string as two zero bytes, not as an empty value.
    oData.appendNullChar();
    SetValue(sName, REG_SZ, oData);
}

void RegistryKey::SetBytesValue(const CVString& sName, const ByteBuffer& oValue)
{
    SetValue(sName, REG_BINARY, oValue);
}

void RegistryKey::SetStringAndLongValues(const CVString& sStringName, const CVString& sString,
                                         const CVString& sLongName, LONG lValue)
{
    // The bytes are built exactly as in SetStringValue and SetLongValue, so the ordinary typed
    // readers can read both values back.
    ByteBuffer oString(sString);
    oString.appendNullChar();
    const ByteBuffer oLong = ByteBuffer::createFromLongValue(lValue);
    // Both values travel in one call, which is what makes the write all or nothing. Two SetValue
    // calls could leave the string written and the number not.
    const std::array<platform::RegistryValue, 2> aoValues = {
        platform::RegistryValue{std::u16string(sStringName.GetView()), REG_SZ,
                                std::vector<std::uint8_t>(oString.begin(), oString.end())},
        platform::RegistryValue{std::u16string(sLongName.GetView()), REG_DWORD,
                                std::vector<std::uint8_t>(oLong.begin(), oLong.end())}};
    if (platform::RegistrySetValues(m_hKey, aoValues) != ERROR_SUCCESS)
        QD_THROW(ExceptionRegistryRequest);
}

void RegistryKey::SetValue(const CVString& sName, DWORD dwType, const ByteBuffer& oData)
{
    // An empty buffer is passed as a null pointer with size 0, which stores a value that exists
    // but has no data.
    const LSTATUS lResult = platform::RegistrySetValue(m_hKey, sName.GetView(), dwType,
                                                       oData.empty() ? nullptr : oData.data(),
                                                       static_cast<DWORD>(oData.size()));
    if (lResult != ERROR_SUCCESS)
        QD_THROW(ExceptionRegistryRequest);
}

bool RegistryKey::QueryMultipleValues(std::vector<platform::VALENTW>& voEntries, ByteBuffer& oData,
                                      bool fThrow)
{
    DWORD cbTotal = static_cast<DWORD>(oData.size());
    LSTATUS lResult = platform::RegistryQueryMultipleValues(
        m_hKey, voEntries.data(), static_cast<DWORD>(voEntries.size()), nullptr, &cbTotal);
    // ERROR_MORE_DATA from the first call is the expected answer, not a failure: cbTotal then
    // holds the number of bytes needed.
    if (lResult == ERROR_MORE_DATA)
    {
        // The buffer must reach its size before the second call, which stores addresses inside it
        // in the entries. Resizing or destroying oData later would leave those addresses dangling
        // for whoever reads the entries, such as the RegistryDataMap classes.
        oData.resize(cbTotal, 0);
        lResult = platform::RegistryQueryMultipleValues(
            m_hKey, voEntries.data(), static_cast<DWORD>(voEntries.size()),
            reinterpret_cast<WCHAR*>(oData.data()), &cbTotal);
    }
    if (lResult == ERROR_SUCCESS)
        return true;
    if (fThrow)
        QD_THROW(ExceptionRegistryRequest);
    return false;
}

// --- enumeration ----------------------------------------------------------------

bool RegistryKey::EnumKeyNames(std::vector<CVString>& vsNames) const
{
    vsNames.clear();
    if (m_hKey == nullptr)
        return false;
    DWORD cSubKeys = 0;
    DWORD cchLongest = 0;
    // The query gives the number of subkeys and the length of the longest name. A failed query and
    // a key without subkeys both end in false with an empty list.
    if (platform::RegistryQueryInfoKey(m_hKey, &cSubKeys, &cchLongest, nullptr, nullptr, nullptr,
                                       nullptr) != ERROR_SUCCESS ||
        cSubKeys == 0 || cchLongest == 0)
        return false;
    // The reported length leaves out the terminator, hence the extra unit: a longest name of 6
    // characters needs a buffer of 7. A longer name created after this query does not fit, and
    // CollectNames then empties the list and answers false.
    std::vector<WCHAR> vBuffer(cchLongest + 1);
    return CollectNames(vBuffer, vsNames,
                        [&](DWORD dwIndex, WCHAR* pszName, DWORD* pcchName)
                        { return platform::RegistryEnumKey(m_hKey, dwIndex, pszName, pcchName); });
}

bool RegistryKey::ListSubKeyNames(std::vector<CVString>& vsNames) const
{
    vsNames.clear();
    if (m_hKey == nullptr)
        return false;
    std::vector<std::u16string> vsListed;
    // A single call replaces the walk by index, during which keys added or removed by others could
    // shift the indexes and cause names to be skipped or repeated. As in EnumKeyNames, an empty
    // listing counts as false.
    if (platform::RegistryListSubKeys(m_hKey, vsListed) != ERROR_SUCCESS || vsListed.empty())
        return false;
    vsNames.reserve(vsListed.size());
    for (const std::u16string& s : vsListed)
        vsNames.emplace_back(s.data(), static_cast<int>(s.size()));
    return true;
}

bool RegistryKey::EnumValueNames(std::vector<CVString>& vsNames) const
{
    vsNames.clear();
    if (m_hKey == nullptr)
        return false;
    // No size is queried first; the buffer has a fixed length. For a key without values, index 0
    // already reports the end, so the result is true with no names.
    std::vector<WCHAR> vBuffer(s_cchEnumBuffer);
    return CollectNames(vBuffer, vsNames,
                        [&](DWORD dwIndex, WCHAR* pszName, DWORD* pcchName)
                        {
                            return platform::RegistryEnumValue(m_hKey, dwIndex, pszName, pcchName,
                                                               nullptr, nullptr, nullptr);
                        });
}

int RegistryKey::GetCountOfSubKeys() const
{
    if (m_hKey == nullptr)
        return 0;
    // The count is found by reading the names one after another, so its cost grows with the number
    // of subkeys; AnySubKeysExist is cheaper for a plain yes or no.
    return CountEntries([&](DWORD dwIndex, WCHAR* pszName, DWORD* pcchName)
                        { return platform::RegistryEnumKey(m_hKey, dwIndex, pszName, pcchName); });
}

int RegistryKey::GetCountOfValues() const
{
    if (m_hKey == nullptr)
        return 0;
    return CountEntries(
        [&](DWORD dwIndex, WCHAR* pszName, DWORD* pcchName)
        {
            return platform::RegistryEnumValue(m_hKey, dwIndex, pszName, pcchName, nullptr, nullptr,
                                               nullptr);
        });
}

bool RegistryKey::AnySubKeysExist() const
{
    std::vector<WCHAR> vBuffer(s_cchFirstSubKeyBuffer);
    DWORD cchName = s_cchFirstSubKeyBuffer;
    // Index 0 is enough to answer the question. Any failure of the call, not just the end of the
    // list, reads as "no subkeys".
    return platform::RegistryEnumKey(m_hKey, 0, vBuffer.data(), &cchName) == ERROR_SUCCESS;
}

// --- changes --------------------------------------------------------------------

LSTATUS RegistryKey::DeleteValue(const CVString& sName)
{
    // Unlike the setters, the deleting and copying methods do not throw, so a caller that ignores
    // the returned code will not notice a failure.
    return platform::RegistryDeleteValue(m_hKey, sName.GetView());
}

LSTATUS RegistryKey::DeleteKey(const CVString& sSubKey)
{
    return platform::RegistryDeleteKey(m_hKey, sSubKey.GetView());
}

LSTATUS RegistryKey::DeleteKeyAndSubkeys(const CVString& sSubKey)
{
    return platform::RegistryDeleteTree(m_hKey, sSubKey.GetView());
}

LSTATUS RegistryKey::CopyKeyAndSubkeysFrom(HKEY hSource, const CVString& sSubKey)
{
    // The argument order is source, subkey, destination: this object's key is the one that
    // receives the copy.
    return platform::RegistryCopyTree(hSource, sSubKey.GetView(), m_hKey);
}

bool RegistryKey::RenameValue(const CVString& sOldName, const CVString& sNewName)
{
    DWORD dwType = 0;
    DWORD cbData = 0;
    // The first query gets the type and size, the second the data. Nothing has been changed yet,
    // so a failure in either one leaves the value untouched.
    if (platform::RegistryQueryValue(m_hKey, sOldName.GetView(), &dwType, nullptr, &cbData) !=
        ERROR_SUCCESS)
        return false;
    std::vector<BYTE> vbData(cbData);
    if (platform::RegistryQueryValue(m_hKey, sOldName.GetView(), &dwType, vbData.data(), &cbData) !=
        ERROR_SUCCESS)
        return false;
    const BYTE* pbData = cbData == 0 ? nullptr : vbData.data();

    // Names are compared as the store compares them: for two names it holds
    // for one, writing the new name would land on the old value and deleting
    // the old name afterwards would lose it.
    if (platform::RegistryPath::NamesEqual(sOldName.GetView(), sNewName.GetView()))
    {
        // For a change such as "hive" to "Hive" the old value must go before the new one is
        // written, the reverse of the order used below for different names. From here until the
        // write succeeds, the data exists only in vbData.
        if (platform::RegistryDeleteValue(m_hKey, sOldName.GetView()) != ERROR_SUCCESS)
            return false;
        if (platform::RegistrySetValue(m_hKey, sNewName.GetView(), dwType, pbData, cbData) ==
            ERROR_SUCCESS)
            return true;
        // The new spelling could not be written: the old value comes back.
        platform::RegistrySetValue(m_hKey, sOldName.GetView(), dwType, pbData, cbData);
        return false;
    }
    // Writing before deleting means that a failed write leaves the old value in place. A value
    // already stored under the new name is overwritten.
    if (platform::RegistrySetValue(m_hKey, sNewName.GetView(), dwType, pbData, cbData) !=
        ERROR_SUCCESS)
        return false;
    // If only the deletion fails, the answer is false although the new name has been written, and
    // the data then stands under both names.
    return platform::RegistryDeleteValue(m_hKey, sOldName.GetView()) == ERROR_SUCCESS;
}

// --- the current user's hive ----------------------------------------------------

bool RegistryKey::DoesThreadHavePermissiontoWriteToHkcu()
{
    // Going through a RegistryKey instead of the bare root makes the test apply to the
    // impersonated user's hive. Nothing needs closing for the root itself, hence false.
    RegistryKey oCurrentUser(HKEY_CURRENT_USER, false);
    HKEY hKey = nullptr;
    // The create call opens "Software" if it exists and creates it if not, so asking the question
    // can add the key.
    const LSTATUS lResult = platform::RegistryCreateKey(oCurrentUser.m_hKey, u"Software",
                                                        platform::REG_OPTION_NON_VOLATILE,
                                                        platform::KEY_WRITE, &hKey, nullptr);
    if (lResult == ERROR_SUCCESS)
        platform::RegistryCloseKey(hKey);
    // Only a refused access counts as "no"; another error says nothing about permission and
    // answers true.
    return lResult != ERROR_ACCESS_DENIED;
}

bool RegistryKey::IsHkcuRegistryHiveHkuDotDefault()
{
    try
    {
        const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
        RegistryKey oCurrentUser(HKEY_CURRENT_USER, false);
        // The driver key is created if it is missing, so this query can also write to the hive. If
        // that fails, the exception leads to the handler below.
        RegistryKey oDriverKey = CreateRegistryKey(oCurrentUser, oUser.GetCurrentUserBasePath(true),
                                                   platform::KEY_READ, false);
        // A missing "Hive" value reads as the empty default, which differs from ".default" and
        // gives false.
        return oDriverKey.GetStringValue(u"Hive", CVString()).Compare(u".default") == 0;
    }
    catch (const ExceptionRegistryRequest&)
    {
        // A key that cannot be created or read is answered as "not the default hive"; exceptions
        // of other types pass on to the caller.
        return false;
    }
}
