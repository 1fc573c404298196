// The contract of IRegistryStore, run against the SQLite store, the in-memory
// store and the fault-injecting store with no faults.
#include "platform/registry/effectiveuser.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/registrytext.h"
#include "platform/registry/sqliteregistrystore.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path FreshFolder()
{
    return testfolder::FreshFolder("contract");
}

// A store under test with whatever keeps it alive.
struct StoreUnderTest
{
    // Declared before poWrapper so that it is destroyed after it; the wrapper works on this store
    // by reference. Moving the struct moves only the pointers, so that reference stays good.
    std::unique_ptr<IRegistryStore> poBase;
    std::unique_ptr<IRegistryStore> poWrapper;
    // The wrapper goes first when there is one, so that the tests' calls pass through it and not
    // around it.
    IRegistryStore& Get() { return poWrapper ? *poWrapper : *poBase; }
};

using StoreFactory = std::function<StoreUnderTest()>;

struct NamedFactory
{
    // Becomes the last part of the test's name, for which GoogleTest accepts only letters, digits
    // and underscores, and no name twice.
    const char* pszName;
    // A function and not a finished store, so that each test can make its own.
    StoreFactory fnMake;
};

// To hold another store to the same contract, add an entry here; each test below then runs against
// it too.
const NamedFactory s_aFactories[] = {
    {"Sqlite",
     []
     {
         StoreUnderTest o;
         o.poBase = std::make_unique<SqliteRegistryStore>(
             SqliteRegistryStore::Options{FreshFolder(), "boot-a", 2000});
         return o;
     }},
    {"Memory",
     []
     {
         StoreUnderTest o;
         o.poBase = std::make_unique<MemoryRegistryStore>();
         return o;
     }},
    {"FaultInjectingWithoutFaults",
     []
     {
         StoreUnderTest o;
         o.poBase = std::make_unique<MemoryRegistryStore>();
         // Must follow the line that makes poBase, which is dereferenced here.
         o.poWrapper = std::make_unique<FaultInjectingRegistryStore>(*o.poBase);
         return o;
     }},
};

// GoogleTest builds a new fixture for each test and each factory, so a test begins with a newly
// made store. Several tests rely on that when they expect a key to be absent or an enumeration to
// hold just what they wrote.
class RegistryStoreContractTest : public testing::TestWithParam<NamedFactory>
{
protected:
    void SetUp() override { m_oStore = GetParam().fnMake(); }
    IRegistryStore& Store() { return m_oStore.Get(); }

    // The bytes of a REG_SZ value as the tests expect them: low byte first, then a two-byte
    // terminator. "a" gives 61 00 00 00.
    Bytes Utf16z(std::u16string_view s)
    {
        Bytes vb;
        for (char16_t ch : s)
        {
            vb.push_back(static_cast<std::uint8_t>(ch & 0xFF));
            vb.push_back(static_cast<std::uint8_t>(ch >> 8));
        }
        vb.push_back(0);
        vb.push_back(0);
        return vb;
    }

    StoreUnderTest m_oStore;
};

TEST_P(RegistryStoreContractTest, TypedValuesKeepTypeAndBytes)
{
    // Far larger than the other values. The bytes follow a pattern, so lost or shifted pieces show
    // up in the comparison.
    Bytes vbLarge(100000);
    for (std::size_t i = 0; i < vbLarge.size(); ++i)
        vbLarge[i] = static_cast<std::uint8_t>(i * 7);
    // The type is a label and does not constrain the data: strings may lack a terminator or have
    // an odd length, a REG_DWORD may hold one byte, and type numbers without a name are kept. An
    // empty value is still a value and keeps its type.
    const struct
    {
        const char16_t* pszName;
        DWORD dwType;
        Bytes vbData;
    } s_aCases[] = {
        {u"String", REG_SZ, {0x61, 0x00, 0x62, 0x00, 0x00, 0x00}},
        {u"StringWithoutTerminator", REG_SZ, {0x61, 0x00, 0x62, 0x00}},
        {u"OddString", REG_SZ, {0x61, 0x00, 0x62}},
        {u"Binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x00}},
        {u"Dword", REG_DWORD, {0x07, 0x00, 0x00, 0x00}},
        {u"ShortDword", REG_DWORD, {0x07}},
        {u"Qword", REG_QWORD, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {u"MultiString",
         REG_MULTI_SZ,
         {0x61, 0x00, 0x00, 0x00, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {u"Expand", REG_EXPAND_SZ, {0x25, 0x00, 0x54, 0x00, 0x25, 0x00, 0x00, 0x00}},
        {u"UnknownType", 0x12345678, {0xDE, 0xAD, 0xBE, 0xEF}},
        {u"HighestType", 0xFFFFFFFF, {0x01}},
        {u"Empty", REG_BINARY, {}},
        {u"EmptyNone", REG_NONE, {}},
        {u"", REG_SZ, {0x64, 0x00, 0x00, 0x00}},  // the default value
        {u"Large", REG_BINARY, vbLarge},
    };
    // All cases are written before the first is read back, so a write that disturbed an earlier
    // value would be noticed.
    for (const auto& oCase : s_aCases)
    {
        // Narrows the name unit by unit for the trace, which suits these names because they are
        // plain ASCII.
        SCOPED_TRACE(std::string(
            oCase.pszName, oCase.pszName + std::char_traits<char16_t>::length(oCase.pszName)));
        ASSERT_EQ(Store().SetValue(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Typed", oCase.pszName,
                                   oCase.dwType, oCase.vbData),
                  ERROR_SUCCESS);
    }
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(
            oCase.pszName, oCase.pszName + std::char_traits<char16_t>::length(oCase.pszName)));
        DWORD dwType = 0;
        // Starts with a byte in it, so the empty cases pass only if the store really clears the
        // output.
        Bytes vbData{0xAA};
        // Read through the short root and another case than the write used; both must lead to the
        // same key.
        ASSERT_EQ(Store().QueryValue(u"HKLM\\software\\TYPED", oCase.pszName, dwType, vbData),
                  ERROR_SUCCESS);
        EXPECT_EQ(dwType, oCase.dwType);
        EXPECT_EQ(vbData, oCase.vbData);
    }
}

TEST_P(RegistryStoreContractTest, NamesIgnoreCaseAndKeepTheirSpelling)
{
    bool fCreated = false;
    ASSERT_EQ(
        Store().CreateKey(u"HKLM\\Software\\MixedCase\\Kéy", false, KEY_ALL_ACCESS, &fCreated),
        ERROR_SUCCESS);
    EXPECT_TRUE(fCreated);
    // The same path in other case. 'é' (0xE9) and 'É' (0xC9) fold to the same unit, so the
    // existing key is opened and fCreated is set back to false.
    ASSERT_EQ(
        Store().CreateKey(u"HKLM\\SOFTWARE\\mixedcase\\KÉY", false, KEY_ALL_ACCESS, &fCreated),
        ERROR_SUCCESS);
    EXPECT_FALSE(fCreated);
    EXPECT_EQ(Store().OpenKey(u"hklm\\software\\MIXEDCASE\\kéy", KEY_READ), ERROR_SUCCESS);

    const Bytes vbFirst{1};
    const Bytes vbSecond{2};
    ASSERT_EQ(Store().SetValue(u"HKLM\\Software\\MixedCase", u"ValueName", REG_BINARY, vbFirst),
              ERROR_SUCCESS);
    // A second value after the first, so that the list below can tell a rewrite in place from a
    // delete and append.
    ASSERT_EQ(Store().SetValue(u"HKLM\\Software\\MixedCase", u"Other", REG_BINARY, vbFirst),
              ERROR_SUCCESS);
    // Hits "ValueName" and replaces its type and data, but neither its spelling nor its position.
    ASSERT_EQ(Store().SetValue(u"HKLM\\SOFTWARE\\MIXEDCASE", u"VALUENAME", REG_DWORD, vbSecond),
              ERROR_SUCCESS);

    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voValues;
    ASSERT_EQ(Store().ListKey(u"HKLM\\software\\mixedcase", vsSubKeys, voValues), ERROR_SUCCESS);
    EXPECT_EQ(vsSubKeys, std::vector<std::u16string>{u"Kéy"});
    ASSERT_EQ(voValues.size(), 2u);
    EXPECT_EQ(voValues[0].sName, u"ValueName");  // first spelling, first place
    EXPECT_EQ(voValues[0].dwType, REG_DWORD);
    EXPECT_EQ(voValues[0].vbData, vbSecond);
    EXPECT_EQ(voValues[1].sName, u"Other");

    std::u16string sName;
    // The keys on the way to the first created key keep the spelling of that call as well. Index 0
    // relies on SOFTWARE having no other subkey that sorts earlier.
    ASSERT_EQ(Store().EnumKey(u"HKLM\\SOFTWARE", 0, sName), ERROR_SUCCESS);
    EXPECT_EQ(sName, u"MixedCase");
}

TEST_P(RegistryStoreContractTest, SubkeysEnumerateByUpperCaseAndValuesByCreation)
{
    // Created out of order and in mixed case, so that neither creation order nor plain code unit
    // order gives the expected list.
    for (const char16_t* pszKey : {u"b", u"_under", u"Zed", u"a", u"C"})
        ASSERT_EQ(Store().CreateKey(std::u16string(u"HKLM\\Order\\") + pszKey, false,
                                    KEY_ALL_ACCESS, nullptr),
                  ERROR_SUCCESS);
    for (const char16_t* pszValue : {u"z", u"A", u"m"})
        ASSERT_EQ(Store().SetValue(u"HKLM\\Order", pszValue, REG_BINARY, Bytes{1}), ERROR_SUCCESS);
    // The values go from z, A, m to z, m by this delete. The new "b" is then added at the end, and
    // "Z" rewrites "z" where it stands, which leaves z, m, b.
    ASSERT_EQ(Store().DeleteValue(u"HKLM\\Order", u"A"), ERROR_SUCCESS);
    ASSERT_EQ(Store().SetValue(u"HKLM\\Order", u"b", REG_BINARY, Bytes{2}), ERROR_SUCCESS);
    ASSERT_EQ(Store().SetValue(u"HKLM\\Order", u"Z", REG_BINARY, Bytes{3}), ERROR_SUCCESS);

    std::vector<std::u16string> vsKeys;
    std::u16string sName;
    DWORD dwIndex = 0;
    LSTATUS lResult;
    // The result is kept outside the loop so that the check after it can tell the regular end from
    // any other error that would also stop the loop.
    while ((lResult = Store().EnumKey(u"HKLM\\Order", dwIndex++, sName)) == ERROR_SUCCESS)
        vsKeys.push_back(sName);
    EXPECT_EQ(lResult, ERROR_NO_MORE_ITEMS);
    // '_' (0x5F) sorts after 'Z' (0x5A) once names are upper-cased.
    EXPECT_EQ(vsKeys, (std::vector<std::u16string>{u"a", u"b", u"C", u"Zed", u"_under"}));

    std::vector<std::u16string> vsValues;
    RegistryValue oValue;
    dwIndex = 0;
    while ((lResult = Store().EnumValue(u"HKLM\\Order", dwIndex++, oValue)) == ERROR_SUCCESS)
        vsValues.push_back(oValue.sName);
    EXPECT_EQ(lResult, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(vsValues, (std::vector<std::u16string>{u"z", u"m", u"b"}));
    ASSERT_EQ(Store().EnumValue(u"HKLM\\Order", 0, oValue), ERROR_SUCCESS);
    // The data written under "Z" is found under "z" at index 0: one value, not two.
    EXPECT_EQ(oValue.vbData, Bytes{3});
}

TEST_P(RegistryStoreContractTest, MissingKeysAndValuesGiveTheirCodesAndLeaveOutputs)
{
    // Writing a value makes the missing key too. "Present" then exists with one value and no
    // subkeys, which the enumeration below needs.
    ASSERT_EQ(Store().SetValue(u"HKLM\\Present", u"Value", REG_BINARY, Bytes{1}), ERROR_SUCCESS);
    // Arbitrary starting contents that a failed query must leave alone.
    DWORD dwType = 77;
    Bytes vbData{9, 9};
    // A missing key and a missing value give the same code here, so a caller can't tell them apart
    // by it.
    EXPECT_EQ(Store().QueryValue(u"HKLM\\Absent", u"Value", dwType, vbData), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().QueryValue(u"HKLM\\Present", u"Absent", dwType, vbData),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(dwType, 77u);
    EXPECT_EQ(vbData, (Bytes{9, 9}));
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Absent", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().DeleteValue(u"HKLM\\Present", u"Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().DeleteValue(u"HKLM\\Absent", u"Value"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().DeleteKey(u"HKLM\\Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().DeleteTree(u"HKLM\\Absent"), ERROR_FILE_NOT_FOUND);
    std::u16string sName = u"unchanged";
    EXPECT_EQ(Store().EnumKey(u"HKLM\\Absent", 0, sName), ERROR_FILE_NOT_FOUND);
    // The key exists but index 0 is already past its last subkey, which is a different answer from
    // a missing key.
    EXPECT_EQ(Store().EnumKey(u"HKLM\\Present", 0, sName), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(sName, u"unchanged");
    EXPECT_EQ(Store().CopyTree(u"HKLM\\Absent", u"HKLM\\Copy"), ERROR_FILE_NOT_FOUND);
    // A copy that fails for want of a source must not leave its destination behind.
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Copy", KEY_READ), ERROR_FILE_NOT_FOUND);
}

TEST_P(RegistryStoreContractTest, PathsAreCheckedBeforeUse)
{
    // Covers the unknown root, empty components at the start and in the middle, and both sides of
    // the length limit. One trailing backslash is no empty component.
    const struct
    {
        std::u16string sPath;
        LSTATUS lExpected;
    } s_aCases[] = {
        {u"", ERROR_BAD_PATHNAME},
        {u"HKEY_NOWHERE\\Key", ERROR_BAD_PATHNAME},
        {u"HKLM\\a\\\\b", ERROR_BAD_PATHNAME},
        {u"HKLM\\\\a", ERROR_BAD_PATHNAME},
        {u"HKLM\\" + std::u16string(256, u'x'), ERROR_INVALID_PARAMETER},
        {u"HKLM\\" + std::u16string(255, u'x'), ERROR_SUCCESS},
        {u"HKLM\\Trailing\\", ERROR_SUCCESS},
        {u"HKEY_CLASSES_ROOT\\.ext", ERROR_SUCCESS},
    };
    for (const auto& oCase : s_aCases)
    {
        // Traces the length, since a UTF-16 path doesn't print readably. The two limit cases show
        // as 261 and 260: five units of root and backslash, then the name.
        SCOPED_TRACE(oCase.sPath.size());
        EXPECT_EQ(Store().CreateKey(oCase.sPath, false, KEY_ALL_ACCESS, nullptr), oCase.lExpected);
    }
    // The trailing backslash is not part of the name; the key is found without it.
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Trailing", KEY_READ), ERROR_SUCCESS);
    // The key made below HKEY_CLASSES_ROOT is the machine's key under SOFTWARE\Classes, not a copy
    // of it.
    EXPECT_EQ(Store().OpenKey(u"HKLM\\SOFTWARE\\Classes\\.EXT", KEY_READ), ERROR_SUCCESS);
}

TEST_P(RegistryStoreContractTest, DeletingKeepsTreesWholeOrRemovesThemWhole)
{
    // One write makes all three levels.
    ASSERT_EQ(Store().SetValue(u"HKLM\\Tree\\Child\\Grandchild", u"V", REG_BINARY, Bytes{1}),
              ERROR_SUCCESS);
    ASSERT_EQ(Store().SetValue(u"HKLM\\TreeSibling", u"V", REG_BINARY, Bytes{2}), ERROR_SUCCESS);
    // DeleteKey refuses a key that still has subkeys. The same code is given for a hive root,
    // which neither kind of delete removes.
    EXPECT_EQ(Store().DeleteKey(u"HKLM\\Tree\\Child"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Store().DeleteKey(u"HKLM"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Store().DeleteTree(u"HKLM"), ERROR_ACCESS_DENIED);
    // A value does not stand in the way of DeleteKey; only subkeys do. The parent remains although
    // it is now empty.
    EXPECT_EQ(Store().DeleteKey(u"HKLM\\Tree\\Child\\Grandchild"), ERROR_SUCCESS);
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Tree\\Child", KEY_READ), ERROR_SUCCESS);
    // Puts a third level back, so that DeleteTree has something to remove below the direct child.
    ASSERT_EQ(Store().SetValue(u"HKLM\\Tree\\Child\\Again", u"V", REG_BINARY, Bytes{1}),
              ERROR_SUCCESS);
    EXPECT_EQ(Store().DeleteTree(u"HKLM\\TREE"), ERROR_SUCCESS);
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Tree", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Tree\\Child\\Again", KEY_READ), ERROR_FILE_NOT_FOUND);
    // A key whose name starts like the removed one stays.
    DWORD dwType = 0;
    Bytes vbData;
    EXPECT_EQ(Store().QueryValue(u"HKLM\\TreeSibling", u"V", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(vbData, Bytes{2});
}

TEST_P(RegistryStoreContractTest, AKeyMadeAgainAtItsPathIsAnotherKey)
{
    std::uint64_t uiFirst = 0;
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Again", false, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
    // The serial identifies this one creation of the key, whatever case the path is written in.
    ASSERT_EQ(Store().OpenKeySerial(u"HKLM\\AGAIN", KEY_READ, uiFirst), ERROR_SUCCESS);
    const RegistryValue aoValue[] = {{u"V", REG_BINARY, Bytes{1}}};
    EXPECT_EQ(Store().SetValuesOfKey(u"HKLM\\Again", uiFirst, aoValue), ERROR_SUCCESS);

    // Deleted: nothing is written and the key is not made again.
    ASSERT_EQ(Store().DeleteTree(u"HKLM\\Again"), ERROR_SUCCESS);
    // SetValue makes a missing key, but SetValuesOfKey must not: it writes to the key with the
    // given serial or to none.
    EXPECT_EQ(Store().SetValuesOfKey(u"HKLM\\Again", uiFirst, aoValue), ERROR_KEY_DELETED);
    // Serial 0 is no way round the check; it doesn't mean "whatever is at the path".
    EXPECT_EQ(Store().SetValuesOfKey(u"HKLM\\Again", 0, aoValue), ERROR_KEY_DELETED);
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Again", KEY_READ), ERROR_FILE_NOT_FOUND);

    // Made again: another serial, which the first one's writes do not reach.
    std::uint64_t uiSecond = 0;
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Again", false, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(Store().OpenKeySerial(u"HKLM\\Again", KEY_READ, uiSecond), ERROR_SUCCESS);
    EXPECT_NE(uiSecond, uiFirst);
    // The path exists again, so only the serial can tell that the writer means the key that was
    // deleted. The query that follows confirms that the refused write left nothing.
    EXPECT_EQ(Store().SetValuesOfKey(u"HKLM\\Again", uiFirst, aoValue), ERROR_KEY_DELETED);
    DWORD dwType = 0;
    Bytes vbData;
    EXPECT_EQ(Store().QueryValue(u"HKLM\\Again", u"V", dwType, vbData), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().SetValuesOfKey(u"HKLM\\Again", uiSecond, aoValue), ERROR_SUCCESS);
    EXPECT_EQ(Store().QueryValue(u"HKLM\\Again", u"V", dwType, vbData), ERROR_SUCCESS);
    // uiFirst is no longer needed and only serves as the output here.
    EXPECT_EQ(Store().OpenKeySerial(u"HKLM\\Missing", KEY_READ, uiFirst), ERROR_FILE_NOT_FOUND);
}

TEST_P(RegistryStoreContractTest, CopyTreeCopiesValuesAndSubkeysAcrossHives)
{
    ASSERT_EQ(Store().SetValue(u"HKLM\\Source", u"Top", REG_SZ, Utf16z(u"top")), ERROR_SUCCESS);
    // A type number without a name, two levels down, must arrive unchanged.
    ASSERT_EQ(Store().SetValue(u"HKLM\\Source\\Sub\\Deep", u"Deep", 0x99, Bytes{1, 2}),
              ERROR_SUCCESS);
    // A key with neither values nor subkeys must be copied too, not just paths that lead to a
    // value.
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Source\\Empty", false, KEY_ALL_ACCESS, nullptr),
              ERROR_SUCCESS);
    // Another hive, another place in the same hive, and a place inside the source itself. The last
    // one stays last: it adds keys to the source, which later copies would take along. Missing
    // keys on the way to a destination are made by the copy.
    for (const char16_t* pszDestination :
         {u"HKEY_USERS\\bob\\Copied", u"HKLM\\Elsewhere\\Copied", u"HKLM\\Source\\Sub\\Inside"})
    {
        SCOPED_TRACE(std::u16string(pszDestination).size());
        ASSERT_EQ(Store().CopyTree(u"HKLM\\Source", pszDestination), ERROR_SUCCESS);
        const std::u16string sDestination = pszDestination;
        DWORD dwType = 0;
        Bytes vbData;
        EXPECT_EQ(Store().QueryValue(sDestination, u"Top", dwType, vbData), ERROR_SUCCESS);
        EXPECT_EQ(vbData, Utf16z(u"top"));
        EXPECT_EQ(Store().QueryValue(sDestination + u"\\Sub\\Deep", u"Deep", dwType, vbData),
                  ERROR_SUCCESS);
        EXPECT_EQ(dwType, 0x99u);
        EXPECT_EQ(vbData, (Bytes{1, 2}));
        EXPECT_EQ(Store().OpenKey(sDestination + u"\\Empty", KEY_READ), ERROR_SUCCESS);
    }
    // The copy into its own tree took the tree as it was: no copy of the copy.
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Source\\Sub\\Inside\\Sub\\Inside", KEY_READ),
              ERROR_FILE_NOT_FOUND);
}

TEST_P(RegistryStoreContractTest, MultipleValuesAreReadWholeOrNotAtAll)
{
    ASSERT_EQ(Store().SetMultipleValues(
                  u"HKLM\\Multi", std::vector<RegistryValue>{{u"One", REG_BINARY, {1}},
                                                             {u"Two", REG_DWORD, {2, 0, 0, 0}},
                                                             {u"Three", REG_SZ, {}}}),
              ERROR_SUCCESS);
    // Asked for in another order and case than written. The results follow the order of the
    // request: Three, One, Two.
    const std::u16string_view asNames[] = {u"three", u"ONE", u"Two"};
    std::vector<RegistryValue> voValues;
    ASSERT_EQ(Store().QueryMultipleValues(u"HKLM\\Multi", asNames, voValues), ERROR_SUCCESS);
    ASSERT_EQ(voValues.size(), 3u);
    // "Three" was stored empty; it is found, with its type and no bytes.
    EXPECT_EQ(voValues[0].dwType, REG_SZ);
    EXPECT_TRUE(voValues[0].vbData.empty());
    EXPECT_EQ(voValues[1].vbData, Bytes{1});
    EXPECT_EQ(voValues[2].vbData, (Bytes{2, 0, 0, 0}));

    // The missing name stands between two that exist, so a store that filled the output as it went
    // would be caught with "One" already in it.
    const std::u16string_view asWithMissing[] = {u"One", u"Missing", u"Two"};
    std::vector<RegistryValue> voUnchanged{{u"keep", REG_NONE, {}}};
    EXPECT_EQ(Store().QueryMultipleValues(u"HKLM\\Multi", asWithMissing, voUnchanged),
              ERROR_CANTREAD);
    ASSERT_EQ(voUnchanged.size(), 1u);
    EXPECT_EQ(voUnchanged[0].sName, u"keep");
    // The missing key has its own code; ERROR_CANTREAD is for a missing name in a key that exists.
    EXPECT_EQ(Store().QueryMultipleValues(u"HKLM\\NoSuchKey", asNames, voUnchanged),
              ERROR_FILE_NOT_FOUND);
}

TEST_P(RegistryStoreContractTest, VolatileKeysHaveOnlyVolatileChildren)
{
    // "Stable" does not exist yet. Despite its name it becomes volatile, because the option
    // applies to each key the call has to make.
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Stable\\Fleeting", true, KEY_ALL_ACCESS, nullptr),
              ERROR_SUCCESS);
    RegistryKeyInfo oInfo;
    ASSERT_EQ(Store().QueryKeyInfo(u"HKLM\\Stable", oInfo), ERROR_SUCCESS);
    EXPECT_TRUE(oInfo.fVolatile);  // created on the way with the same option
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Kept", false, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
    // A volatile key below a lasting one is allowed; only the reverse is refused.
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Kept\\Fleeting", true, KEY_ALL_ACCESS, nullptr),
              ERROR_SUCCESS);
    // A lasting child can't hang below a key that may vanish. The call must fail without making
    // the child in either form, which the next check confirms.
    EXPECT_EQ(Store().CreateKey(u"HKLM\\Kept\\Fleeting\\Child", false, KEY_ALL_ACCESS, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Kept\\Fleeting\\Child", KEY_READ), ERROR_FILE_NOT_FOUND);
    // Value writes create keys as volatile as their parent.
    ASSERT_EQ(Store().SetValue(u"HKLM\\Kept\\Fleeting\\Made\\Here", u"V", REG_BINARY, Bytes{1}),
              ERROR_SUCCESS);
    ASSERT_EQ(Store().QueryKeyInfo(u"HKLM\\Kept\\Fleeting\\Made\\Here", oInfo), ERROR_SUCCESS);
    EXPECT_TRUE(oInfo.fVolatile);
    // The volatile subkey has not changed its parent.
    ASSERT_EQ(Store().QueryKeyInfo(u"HKLM\\Kept", oInfo), ERROR_SUCCESS);
    EXPECT_FALSE(oInfo.fVolatile);
    // Opening an existing key ignores the option.
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Kept", true, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(Store().QueryKeyInfo(u"HKLM\\Kept", oInfo), ERROR_SUCCESS);
    EXPECT_FALSE(oInfo.fVolatile);
}

TEST_P(RegistryStoreContractTest, KeyInfoCountsAndMeasures)
{
    // The longest data and the longest name belong to different values: "Short" has 10 bytes, and
    // "LongerName" has 10 code units but only 3 bytes. A store that took both maxima from one
    // value would fail.
    ASSERT_EQ(Store().SetValue(u"HKLM\\Info", u"Short", REG_BINARY, Bytes(10)), ERROR_SUCCESS);
    ASSERT_EQ(Store().SetValue(u"HKLM\\Info", u"LongerName", REG_BINARY, Bytes(3)), ERROR_SUCCESS);
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Info\\Sub", false, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
    // Seven UTF-16 units, but ten bytes in UTF-8, so a length measured on the encoded text would
    // give the wrong maximum.
    ASSERT_EQ(Store().CreateKey(u"HKLM\\Info\\Sübkey€", false, KEY_ALL_ACCESS, nullptr),
              ERROR_SUCCESS);
    RegistryKeyInfo oInfo;
    ASSERT_EQ(Store().QueryKeyInfo(u"HKLM\\Info", oInfo), ERROR_SUCCESS);
    EXPECT_EQ(oInfo.dwSubKeys, 2u);
    EXPECT_EQ(oInfo.dwMaxSubKeyLen, 7u);  // code units
    EXPECT_EQ(oInfo.dwValues, 2u);
    EXPECT_EQ(oInfo.dwMaxValueNameLen, 10u);
    EXPECT_EQ(oInfo.dwMaxValueLen, 10u);
    EXPECT_GT(oInfo.uiLastWriteTime, 116444736000000000ull);  // after 1970
}

TEST_P(RegistryStoreContractTest, CurrentUserIsTheThreadsEffectiveUser)
{
    {
        // Changes the effective user of this thread only, until the end of the block.
        ScopedThreadUser oAlice(u"alice");
        ASSERT_EQ(Store().SetValue(u"HKCU\\Software\\Mine", u"Who", REG_SZ, Utf16z(u"alice")),
                  ERROR_SUCCESS);
        // Another thread acts as the process's user meanwhile.
        std::thread(
            [&]
            {
                DWORD dwType = 0;
                Bytes vbData;
                // Runs and is joined while alice is still in effect on the first thread, so it
                // shows that the setting isn't shared between threads.
                EXPECT_EQ(Store().QueryValue(u"HKCU\\Software\\Mine", u"Who", dwType, vbData),
                          ERROR_FILE_NOT_FOUND);
            })
            .join();
    }
    DWORD dwType = 0;
    Bytes vbData;
    // Once the block has ended the value is reached by naming the user. The hive is found although
    // the case differs from the one it was made with.
    EXPECT_EQ(Store().QueryValue(u"HKEY_USERS\\Alice\\Software\\Mine", u"Who", dwType, vbData),
              ERROR_SUCCESS);
    EXPECT_EQ(vbData, Utf16z(u"alice"));
    // HKEY_CURRENT_USER is resolved anew at each call, so it has gone back to the process's user.
    // This expects that user not to be alice.
    EXPECT_EQ(Store().QueryValue(u"HKEY_CURRENT_USER\\Software\\Mine", u"Who", dwType, vbData),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Store().QueryValue(u"HKEY_USERS\\bob\\Software\\Mine", u"Who", dwType, vbData),
              ERROR_FILE_NOT_FOUND);

    std::vector<std::u16string> vsUsers;
    std::vector<RegistryValue> voValues;
    ASSERT_EQ(Store().ListKey(u"HKEY_USERS", vsUsers, voValues), ERROR_SUCCESS);
    bool fAliceListed = false;
    // Searches the list instead of comparing it whole, since other users may be listed as well.
    // The spelling must be the one the hive was made with.
    for (const std::u16string& sUser : vsUsers)
        fAliceListed = fAliceListed || sUser == u"alice";
    EXPECT_TRUE(fAliceListed);
    // HKEY_USERS itself is only the list of user hives and takes no values.
    EXPECT_EQ(Store().SetValue(u"HKEY_USERS", u"V", REG_BINARY, Bytes{1}), ERROR_ACCESS_DENIED);
}

TEST_P(RegistryStoreContractTest, TextFormRoundTripsEveryValue)
{
    // Written exactly as Dump writes it, because the last check compares the two texts whole: long
    // root names, subkeys in upper-case order, values in creation order, and long hex data broken
    // with a backslash and indented by two spaces. A change to the dump format has to be made here
    // as well.
    const std::string sFixture =
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]\n"
        "@=\"default\"\n"
        "\"Text\"=\"Grüße \\\"quoted\\\" back\\\\slash\\u0009tab\"\n"
        "\"Count\"=dword:0000002a\n"
        "\"Blob\"=hex:00,ff,10\n"
        "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
        "\"Odd\"=hex(12345678):\n"
        "\"NoTerminator\"=hex(1):61,00\n"
        "\"Lone\\uD800Surrogate\"=hex(4):01,00\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\100%0025 and %000A line]\n"
        "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
        "  18,19\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Empty]\n";
    std::size_t iLine = 0;
    // Prints the line number on failure, which leads straight to the part of the fixture that was
    // refused.
    ASSERT_EQ(RegistryText::Load(Store(), sFixture, &iLine), ERROR_SUCCESS) << iLine;

    DWORD dwType = 0;
    Bytes vbData;
    ASSERT_EQ(Store().QueryValue(u"HKLM\\SOFTWARE\\Fixture", u"Count", dwType, vbData),
              ERROR_SUCCESS);
    EXPECT_EQ(dwType, REG_DWORD);
    // 0000002a is written as a number, highest digit first, but stored with the low byte first.
    EXPECT_EQ(vbData, (Bytes{0x2a, 0, 0, 0}));
    ASSERT_EQ(Store().QueryValue(u"HKLM\\SOFTWARE\\Fixture", u"Text", dwType, vbData),
              ERROR_SUCCESS);
    // Quoted text gets a terminator when it is loaded. That is why "NoTerminator", a string
    // without one, has to be given as hex(1).
    EXPECT_EQ(vbData, Utf16z(u"Grüße \"quoted\" back\\slash\ttab"));
    // In key headers '%' and four hex digits stand for one code unit: %0025 is a percent sign,
    // %000A a line feed.
    ASSERT_EQ(
        Store().QueryValue(u"HKLM\\SOFTWARE\\Fixture\\100% and \n line", u"Long", dwType, vbData),
        ERROR_SUCCESS);
    // 24 bytes on the first line and 2 on the continued one.
    EXPECT_EQ(vbData.size(), 26u);
    // A lone surrogate can't be written as an escape in a UTF-16 literal, so the underscore at
    // index 4 holds its place until the next line.
    std::u16string sLone = u"Lone_Surrogate";
    sLone[4] = 0xD800;
    ASSERT_EQ(Store().QueryValue(u"HKLM\\SOFTWARE\\Fixture", sLone, dwType, vbData), ERROR_SUCCESS);

    std::string sDump;
    // Asked for in short form and other case; the headers must still show the full root and the
    // stored spelling.
    ASSERT_EQ(RegistryText::Dump(Store(), u"HKLM\\software\\fixture", sDump), ERROR_SUCCESS);
    EXPECT_EQ(sDump, sFixture);
}

TEST_P(RegistryStoreContractTest, TextFormReportsTheLineItDoesNotUnderstand)
{
    const struct
    {
        const char* pszText;
        std::size_t iLine;
    } s_aCases[] = {
        {"\"Value\"=dword:1\n", 1},  // a value before any key
        {"[HKLM\\A]\n\"V\"=dword:1\n", 2},
        {"[HKLM\\A]\n\"V\"=hex:1,2\n", 2},
        {"[HKLM\\A]\n\"V=\"x\"\n", 2},
        {"[HKLM\\A]\n; comment\n\"V\"=text\n", 3},
        {"[HKLM\\A\n", 1},
        {"[HKLM\\A]\n\"V\"=\"bad \\q escape\"\n", 2},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszText);
        // Set back for each case, so a number left from the one before can't satisfy the check.
        std::size_t iLine = 0;
        EXPECT_EQ(RegistryText::Load(Store(), oCase.pszText, &iLine), ERROR_INVALID_DATA);
        EXPECT_EQ(iLine, oCase.iLine);
    }
    // Removal marks.
    ASSERT_EQ(RegistryText::Load(Store(),
                                 "[HKLM\\Gone\\Sub]\n\"V\"=dword:00000001\n"
                                 "[HKLM\\Kept]\n\"A\"=dword:00000001\n\"B\"=dword:00000002\n"
                                 "[-HKLM\\Gone]\n[HKLM\\Kept]\n\"A\"=-\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(Store().OpenKey(u"HKLM\\Gone", KEY_READ), ERROR_FILE_NOT_FOUND);
    DWORD dwType = 0;
    Bytes vbData;
    EXPECT_EQ(Store().QueryValue(u"HKLM\\Kept", u"A", dwType, vbData), ERROR_FILE_NOT_FOUND);
    // Naming "Kept" a second time opens it and does not clear it: only "A" is gone.
    EXPECT_EQ(Store().QueryValue(u"HKLM\\Kept", u"B", dwType, vbData), ERROR_SUCCESS);
}

// Runs each test above once for each factory and ends its name with the store's, so a failure
// shows which store broke the contract.
INSTANTIATE_TEST_SUITE_P(Stores, RegistryStoreContractTest, testing::ValuesIn(s_aFactories),
                         [](const testing::TestParamInfo<NamedFactory>& oInfo)
                         { return std::string(oInfo.param.pszName); });

}  // namespace
}  // namespace platform
