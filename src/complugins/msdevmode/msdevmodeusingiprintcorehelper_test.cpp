// Tests of the core-helper strategy against the stand-in core driver's
// modules (both personalities), of the paper guard and of the DEVMODE test.
#include "complugins/msdevmode/msdevmodeusingiprintcorehelper.h"

#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace MsFeatureKey;
using coredriverstandin::AsDevmode;
using coredriverstandin::CoreDriver;
using coredriverstandin::SizeOf;

/// Holds a helper reference for the test.
struct HelperRef
{
    // Takes over the reference it is given without an AddRef; the destructor gives back that one
    // reference.
    explicit HelperRef(IPrintCoreHelper* po) : poHelper(po) {}
    ~HelperRef()
    {
        if (poHelper != nullptr)
            poHelper->Release();
    }
    // A copy would release the same reference a second time.
    HelperRef(const HelperRef&) = delete;
    HelperRef& operator=(const HelperRef&) = delete;
    IPrintCoreHelper* poHelper;
};

/// The ValueId a write of `dwValueId` reads back as: the first row of its
/// DEVMODE value.
DWORD Canonical(const MsDevmodeBase& r, DWORD dwKey, DWORD dwValueId)
{
    return r.GetValueEnumFromMsDmValue_Helper(dwKey,
                                              r.GetMsDmValueFromValueEnum_Helper(dwKey, dwValueId));
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, StandInModulesCarryTheirPersonalities)
{
    CoreDriver oUnidrv(u"unidrvui.dll");
    CoreDriver oPostScript(u"ps5ui.dll");
    // Loading is asserted, not just expected, because the rest of the test works on both modules.
    // The loader's error text tells why a module did not load.
    ASSERT_TRUE(oUnidrv.IsLoaded()) << platform::GetLastLoadErrorText();
    ASSERT_TRUE(oPostScript.IsLoaded()) << platform::GetLastLoadErrorText();
    EXPECT_EQ(oUnidrv.GetPersonality(), 1u);
    EXPECT_EQ(oPostScript.GetPersonality(), 2u);
    // The plug-in's block is found behind each layout's private area.
    for (CoreDriver* po : {&oUnidrv, &oPostScript})
    {
        std::vector<BYTE> vb = po->DefaultDevmode(0x80 | 0x800);
        const BYTE* pbBlock = PrivateDevmodeBlock::FindInDevmode(vb.data(), vb.size());
        ASSERT_NE(pbBlock, nullptr);
        // The block has to be the last kBlockSize bytes of the DEVMODE, so a match found earlier
        // in the private area fails here.
        EXPECT_EQ(pbBlock, vb.data() + vb.size() - PrivateDevmodeBlock::kBlockSize);
    }
}

// Every key with a keyword: written through the stand-in's helper and read
// at the byte positions, and the reverse, for every model of both
// personalities.
TEST(MsDevmodeUsingIPrintCoreHelperTest, EveryKeyAgreesWithTheBytePositions)
{
    for (const coredriverstandin::Model& oModel : coredriverstandin::Models())
    {
        SCOPED_TRACE(oModel.pszName);
        CoreDriver oDriver(oModel.pszModule);
        ASSERT_TRUE(oDriver.IsLoaded());
        // Declared after the driver, so the helper is released before the driver object is
        // destroyed.
        HelperRef oHelper(oDriver.CreateHelper(oModel.dwModel));
        std::vector<BYTE> vb = oDriver.DefaultDevmode(oModel.dwModel);
        // Both strategies work on the same buffer. What one writes through the helper, the other
        // must find at its byte positions, without any copying in between.
        MsDevmodeUsingIPrintCoreHelper oCore(nullptr, oHelper.poHelper, AsDevmode(vb),
                                             AsDevmode(vb), SizeOf(vb), oModel.oBits);
        MsDevmodeUsingReverseEngineering oBytes(nullptr, AsDevmode(vb), SizeOf(vb), oModel.oBits);
        // The modules are told apart by the first letter of their name: 160 for "ps5ui.dll", 64
        // for the other.
        EXPECT_EQ(oBytes.GetBound(), oModel.pszModule[0] == u'p' ? 160 : 64);
        // The stand-in offers everything its personality has: nothing pruned.
        EXPECT_EQ(oCore.GetSelectedFeatures().size(), oBytes.GetSelectedFeatures().size());
        int cChecked = 0;
        for (const MsFeatureDescriptor& oRow : oCore.GetSelectedFeatures())
        {
            if (oCore.GetCoreHelperKeyword(oRow.featureKey, false) == nullptr)
                continue;
            // Keys 31 to 35 outside the model's option indexes live in no
            // private word of this layout.
            if (oRow.featureKey == kUniHalftone && (oModel.dwModel & 0x800) != 0)
                continue;
            SCOPED_TRACE(oRow.debugName);
            for (const MsValueMapping& oValue : MsDevmodeBase::RowsOf(oRow.valueTable))
            {
                // A row without an option string has nothing the helper could be given, so it is
                // left out of the comparison.
                if (oValue.coreHelperOption == nullptr)
                    continue;
                SCOPED_TRACE(oValue.debugName);
                // Rows may share one DEVMODE value, and reading then gives the first of them. The
                // comparison uses that ValueId and not the one written.
                const DWORD dwExpected = Canonical(oCore, oRow.featureKey, oValue.valueId);
                oCore.SetMsFeatureValue(oRow.featureKey, oValue.valueId, true);
                EXPECT_EQ(oBytes.GetMsFeatureValue(oRow.featureKey, true), dwExpected);
                // Back to the default through the bytes, then the value again.
                oBytes.SetMsFeatureValue(oRow.featureKey, oRow.valueTable[0].valueId, true);
                oBytes.SetMsFeatureValue(oRow.featureKey, oValue.valueId, true);
                EXPECT_EQ(oCore.GetMsFeatureValue(oRow.featureKey, true), dwExpected);
                ++cChecked;
            }
        }
        // Keeps the test from passing when the skips above leave next to nothing to compare.
        EXPECT_GT(cChecked, 20);
    }
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, HelperAnswersForItsOwnDevmodeOnly)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    HelperRef oHelper(oDriver.CreateHelper(0x80 | 0x800));
    std::vector<BYTE> vb = oDriver.DefaultDevmode(0x80 | 0x800);
    const char* pszOption = nullptr;
    // These calls go straight to the helper, to establish the answers that the DEVMODE test below
    // depends on.
    EXPECT_EQ(oHelper.poHelper->GetOption(AsDevmode(vb), SizeOf(vb), "Duplex", &pszOption), S_OK);
    EXPECT_STREQ(pszOption, "NONE");
    // An unknown keyword with an acceptable DEVMODE gives E_FAIL, the one answer
    // TestIPrintCoreHelperWithDevmode turns into S_OK.
    EXPECT_EQ(oHelper.poHelper->GetOption(AsDevmode(vb), SizeOf(vb), "NoSuchFeature", &pszOption),
              E_FAIL);
    // 219 is one byte less than the public DEVMODE. The error differs from the one for an unknown
    // keyword, which is what lets the two cases be told apart.
    EXPECT_EQ(oHelper.poHelper->GetOption(AsDevmode(vb), 219, "Duplex", &pszOption), E_INVALIDARG);

    // The test of a stored DEVMODE.
    EXPECT_EQ(TestIPrintCoreHelperWithDevmode(oHelper.poHelper, AsDevmode(vb), SizeOf(vb)), S_OK);
    EXPECT_EQ(TestIPrintCoreHelperWithDevmode(nullptr, AsDevmode(vb), SizeOf(vb)), E_POINTER);
    EXPECT_EQ(TestIPrintCoreHelperWithDevmode(oHelper.poHelper, nullptr, 0), E_FAIL);
    // A DEVMODE that claims more than was received is refused before the
    // helper sees it, although the helper would take its bytes.
    EXPECT_EQ(TestIPrintCoreHelperWithDevmode(oHelper.poHelper, AsDevmode(vb), SizeOf(vb) - 1),
              E_FAIL);
    // 60 bytes end before dmSize at offset 68, so the refusal comes before either size field is
    // read.
    EXPECT_EQ(TestIPrintCoreHelperWithDevmode(oHelper.poHelper, AsDevmode(vb), 60), E_FAIL);
    std::vector<BYTE> vbShort(vb.begin(), vb.begin() + 220);
    // 200 + 19 = 219 claimed bytes, one below the minimum, although 220 bytes were received.
    AsDevmode(vbShort)->dmSize = 200;
    AsDevmode(vbShort)->dmDriverExtra = 19;
    EXPECT_EQ(TestIPrintCoreHelperWithDevmode(oHelper.poHelper, AsDevmode(vbShort), 220), E_FAIL);
    // With both fields 0 the DEVMODE claims nothing at all, and the 220 bytes received do not make
    // up for it.
    AsDevmode(vbShort)->dmSize = 0;
    AsDevmode(vbShort)->dmDriverExtra = 0;
    EXPECT_EQ(TestIPrintCoreHelperWithDevmode(oHelper.poHelper, AsDevmode(vbShort), 220), E_FAIL);
    // The other personality's DEVMODE is refused by this helper.
    CoreDriver oOther(u"ps5ui.dll");
    // The size passed is the whole buffer, so nothing is cut short; it is the helper's own answer
    // that has to lead to E_FAIL.
    std::vector<BYTE> vbOther = oOther.DefaultDevmode(0x200 | 0x800);
    EXPECT_EQ(
        TestIPrintCoreHelperWithDevmode(oHelper.poHelper, AsDevmode(vbOther), SizeOf(vbOther)),
        E_FAIL);
}

/// A helper whose answers the test sets; it counts its calls and may change
/// the paper of the DEVMODE it is given.
class ScriptedHelper final : public IPrintCoreHelper
{
public:
    HRESULT QueryInterface(const GUID&, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count is fixed at 1 because the tests keep this object on the stack; Release must not
    // delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetOption(const DEVMODEW* po, DWORD, const char*, const char** ppszOption) override
    {
        ++cGets;
        // GetOption receives a const DEVMODE, and the cast lets the script act as a helper that
        // changes the paper even while reading. The tests hand in DEVMODE objects that are not
        // const, so the write is allowed.
        ChangePaper(const_cast<DEVMODEW*>(po));
        *ppszOption = pszOption;
        return hrGet;
    }
    HRESULT SetOptions(DEVMODEW* po, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD,
                       DWORD* pcWritten, DWORD*) override
    {
        ++cSets;
        ChangePaper(po);
        *pcWritten = cWritten;
        return hrSet;
    }
    HRESULT EnumFeatures(const char* const**, DWORD*) override { return E_NOTIMPL; }

    HRESULT hrGet = S_OK;
    // Given for whatever keyword is asked. Being non-empty, it also makes features count as
    // available while an object under test is constructed.
    const char* pszOption = "1";
    HRESULT hrSet = S_OK;
    DWORD cWritten = 1;
    bool fChangesPaper = false;
    int cGets = 0;
    int cSets = 0;

private:
    void ChangePaper(DEVMODEW* po) const
    {
        // The DEVMODE is null when the object under test leaves the helper to its own settings.
        if (!fChangesPaper || po == nullptr)
            return;
        po->dmPaperSize = 1;
        po->dmPaperWidth = 2159;
        po->dmPaperLength = 2794;
        // From the fields of PublicOnly, 0x1000A, this leaves 0x2: the form name and width bits
        // are lost unless the guard restores them.
        po->dmFields = (po->dmFields & ~0x1000Eu) | DM_PAPERSIZE;
        // 14 bytes are the six letters and the terminator, at two bytes each.
        std::memcpy(po->dmFormName, u"Letter", 14);
    }
};

DEVMODEW PublicOnly()
{
    DEVMODEW o{};
    // With dmDriverExtra 0 the DEVMODE claims exactly its 220 bytes, which matches the size the
    // tests pass as received.
    o.dmSize = sizeof o;
    o.dmPaperSize = 9;
    o.dmPaperWidth = 2100;
    o.dmPaperLength = 2970;
    // DM_PAPERLENGTH stays off although dmPaperLength is set, so a restore has to reproduce the
    // bits as they were and not derive them from the values.
    o.dmFields = DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH;
    std::memcpy(o.dmFormName, u"A4", 6);
    return o;
}

// The third value is the base type. Being 2 and not 4, it keeps the table's own orientation
// keyword.
constexpr MsDriverBits kPostScript{0x200, 0x800, 2};

TEST(MsDevmodeUsingIPrintCoreHelperTest, RefusedWritesRaiseExceptTheTolerated)
{
    static const struct
    {
        const char* pszName;
        HRESULT hr;
        DWORD cWritten;
        DWORD dwKey;
        DWORD dwValueId;
        bool fThrows;
    } s_aCases[] = {
        {"written", S_OK, 1, kPageOrder, 5121, false},
        {"success without the pair", S_OK, 0, kPageOrder, 5121, true},
        {"E_UNEXPECTED with the pair", E_UNEXPECTED, 1, kPageOrder, 5121, false},
        {"E_UNEXPECTED without the pair", E_UNEXPECTED, 0, kPageOrder, 5121, true},
        {"E_FAIL", E_FAIL, 0, kPageOrder, 5121, true},
        {"E_FAIL on the TrueType download", E_FAIL, 0, kPsTrueTypeDownload, 5211, false},
        {"E_ACCESSDENIED on the TrueType download", E_ACCESSDENIED, 0, kPsTrueTypeDownload, 5211,
         false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        ScriptedHelper oHelper;
        // Set before construction, which already asks the helper. An empty option there would
        // prune the row of kPageOrder, and the write would then go to the public field without
        // calling SetOptions.
        oHelper.pszOption = "Automatic";
        DEVMODEW oDevmode = PublicOnly();
        MsDevmodeUsingIPrintCoreHelper o(nullptr, &oHelper, &oDevmode, &oDevmode, sizeof oDevmode,
                                         kPostScript);
        // The scripted write result matters from here on; each case then makes a single write.
        oHelper.hrSet = oCase.hr;
        oHelper.cWritten = oCase.cWritten;
        if (oCase.fThrows)
            EXPECT_THROW(o.SetMsFeatureValue(oCase.dwKey, oCase.dwValueId, true),
                         ExceptionIPrintCoreHelperWriteFailure);
        else
            EXPECT_NO_THROW(o.SetMsFeatureValue(oCase.dwKey, oCase.dwValueId, true));
        // Holds for the tolerated failures too: the write was really tried and its result let
        // pass, not skipped beforehand.
        EXPECT_EQ(oHelper.cSets, 1);
    }
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, PaperGuardUndoesTheHelpersPaperChange)
{
    ScriptedHelper oHelper;
    DEVMODEW oDevmode = PublicOnly();
    const DEVMODEW oBefore = oDevmode;
    MsDevmodeUsingIPrintCoreHelper o(nullptr, &oHelper, &oDevmode, &oDevmode, sizeof oDevmode,
                                     kPostScript);
    // Switched on after construction, so the reads and writes below are the calls that meet a
    // paper change.
    oHelper.fChangesPaper = true;
    oHelper.pszOption = "BackToFront";
    EXPECT_EQ(o.GetMsFeatureValue(kPageOrder, true), 5121u);
    o.SetMsFeatureValue(kPageOrder, 5120, true);
    // The failing write covers the path that leaves by an exception, where the paper has to be
    // restored as well.
    oHelper.hrSet = E_FAIL;
    EXPECT_THROW(o.SetMsFeatureValue(kPageOrder, 5120, true),
                 ExceptionIPrintCoreHelperWriteFailure);
    EXPECT_EQ(oDevmode.dmPaperSize, oBefore.dmPaperSize);
    EXPECT_EQ(oDevmode.dmPaperWidth, oBefore.dmPaperWidth);
    EXPECT_EQ(oDevmode.dmPaperLength, oBefore.dmPaperLength);
    EXPECT_EQ(oDevmode.dmFields & 0x1000Eu, oBefore.dmFields & 0x1000Eu);
    // Compares all 64 bytes, including those behind the terminator. They match because PublicOnly
    // zeroes the structure and the guard copies the whole array.
    EXPECT_EQ(std::memcmp(oDevmode.dmFormName, oBefore.dmFormName, sizeof oDevmode.dmFormName), 0);
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, FailingReadsGiveTheDefault)
{
    ScriptedHelper oHelper;
    DEVMODEW oDevmode = PublicOnly();
    // The helper gets a null DEVMODE here, while the public one still serves the keys without a
    // keyword, such as kCopies below.
    MsDevmodeUsingIPrintCoreHelper o(nullptr, &oHelper, nullptr, &oDevmode, sizeof oDevmode,
                                     kPostScript);
    oHelper.hrGet = E_FAIL;
    EXPECT_EQ(o.GetMsFeatureValue(kPsLanguageLevel, true), 5172u);
    oHelper.hrGet = S_OK;
    // S_OK with an empty string must give the default just as E_FAIL did. The result is asked as a
    // DEVMODE value this time, hence 0 and not a ValueId.
    oHelper.pszOption = "";
    EXPECT_EQ(o.GetMsFeatureValue(kPsOutputFormat, false), 0u);
    // Keys without a keyword use the public field.
    oDevmode.dmCopies = 3;
    EXPECT_EQ(o.GetMsFeatureValue(kCopies, false), 3u);
    // Unavailable features are pruned: the helper answered no option.
    MsDevmodeUsingIPrintCoreHelper oPruned(nullptr, &oHelper, nullptr, &oDevmode, sizeof oDevmode,
                                           kPostScript);
    EXPECT_EQ(oPruned.FindSelectedFeature(kPageOrder), nullptr);
    EXPECT_EQ(oPruned.FindSelectedFeature(kAdvancedPrinting), nullptr);
    EXPECT_NE(oPruned.FindSelectedFeature(kNup), nullptr);  // PostScript keeps N-up
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, NupWrittenAsItIsMakesNoCall)
{
    ScriptedHelper oHelper;
    oHelper.pszOption = "4";
    DEVMODEW oDevmode = PublicOnly();
    MsDevmodeUsingIPrintCoreHelper o(nullptr, &oHelper, &oDevmode, &oDevmode, sizeof oDevmode,
                                     kPostScript);
    // The helper's "4" reads back as 7242, so this write asks for what is already set and returns
    // before SetOptions.
    o.SetMsFeatureValue(kNup, 7242, true);
    EXPECT_EQ(oHelper.cSets, 0);
    o.SetMsFeatureValue(kBooklet, 5110, true);  // booklet is off already
    EXPECT_EQ(oHelper.cSets, 0);
    // 7243 differs from the value read, so this one goes through to the helper.
    o.SetMsFeatureValue(kNup, 7243, true);
    EXPECT_EQ(oHelper.cSets, 1);
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, DevmodeClaimingMoreIsNeverHandedToTheHelper)
{
    ScriptedHelper oHelper;
    DEVMODEW oDevmode = PublicOnly();
    // Claims 220 + 100 = 320 bytes while 220 are passed as received.
    oDevmode.dmDriverExtra = 100;
    MsDevmodeUsingIPrintCoreHelper o(nullptr, &oHelper, &oDevmode, &oDevmode, sizeof oDevmode,
                                     kPostScript);
    // Taken after construction so that the later comparison covers just the read and the write
    // below.
    const int cGets = oHelper.cGets;
    EXPECT_EQ(o.GetMsFeatureValue(kPsOutputFormat, true), 5160u);
    EXPECT_THROW(o.SetMsFeatureValue(kPsOutputFormat, 5161, true),
                 ExceptionIPrintCoreHelperWriteFailure);
    EXPECT_EQ(oHelper.cGets, cGets);
    EXPECT_EQ(oHelper.cSets, 0);
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, DevmodeIsAcceptedWhenOnlyTheBogusKeywordFails)
{
    static const struct
    {
        HRESULT hrAnswer;
        // S_OK for a made-up keyword is no proof that the DEVMODE was understood, and E_INVALIDARG
        // means it was turned down. Both must come out as E_FAIL.
        HRESULT hrExpected;
    } s_aCases[] = {{S_OK, E_FAIL}, {E_INVALIDARG, E_FAIL}, {E_FAIL, S_OK}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.hrAnswer);
        ScriptedHelper oHelper;
        oHelper.hrGet = oCase.hrAnswer;
        DEVMODEW oDevmode = PublicOnly();
        EXPECT_EQ(TestIPrintCoreHelperWithDevmode(&oHelper, &oDevmode, sizeof oDevmode),
                  oCase.hrExpected);
        // One call in each case shows that the DEVMODE passed the size checks and that the verdict
        // rests on the helper's answer.
        EXPECT_EQ(oHelper.cGets, 1);
    }
}

TEST(MsDevmodeUsingIPrintCoreHelperTest, XpsWithThePostScriptModuleAsksPageOrientation)
{
    ScriptedHelper oHelper;
    DEVMODEW oDevmode = PublicOnly();
    // Base type 4 is the value for which GetCoreHelperKeyword replaces the table's keyword.
    MsDevmodeUsingIPrintCoreHelper o(nullptr, &oHelper, nullptr, &oDevmode, sizeof oDevmode,
                                     MsDriverBits{0x400, 0x800, 4});
    EXPECT_STREQ(o.GetCoreHelperKeyword(kOrientation, false), "PageOrientation");
    MsDevmodeUsingIPrintCoreHelper oPs(nullptr, &oHelper, nullptr, &oDevmode, sizeof oDevmode,
                                       kPostScript);
    // The same key with base type 2 gives the table's keyword, so the replacement depends on the
    // base type and not on the key alone.
    EXPECT_STREQ(oPs.GetCoreHelperKeyword(kOrientation, false), "%Orientation");
}

}  // namespace
