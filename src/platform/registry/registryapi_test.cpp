// Key handles: access rights, the size-probe protocol, deleted keys and the
// hive that HKEY_CURRENT_USER stands for.
#include "platform/registry/registryapi.h"

#include "platform/registry/effectiveuser.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

// Each test gets its own empty in-memory store, so keys made by one test are never seen by
// another. The tests call the handle functions as a library would and compare status codes,
// returned sizes and buffer bytes. Handles live outside the fixture, so each test closes those it
// opens.
class RegistryApiTest : public testing::Test
{
protected:
    // Returns a handle that the caller must close. The check is an EXPECT because gtest's ASSERT
    // macros return without a value and cannot be used in a function with a result; after a
    // failure the test goes on with a null handle.
    HKEY Create(HKEY hParent, std::u16string_view sSubKey, REGSAM sam = KEY_ALL_ACCESS,
                DWORD dwOptions = REG_OPTION_NON_VOLATILE)
    {
        HKEY hKey = nullptr;
        EXPECT_EQ(RegistryCreateKey(hParent, sSubKey, dwOptions, sam, &hKey, nullptr),
                  ERROR_SUCCESS);
        return hKey;
    }

    // Must stay declared before m_oScope, which is constructed from it. Members are destroyed in
    // reverse order, so the scope ends while the store still exists.
    MemoryRegistryStore m_oStore;
    ScopedRegistryStore m_oScope{m_oStore};
};

TEST_F(RegistryApiTest, ValuesAreReadWithTheSizeProbeProtocol)
{
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Probe");
    const Bytes vbValue{1, 2, 3, 4, 5};
    // The type 0x4242 is not one of the named registry types, which shows that the type is kept
    // and returned as given.
    ASSERT_EQ(RegistrySetValue(hKey, u"Five", 0x4242, vbValue.data(), 5), ERROR_SUCCESS);

    DWORD dwType = 0;
    DWORD cbData = 0;
    // The value was written as "Five" and is asked for as "five": names match without regard to
    // case.
    ASSERT_EQ(RegistryQueryValue(hKey, u"five", &dwType, nullptr, &cbData), ERROR_SUCCESS);
    EXPECT_EQ(dwType, 0x4242u);
    EXPECT_EQ(cbData, 5u);

    // The 0xEE filler makes stray writes visible. With room for 3 of 5 bytes the call must report
    // 5 and leave all three filler bytes alone, not copy a part of the value.
    Bytes vbSmall(3, 0xEE);
    cbData = 3;
    EXPECT_EQ(RegistryQueryValue(hKey, u"Five", &dwType, vbSmall.data(), &cbData), ERROR_MORE_DATA);
    EXPECT_EQ(cbData, 5u);
    EXPECT_EQ(vbSmall, Bytes(3, 0xEE));

    // With 8 bytes of room for 5, the size comes back as 5 and the last three filler bytes must
    // survive.
    Bytes vbData(8, 0xEE);
    cbData = 8;
    ASSERT_EQ(RegistryQueryValue(hKey, u"Five", nullptr, vbData.data(), &cbData), ERROR_SUCCESS);
    EXPECT_EQ(cbData, 5u);
    EXPECT_EQ(vbData, (Bytes{1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE}));

    EXPECT_EQ(RegistryQueryValue(hKey, u"Absent", &dwType, nullptr, &cbData), ERROR_FILE_NOT_FOUND);
    // A data buffer without a size is refused, since the call could not know how much it may
    // write.
    EXPECT_EQ(RegistryQueryValue(hKey, u"Five", nullptr, vbData.data(), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegistryCloseKey(hKey), ERROR_SUCCESS);
}

TEST_F(RegistryApiTest, AProbeAnswerIsNotUsedAfterAChange)
{
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Changing");
    const Bytes vbShort{1};
    ASSERT_EQ(RegistrySetValue(hKey, u"V", REG_BINARY, vbShort.data(), 1), ERROR_SUCCESS);
    DWORD cbData = 0;
    // This probe is what could be remembered for the next read on this thread, so the change below
    // has to make that answer unusable.
    ASSERT_EQ(RegistryQueryValue(hKey, u"V", nullptr, nullptr, &cbData), ERROR_SUCCESS);
    ASSERT_EQ(cbData, 1u);
    // Another thread grows the value between the probe and the read.
    std::thread(
        []
        {
            HKEY hOther = nullptr;
            // An ASSERT inside the lambda leaves only the lambda; the test body goes on after the
            // join.
            ASSERT_EQ(
                RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Changing", KEY_SET_VALUE, &hOther),
                ERROR_SUCCESS);
            const Bytes vbLong{7, 7, 7};
            EXPECT_EQ(RegistrySetValue(hOther, u"V", REG_BINARY, vbLong.data(), 3), ERROR_SUCCESS);
            RegistryCloseKey(hOther);
        })
        .join();
    // The buffer is sized by the outdated probe. Had the read been answered from the remembered
    // state, it would succeed with 1 byte; instead it must see the three new bytes and ask for 3.
    Bytes vbData(1);
    cbData = 1;
    EXPECT_EQ(RegistryQueryValue(hKey, u"V", nullptr, vbData.data(), &cbData), ERROR_MORE_DATA);
    EXPECT_EQ(cbData, 3u);
    RegistryCloseKey(hKey);
}

TEST_F(RegistryApiTest, HandlesGrantOnlyTheRightsTheyWereOpenedWith)
{
    // The child "Existing" gives enumeration something to find at index 0 and gives the last step
    // of each case a key to open.
    HKEY hSetup = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights\\Existing");
    RegistryCloseKey(hSetup);
    const Bytes vbData{1};
    const struct
    {
        const char* pszName;
        REGSAM sam;
        // The four flags say which operations the handle must allow: reading a value, writing one,
        // listing subkeys and creating a subkey. KEY_READ, 0x20019, contains the bits 0x1 and 0x8
        // but neither 0x2 nor 0x4, hence true, false, true, false.
        bool fQuery;
        bool fSet;
        bool fEnum;
        bool fCreateChild;
    } s_aCases[] = {
        {"read", KEY_READ, true, false, true, false},
        {"query only", KEY_QUERY_VALUE, true, false, false, false},
        {"set only", KEY_SET_VALUE, false, true, false, false},
        {"write", KEY_WRITE, false, true, false, true},
        {"all", KEY_ALL_ACCESS, true, true, true, true},
        {"generic read", GENERIC_READ, true, false, true, false},
        {"generic write", GENERIC_WRITE, false, true, false, true},
        {"maximum allowed", MAXIMUM_ALLOWED, true, true, true, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        HKEY hKey = nullptr;
        ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights", oCase.sam, &hKey),
                  ERROR_SUCCESS);
        DWORD cbData = 0;
        // Compared with ERROR_ACCESS_DENIED rather than ERROR_SUCCESS because "V" does not exist
        // until the "set only" case writes it; before that, a permitted query still fails to find
        // the value.
        EXPECT_EQ(RegistryQueryValue(hKey, u"V", nullptr, nullptr, &cbData) != ERROR_ACCESS_DENIED,
                  oCase.fQuery);
        EXPECT_EQ(RegistrySetValue(hKey, u"V", REG_BINARY, vbData.data(), 1) == ERROR_SUCCESS,
                  oCase.fSet);
        WCHAR szName[32];
        DWORD cchName = 32;
        EXPECT_EQ(RegistryEnumKey(hKey, 0, szName, &cchName) == ERROR_SUCCESS, oCase.fEnum);
        HKEY hChild = nullptr;
        EXPECT_EQ(
            RegistryCreateKey(hKey, u"NewChild", 0, KEY_READ, &hChild, nullptr) == ERROR_SUCCESS,
            oCase.fCreateChild);
        RegistryCloseKey(hChild);
        // Removes the child before the next case. If it stayed after "all", the "generic read"
        // case would merely open it, which needs no right on the parent, and would wrongly appear
        // able to create. Cases that created nothing ignore the result.
        RegistryDeleteKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rights\\NewChild");
        // Opening an existing child needs no right on the parent.
        DWORD dwDisposition = 0;
        ASSERT_EQ(RegistryCreateKey(hKey, u"Existing", 0, KEY_READ, &hChild, &dwDisposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(dwDisposition, REG_OPENED_EXISTING_KEY);
        RegistryCloseKey(hChild);
        RegistryCloseKey(hKey);
    }
}

TEST_F(RegistryApiTest, ReadOnlyHivesDenyWritingRights)
{
    m_oStore.SetHiveReadOnly(u"HKEY_LOCAL_MACHINE", true);
    HKEY hKey = nullptr;
    EXPECT_EQ(RegistryCreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_WRITE, &hKey, nullptr),
              ERROR_ACCESS_DENIED);
    // MAXIMUM_ALLOWED settles for reading.
    m_oStore.SetHiveReadOnly(u"HKEY_LOCAL_MACHINE", false);
    // The key has to exist before it can be opened below, so the hive is writable just long enough
    // to create it.
    RegistryCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE"));
    m_oStore.SetHiveReadOnly(u"HKEY_LOCAL_MACHINE", true);
    ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE", MAXIMUM_ALLOWED, &hKey),
              ERROR_SUCCESS);
    const Bytes vbData{1};
    // The open succeeded, yet the handle was not given the right to write.
    EXPECT_EQ(RegistrySetValue(hKey, u"V", REG_BINARY, vbData.data(), 1), ERROR_ACCESS_DENIED);
    RegistryCloseKey(hKey);
}

TEST_F(RegistryApiTest, HandlesAreClosedOnceAndPredefinedRootsNever)
{
    // The count covers the whole process, so the test compares with a starting value instead of
    // assuming zero.
    const std::size_t cBefore = RegistryGetOpenHandleCount();
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Handles");
    EXPECT_EQ(RegistryGetOpenHandleCount(), cBefore + 1);
    EXPECT_EQ(RegistryGetKeyPath(hKey), u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Handles");
    EXPECT_EQ(RegistryCloseKey(hKey), ERROR_SUCCESS);
    EXPECT_EQ(RegistryCloseKey(hKey), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegistryGetOpenHandleCount(), cBefore);
    EXPECT_EQ(RegistryCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegistryCloseKey(nullptr), ERROR_INVALID_HANDLE);
    DWORD cbData = 0;
    EXPECT_EQ(RegistryQueryValue(hKey, u"V", nullptr, nullptr, &cbData), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegistryQueryValue(nullptr, u"V", nullptr, nullptr, &cbData), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryApiTest, AKeyDeletedWhileOpenAnswersKeyDeleted)
{
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed");
    const Bytes vbData{1};
    ASSERT_EQ(RegistrySetValue(hKey, u"V", REG_BINARY, vbData.data(), 1), ERROR_SUCCESS);
    // The deletion goes by path from the root while hKey is still open.
    ASSERT_EQ(RegistryDeleteTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed"), ERROR_SUCCESS);
    DWORD cbData = 0;
    EXPECT_EQ(RegistryQueryValue(hKey, u"V", nullptr, nullptr, &cbData), ERROR_KEY_DELETED);
    EXPECT_EQ(RegistrySetValue(hKey, u"V", REG_BINARY, vbData.data(), 1), ERROR_KEY_DELETED);
    HKEY hChild = nullptr;
    EXPECT_EQ(RegistryCreateKey(hKey, u"Child", 0, KEY_READ, &hChild, nullptr), ERROR_KEY_DELETED);
    // Opening by path looks for a key that is no longer there, so the answer differs from that of
    // the old handle, which knows that its key was deleted.
    EXPECT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed", KEY_READ, &hChild),
              ERROR_FILE_NOT_FOUND);
    RegistryCloseKey(hKey);
}

TEST_F(RegistryApiTest, CurrentUserHandlesStayOnTheHiveTheyWereOpenedOn)
{
    HKEY hAlice = nullptr;
    HKEY hAliceHive = nullptr;
    {
        ScopedThreadUser oAlice(u"alice");
        EXPECT_TRUE(IsThreadImpersonating());
        // HKEY_CURRENT_USER is resolved here, while the thread acts as alice; the handle keeps
        // that hive after the scope ends.
        hAlice = Create(HKEY_CURRENT_USER, u"Software\\Data");
        ASSERT_EQ(RegistryOpenCurrentUser(MAXIMUM_ALLOWED, &hAliceHive), ERROR_SUCCESS);
    }
    EXPECT_FALSE(IsThreadImpersonating());
    const Bytes vbData{5};
    // Works although the thread is no longer alice, because rights are checked on opening and not
    // on each use.
    ASSERT_EQ(RegistrySetValue(hAlice, u"V", REG_BINARY, vbData.data(), 1), ERROR_SUCCESS);
    EXPECT_EQ(RegistryGetKeyPath(hAlice), u"HKEY_USERS\\alice\\Software\\Data");
    EXPECT_EQ(RegistryGetKeyPath(hAliceHive), u"HKEY_USERS\\alice");
    EXPECT_EQ(RegistryGetKeyPath(HKEY_CURRENT_USER), u"HKEY_USERS\\" + GetProcessUserName());

    DWORD cbData = 0;
    HKEY hMine = nullptr;
    // The same relative path now leads to the process user's hive, where the key was never made.
    EXPECT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, u"Software\\Data", KEY_READ, &hMine),
              ERROR_FILE_NOT_FOUND);
    // Keys below the hive's handle are opened on alice's hive, by alice (the
    // hive is not another user's to open).
    HKEY hThroughHive = nullptr;
    {
        ScopedThreadUser oAlice(u"alice");
        ASSERT_EQ(RegistryOpenKey(hAliceHive, u"Software\\Data", KEY_READ, &hThroughHive),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(RegistryQueryValue(hThroughHive, u"V", nullptr, nullptr, &cbData), ERROR_SUCCESS);
    for (HKEY h : {hAlice, hAliceHive, hThroughHive})
        RegistryCloseKey(h);
}

TEST_F(RegistryApiTest, EnumerationFollowsTheBufferProtocol)
{
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Enum");
    RegistryCloseKey(Create(hKey, u"LongerSubKeyName"));
    const Bytes vbData{1, 2, 3};
    ASSERT_EQ(RegistrySetValue(hKey, u"Value", REG_BINARY, vbData.data(), 3), ERROR_SUCCESS);

    WCHAR szName[32];
    DWORD cchName = 16;  // the name has 16 characters: no room for the terminator
    EXPECT_EQ(RegistryEnumKey(hKey, 0, szName, &cchName), ERROR_MORE_DATA);
    // Room for 16 characters and the terminator is just enough; the length returned leaves the
    // terminator out.
    cchName = 17;
    ASSERT_EQ(RegistryEnumKey(hKey, 0, szName, &cchName), ERROR_SUCCESS);
    EXPECT_EQ(cchName, 16u);
    EXPECT_EQ(std::u16string(szName), u"LongerSubKeyName");
    cchName = 32;
    EXPECT_EQ(RegistryEnumKey(hKey, 1, szName, &cchName), ERROR_NO_MORE_ITEMS);

    DWORD dwType = 0;
    DWORD cbData = 2;
    Bytes vbRead(3);
    cchName = 32;
    EXPECT_EQ(RegistryEnumValue(hKey, 0, szName, &cchName, &dwType, vbRead.data(), &cbData),
              ERROR_MORE_DATA);
    EXPECT_EQ(cbData, 3u);
    // Neither size is reset: cbData is now 3, as the failed call reported, and cchName must still
    // leave room for the five characters of "Value" and the terminator.
    ASSERT_EQ(RegistryEnumValue(hKey, 0, szName, &cchName, &dwType, vbRead.data(), &cbData),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(szName), u"Value");
    EXPECT_EQ(vbRead, vbData);

    DWORD cSubKeys = 0;
    DWORD cValues = 0;
    DWORD cchMaxSubKey = 0;
    ASSERT_EQ(
        RegistryQueryInfoKey(hKey, &cSubKeys, &cchMaxSubKey, &cValues, nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(cSubKeys, 1u);
    EXPECT_EQ(cchMaxSubKey, 16u);
    EXPECT_EQ(cValues, 1u);
    RegistryCloseKey(hKey);
}

TEST_F(RegistryApiTest, MultipleValuesFillOneBuffer)
{
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Multi");
    const Bytes vbOne{1};
    const Bytes vbTwo{2, 2};
    ASSERT_EQ(RegistrySetValue(hKey, u"One", REG_BINARY, vbOne.data(), 1), ERROR_SUCCESS);
    // Two bytes under REG_DWORD are accepted: the type is stored as a label and the length is not
    // checked against it.
    ASSERT_EQ(RegistrySetValue(hKey, u"Two", REG_DWORD, vbTwo.data(), 2), ERROR_SUCCESS);
    std::u16string sOne = u"One";
    std::u16string sTwo = u"TWO";
    VALENTW aoValues[2] = {{sOne.data(), 0, 0, 0}, {sTwo.data(), 0, 0, 0}};
    DWORD cbTotal = 0;
    // Unlike the probe of a single value, a probe with a null buffer answers ERROR_MORE_DATA here.
    // The size is the plain sum, 1 + 2 = 3 bytes.
    ASSERT_EQ(RegistryQueryMultipleValues(hKey, aoValues, 2, nullptr, &cbTotal), ERROR_MORE_DATA);
    EXPECT_EQ(cbTotal, 3u);
    // The buffer is typed in 2-byte characters but measured in bytes, so two elements give 4 bytes
    // for the 3 needed.
    std::vector<WCHAR> vBuffer(2);
    ASSERT_EQ(RegistryQueryMultipleValues(hKey, aoValues, 2, vBuffer.data(), &cbTotal),
              ERROR_SUCCESS);
    const auto* pbBase = reinterpret_cast<const BYTE*>(vBuffer.data());
    EXPECT_EQ(aoValues[0].ve_valuelen, 1u);
    EXPECT_EQ(aoValues[0].ve_type, REG_BINARY);
    EXPECT_EQ(aoValues[0].ve_valueptr, reinterpret_cast<DWORD_PTR>(pbBase));
    EXPECT_EQ(aoValues[1].ve_valuelen, 2u);
    EXPECT_EQ(aoValues[1].ve_type, REG_DWORD);
    // The second value starts right after the first, at offset 1, with no padding for alignment;
    // its bytes are at offsets 1 and 2.
    EXPECT_EQ(aoValues[1].ve_valueptr, reinterpret_cast<DWORD_PTR>(pbBase + 1));
    EXPECT_EQ(pbBase[0], 1);
    EXPECT_EQ(pbBase[2], 2);

    std::u16string sMissing = u"Missing";
    aoValues[1].ve_valuename = sMissing.data();
    // One missing name fails the whole query, although "One" still exists.
    EXPECT_EQ(RegistryQueryMultipleValues(hKey, aoValues, 2, vBuffer.data(), &cbTotal),
              ERROR_CANTREAD);
    RegistryCloseKey(hKey);
}

TEST_F(RegistryApiTest, StoreFailuresReachTheCaller)
{
    // Created before the faulty store is put in front, so the key is already in m_oStore when the
    // faults are set.
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Failing");
    FaultInjectingRegistryStore oFaulty(m_oStore);
    ScopedRegistryStore oScope(oFaulty);
    oFaulty.InjectFault(FaultInjectingRegistryStore::OperationEnum::QueryValue, ERROR_BADDB);
    oFaulty.InjectFault(FaultInjectingRegistryStore::OperationEnum::SetValue, ERROR_TIMEOUT);
    DWORD cbData = 0;
    // "V" was never written, so an ordinary query would answer ERROR_FILE_NOT_FOUND; ERROR_BADDB
    // can only be the injected fault, passed on unchanged.
    EXPECT_EQ(RegistryQueryValue(hKey, u"V", nullptr, nullptr, &cbData), ERROR_BADDB);
    const Bytes vbData{1};
    EXPECT_EQ(RegistrySetValue(hKey, u"V", REG_BINARY, vbData.data(), 1), ERROR_TIMEOUT);
    RegistryCloseKey(hKey);
}

}  // namespace
}  // namespace platform
