// Tests of the passcode store (its database value, states, indexes and legacy
// values), the passcode rules, and the user preference feature's stored
// values, name overrides and passcode access.
#include "complugins/userpreferences/passcodestore.h"

#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/velkorui/devmodecache_testsupport.h"
#include "datamodel/attributes/datamodelids.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "environment/user.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace devmodecachetest;

// The helpers below read and write under the store's own key, so a test can seed a value before a
// store is built, or check what a store left behind.
constexpr const char16_t* kKey = PasscodeStore::kKey;

CVString Text(const char16_t* psz)
{
    return CVString(psz);
}

// A failed ASSERT ends this helper only, not the test that called it: the test is marked as failed
// but runs on, so its later expectations may fail as a mere consequence. The same holds for
// StoreLong.
void StoreBytes(const char16_t* pszName, const ByteBuffer& o)
{
    ASSERT_TRUE(User().StoreUserDataBytesInRegistry(kKey, pszName, false, o, true));
}

void StoreLong(const char16_t* pszName, LONG l)
{
    ASSERT_TRUE(User().StoreUserDataLongInRegistry(kKey, pszName, false, l, true));
}

// The default of -7 is a number no test expects, so an absent value cannot pass for a stored 0, 1
// or 2.
LONG ReadLong(const char16_t* pszName, LONG lDefault = -7)
{
    return User().GetUserDataLongFromRegistry(kKey, pszName, lDefault, true);
}

// Asks for presence alone, so it also serves byte values such as PasscodeDatabase, which ReadLong
// cannot read.
bool Exists(const char16_t* pszName)
{
    return User().DoesUserDataExistInRegistry(kKey, pszName, true, false);
}

/// A workflow library that answers fixed passcode rules.
class RulesLibrary final : public IWorkflowLibraryObject
{
public:
    LONG DocumentPropertySheets(void*, std::intptr_t) override { return -1; }
    LONG DevicePropertySheets(void*, std::intptr_t) override { return -1; }
    HRESULT DocumentEvent(const WorkflowDocumentEvent&, ApplicationFeatureServicesBase*) override
    {
        return S_OK;
    }
    int GetDocumentEventState(bool, bool) override { return 0; }
    void PrinterEventDevmodeWritten(DEVMODEW*) override {}
    bool BindToPrinter(HANDLE) override { return true; }
    int GetWorkflowType() override { return 1; }
    ProductStringLoader* GetProductStringLoader() override { return nullptr; }
    ProductData* GetProductData() override { return nullptr; }
    void SetDataSourcesReady(bool) override {}
    void CompatibilityPacksUpdated(DWORD, DWORD) override {}
    void SetSettingsApiMode(int) override {}
    void SetSettingsApiCapabilities(DWORD, DWORD) override {}
    // Kinds 2 and 3 answer the minimum and maximum for a secure print (4 and 8), kinds 5 and 6
    // those for a saved job (1 and 3). The four numbers differ, so a rule that asks for the wrong
    // kind shows up in the expected lengths. The limits are answered even when m_fFound is false;
    // the "library without rules" case depends on that.
    int GetPasscodeLimit(HANDLE, int iKind, bool& fFound) override
    {
        fFound = m_fFound;
        return iKind == 2 ? 4 : iKind == 3 ? 8 : iKind == 5 ? 1 : iKind == 6 ? 3 : 0;
    }
    // Kind 4 is the secure print's character set. Any other kind gets "ab", which shares no
    // character with the digits, so mixed-up job types cannot pass.
    void GetPasscodeCharacters(CVString& s, HANDLE, int iKind, bool& fFound) override
    {
        fFound = m_fFound;
        s = iKind == 4 ? Text(u"0123456789") : Text(u"ab");
    }
    bool CanInstantiateDataModel(DWORD, DWORD) override { return false; }
    void InstantiateDataModel(DWORD, DWORD) override {}
    void LoadSettingsInitializeDataModelAndWriteDevmode(IWorkflowFeatureManager*, int, int, bool,
                                                        bool) override
    {
    }
    void UpdatePublicAndPrivateDevmode() override {}
    void UpdateRegistry() override {}
    void LoadCommonlyUsedFeaturesFromXmlConfigFile(int) override {}
    void SetSavedSettingsMgr(SavedSettingsMgr*) override {}
    void SetPrinterEventFlag(int) override {}
    void SetMsFeatureManager(IWorkflowFeatureManager*) override {}
    void SetDevmodeAddress(IWorkflowDevmode* const*) override {}
    void SetDataSourceProvider(IDataSourceProvider*) override {}
    void SetApplicationFeatureServices(ApplicationFeatureServicesBase*) override {}
    void SetUserPrivileges(BYTE) override {}
    int GetDataModelBuildCount() override { return 0; }

    // What both passcode queries report as found. It does not change the limits or characters they
    // return, and a test may flip it between calls on the same object.
    bool m_fFound = true;
};

// StorePasscode takes a passcode in this enciphered form, and the legacy registry values hold it
// too, while GetPasscode and GetJobPasscode hand back plain text.
ByteBuffer Enciphered(const char16_t* psz)
{
    return DataEncrypter::EncryptString(Text(psz));
}

// Base for the tests that go through the registry or need a printer handle. The pure encoding and
// rule tests do without it and use plain TEST.
class PasscodeStoreTest : public PrinterFixture
{
protected:
    // Rules with no library behind them: nothing is found, so any remembered passcode is
    // acceptable. Tests that want limits pass a RulesLibrary instead.
    PasscodeRules Rules() const { return PasscodeRules{nullptr, nullptr, m_hPrinter}; }
    // The index of the entry in use is kept under a key derived from the printer's name, apart
    // from the database itself, which lies under kKey.
    CVString PrinterKey() const
    {
        CVString sName;
        Printer(m_hPrinter).GetPrinterName(m_hPrinter, sName);
        return VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, m_hPrinter);
    }
    // Defaults to -7 and not -1, because -1 is what GetCurrentIndex answers when there is no
    // index; the two cases stay distinguishable.
    LONG PrinterIndex() const
    {
        return User().GetUserDataLongFromRegistry(PrinterKey(), u"PasscodeDatabaseIndex", -7, true);
    }
};

// ---- the database value ----------------------------------------------------------

TEST(PasscodeDatabaseTest, AValueIsReadWholeOrNotAtAll)
{
    // The second entry has neither name nor passcode, so zero lengths are covered, and its index 5
    // differs from its position 1, so an index made up from the position would be noticed.
    const std::vector<PasscodeRecord> voEntries = {
        {0, Text(u"Mine"), ByteBuffer{1, 2, 3}},
        {5, CVString(), ByteBuffer{}},
    };
    const ByteBuffer oValue = PasscodeStore::EncodeDatabase(voEntries);
    // count, then (index, name length, name, passcode length, passcode) each
    EXPECT_EQ(oValue.size(), 4u + (4 + 2 + 8 + 2 + 3) + (4 + 2 + 0 + 2 + 0));
    // Numbers are little-endian: the count 2 in four bytes, index 0 in four, then the name length
    // in two. That length is 8 for the four letters of "Mine", so it counts UTF-16 bytes and not
    // characters.
    EXPECT_EQ(ByteBuffer(oValue.begin(), oValue.begin() + 10),
              (ByteBuffer{2, 0, 0, 0, 0, 0, 0, 0, 8, 0}));
    const auto ovoBack = PasscodeStore::DecodeDatabase(oValue);
    ASSERT_TRUE(ovoBack.has_value());
    ASSERT_EQ(ovoBack->size(), 2u);
    EXPECT_EQ((*ovoBack)[0].sName, Text(u"Mine"));
    EXPECT_EQ((*ovoBack)[0].oPasscode, (ByteBuffer{1, 2, 3}));
    EXPECT_EQ((*ovoBack)[1].uiIndex, 5u);

    // Changes one byte of a copy and leaves the rest valid, so a refusal can only come from that
    // byte. In oValue the count is at 0, the first index at 4, its name length at 8, the name at
    // 10, the passcode length at 18 and the passcode at 20; the second entry takes bytes 23 to 30.
    const auto With = [&oValue](std::size_t uAt, BYTE b)
    {
        ByteBuffer o = oValue;
        o[uAt] = b;
        return o;
    };
    // A passcode length of 4 instead of 3 swallows the first byte of the second entry. That entry
    // is then read one byte late, from 24, and has a single byte left for its two-byte passcode
    // length. The huge count is followed by eight zero bytes, which make up just one minimal
    // entry, so the count must be checked against the bytes present.
    const struct
    {
        const char* pszCase;
        ByteBuffer oValue;
        bool fReadable;
    } aoCases[] = {
        {"empty: no entries", ByteBuffer{}, true},
        {"count 0", ByteBuffer{0, 0, 0, 0}, true},
        {"shorter than the count", ByteBuffer{1, 0}, false},
        {"count past the end", With(0, 3), false},
        {"huge count", ByteBuffer{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"name length past the end", With(8, 200), false},
        {"passcode length past the end", With(18, 4), false},
        {"cut in the second entry", ByteBuffer(oValue.begin(), oValue.end() - 2), false},
        {"cut in an index", ByteBuffer(oValue.begin(), oValue.begin() + 22), false},
    };
    // The result is an optional, which keeps "no entries" (a value holding an empty list) apart
    // from "unreadable" (no value at all).
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(PasscodeStore::DecodeDatabase(oCase.oValue).has_value(), oCase.fReadable);
    }
}

TEST_F(PasscodeStoreTest, ADamagedDatabaseIsAnEmptyOne)
{
    // The count says 9 but only four bytes follow, enough for one index and nothing more. The
    // decoder refuses this, and the store turns the refusal into an empty list instead of failing.
    StoreBytes(u"PasscodeDatabase", ByteBuffer{9, 0, 0, 0, 1, 0, 0, 0});
    PasscodeStore oStore(Rules());
    EXPECT_TRUE(oStore.GetEntries().empty());
}

// ---- states, indexes and legacy values -------------------------------------------

TEST_F(PasscodeStoreTest, AnEmptyRegistryIsUndecidedUntilNothingIsFound)
{
    PasscodeStore oStore(Rules());
    // Building a store and reading its state, index, entries or time does not settle the state. It
    // stays undecided until a passcode is asked for.
    EXPECT_EQ(oStore.GetManagementState(), PasscodeStore::STATE_UNDECIDED);
    EXPECT_EQ(oStore.GetCurrentIndex(), -1);
    EXPECT_TRUE(oStore.GetEntries().empty());
    EXPECT_EQ(oStore.GetPasscodeTime(), 0u);
    // This request is what looks for a legacy value. It finds none, and that moves the state to
    // STATE_NONE_FOUND, so the order of these expectations matters.
    EXPECT_TRUE(oStore.GetJobPasscode(5001).IsEmpty());
    EXPECT_EQ(oStore.GetManagementState(), PasscodeStore::STATE_NONE_FOUND);
}

TEST_F(PasscodeStoreTest, TheMultipleModeNumbersItsEntriesAndNamesTheUnnamedOne)
{
    {
        // This store ends with the block, so the next one must get its state from the registry and
        // not from memory.
        PasscodeStore oStore(Rules());
        oStore.StorePasscode(CVString(), Enciphered(u"1111"), PasscodeStore::STATE_SINGLE,
                             PasscodeJobType::kJobPassword, false);
        EXPECT_EQ(oStore.GetCurrentIndex(), 0);
        // The single mode is persisted as 0 and the multiple mode as 1.
        EXPECT_EQ(ReadLong(u"PasscodeManagement"), 0);
    }
    PasscodeStore oStore(Rules());
    ASSERT_EQ(oStore.GetManagementState(), PasscodeStore::STATE_SINGLE);
    // The single mode needs no counter because its one entry has index 0. The counter first
    // appears with the switch to the multiple mode below.
    EXPECT_FALSE(Exists(u"PasscodeNextAvailableIndex"));
    // The switch keeps entry 0 and appends the new passcode as entry 1. The counter then stands at
    // 2, the next free number, and the printer's index points at 1.
    oStore.StorePasscode(CVString(), Enciphered(u"2222"), PasscodeStore::STATE_MULTIPLE,
                         PasscodeJobType::kJobPassword, false);
    EXPECT_EQ(oStore.GetCurrentIndex(), 1);
    EXPECT_EQ(ReadLong(u"PasscodeNextAvailableIndex"), 2);
    EXPECT_EQ(ReadLong(u"PasscodeManagement"), 1);
    EXPECT_EQ(PrinterIndex(), 1);
    // Loaded from the same text resource as the store's names, so the expected names do not depend
    // on the wording of the text. An unnamed entry gets this label followed by its index, and that
    // includes entry 0, which was stored without a name in the single mode.
    const CVString sLabel = TextResourceLoader::LoadStringW(2366);

    PasscodeStore oAgain(Rules());
    EXPECT_EQ(oAgain.GetManagementState(), PasscodeStore::STATE_MULTIPLE);
    ASSERT_EQ(oAgain.GetEntries().size(), 2u);
    EXPECT_EQ(oAgain.GetEntries()[0].uiIndex, 0u);
    EXPECT_EQ(oAgain.GetEntries()[0].sName, sLabel + Text(u"0"));
    EXPECT_EQ(oAgain.GetEntries()[1].uiIndex, 1u);
    EXPECT_EQ(oAgain.GetEntries()[1].sName, sLabel + Text(u"1"));
    // Entry 0 still holds "1111". The answer "2222" shows that the printer's index picks the
    // entry, not the first position in the list.
    EXPECT_EQ(oAgain.GetJobPasscode(5001), Text(u"2222")) << "the printer's own entry";
}

TEST_F(PasscodeStoreTest, ALegacyPasscodeMovesIntoTheDatabaseOnce)
{
    // The family picks the legacy value, and for 8431 the job type does so too: a saved job reads
    // SavedJobPasscodeMo and a job password PasscodeMo. In those two rows the other value holds
    // "9999", so reading the wrong one is noticed. Family 7000 has no legacy value, so the
    // PasscodeMo stored for it must be ignored.
    const struct
    {
        std::int32_t iFamily;
        std::int32_t iJobType;
        const char16_t* pszValue;
        const char16_t* pszOther;  ///< stored too, must lose (or null)
        const char16_t* pszFound;  ///< empty: nothing found
    } aoCases[] = {
        {8431, PasscodeJobType::kSavePassword, u"SavedJobPasscodeMo", u"PasscodeMo", u"1234"},
        {8431, PasscodeJobType::kJobPassword, u"PasscodeMo", u"SavedJobPasscodeMo", u"1234"},
        {11159, PasscodeJobType::kJobPassword, u"PasscodeKest", nullptr, u"1234"},
        {8432, PasscodeJobType::kSavePassword, u"PasscodeKtr", nullptr, u"1234"},
        {7000, PasscodeJobType::kJobPassword, u"PasscodeMo", nullptr, u""},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(std::to_string(oCase.iFamily) + " " + std::to_string(oCase.iJobType));
        User oUser;
        // All rows share one registry. Without this clearing, the database made by one row would
        // answer the next row's request, and its legacy value would never be read.
        for (const char16_t* psz :
             {u"PasscodeDatabase", u"PasscodeManagement", u"SavedJobPasscodeMo", u"PasscodeMo",
              u"PasscodeKest", u"PasscodeKtr"})
            oUser.DeleteUserDataInRegistry(kKey, psz, true);
        oUser.DeleteUserDataInRegistry(PrinterKey(), u"PasscodeDatabaseIndex", true);
        StoreBytes(oCase.pszValue, Enciphered(u"1234"));
        if (oCase.pszOther != nullptr)
            StoreBytes(oCase.pszOther, Enciphered(u"9999"));

        PasscodeStore oStore(Rules());
        // The first request does the move: it reads the legacy value, stores it as entry 0 and
        // sets the state and the printer's index. The checks below look at what this call left
        // behind.
        EXPECT_EQ(oStore.GetPasscode(oCase.iJobType, oCase.iFamily), Text(oCase.pszFound));
        if (oCase.pszFound[0] == 0)
        {
            EXPECT_EQ(oStore.GetManagementState(), PasscodeStore::STATE_NONE_FOUND);
            // Finding nothing must leave no trace; not even an empty database is written.
            EXPECT_FALSE(Exists(u"PasscodeDatabase"));
            continue;
        }
        EXPECT_EQ(oStore.GetManagementState(), PasscodeStore::STATE_SINGLE);
        EXPECT_EQ(ReadLong(u"PasscodeManagement"), 0);
        EXPECT_EQ(PrinterIndex(), 0);
        // Moving a passcode is not a fresh save, so no time is recorded for it.
        EXPECT_FALSE(Exists(u"PasscodeTime"));
        // A second store proves that the entry was persisted. It has index 0 and no name, as an
        // unnamed passcode saved in the single mode has.
        PasscodeStore oAgain(Rules());
        ASSERT_EQ(oAgain.GetEntries().size(), 1u);
        EXPECT_EQ(oAgain.GetEntries()[0].uiIndex, 0u);
        EXPECT_TRUE(oAgain.GetEntries()[0].sName.IsEmpty());
        EXPECT_EQ(oAgain.GetPasscode(oCase.iJobType, oCase.iFamily), Text(u"1234"));
    }
}

TEST_F(PasscodeStoreTest, AfterNothingWasFoundNoLegacyValueIsReadAgain)
{
    PasscodeStore oStore(Rules());
    EXPECT_TRUE(oStore.GetJobPasscode(8431).IsEmpty());
    ASSERT_EQ(oStore.GetManagementState(), PasscodeStore::STATE_NONE_FOUND);
    // Written after the first store has settled on "none found". That state lasts as long as the
    // object, so code that must notice a value written later needs a new store.
    StoreBytes(u"PasscodeMo", Enciphered(u"1234"));
    EXPECT_TRUE(oStore.GetJobPasscode(8431).IsEmpty()) << "the store does not look again";
    EXPECT_EQ(PasscodeStore(Rules()).GetJobPasscode(8431), Text(u"1234")) << "a new store does";
}

TEST_F(PasscodeStoreTest, BlobsThatDoNotDecipherCountAsAbsent)
{
    ByteBuffer oDamaged = Enciphered(u"5678");
    // Flips one bit near the end and keeps the length, so the damage can be noticed from the
    // contents alone.
    oDamaged[oDamaged.size() - 3] ^= 0x10;
    // The second blob is the plain UTF-16 text "56". It must not be taken for a passcode merely
    // because it is readable as text.
    const struct
    {
        const char* pszCase;
        ByteBuffer oBlob;
    } aoCases[] = {
        {"damaged", oDamaged},
        {"not a sealed blob", ByteBuffer{'5', 0, '6', 0}},
        {"empty", ByteBuffer{}},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The same blob goes into both the database and the legacy value, with the state set to
        // single (0). A failure on one path therefore cannot be hidden by a good passcode on the
        // other.
        StoreBytes(u"PasscodeDatabase", PasscodeStore::EncodeDatabase({{0, {}, oCase.oBlob}}));
        StoreLong(u"PasscodeManagement", 0);
        StoreBytes(u"PasscodeMo", oCase.oBlob);
        PasscodeStore oStore(Rules());
        EXPECT_TRUE(oStore.GetJobPasscode(8431).IsEmpty());
    }
}

TEST_F(PasscodeStoreTest, OnlyATimeStampedSecurePrintSaveWritesTheTime)
{
    // The third argument, 0, is the single mode. The first two saves each meet one condition only:
    // one is stamped but is a saved-job passcode, the other is a job password without the stamp.
    // The time is written when both conditions hold, as in the third save.
    PasscodeStore oStore(Rules());
    oStore.StorePasscode(CVString(), Enciphered(u"12"), 0, PasscodeJobType::kSavePassword, true);
    oStore.StorePasscode(CVString(), Enciphered(u"34"), 0, PasscodeJobType::kJobPassword, false);
    EXPECT_EQ(oStore.GetPasscodeTime(), 0u);
    // Taken before the save, as the lower bound for the recorded time.
    const std::uint64_t ullBefore = PasscodeStore::CurrentFileTime();
    oStore.StorePasscode(CVString(), Enciphered(u"56"), 0, PasscodeJobType::kJobPassword, true);
    const std::uint64_t ullTime = oStore.GetPasscodeTime();
    EXPECT_GE(ullTime, ullBefore);
    // The time counts steps of 100 nanoseconds, so 50000000 steps are five seconds. The difference
    // is unsigned: a time earlier than ullBefore would wrap to a huge number and fail here as
    // well.
    EXPECT_LT(ullTime - ullBefore, 50000000u) << "within five seconds";
    StoreBytes(u"PasscodeTime", ByteBuffer{1, 2, 3});
    EXPECT_EQ(oStore.GetPasscodeTime(), 0u) << "a value shorter than eight bytes";
}

// ---- rules -----------------------------------------------------------------------

TEST(PasscodeRulesTest, RulesComeFromTheLibraryOrTheDefaults)
{
    RulesLibrary oLibrary;
    // Job types 638 and 2055 share the secure print defaults, 640 and 2318 the saved-job ones,
    // which differ in the maximum (12 against 20). When a library is present its numbers are
    // passed on even if it reports nothing found, so "library without rules" expects 4 and 8 and
    // not the defaults. A job type that is neither, such as 36, gets the lengths 0 and 12 but no
    // characters, and counts as not found even with a library.
    const struct
    {
        const char* pszCase;
        IWorkflowLibraryObject* poLibrary;
        bool fLibraryFinds;
        std::int32_t iJobType;
        int iMinimum;
        int iMaximum;
        const char16_t* pszCharacters;
        bool fFound;
    } aoCases[] = {
        {"no source, secure print", nullptr, false, 638, 0, 12, u"0123456789", false},
        {"no source, its dialog feature", nullptr, false, 2055, 0, 12, u"0123456789", false},
        {"no source, saved job", nullptr, false, 640, 0, 20, u"0123456789", false},
        {"no source, saved-job dialog", nullptr, false, 2318, 0, 20, u"0123456789", false},
        {"library, secure print", &oLibrary, true, 638, 4, 8, u"0123456789", true},
        {"library, saved job", &oLibrary, true, 640, 1, 3, u"ab", true},
        {"library without rules", &oLibrary, false, 638, 4, 8, u"0123456789", false},
        {"another job type", &oLibrary, true, 36, 0, 12, u"", false},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        oLibrary.m_fFound = oCase.fLibraryFinds;
        const PasscodeRules oRules{nullptr, oCase.poLibrary, nullptr};
        // Reset before each of the three calls, so that an answer left over from the previous call
        // cannot pass for the current one.
        bool fFound = false;
        EXPECT_EQ(oRules.GetMinimumPasscodeLength(oCase.iJobType, fFound), oCase.iMinimum);
        EXPECT_EQ(fFound, oCase.fFound);
        fFound = false;
        EXPECT_EQ(oRules.GetMaximumPasscodeLength(oCase.iJobType, fFound), oCase.iMaximum);
        EXPECT_EQ(fFound, oCase.fFound);
        fFound = false;
        EXPECT_EQ(oRules.GetAllowedPasscodeCharacters(oCase.iJobType, fFound),
                  Text(oCase.pszCharacters));
        EXPECT_EQ(fFound, oCase.fFound);
    }
}

TEST(PasscodeRulesTest, APasscodeIsCheckedAtTheBoundsOfTheRulesFound)
{
    // The rules hold a pointer to this library, so it has to outlive them; the same goes for the
    // rules that the table points to.
    RulesLibrary oLibrary;
    const PasscodeRules oLibraryRules{nullptr, &oLibrary, nullptr};
    const PasscodeRules oNoRules{nullptr, nullptr, nullptr};
    // The library's secure print rules allow 4 to 8 digits, so the rows try lengths 3, 4, 8 and 9,
    // and "12a4" has a good length but a bad character. Its saved-job rules allow 1 to 3
    // characters out of "ab". When no rules are found nothing is checked: an empty text passes,
    // and so does one of 19 characters, although the default maximum is 12.
    const struct
    {
        const PasscodeRules* poRules;
        std::int32_t iJobType;
        const char16_t* pszPasscode;
        bool fValid;
    } aoCases[] = {
        {&oLibraryRules, 638, u"123", false},
        {&oLibraryRules, 638, u"1234", true},
        {&oLibraryRules, 638, u"12345678", true},
        {&oLibraryRules, 638, u"123456789", false},
        {&oLibraryRules, 638, u"12a4", false},
        {&oLibraryRules, 640, u"", false},
        {&oLibraryRules, 640, u"aba", true},
        {&oLibraryRules, 640, u"abab", false},
        {&oLibraryRules, 640, u"a1", false},
        {&oNoRules, 638, u"", true},
        {&oNoRules, 638, u"any passcode at all", true},
        {&oNoRules, 640, u"x", true},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(CVString(oCase.pszPasscode).ToUtf8() + " " + std::to_string(oCase.iJobType));
        EXPECT_EQ(oCase.poRules->IsPasscodeValid(oCase.iJobType, Text(oCase.pszPasscode)),
                  oCase.fValid);
    }
}

TEST_F(PasscodeStoreTest, ARememberedPasscodeOutsideTheRulesIsNeverReturned)
{
    RulesLibrary oLibrary;
    // Saving does not check the rules; the check happens on reading. Nine digits can therefore be
    // stored, and the same stored value is returned or withheld depending on the rules of the
    // store that reads it: without a library it comes back, with a maximum of 8 the answer is
    // empty.
    PasscodeStore(Rules()).StorePasscode(CVString(), Enciphered(u"123456789"), 0,
                                         PasscodeJobType::kJobPassword, false);
    EXPECT_EQ(PasscodeStore(Rules()).GetJobPasscode(5001), Text(u"123456789"));
    EXPECT_TRUE(PasscodeStore(&oLibrary, m_hPrinter).GetJobPasscode(5001).IsEmpty());
}

// ---- user preferences ------------------------------------------------------------

TEST_F(PasscodeStoreTest, EachPreferenceRoundTripsAndDefaultsWhenAbsent)
{
    {
        // Must run before anything is stored below, since these expectations are the defaults for
        // absent values.
        const UserPreferenceVerticalFeature oFresh(5001);
        EXPECT_EQ(oFresh.GetUnit(), 7490u);
        EXPECT_EQ(oFresh.GetPaperUnit(), 7490u);
        EXPECT_EQ(oFresh.GetPsPassThrough(), 8121u);
        EXPECT_EQ(oFresh.GetPclPassThrough(), 11088u);
        EXPECT_EQ(oFresh.GetRefreshRate(), 5u);
        EXPECT_EQ(oFresh.GetNamedPaperColumns(), 0u);
        EXPECT_EQ(oFresh.GetNamedPaperOptions(), 4u);
        EXPECT_EQ(oFresh.GetNamedPaperList(), 8710u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(oFresh.GetNameFlag(i), 0);
            EXPECT_TRUE(oFresh.GetNameText(i).IsEmpty());
        }
        // With nothing stored, the user name is the one the system reports for the current user,
        // not an empty text.
        EXPECT_EQ(oFresh.GetUserName(), User::GetUserNameW());
    }
    // Each number differs from its default and from the other numbers stored here, so a getter
    // that falls back to its default or reads a neighbour's value fails.
    StoreLong(u"Unit", 7491);
    StoreLong(u"PaperUnit", 7492);
    StoreLong(u"PSPassThrough", 8120);
    StoreLong(u"PCLPassThrough", 11087);
    StoreLong(u"RefreshRate", 90);
    StoreLong(u"NamedPaperColumns", 0x405);
    StoreLong(u"NamedPaperOptions", 3);
    StoreLong(u"NamedPaperList", 8711);
    // The order matters: positions 0, 1 and 2 are the indexes that GetNameFlag and GetNameText
    // take for the job, the sender and the recipient.
    const char16_t* apszFlags[] = {u"JobNameFlag", u"SenderNameFlag", u"RecipientNameFlag"};
    const char16_t* apszTexts[] = {u"JobName", u"SenderName", u"RecipientName"};
    for (int i = 0; i < 3; ++i)
    {
        StoreLong(apszFlags[i], i);
        // Each text is the name of its own registry value, so swapped names show in the
        // comparison.
        ASSERT_TRUE(User().StoreUserDataStringInRegistry(kKey, apszTexts[i], false,
                                                         Text(apszTexts[i]), true));
    }
    const UserPreferenceVerticalFeature o(5001);
    EXPECT_EQ(o.GetUnit(), 7491u);
    EXPECT_EQ(o.GetPaperUnit(), 7492u);
    EXPECT_EQ(o.GetPsPassThrough(), 8120u);
    EXPECT_EQ(o.GetPclPassThrough(), 11087u);
    EXPECT_EQ(o.GetRefreshRate(), 90u);
    EXPECT_EQ(o.GetNamedPaperColumns(), 0x405u);
    EXPECT_EQ(o.GetNamedPaperOptions(), 3u);
    EXPECT_EQ(o.GetNamedPaperList(), 8711u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(o.GetNameFlag(i), i);
        EXPECT_EQ(o.GetNameText(i), Text(apszTexts[i]));
    }
}

// A flag of 2 puts the stored text into the job name and turns off the attribute that takes the
// name from the document. A flag of 1, used for the sender, leaves the login name in charge
// although a sender text is stored, and 0 changes nothing. This happens for family 8432; for 8431
// and 5001 the names stay as they were and the call returns false.
TEST_F(PasscodeStoreTest, NameOverridesReachTheListForOneFamilyOnly)
{
    StoreLong(u"JobNameFlag", 2);
    StoreLong(u"SenderNameFlag", 1);
    StoreLong(u"RecipientNameFlag", 0);
    ASSERT_TRUE(
        User().StoreUserDataStringInRegistry(kKey, u"JobName", false, Text(u"Stored job"), true));
    ASSERT_TRUE(User().StoreUserDataStringInRegistry(kKey, u"SenderName", false,
                                                     Text(u"Stored sender"), true));
    // Builds a new list for each row, because the call under test changes the list it is given.
    const auto MakeList = [](bool fWithSender)
    {
        AttributeBytesIndexedList oList;
        oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_NAME),
                                AttributeBytesStringValue(Text(u"document"), true));
        oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_RECIPIENT_NAME),
                                AttributeBytesStringValue(Text(u"recipient"), true));
        AttributeBytesBooleanValue oTrue;
        oTrue.SetValue(true);
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DOC_NAME_AS_JOB_NAME), oTrue);
        if (fWithSender)
            oList.SetAttributeBytes(
                AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_LOGIN_NAME_AS_SENDER_NAME), oTrue);
        oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD),
                                AttributeBytesDataBlobValue(ByteBuffer{'1', '2'}, true));
        return oList;
    };
    const struct
    {
        std::int32_t iFamily;
        bool fWithSender;
        bool fResult;
        const char16_t* pszJobName;
        bool fDocNameAsJobName;
    } aoCases[] = {
        {8432, true, true, u"Stored job", false},
        {8432, false, true, u"Stored job", false},
        {8431, true, false, u"document", true},
        {5001, true, false, u"document", true},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.iFamily);
        AttributeBytesIndexedList oList = MakeList(oCase.fWithSender);
        UserPreferenceVerticalFeature oPreferences(oCase.iFamily);
        EXPECT_EQ(oPreferences.WriteUserPreferenceAttributes(oList, nullptr, m_hPrinter),
                  oCase.fResult);
        EXPECT_EQ(oList.GetStringValue(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_NAME)),
                  Text(oCase.pszJobName));
        EXPECT_EQ(oList.GetBooleanValue(
                      AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DOC_NAME_AS_JOB_NAME)),
                  oCase.fDocNameAsJobName);
        EXPECT_EQ(oList.GetAttributeBytesPtr(AttributeBytesFeatureId(
                      DataModelIds::FEAT_VDRV_LOGIN_NAME_AS_SENDER_NAME)) != nullptr,
                  oCase.fWithSender)
            << "only attributes the list holds are written";
        // Holds in each row: either the attribute was never put in the list, or it is still true
        // after the call.
        EXPECT_TRUE(oList.GetBooleanValue(AttributeBytesFeatureId(
                        DataModelIds::FEAT_VDRV_LOGIN_NAME_AS_SENDER_NAME)) ||
                    !oCase.fWithSender);
        // MakeList never adds this attribute, and writing the preferences must not introduce it.
        EXPECT_EQ(oList.GetAttributeBytesPtr(
                      AttributeBytesFeatureId(DataModelIds::FEAT_REQUESTING_USER_NAME)),
                  nullptr);
        EXPECT_EQ(
            oList.GetStringValue(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_RECIPIENT_NAME)),
            Text(u"recipient"))
            << "flag 0 leaves the recipient";
        // MakeList puts a passcode into each list, so this checks a real removal. It also applies
        // to the families for which the call returns false: the passcode goes even when no name is
        // overridden.
        EXPECT_EQ(
            oList.GetAttributeBytesPtr(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD)),
            nullptr)
            << "a merged DEVMODE never carries the passcode";
    }
}

/// A job's attribute list of a job type, with `job-password` and the saved-job
/// collections holding placeholders.
AttributeBytesIndexedList JobList(std::int32_t iJobType, bool fWithSaveDisposition)
{
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_TYPE),
                            AttributeBytesOptionValue(AttributeBytesValueId(iJobType)));
    oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD),
                            AttributeBytesDataBlobValue(ByteBuffer(), true));
    // Without the collections there is no place for a save-password; the last row of the
    // print-time test uses such a list.
    if (!fWithSaveDisposition)
        return oList;
    // The nesting is built from the inside out: the item with the save-password, then the
    // save-info list that holds it, then the disposition. Each level has to be filled before it is
    // imported into its raw form, since the raw form is what the next level wraps.
    AttributeBytesIndexedList oItem;
    oItem.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_SAVE_PASSWORD),
                            AttributeBytesDataBlobValue(ByteBuffer(), true));
    AttributeBytesRawList oItemRaw;
    oItemRaw.ImportFromIndexedList(oItem);
    AttributeBytesIndexedList oSaveInfo;
    // The save-info is keyed by position and not by feature, which is why SavePassword fetches the
    // item with GetCollectionByIndex(0).
    oSaveInfo.SetAttributeBytes(AttributeBytesListOfValuesItemId(0),
                                AttributeBytesListValue(1, oItemRaw));
    AttributeBytesRawList oSaveInfoRaw;
    oSaveInfoRaw.ImportFromIndexedList(oSaveInfo);
    AttributeBytesIndexedList oDisposition;
    oDisposition.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_SAVE_INFO),
                                   AttributeBytesListValue(2, oSaveInfoRaw));
    AttributeBytesRawList oDispositionRaw;
    oDispositionRaw.ImportFromIndexedList(oDisposition);
    oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_SAVE_DISPOSITION),
                            AttributeBytesListValue(1, oDispositionRaw));
    return oList;
}

/// The `save-password` bytes inside the saved-job collections; empty when absent.
ByteBuffer SavePassword(const AttributeBytesIndexedList& oList)
{
    AttributeBytesIndexedList oDisposition;
    AttributeBytesIndexedList oSaveInfo;
    AttributeBytesIndexedList oItem;
    ByteBuffer o;
    // Goes down one level at a time and stops at the first collection that is missing, leaving the
    // result empty. An absent save-password and an empty one therefore look the same to the
    // caller.
    if (oList.GetCollection(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_SAVE_DISPOSITION),
                            oDisposition) &&
        oDisposition.GetCollection(AttributeBytesFeatureId(DataModelIds::FEAT_SAVE_INFO),
                                   oSaveInfo) &&
        oSaveInfo.GetCollectionByIndex(0, oItem))
        oItem.GetDataBlobValue(AttributeBytesFeatureId(DataModelIds::FEAT_SAVE_PASSWORD), o);
    return o;
}

TEST_F(PasscodeStoreTest, AtPrintTimeOnlyTheJobTypesThatNeedAPasscodeGetIt)
{
    // Saved through a temporary object, so each row below, with an object of its own, has to get
    // the passcode from the registry.
    UserPreferenceVerticalFeature(5001).SavePasscode(Text(u"4711"), Rules());
    // Both passwords are written as one byte per character without a terminator, whereas the
    // backup attribute holds the passcode as a string.
    const ByteBuffer oAnsi{'4', '7', '1', '1'};
    // For 7890 and 7891 it is the secure print flag, not the job type, that decides whether
    // job-password is filled. The types 7895, 7898 and 7900 get the passcode in save-password
    // without that flag, provided the list has the saved-job collections. No row fills both.
    const struct
    {
        std::int32_t iJobType;
        bool fWithSaveDisposition;
        bool fSecurePrint;  ///< as the start of the document decides
        bool fResult;
        bool fJobPassword;
        bool fSavePassword;
    } aoCases[] = {
        {7891, true, true, true, true, false},      // secure print
        {7891, true, false, false, false, false},   // secure print that does not apply
        {7890, true, true, true, true, false},      // a secure-print-only printer
        {7890, true, false, false, false, false},   // normal print
        {7900, true, false, true, false, true},     // saved print
        {7895, true, false, true, false, true},     // save
        {7898, true, false, true, false, true},     // personal saved print
        {7900, false, false, false, false, false},  // saved print without the collections
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.iJobType);
        AttributeBytesIndexedList oList = JobList(oCase.iJobType, oCase.fWithSaveDisposition);
        UserPreferenceVerticalFeature oPreferences(5001);
        EXPECT_EQ(oPreferences.WriteJobPasscodeAttributes(oList, Rules(), oCase.fSecurePrint),
                  oCase.fResult);
        ByteBuffer oJobPassword;
        oList.GetDataBlobValue(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD),
                               oJobPassword);
        EXPECT_EQ(oJobPassword == oAnsi, oCase.fJobPassword);
        // The backup goes together with job-password: a saved job, whose passcode goes into
        // save-password, gets none.
        EXPECT_EQ(oList.GetStringValue(AttributeBytesFeatureId(
                      DataModelIds::FEAT_VDRV_JOB_PASSWORD_BACKUP)) == Text(u"4711"),
                  oCase.fJobPassword);
        EXPECT_EQ(SavePassword(oList) == oAnsi, oCase.fSavePassword);
        // Expected to be true even in the rows where no passcode was written, since JobList put a
        // job-password placeholder into each list.
        EXPECT_EQ(JobPasscodeAttributes::RemoveFrom(oList), true);
        EXPECT_EQ(
            oList.GetAttributeBytesPtr(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD)),
            nullptr);
        EXPECT_TRUE(SavePassword(oList).empty()) << "removed at every depth";
    }
}

TEST_F(PasscodeStoreTest, AnEmptyPasscodeIsNotSaved)
{
    UserPreferenceVerticalFeature oPreferences(5001);
    oPreferences.SavePasscode(Text(u"2468"), Rules());
    const std::uint64_t ullTime = oPreferences.GetPasscodeTime(Rules());
    // With a time of 0 the comparison below would prove nothing, because a save that never records
    // a time would pass it too.
    ASSERT_NE(ullTime, 0u);
    oPreferences.SavePasscode(CVString(), Rules());
    // New objects are used so that the answers come from the registry and not from what
    // oPreferences remembers. Both the time and the passcode must be those of the first save.
    EXPECT_EQ(UserPreferenceVerticalFeature(5001).GetPasscodeTime(Rules()), ullTime);
    EXPECT_EQ(UserPreferenceVerticalFeature(5001).GetSavedPasscode(Rules(), false), Text(u"2468"));
}

TEST_F(PasscodeStoreTest, AnotherProcessesSavedPasscodeIsSeenWithReload)
{
    UserPreferenceVerticalFeature oPreferences(5001);
    oPreferences.SavePasscode(Text(u"1357"), Rules());
    ASSERT_EQ(oPreferences.GetSavedPasscode(Rules(), false), Text(u"1357"));
    // Copied here so that the lambda can capture the rules by value and needs nothing from the
    // fixture.
    const PasscodeRules oRules = Rules();
    // The child process changes the registry but cannot touch the passcode that oPreferences holds
    // in this process.
    const pid_t pid = StartChild(
        [oRules]
        {
            UserPreferenceVerticalFeature(5001).SavePasscode(Text(u"8642"), oRules);
            return true;
        });
    // The child must have finished before the reads below, or they would race with its save. Exit
    // code 0 stands for the lambda's true.
    ASSERT_EQ(WaitChild(pid), 0);
    // Without reload the object answers from what it already holds. This has to be checked before
    // the call with reload, which fetches the new passcode.
    EXPECT_EQ(oPreferences.GetSavedPasscode(Rules(), false), Text(u"1357"));
    EXPECT_EQ(oPreferences.GetSavedPasscode(Rules(), true), Text(u"8642"));
}

}  // namespace
