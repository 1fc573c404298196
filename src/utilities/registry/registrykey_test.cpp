// RegistryKey: the byte forms of its typed values, its reading rules, its
// ownership of handles and its failures, over an in-memory store.
#include "utilities/registry/registrykey.h"

#include "platform/registry/effectiveuser.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using platform::FaultInjectingRegistryStore;
using OperationEnum = platform::FaultInjectingRegistryStore::OperationEnum;

// Drives RegistryKey through a fault injector laid over an in-memory store, and checks the outcome
// both through RegistryKey and directly in that store. The direct way lets a test plant bytes such
// as text without its terminator, and check written bytes without relying on the readers. Faults
// are set in the injector, so they hit RegistryKey's calls but not the fixture's own reads and
// writes. A fault can outlast one call, so a test that goes on with working calls clears it first.
// The path below is the key that the fixture's helpers share.
constexpr const char16_t* s_pszKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkor\\Test";

class RegistryKeyTest : public testing::Test
{
protected:
    // The members' order matters: the injector is built on the store and the scope on the
    // injector. They are destroyed the other way round, so the scope ends before the stores it was
    // given.
    RegistryKeyTest() : m_oFaulty(m_oStore), m_oScope(m_oFaulty) {}

    // The test key, opened for everything.
    RegistryKey OpenTestKey()
    {
        // This root key may go at the end of the method: the key returned has a handle of its own.
        RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
        return RegistryKey::CreateRegistryKey(oMachine, u"SOFTWARE\\Velkor\\Test",
                                              platform::KEY_ALL_ACCESS, false);
    }

    // The bytes as the store holds them, read past RegistryKey.
    bool Stored(const char16_t* pszName, DWORD& dwType, Bytes& vbData)
    {
        // A missing value gives false like any other failure, so a test can also use this to show
        // that nothing was written.
        return m_oStore.QueryValue(s_pszKey, pszName, dwType, vbData) == ERROR_SUCCESS;
    }

    // Makes the test key too when it does not exist yet, which the tests that store first and open
    // the key afterwards need.
    void Store(const char16_t* pszName, DWORD dwType, const Bytes& vbData)
    {
        // A failed ASSERT leaves this helper but not the calling test, which runs on and is
        // reported as failed.
        ASSERT_EQ(m_oStore.SetValue(s_pszKey, pszName, dwType, vbData), ERROR_SUCCESS);
    }

    platform::MemoryRegistryStore m_oStore;
    FaultInjectingRegistryStore m_oFaulty;
    platform::ScopedRegistryStore m_oScope;
};

TEST_F(RegistryKeyTest, WritersStoreTheirByteForms)
{
    RegistryKey oKey = OpenTestKey();
    oKey.SetStringValue(u"String", u"ab");
    oKey.SetStringValue(u"EmptyString", u"");
    oKey.SetBooleanValue(u"True", true);
    oKey.SetBooleanValue(u"False", false);
    oKey.SetLongValue(u"Long", -2);
    oKey.SetLong64Value(u"Long64", 0x0102030405060708LL);
    oKey.SetBytesValue(u"Bytes", ByteBuffer{0x00, 0xFF});
    oKey.SetBytesValue(u"NoBytes", ByteBuffer());
    // Numbers are little-endian: -2 is 0xFFFFFFFE in 32 bits and so FE FF FF FF in the store. Text
    // is UTF-16 with its terminator, so "ab" takes six bytes and the empty string two. A boolean
    // is one REG_BINARY byte, not a DWORD. An empty buffer still makes a value, one without data.
    const struct
    {
        const char16_t* pszName;
        DWORD dwType;
        Bytes vbData;
    } s_aCases[] = {
        {u"String", REG_SZ, {0x61, 0x00, 0x62, 0x00, 0x00, 0x00}},
        {u"EmptyString", REG_SZ, {0x00, 0x00}},
        {u"True", REG_BINARY, {0x01}},
        {u"False", REG_BINARY, {0x00}},
        {u"Long", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},
        {u"Long64", REG_QWORD, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {u"Bytes", REG_BINARY, {0x00, 0xFF}},
        {u"NoBytes", REG_BINARY, {}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8());
        DWORD dwType = 0;
        Bytes vbData;
        // Stops at a missing value, since the comparisons below would then look at the initial
        // type and an empty buffer; for "NoBytes" the data would even match.
        ASSERT_TRUE(Stored(oCase.pszName, dwType, vbData));
        EXPECT_EQ(dwType, oCase.dwType);
        EXPECT_EQ(vbData, oCase.vbData);
    }
}

// The readers go by the length of the data and not by the stored type. A missing value gives the
// default, while data that is there but too short for the number asked for throws.
TEST_F(RegistryKeyTest, ReadersInterpretWhateverBytesAreStored)
{
    Store(u"NoTerminator", REG_SZ, {0x61, 0x00, 0x62, 0x00});
    Store(u"Terminated", REG_SZ, {0x61, 0x00, 0x62, 0x00, 0x00, 0x00});
    Store(u"Empty", REG_BINARY, {});
    // The four bytes 00 01 00 00 read as 0x100, or 256, so the number is not zero although its
    // first byte is.
    Store(u"DwordHundred", REG_DWORD, {0x00, 0x01, 0x00, 0x00});
    // Eight bytes serve both number readers: the 64-bit one takes them all and the 32-bit one the
    // first four, which also make 7.
    Store(u"Seven", REG_BINARY, {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    Store(u"Text", REG_SZ, {0x31, 0x00});
    RegistryKey oKey = OpenTestKey();

    EXPECT_EQ(oKey.GetStringValue(u"NoTerminator", u"default"), CVString(u"ab"));
    EXPECT_EQ(oKey.GetStringValue(u"Terminated", u"default"), CVString(u"ab"));
    // An empty value counts as present for text and bytes, which come back empty, but gives the
    // default for a long.
    EXPECT_EQ(oKey.GetStringValue(u"Empty", u"default"), CVString(u""));
    EXPECT_EQ(oKey.GetStringValue(u"Missing", u"default"), CVString(u"default"));
    EXPECT_EQ(oKey.GetLongValue(u"Missing", 42), 42);
    EXPECT_EQ(oKey.GetLongValue(u"Empty", 42), 42);
    EXPECT_EQ(oKey.GetLongValue(u"DwordHundred", 42), 0x100);
    EXPECT_FALSE(oKey.GetBooleanValue(u"DwordHundred", true));  // only the first byte counts
    EXPECT_TRUE(oKey.GetBooleanValue(u"Missing", true));
    EXPECT_EQ(oKey.GetLong64Value(u"Seven", -1), 7);
    EXPECT_EQ(oKey.GetLongValue(u"Seven", -1), 7);
    EXPECT_EQ(oKey.GetBytesValue(u"Missing", ByteBuffer{9}), ByteBuffer{9});
    EXPECT_EQ(oKey.GetBytesValue(u"Empty", ByteBuffer{9}), ByteBuffer());
    // Two bytes of text are fewer than the four a long needs; below, a DWORD's four are fewer than
    // the eight of a 64-bit number.
    EXPECT_THROW(oKey.GetLongValue(u"Text", 0), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_THROW(oKey.GetLong64Value(u"DwordHundred", 0),
                 ExceptionNotEnoughBytesForDesiredDataType);

    // The old content shows that GetValue empties the buffer both for a value without data and for
    // a missing one. The result alone tells the two apart.
    ByteBuffer oData{1, 2, 3};
    DWORD dwType = 0;
    EXPECT_TRUE(oKey.GetValue(u"Empty", oData, &dwType));
    EXPECT_TRUE(oData.empty());
    EXPECT_EQ(dwType, REG_BINARY);
    oData = ByteBuffer{1, 2, 3};
    EXPECT_FALSE(oKey.GetValue(u"Missing", oData));
    EXPECT_TRUE(oData.empty());
    // Value names are matched without regard to case: this finds "Empty".
    EXPECT_TRUE(oKey.DoesValueExist(u"EMPTY"));
    EXPECT_FALSE(oKey.DoesValueExist(u"Missing"));
}

TEST_F(RegistryKeyTest, ReadFailuresAreFalseOrThrowByTheirCode)
{
    // A key without a handle answers false instead of throwing.
    RegistryKey oNull(nullptr, false);
    ByteBuffer oData;
    EXPECT_FALSE(oNull.GetValue(u"Any", oData));
    EXPECT_FALSE(oNull.IsKeyValid());

    Store(u"Value", REG_DWORD, {1, 0, 0, 0});
    RegistryKey oKey = OpenTestKey();
    // Denied access and a missing value are ordinary answers: GetValue gives false and
    // GetLongValue its default. The other codes listed mean that the registry itself failed, and
    // they throw from both methods.
    const struct
    {
        LSTATUS lCode;
        bool fThrows;
    } s_aCases[] = {
        {ERROR_ACCESS_DENIED, false}, {ERROR_FILE_NOT_FOUND, false}, {ERROR_BADDB, true},
        {ERROR_TIMEOUT, true},        {ERROR_CANTREAD, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.lCode);
        // Removes the fault of the previous case, so that the code under test is the one injected
        // next.
        m_oFaulty.ClearFaults();
        m_oFaulty.InjectFault(OperationEnum::QueryValue, oCase.lCode);
        if (oCase.fThrows)
        {
            EXPECT_THROW(oKey.GetValue(u"Value", oData), ExceptionRegistryRequest);
            EXPECT_THROW(oKey.GetLongValue(u"Value", 5), ExceptionRegistryRequest);
        }
        else
        {
            EXPECT_FALSE(oKey.GetValue(u"Value", oData));
            EXPECT_EQ(oKey.GetLongValue(u"Value", 5), 5);
        }
    }
}

// A write has no return value to carry an error, so a failure must throw. It is tried once with an
// injected code and once with a key opened without the right to write.
TEST_F(RegistryKeyTest, FailedWritesThrow)
{
    RegistryKey oKey = OpenTestKey();
    m_oFaulty.InjectFault(OperationEnum::SetValue, ERROR_TIMEOUT);
    EXPECT_THROW(oKey.SetLongValue(u"V", 1), ExceptionRegistryRequest);
    // With the fault gone, the refusal below can come from the KEY_READ handle alone.
    m_oFaulty.ClearFaults();
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    RegistryKey oReadOnly = RegistryKey::CreateRegistryKey(oMachine, u"SOFTWARE\\Velkor\\Test",
                                                           platform::KEY_READ, false);
    EXPECT_THROW(oReadOnly.SetStringValue(u"V", u"x"), ExceptionRegistryRequest);
    DWORD dwType = 0;
    Bytes vbData;
    // Neither attempt may leave a value behind, so both use the same name.
    EXPECT_FALSE(Stored(u"V", dwType, vbData));
}

// The three forms of CreateRegistryKey differ in their error argument: without one a failure
// throws, with an int it gives null and the code, with a string null and a message.
TEST_F(RegistryKeyTest, CreatingAndOpeningReportFailuresInTheirForms)
{
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    m_oFaulty.InjectFault(OperationEnum::CreateKey, ERROR_ACCESS_DENIED);
    EXPECT_THROW(RegistryKey::CreateRegistryKey(oMachine, u"SOFTWARE\\Denied",
                                                platform::KEY_ALL_ACCESS, false),
                 ExceptionRegistryRequest);
    // Starts at a value that is not the expected code, so the check shows that the call wrote it.
    int iError = -1;
    EXPECT_EQ(RegistryKey::CreateRegistryKey(oMachine, u"SOFTWARE\\Denied",
                                             platform::KEY_ALL_ACCESS, iError, false),
              nullptr);
    EXPECT_EQ(iError, ERROR_ACCESS_DENIED);
    CVString sError(u"old text");
    EXPECT_EQ(RegistryKey::CreateRegistryKey(oMachine, u"SOFTWARE\\Denied",
                                             platform::KEY_ALL_ACCESS, sError, false),
              nullptr);
    // Position 0 means the message replaced the old text and was not added to it.
    EXPECT_EQ(sError.Find(u"RegCreateKeyEx(SOFTWARE\\Denied) failed! "), 0);
    m_oFaulty.ClearFaults();

    // sError still holds the failure message here, so the check below proves that success empties
    // it.
    auto poKey = RegistryKey::CreateRegistryKey(oMachine, u"SOFTWARE\\Made",
                                                platform::KEY_ALL_ACCESS, sError, false);
    ASSERT_NE(poKey, nullptr);
    EXPECT_TRUE(sError.IsEmpty());

    // poKey holds an open key at this point. A failed open must reset it, or the caller would go
    // on with the earlier key.
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(poKey, oMachine, u"SOFTWARE\\Missing",
                                              platform::KEY_READ, iError));
    EXPECT_EQ(poKey, nullptr);
    EXPECT_EQ(iError, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(poKey, oMachine, u"SOFTWARE\\Made", platform::KEY_READ,
                                             iError));
    EXPECT_EQ(iError, ERROR_SUCCESS);
    ASSERT_NE(poKey, nullptr);

    // The form with a RegistryKey target reports by its result alone and leaves this null key
    // invalid when the open fails.
    RegistryKey oTarget(nullptr, false);
    EXPECT_FALSE(
        RegistryKey::OpenRegistryKey(oTarget, oMachine, u"SOFTWARE\\Missing", platform::KEY_READ));
    EXPECT_FALSE(oTarget.IsKeyValid());
    EXPECT_TRUE(
        RegistryKey::OpenRegistryKey(oTarget, oMachine, u"SOFTWARE\\Made", platform::KEY_READ));
    EXPECT_TRUE(oTarget.IsKeyValid());
}

// Copying moves the duty to close but leaves the handle usable in the source. The open handle
// count shows both mistakes: it stays too high when a handle is never closed and falls too early
// when a source closes it.
TEST_F(RegistryKeyTest, CopiesHandOnTheDutyToCloseEveryHandleOnce)
{
    const std::size_t cBefore = platform::RegistryGetOpenHandleCount();
    {
        RegistryKey oFirst = OpenTestKey();
        EXPECT_EQ(platform::RegistryGetOpenHandleCount(), cBefore + 1);
        // The copy opens nothing: the count of two below is one handle shared by oFirst and oCopy
        // and one held by oAssigned.
        RegistryKey oCopy(oFirst);
        RegistryKey oAssigned = OpenTestKey();
        EXPECT_EQ(platform::RegistryGetOpenHandleCount(), cBefore + 2);
        oAssigned = oCopy;  // closes its own handle, takes the copy's
        EXPECT_EQ(platform::RegistryGetOpenHandleCount(), cBefore + 1);
        RegistryKey& oSame = oAssigned;
        // Self-assignment must neither close the handle nor give up the duty to close it. The
        // write and read that follow would fail on a closed handle, and the count after the block
        // would show a lost one.
        oAssigned = oSame;  // assigned to itself
        // The sources still reach the key while the owner lives.
        oFirst.SetLongValue(u"Through the source", 1);
        EXPECT_EQ(oAssigned.GetLongValue(u"Through the source", 0), 1);
    }
    // oAssigned, declared last, goes first and closes the shared handle; oCopy and oFirst must
    // then leave it alone.
    EXPECT_EQ(platform::RegistryGetOpenHandleCount(), cBefore);
    {
        // Under impersonation the current user's root is a handle that was really opened, so it
        // has to be closed once like the others, here after passing to a copy.
        platform::ScopedThreadUser oAlice(u"alice");
        RegistryKey oUser(HKEY_CURRENT_USER, false);
        EXPECT_EQ(platform::RegistryGetOpenHandleCount(), cBefore + 1);  // the user's hive
        RegistryKey oCopy(oUser);
    }
    EXPECT_EQ(platform::RegistryGetOpenHandleCount(), cBefore);
}

TEST_F(RegistryKeyTest, CurrentUserMeansTheImpersonatedUserWhenBuiltUnderImpersonation)
{
    // The two hives hold the same path with different numbers, 1 for alice and 2 for the process's
    // user, so the number read tells which hive was reached.
    ASSERT_EQ(m_oStore.SetValue(u"HKEY_USERS\\alice\\Software\\Mine", u"Who", REG_DWORD,
                                Bytes{1, 0, 0, 0}),
              ERROR_SUCCESS);
    ASSERT_EQ(
        m_oStore.SetValue(u"HKEY_USERS\\" + platform::GetProcessUserName() + u"\\Software\\Mine",
                          u"Who", REG_DWORD, Bytes{2, 0, 0, 0}),
        ERROR_SUCCESS);
    {
        platform::ScopedThreadUser oAlice(u"alice");
        RegistryKey oUser(HKEY_CURRENT_USER, false);
        RegistryKey oMine =
            RegistryKey::CreateRegistryKey(oUser, u"Software\\Mine", platform::KEY_READ, false);
        EXPECT_EQ(oMine.GetLongValue(u"Who", 0), 1);
    }
    // Built after the impersonation has ended, the same root key leads to the process's own hive.
    RegistryKey oUser(HKEY_CURRENT_USER, false);
    RegistryKey oMine =
        RegistryKey::CreateRegistryKey(oUser, u"Software\\Mine", platform::KEY_READ, false);
    EXPECT_EQ(oMine.GetLongValue(u"Who", 0), 2);
}

// A new name that differs just in case is the same value to the store. Writing the new name and
// then deleting the old one would lose the data, so these cases need their own handling.
TEST_F(RegistryKeyTest, RenameMovesAValueAndRespellsIt)
{
    RegistryKey oKey = OpenTestKey();
    const struct
    {
        const char16_t* pszOld;
        const char16_t* pszNew;
    } s_aCases[] = {
        {u"Name", u"NAME"},
        {u"Old", u"New"},
        {u"Äpfel", u"äPFEL"},  // one name for the store, though not in ASCII
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszNew).ToUtf8());
        // The type has to survive along with the bytes, so the rename cannot go through the typed
        // writers.
        Store(oCase.pszOld, 0x77, {1, 2, 3});
        EXPECT_TRUE(oKey.RenameValue(oCase.pszOld, oCase.pszNew));
        std::vector<CVString> vsNames;
        ASSERT_TRUE(oKey.EnumValueNames(vsNames));
        // One name means that the old value is gone; the exact comparison below then proves the
        // new spelling, which a lookup that ignores case could not.
        ASSERT_EQ(vsNames.size(), 1u);
        EXPECT_EQ(vsNames[0], CVString(oCase.pszNew));
        DWORD dwType = 0;
        Bytes vbData;
        ASSERT_TRUE(Stored(oCase.pszNew, dwType, vbData));
        EXPECT_EQ(dwType, 0x77u);
        EXPECT_EQ(vbData, (Bytes{1, 2, 3}));
        // Leaves the key empty for the next case, which again expects exactly one name.
        oKey.DeleteValue(oCase.pszNew);
    }
    EXPECT_FALSE(oKey.RenameValue(u"Missing", u"Other"));
}

TEST_F(RegistryKeyTest, AFailedRenameKeepsTheOldValue)
{
    RegistryKey oKey = OpenTestKey();
    // Covers a change of case and a really different name, since the first touches the old value
    // itself.
    for (const char16_t* pszNew : {u"NAME", u"Other"})
    {
        SCOPED_TRACE(CVString(pszNew).ToUtf8());
        Store(u"Name", REG_BINARY, {9});
        // Set after Store, so the write that fails belongs to the rename.
        m_oFaulty.InjectFault(OperationEnum::SetValue, ERROR_CANTWRITE, s_pszKey, 0, 1);
        EXPECT_FALSE(oKey.RenameValue(u"Name", pszNew));
        m_oFaulty.ClearFaults();
        std::vector<CVString> vsNames;
        ASSERT_TRUE(oKey.EnumValueNames(vsNames));
        ASSERT_EQ(vsNames.size(), 1u);
        // The old spelling must be back as well as the data: a half-done change to "NAME" would
        // pass a lookup that ignores case.
        EXPECT_EQ(vsNames[0], CVString(u"Name"));
        EXPECT_EQ(oKey.GetBytesValue(u"Name", ByteBuffer()), ByteBuffer{9});
    }
}

TEST_F(RegistryKeyTest, EnumerationAndCounts)
{
    RegistryKey oKey = OpenTestKey();
    // The stale entries in this test show that a list is emptied before it is filled, and also
    // when nothing is found or the call fails.
    std::vector<CVString> vsNames{u"stale"};
    // No subkeys gives false, whereas no values gives true a few lines below.
    EXPECT_FALSE(oKey.EnumKeyNames(vsNames));
    EXPECT_TRUE(vsNames.empty());
    vsNames.push_back(u"stale");
    EXPECT_TRUE(oKey.EnumValueNames(vsNames));
    EXPECT_TRUE(vsNames.empty());
    EXPECT_FALSE(oKey.AnySubKeysExist());
    EXPECT_EQ(oKey.GetCountOfSubKeys(), 0);

    RegistryKey::CreateRegistryKey(oKey, u"beta", platform::KEY_ALL_ACCESS, false);
    // Makes Alpha on the way to Deep. Only direct children are listed and counted, so the result
    // is two subkeys and not three.
    RegistryKey::CreateRegistryKey(oKey, u"Alpha\\Deep", platform::KEY_ALL_ACCESS, false);
    oKey.SetLongValue(u"z", 1);
    oKey.SetLongValue(u"a", 2);
    ASSERT_TRUE(oKey.EnumKeyNames(vsNames));
    // Subkeys come back sorted without regard to case, although beta was made first; values keep
    // the order in which they were written.
    EXPECT_EQ(vsNames, (std::vector<CVString>{u"Alpha", u"beta"}));
    ASSERT_TRUE(oKey.EnumValueNames(vsNames));
    EXPECT_EQ(vsNames, (std::vector<CVString>{u"z", u"a"}));
    EXPECT_EQ(oKey.GetCountOfSubKeys(), 2);
    EXPECT_EQ(oKey.GetCountOfValues(), 2);
    EXPECT_TRUE(oKey.AnySubKeysExist());

    RegistryKey oNull(nullptr, false);
    EXPECT_FALSE(oNull.EnumValueNames(vsNames));
    EXPECT_EQ(oNull.GetCountOfValues(), 0);

    // Two subkeys exist here, so a failing enumeration could leave a partial list; the caller must
    // get an empty one.
    m_oFaulty.InjectFault(OperationEnum::EnumKey, ERROR_BADDB, s_pszKey, 1);
    vsNames.push_back(u"stale");
    EXPECT_FALSE(oKey.EnumKeyNames(vsNames));
    EXPECT_TRUE(vsNames.empty());
}

TEST_F(RegistryKeyTest, DeletingAndCopyingTrees)
{
    RegistryKey oKey = OpenTestKey();
    RegistryKey oChild =
        RegistryKey::CreateRegistryKey(oKey, u"Tree\\Leaf", platform::KEY_ALL_ACCESS, false);
    oChild.SetStringValue(u"V", u"leaf");
    // DeleteKey refuses a key that still has subkeys and returns the code instead of throwing.
    EXPECT_EQ(oKey.DeleteKey(u"Tree"), ERROR_ACCESS_DENIED);

    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    RegistryKey oCopy = RegistryKey::CreateRegistryKey(oMachine, u"SOFTWARE\\Copy",
                                                       platform::KEY_ALL_ACCESS, false);
    // The content of Tree goes straight into the target: Leaf ends up at Copy\Leaf, not at
    // Copy\Tree\Leaf.
    EXPECT_EQ(oCopy.CopyKeyAndSubkeysFrom(oKey.GetHKEY(), u"Tree"), ERROR_SUCCESS);
    RegistryKey oCopiedLeaf =
        RegistryKey::CreateRegistryKey(oCopy, u"Leaf", platform::KEY_READ, false);
    // The value is the real proof of the copy, because CreateRegistryKey would have made a missing
    // Leaf.
    EXPECT_EQ(oCopiedLeaf.GetStringValue(u"V", u""), CVString(u"leaf"));

    EXPECT_EQ(oKey.DeleteKeyAndSubkeys(u"Tree"), ERROR_SUCCESS);
    EXPECT_EQ(m_oStore.OpenKey(u"HKLM\\SOFTWARE\\Velkor\\Test\\Tree", platform::KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(oKey.DeleteValue(u"Missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeyTest, MultipleValuesComeFromOneQuery)
{
    Store(u"One", REG_DWORD, {1, 0, 0, 0});
    Store(u"Two", REG_SZ, {0x32, 0x00, 0x00, 0x00});
    RegistryKey oKey = OpenTestKey();
    // The entries point into these strings, which therefore have to outlive the queries.
    std::u16string sOne = u"One";
    std::u16string sTwo = u"Two";
    std::vector<platform::VALENTW> voEntries{{sOne.data(), 0, 0, 0}, {sTwo.data(), 0, 0, 0}};
    ByteBuffer oData;
    ASSERT_TRUE(oKey.QueryMultipleValues(voEntries, oData, true));
    // Four bytes of DWORD and four of text lie one after the other, so the second value starts at
    // offset 4. Its entry holds an address inside oData and is good only while that buffer stays
    // as it is.
    EXPECT_EQ(oData.size(), 8u);
    EXPECT_EQ(voEntries[0].ve_type, REG_DWORD);
    EXPECT_EQ(voEntries[1].ve_valuelen, 4u);
    EXPECT_EQ(voEntries[1].ve_valueptr, reinterpret_cast<DWORD_PTR>(oData.data() + 4));
    EXPECT_EQ(oData[4], 0x32);

    std::u16string sMissing = u"Missing";
    voEntries[1].ve_valuename = sMissing.data();
    // One missing name fails the whole query, although "One" is still there. The last argument
    // chooses between false and an exception.
    EXPECT_FALSE(oKey.QueryMultipleValues(voEntries, oData, false));
    EXPECT_THROW(oKey.QueryMultipleValues(voEntries, oData, true), ExceptionRegistryRequest);
}

TEST_F(RegistryKeyTest, PermissionToWriteTheCurrentUsersHive)
{
    EXPECT_TRUE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
    // Locking alice's hive changes nothing for the process's user; the answer turns false once the
    // thread acts as alice.
    m_oStore.SetHiveReadOnly(u"HKEY_USERS\\alice", true);
    EXPECT_TRUE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
    {
        platform::ScopedThreadUser oAlice(u"alice");
        EXPECT_FALSE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
    }
    m_oStore.SetHiveReadOnly(u"HKEY_CURRENT_USER", true);
    EXPECT_FALSE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
}

TEST_F(RegistryKeyTest, TheDefaultHiveIsRecognisedByItsExactName)
{
    const std::u16string sDriverKey = u"HKCU\\Software\\Velkor\\PrinterDriver\\V5.0";
    // Without a stored hive name the answer is false.
    EXPECT_FALSE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());
    const struct
    {
        std::u16string sHive;
        bool fExpected;
    } s_aCases[] = {{u".default", true}, {u".Default", false}, {u"S-1-5-21", false}};
    for (const auto& oCase : s_aCases)
    {
        Bytes vbText;
        for (char16_t ch : oCase.sHive)
        {
            // Widens by a zero high byte, which is enough for these ASCII names: ".default"
            // becomes 16 bytes, and 18 with the terminator.
            vbText.push_back(static_cast<std::uint8_t>(ch));
            vbText.push_back(0);
        }
        vbText.insert(vbText.end(), {0, 0});
        ASSERT_EQ(m_oStore.SetValue(sDriverKey, u"Hive", REG_SZ, vbText), ERROR_SUCCESS);
        EXPECT_EQ(RegistryKey::IsHkcuRegistryHiveHkuDotDefault(), oCase.fExpected);
    }
    // This code makes GetValue throw, but here the caller gets a plain false.
    m_oFaulty.InjectFault(OperationEnum::QueryValue, ERROR_BADDB);
    EXPECT_FALSE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());
}

}  // namespace
