/*
 * Runs the print-ticket provider through its calls and checks the HRESULTs, DEVMODE bytes and
 * ticket text that come back. The string helpers assemble tickets from feature and parameter
 * fragments, and most conversions start from a DEVMODE that DefaultDevmode makes for a
 * personality. Table-driven cases state, row by row, which fields change and which stay as the
 * base has them. The last part watches the helper publisher, a process-wide hook: its fixture
 * empties the shared record and installs a recording function before each test, and removes that
 * function afterwards.
 */
#include "driverpackage/qdschema/velkorptprovider.h"

#include "driverpackage/qdschema/ptprovider_testsupport.h"
#include "filterpipeline/filterutilities/printschema.h"
#include "platform/com/commemory.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace ptprovidertest;

// The namespace constants are UTF-16 while the tickets here are byte strings declared as UTF-8, so
// they are converted before being joined in.
std::string Uri(const char16_t* psz)
{
    return CVString(psz).ToUtf8();
}

/// A ticket with the usual declarations around `sBody`.
std::string Ticket(const std::string& sBody)
{
    // Feature and option names in the body are prefixed names held in attribute values, so the
    // prefixes psk and ns0001 mean something only through the declarations on this root. A
    // fragment that uses another prefix needs it declared here as well.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" xmlns:psf=\"" +
           Uri(PrintSchema::FrameworkNamespaceUri) + "\" xmlns:psk=\"" +
           Uri(PrintSchema::KeywordsNamespaceUri) +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns0001=\"" +
           Uri(PrintSchema::PrivateKeywordsNamespaceUri) + "\">" + sBody + "</psf:PrintTicket>";
}

// Both names go in as they are, without XML escaping, and carry their own prefix; the validation
// test leaves the prefix off an option on purpose.
std::string Feature(const std::string& sFeature, const std::string& sOption)
{
    return "<psf:Feature name=\"" + sFeature + "\"><psf:Option name=\"" + sOption +
           "\"/></psf:Feature>";
}

// The value is text and not a number, so that a ticket can state what no copy count can be, such
// as "many" or "-3", while still declaring it an xsd:integer.
std::string Copies(const std::string& sValue)
{
    return "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value "
           "xsi:type=\"xsd:integer\">" +
           sValue + "</psf:Value></psf:ParameterInit>";
}

// The buffer must hold at least kMinimumDmSize bytes, since the end iterator is computed without a
// look at the size. Callers compare sizes first.
std::vector<BYTE> PublicPart(const std::vector<BYTE>& vb)
{
    return {vb.begin(), vb.begin() + PrivateDevmodeBlock::kMinimumDmSize};
}

// Copies the plug-in's block out of the DEVMODE, or gives an empty vector when none is found. Two
// DEVMODEs without a block therefore compare equal, so a test that relies on the comparison must
// first know that there is a block.
std::vector<BYTE> PluginBlock(const std::vector<BYTE>& vb)
{
    const BYTE* pb = PrivateDevmodeBlock::FindInDevmode(vb.data(), vb.size());
    if (pb == nullptr)
        return {};
    return {pb, pb + PrivateDevmodeBlock::kBlockSize};
}

// The snapshot in the ticket has to restore the DEVMODE completely, private bytes included,
// whatever base it is laid over. S_OK marks that outcome; a ticket without a usable snapshot gives
// S_FALSE in the tests further down.
TEST(VelkorPtProvider, DevmodeToTicketAndBackIsByteEqualForEveryPersonality)
{
    for (const Personality& oPersonality : kaPersonalities)
    {
        for (const bool fWithEntry : {false, true})
        {
            SCOPED_TRACE(std::string(oPersonality.pszName) + (fWithEntry ? " with entry" : ""));
            std::vector<BYTE> vbDevmode = DefaultDevmode(oPersonality, fWithEntry);
            ASSERT_FALSE(vbDevmode.empty());
            // Settings other than the defaults, so that each feature is written.
            auto* po = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
            // Each value has its counterpart in the names searched for below: 9 is psk:ISOA4, 2 is
            // psk:Landscape, 3 is psk:TwoSidedShortEdge and colour 2 is psk:Color. For the 42
            // copies only the parameter's name is looked for in the text; the number itself is
            // covered by the byte comparison at the end.
            po->dmPaperSize = 9;
            po->dmOrientation = 2;
            po->dmCopies = 42;
            po->dmDuplex = 3;
            po->dmColor = 2;
            // Without this, a DEVMODE that has no block would let the later block comparison pass
            // on two empty vectors.
            ASSERT_NE(PluginBlock(vbDevmode), std::vector<BYTE>());

            ProviderHolder oProvider;
            const std::string sTicket = oProvider.ToTicket(vbDevmode);
            ASSERT_FALSE(sTicket.empty());
            for (const char* pszFeature :
                 {"psk:PageMediaSize", "psk:ISOA4", "psk:Landscape", "psk:JobCopiesAllDocuments",
                  "psk:TwoSidedShortEdge", "psk:Color", "psk:PageResolution"})
                EXPECT_NE(sTicket.find(pszFeature), std::string::npos) << pszFeature;

            // Another base: the snapshot, not the base, comes back.
            std::vector<BYTE> vbBase = DefaultDevmode(oPersonality);
            // Starts as a failure, so S_OK can only have come from the conversion.
            HRESULT hr = E_FAIL;
            const std::vector<BYTE> vbBack = oProvider.ToDevmode(sTicket, vbBase, &hr);
            EXPECT_EQ(hr, S_OK);
            // Has to stop the test on a mismatch, because PublicPart takes a fixed number of bytes
            // from the result.
            ASSERT_EQ(vbBack.size(), vbDevmode.size());
            // The two partial comparisons tell whether a difference lies in the public fields or
            // in the plug-in's block; the last one covers every byte.
            EXPECT_EQ(PublicPart(vbBack), PublicPart(vbDevmode));
            EXPECT_EQ(PluginBlock(vbBack), PluginBlock(vbDevmode));
            EXPECT_EQ(vbBack, vbDevmode);
        }
    }
}

// These tickets carry no snapshot, so each one is a change on top of the base: a setting it states
// validly replaces the base's field, everything else stays. The result is S_FALSE even when
// nothing could be applied, and only text that is not a print ticket fails.
TEST(VelkorPtProvider, DeltaTicketsOverABase)
{
    struct Case
    {
        const char* pszName;
        std::string sTicket;
        HRESULT hrExpected;
        // The four field values are compared only when the conversion succeeds, so the zeros in
        // the E_PRINTTICKET_FORMAT rows play no part.
        short iPaperSize;
        short iOrientation;
        short iCopies;
        short iDuplex;
    };
    const std::vector<BYTE> vbBase = DefaultDevmode(kaPersonalities[0]);
    ASSERT_FALSE(vbBase.empty());
    const DEVMODEW& oBase = *AsDevmode(vbBase);
    const short iP = oBase.dmPaperSize;
    const short iO = oBase.dmOrientation;
    const short iC = oBase.dmCopies;
    const short iD = oBase.dmDuplex;
    // If the base already had paper 5 (psk:NorthAmericaLegal) or orientation 2 (psk:Landscape),
    // the rows that set them would pass without any change being made.
    ASSERT_NE(iP, 5);
    ASSERT_NE(iO, 2);
    // 9999 and 10000 stand on either side of the copies limit. 65537 is 65536 + 1, so cut to 16
    // bits it would become 1, a count within the range; the range therefore has to be checked on
    // the full number, before it is narrowed to the short field.
    const Case aoCases[] = {
        {"page size", Ticket(Feature("psk:PageMediaSize", "psk:NorthAmericaLegal")), S_FALSE, 5, iO,
         iC, iD},
        {"orientation", Ticket(Feature("psk:PageOrientation", "psk:Landscape")), S_FALSE, iP, 2, iC,
         iD},
        {"copies", Ticket(Copies("7")), S_FALSE, iP, iO, 7, iD},
        {"largest copies", Ticket(Copies("9999")), S_FALSE, iP, iO, 9999, iD},
        {"duplex", Ticket(Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge")),
         S_FALSE, iP, iO, iC, 2},
        {"all four",
         Ticket(Feature("psk:PageMediaSize", "psk:NorthAmericaLegal") +
                Feature("psk:PageOrientation", "psk:Landscape") + Copies("2") +
                Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedShortEdge")),
         S_FALSE, 5, 2, 2, 3},
        {"unknown feature", Ticket(Feature("ns0001:StapleCorner", "ns0001:Top")), S_FALSE, iP, iO,
         iC, iD},
        {"unknown page size", Ticket(Feature("psk:PageMediaSize", "psk:ISOA0")), S_FALSE, iP, iO,
         iC, iD},
        {"unknown orientation", Ticket(Feature("psk:PageOrientation", "psk:ReversePortrait")),
         S_FALSE, iP, iO, iC, iD},
        // Out of range: never wrapped into the 16-bit field.
        {"copies 0", Ticket(Copies("0")), S_FALSE, iP, iO, iC, iD},
        {"copies 10000", Ticket(Copies("10000")), S_FALSE, iP, iO, iC, iD},
        {"copies 65537", Ticket(Copies("65537")), S_FALSE, iP, iO, iC, iD},
        {"copies negative", Ticket(Copies("-3")), S_FALSE, iP, iO, iC, iD},
        {"malformed", "<psf:PrintTicket", E_PRINTTICKET_FORMAT, 0, 0, 0, 0},
        {"no ticket root", "<?xml version=\"1.0\"?><a/>", E_PRINTTICKET_FORMAT, 0, 0, 0, 0},
    };
    ProviderHolder oProvider;
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        HRESULT hr = E_UNEXPECTED;
        const std::vector<BYTE> vb = oProvider.ToDevmode(o.sTicket, vbBase, &hr);
        EXPECT_EQ(hr, o.hrExpected);
        if (FAILED(o.hrExpected))
            continue;
        // The comparison of the private parts passes std::equal only the start of the base's
        // range, so equal sizes are what keeps it from reading past the end of vbBase.
        ASSERT_EQ(vb.size(), vbBase.size());
        const DEVMODEW& oOut = *AsDevmode(vb);
        EXPECT_EQ(oOut.dmPaperSize, o.iPaperSize);
        EXPECT_EQ(oOut.dmOrientation, o.iOrientation);
        EXPECT_EQ(oOut.dmCopies, o.iCopies);
        EXPECT_EQ(oOut.dmDuplex, o.iDuplex);
        // The private parts are the base's.
        EXPECT_TRUE(std::equal(vb.begin() + 220, vb.end(), vbBase.begin() + 220));
    }
}

// The percentage does not stand inside the option. psk:CustomSquare only refers to
// psk:PageScalingScale, and the number follows in a ParameterInit beside the feature. An empty
// sScale leaves that ParameterInit out, which gives a reference with nothing behind it:
// Scaling("psk:CustomSquare", "").
std::string Scaling(const std::string& sOption, const std::string& sScale)
{
    std::string s = "<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"" + sOption + "\">";
    if (sOption == "psk:CustomSquare")
        s += "<psf:ScoredProperty name=\"psk:Scale\"><psf:ParameterRef "
             "name=\"psk:PageScalingScale\"/></psf:ScoredProperty>";
    s += "</psf:Option></psf:Feature>";
    if (!sScale.empty())
        s += "<psf:ParameterInit name=\"psk:PageScalingScale\"><psf:Value "
             "xsi:type=\"xsd:integer\">" +
             sScale + "</psf:Value></psf:ParameterInit>";
    return s;
}

// Points into the vector's own storage: writes change the vector, and the pointer is no longer
// valid once the vector is resized or assigned.
DEVMODEW* Writable(std::vector<BYTE>& vb)
{
    return reinterpret_cast<DEVMODEW*>(vb.data());
}

// Checks the scale in both directions, DEVMODE to ticket and ticket to DEVMODE, because the two
// treat a value out of range differently: writing turns it into full size, reading leaves the
// base's scale.
TEST(VelkorPtProvider, TheScaleCrossesAsPageScaling)
{
    ProviderHolder oProvider;
    std::vector<BYTE> vbBase = DefaultDevmode(kaPersonalities[0]);
    ASSERT_FALSE(vbBase.empty());
    // 60 is neither the default of 100 nor a value that a ticket below states. In the reading
    // table a result of 60 therefore means that the base was kept, and 100 that the ticket set
    // full size.
    Writable(vbBase)->dmFields |= DM_SCALE;
    Writable(vbBase)->dmScale = 60;

    // The DEVMODE's scale as the ticket states it.
    static const struct
    {
        const char* pszName;
        // Decides whether DM_SCALE is set. The row without it still holds 250 in dmScale, a value
        // within the range, and expects psk:None: the flag decides whether the field counts, not
        // the number in it.
        bool fScale;
        short iScale;
        const char* pszOption;  ///< null: no scaling feature
        const char* pszScale;   ///< null: no scale parameter
    } s_aWritten[] = {
        {"no scale field", false, 250, "psk:None", nullptr},
        {"full size", true, 100, "psk:None", nullptr},
        {"half size", true, 50, "psk:CustomSquare", "50"},
        {"largest", true, 400, "psk:CustomSquare", "400"},
        // A scale the driver does not take is full size, its default.
        {"beyond the range", true, 401, "psk:None", nullptr},
        {"zero", true, 0, "psk:None", nullptr},
        {"least", true, -32768, "psk:None", nullptr},
    };
    for (const auto& o : s_aWritten)
    {
        SCOPED_TRACE(o.pszName);
        std::vector<BYTE> vb = vbBase;
        DEVMODEW& oDevmode = *Writable(vb);
        // The base has DM_SCALE set, so a row without the field must clear the bit and not merely
        // leave it alone.
        oDevmode.dmFields =
            o.fScale ? (oDevmode.dmFields | DM_SCALE) : (oDevmode.dmFields & ~DM_SCALE);
        oDevmode.dmScale = o.iScale;
        const std::string sTicket = oProvider.ToTicket(vb);
        ASSERT_FALSE(sTicket.empty());
        // The closing quote is part of the search text, since psk:PageScaling alone would also be
        // found inside psk:PageScalingScale.
        EXPECT_EQ(sTicket.find("name=\"psk:PageScaling\"") != std::string::npos,
                  o.pszOption != nullptr)
            << sTicket;
        if (o.pszOption != nullptr)
        {
            EXPECT_NE(sTicket.find(std::string("<psf:Option name=\"") + o.pszOption),
                      std::string::npos)
                << sTicket;
        }
        // The search text ends where the number begins, and the "<" added after the number pins
        // its end: "40" would not be taken for "400". Used without a number, it shows that
        // psk:None comes with no scale parameter at all.
        const std::string sInit = "psk:PageScalingScale\"><psf:Value xsi:type=\"xsd:integer\">";
        if (o.pszScale != nullptr)
            EXPECT_NE(sTicket.find(sInit + o.pszScale + "<"), std::string::npos) << sTicket;
        else
            EXPECT_EQ(sTicket.find(sInit), std::string::npos) << sTicket;
    }

    // A delta's scale in the base's DEVMODE: one the DEVMODE cannot hold
    // leaves the base's.
    static const struct
    {
        const char* pszName;
        const char* pszOption;
        const char* pszScale;
        // A stated scale that is unusable ("5" or "big") and an option other than the two known
        // ones keep the base's 60. psk:CustomSquare without its parameter is different: no bad
        // number is there to refuse, and the result is full size, 100.
        short iScale;
    } s_aRead[] = {
        {"none", "psk:None", "", 100},
        {"square", "psk:CustomSquare", "75", 75},
        {"square at the bound", "psk:CustomSquare", "10", 10},
        {"square without its parameter", "psk:CustomSquare", "", 100},
        {"square below the range", "psk:CustomSquare", "5", 60},
        {"square no number", "psk:CustomSquare", "big", 60},
        {"another option", "psk:Custom", "", 60},
        {"a private option", "ns0001:Poster", "", 60},
    };
    for (const auto& o : s_aRead)
    {
        SCOPED_TRACE(o.pszName);
        HRESULT hr = E_UNEXPECTED;
        const std::vector<BYTE> vb =
            oProvider.ToDevmode(Ticket(Scaling(o.pszOption, o.pszScale)), vbBase, &hr);
        // The valid rows expect S_FALSE too, since the ticket is a delta without a snapshot.
        EXPECT_EQ(hr, S_FALSE);
        ASSERT_EQ(vb.size(), vbBase.size());
        EXPECT_EQ(AsDevmode(vb)->dmScale, o.iScale);
        // The base states a scale, so the bit stays set in every row, also where psk:None brings
        // the scale to 100.
        EXPECT_NE(AsDevmode(vb)->dmFields & DM_SCALE, 0u);
    }

    // psk:None over a DEVMODE without a scale adds none.
    std::vector<BYTE> vbUnscaled = vbBase;
    // The counterpart of the "none" row above. There the base had DM_SCALE and received 100; here
    // the field is absent, which already means full size, so neither the bit nor dmScale may
    // change. Comparing all the bytes shows both.
    Writable(vbUnscaled)->dmFields &= ~DM_SCALE;
    Writable(vbUnscaled)->dmScale = 0;
    HRESULT hr = E_UNEXPECTED;
    const std::vector<BYTE> vb =
        oProvider.ToDevmode(Ticket(Scaling("psk:None", "")), vbUnscaled, &hr);
    ASSERT_EQ(vb.size(), vbUnscaled.size());
    EXPECT_EQ(vb, vbUnscaled);
}

// A DEVMODE whose block is damaged can still be written as a ticket, and the damage is found only
// on the way back. The snapshot is then dropped as a whole, the base supplies the private parts,
// and the public features of the ticket are applied over it.
TEST(VelkorPtProvider, SnapshotFailingTheAcceptanceTestLeavesTheBase)
{
    // Made with an entry, while the base has none, so a block taken from the refused snapshot
    // would differ from the base's. The last fault also needs the entry, as it falls 5 bytes into
    // it.
    std::vector<BYTE> vbDevmode = DefaultDevmode(kaPersonalities[0], true);
    ASSERT_FALSE(vbDevmode.empty());
    reinterpret_cast<DEVMODEW*>(vbDevmode.data())->dmCopies = 5;
    const std::vector<BYTE> vbBase = DefaultDevmode(kaPersonalities[0]);
    ProviderHolder oProvider;

    struct Fault
    {
        const char* pszName;
        // Counted from the start of the plug-in's block, not from the start of the DEVMODE.
        std::size_t iBlockOffset;
    };
    for (const Fault& o :
         {Fault{"signature", PrivateDevmodeBlock::kSignatureOffset},
          Fault{"version", PrivateDevmodeBlock::kVersionOffset},
          Fault{"payload size", PrivateDevmodeBlock::kPayloadSizeOffset},
          Fault{"payload under its CRC", PrivateDevmodeBlock::kFirstEntryOffset + 5}})
    {
        SCOPED_TRACE(o.pszName);
        std::vector<BYTE> vbBad = vbDevmode;
        BYTE* pbBlock = PrivateDevmodeBlock::FindInDevmode(vbBad.data(), vbBad.size());
        ASSERT_NE(pbBlock, nullptr);
        // Flipping a bit changes the byte whatever it held, where a fixed value could happen to be
        // the one already there. The checksum is not renewed, so a change in the payload no longer
        // agrees with it.
        pbBlock[o.iBlockOffset] ^= 0x01;
        // The ticket of the bad DEVMODE copies still states 5 copies.
        const std::string sTicket = oProvider.ToTicket(vbBad);
        ASSERT_FALSE(sTicket.empty());
        HRESULT hr = E_UNEXPECTED;
        const std::vector<BYTE> vb = oProvider.ToDevmode(sTicket, vbBase, &hr);
        EXPECT_EQ(hr, S_FALSE);
        ASSERT_EQ(vb.size(), vbBase.size());
        EXPECT_EQ(PluginBlock(vb), PluginBlock(vbBase));
        // The snapshot was refused, so the 5 arrives through psk:JobCopiesAllDocuments, which the
        // ticket states beside it.
        EXPECT_EQ(AsDevmode(vb)->dmCopies, 5);
    }
}

// psk:JobName is not among the settings that have a DEVMODE field, so it has to pass through the
// conversion as part of the incoming ticket. Its text mixes UTF-8 sequences of two, three and four
// bytes; the last needs a surrogate pair in UTF-16.
TEST(VelkorPtProvider, NonAsciiTextSurvivesTheRoundTrip)
{
    // The literal is split after \x9C because the next letter, b, is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    const std::string sJobName =
        "Rechnung \xC3\x9C"
        "bersicht \xE8\xAB\x8B\xE6\xB1\x82\xE6\x9B\xB8 \xF0\x9F\x96\xA8";
    const std::string sParameter =
        "<psf:ParameterInit name=\"psk:JobName\"><psf:Value xsi:type=\"xsd:string\">" + sJobName +
        "</psf:Value></psf:ParameterInit>";
    const std::vector<BYTE> vbDevmode = DefaultDevmode(kaPersonalities[1]);
    ProviderHolder oProvider;
    const std::string sTicket = oProvider.ToTicket(vbDevmode, Ticket(sParameter));
    ASSERT_NE(sTicket.find(sJobName), std::string::npos) << sTicket;
    HRESULT hr = E_UNEXPECTED;
    EXPECT_EQ(oProvider.ToDevmode(sTicket, vbDevmode, &hr), vbDevmode);
    EXPECT_EQ(hr, S_OK);
    // A second pass over its own ticket keeps the text and one snapshot.
    const std::string sAgain = oProvider.ToTicket(vbDevmode, sTicket);
    EXPECT_NE(sAgain.find(sJobName), std::string::npos);
    // The first and the last occurrence are at the same position only if there is no second one:
    // the new snapshot replaces the old one and is not added beside it.
    EXPECT_EQ(sAgain.find("PageDevmodeSnapshot"), sAgain.rfind("PageDevmodeSnapshot"));
}

// Both directions must refuse a DEVMODE whose sizes do not hold together, before anything is read
// by those sizes. The ticket used is a good one, so the refusal in ToDevmode is due to the base
// alone.
TEST(VelkorPtProvider, UnsafeDevmodesAreRefused)
{
    std::vector<BYTE> vbDevmode = DefaultDevmode(kaPersonalities[0]);
    ProviderHolder oProvider;
    const std::string sTicket = oProvider.ToTicket(vbDevmode);
    ASSERT_FALSE(sTicket.empty());
    struct Case
    {
        const char* pszName;
        std::size_t cbReceived;
        WORD wDmSize;
    };
    // The first row is one byte short of what the DEVMODE's own size fields add up to, the second
    // claims a public part below the minimum, and the third ends inside the device name, before
    // the size fields.
    for (const Case& o :
         {Case{"fewer bytes than it claims", vbDevmode.size() - 1, 220},
          Case{"public part too small", vbDevmode.size(), 150}, Case{"no public fields", 40, 220}})
    {
        SCOPED_TRACE(o.pszName);
        std::vector<BYTE> vb = vbDevmode;
        // Must come before the resize: dmSize lies at byte 68, which a buffer cut to 40 bytes no
        // longer has.
        reinterpret_cast<DEVMODEW*>(vb.data())->dmSize = o.wDmSize;
        vb.resize(o.cbReceived);
        HRESULT hr = S_OK;
        EXPECT_EQ(oProvider.ToTicket(vb, {}, &hr), std::string());
        EXPECT_EQ(hr, E_INVALIDARG);
        EXPECT_EQ(oProvider.ToDevmode(sTicket, vb, &hr), std::vector<BYTE>());
        EXPECT_EQ(hr, E_INVALIDARG);
    }
}

TEST(VelkorPtProvider, BindsAndAnswersItsNamespaces)
{
    ProviderHolder oProvider;
    int cNamespaces = -1;
    // An address that is not null, so the check after the failed bind shows that the call itself
    // cleared the pointer.
    BSTR* pbstr = reinterpret_cast<BSTR*>(0x1);
    EXPECT_EQ(oProvider->BindPrinter(nullptr, 1, nullptr, &cNamespaces, &pbstr), E_INVALIDARG);
    EXPECT_EQ(pbstr, nullptr);
    const HANDLE hPrinter = reinterpret_cast<HANDLE>(0x1234);
    // A version other than 1 is refused, and the refused bind leaves no printer behind, as the
    // null from GetBoundPrinter shows.
    EXPECT_EQ(oProvider->BindPrinter(hPrinter, 2, nullptr, &cNamespaces, &pbstr), E_NOTIMPL);
    EXPECT_EQ(oProvider->GetBoundPrinter(), nullptr);
    ASSERT_EQ(oProvider->BindPrinter(hPrinter, 1, nullptr, &cNamespaces, &pbstr), S_OK);
    EXPECT_EQ(oProvider->GetBoundPrinter(), hPrinter);
    ASSERT_EQ(cNamespaces, 3);
    // The caller owns the array and each string in it, and they come from different allocators:
    // each BSTR goes back through SysFreeString, then the array through CoTaskMemFree. The texts
    // are copied first because the comparison comes after the release.
    std::vector<std::u16string> vs;
    for (int i = 0; i < cNamespaces; ++i)
    {
        vs.emplace_back(pbstr[i]);
        platform::SysFreeString(pbstr[i]);
    }
    platform::CoTaskMemFree(pbstr);
    EXPECT_EQ(vs, (std::vector<std::u16string>{PrintSchema::FrameworkNamespaceUri,
                                               PrintSchema::KeywordsNamespaceUri,
                                               PrintSchema::PrivateKeywordsNamespaceUri}));

    int* piVersions = nullptr;
    int cVersions = 0;
    // The one version offered is the one that BindPrinter accepts above.
    ASSERT_EQ(oProvider->GetSupportedVersions(hPrinter, &piVersions, &cVersions), S_OK);
    ASSERT_EQ(cVersions, 1);
    EXPECT_EQ(piVersions[0], 1);
    platform::CoTaskMemFree(piVersions);

    BSTR bstr = nullptr;
    ASSERT_EQ(oProvider->QueryDeviceDefaultNamespace(&bstr), S_OK);
    EXPECT_EQ(std::u16string(bstr), std::u16string(PrintSchema::PrivateKeywordsNamespaceUri));
    platform::SysFreeString(bstr);

    void* pv = nullptr;
    EXPECT_EQ(oProvider->QueryInterface(IID_IPrintOemPrintTicketProvider, &pv), S_OK);
    // A successful QueryInterface adds a reference, which is given back here so that the provider
    // can still be destroyed with its holder.
    static_cast<IUnknown*>(pv)->Release();
    // pv still holds the earlier pointer, so the null afterwards shows that a refused interface
    // clears the output.
    EXPECT_EQ(oProvider->QueryInterface(IID_IPrintOemUI, &pv), E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
}

}  // namespace

namespace
{

// Validation removes the settings that the DEVMODE cannot hold and reports S_PT_CONFLICT_RESOLVED.
// A private feature that the provider does not know, such as ns0001:StapleCorner, is no conflict
// and stays. An unusable snapshot goes as well, while the public features written beside it
// remain.
TEST(VelkorPtProvider, ValidationResolvesWhatTheDevmodeCannotHold)
{
    ProviderHolder oProvider;
    std::vector<BYTE> vbBadBlock = DefaultDevmode(kaPersonalities[0]);
    PrivateDevmodeBlock::FindInDevmode(vbBadBlock.data(), vbBadBlock.size())[8] = 2;  // version
    const std::string sBadSnapshot = oProvider.ToTicket(vbBadBlock);
    const std::string sGoodSnapshot = oProvider.ToTicket(DefaultDevmode(kaPersonalities[0]));
    ASSERT_FALSE(sBadSnapshot.empty());
    struct Case
    {
        const char* pszName;
        std::string sTicket;
        HRESULT hrExpected;
        // These and the texts of vsGone are plain substrings. "PageScaling" in vsGone therefore
        // covers the feature and the psk:PageScalingScale parameter alike: neither may be left
        // behind without the other.
        std::vector<std::string> vsKept;
        std::vector<std::string> vsGone;
    };
    const Case aoCases[] = {
        {"consistent",
         Ticket(Feature("psk:PageOrientation", "psk:Landscape") + Copies("3") +
                Feature("ns0001:StapleCorner", "ns0001:Top")),
         S_PT_NO_CONFLICT,
         {"psk:Landscape", "JobCopiesAllDocuments", "StapleCorner"},
         {}},
        {"its own ticket", sGoodSnapshot, S_PT_NO_CONFLICT, {"PageDevmodeSnapshot"}, {}},
        {"copies out of range",
         Ticket(Feature("psk:PageOrientation", "psk:Landscape") + Copies("10000")),
         S_PT_CONFLICT_RESOLVED,
         {"psk:Landscape"},
         {"JobCopiesAllDocuments"}},
        {"copies no number",
         Ticket(Copies("many")),
         S_PT_CONFLICT_RESOLVED,
         {},
         {"JobCopiesAllDocuments"}},
        {"unknown orientation",
         Ticket(Feature("psk:PageOrientation", "psk:ReversePortrait")),
         S_PT_CONFLICT_RESOLVED,
         {},
         {"PageOrientation"}},
        {"option without prefix",
         Ticket(Feature("psk:JobDuplexAllDocumentsContiguously", "Two")),
         S_PT_CONFLICT_RESOLVED,
         {},
         {"JobDuplexAllDocumentsContiguously"}},
        {"scale below the range",
         Ticket(Feature("psk:PageOrientation", "psk:Landscape") + Scaling("psk:CustomSquare", "5")),
         S_PT_CONFLICT_RESOLVED,
         {"psk:Landscape"},
         {"PageScaling"}},
        {"scale in range",
         Ticket(Scaling("psk:CustomSquare", "120")),
         S_PT_NO_CONFLICT,
         {"psk:CustomSquare", "PageScalingScale"},
         {}},
        {"snapshot failing the test",
         sBadSnapshot,
         S_PT_CONFLICT_RESOLVED,
         {"psk:PageMediaSize"},
         {"PageDevmodeSnapshot"}},
        {"malformed", "<psf:PrintTicket xmlns:psf=", E_PRINTTICKET_FORMAT, {}, {}},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        BYTE* pb = nullptr;
        DWORD cb = 0;
        EXPECT_EQ(oProvider->ValidatePrintTicket(reinterpret_cast<const BYTE*>(o.sTicket.data()),
                                                 static_cast<DWORD>(o.sTicket.size()), &pb, &cb),
                  o.hrExpected);
        // Both S_PT_ results are success codes, so only the malformed row leaves the loop here,
        // with no output to look at.
        if (FAILED(o.hrExpected))
        {
            EXPECT_EQ(pb, nullptr);
            continue;
        }
        const std::string sOut = TakeText(pb, cb);
        for (const std::string& s : o.vsKept)
            EXPECT_NE(sOut.find(s), std::string::npos) << s;
        for (const std::string& s : o.vsGone)
            EXPECT_EQ(sOut.find(s), std::string::npos) << s;
        // The answer is consistent: validated once more, nothing is left.
        BYTE* pbAgain = nullptr;
        DWORD cbAgain = 0;
        EXPECT_EQ(
            oProvider->ValidatePrintTicket(reinterpret_cast<const BYTE*>(sOut.data()),
                                           static_cast<DWORD>(sOut.size()), &pbAgain, &cbAgain),
            S_PT_NO_CONFLICT);
        platform::CoTaskMemFree(pbAgain);
    }
}

// The comparison is byte for byte, so the ticket may not even be written out anew with other
// spacing or declarations.
TEST(VelkorPtProvider, IntentOptionsComeBackUnchanged)
{
    ProviderHolder oProvider;
    const std::string sTicket = Ticket(Feature("psk:PageOrientation", "psk:Landscape"));
    BYTE* pb = nullptr;
    DWORD cb = 0;
    ASSERT_EQ(oProvider->ExpandIntentOptions(reinterpret_cast<const BYTE*>(sTicket.data()),
                                             static_cast<DWORD>(sTicket.size()), &pb, &cb),
              S_OK);
    EXPECT_EQ(TakeText(pb, cb), sTicket);
}

// Without a bound printer there is nothing to ask for paper sizes, yet the input is still parsed:
// text that is not Print Schema fails instead of being passed through.
TEST(VelkorPtProvider, CapabilitiesWithoutAPrinterComeBackAsTheyCame)
{
    ProviderHolder oProvider;
    const std::string sCapabilities =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintCapabilities version=\"1\""
        " xmlns:psf=\"" +
        Uri(PrintSchema::FrameworkNamespaceUri) + "\" xmlns:psk=\"" +
        Uri(PrintSchema::KeywordsNamespaceUri) + "\">" +
        "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>"
        "</psf:PrintCapabilities>";
    static const struct
    {
        const char* pszName;
        const char* pszCapabilities;  ///< null: the capabilities above
        HRESULT hr;
    } s_aCases[] = {
        {"capabilities", nullptr, S_OK},
        {"malformed", "<psf:PrintCapabilities", E_PRINTTICKET_FORMAT},
        {"no Print Schema root", "<?xml version=\"1.0\"?><a/>", E_PRINTTICKET_FORMAT},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszName);
        const std::string s = o.pszCapabilities != nullptr ? o.pszCapabilities : sCapabilities;
        BYTE* pb = nullptr;
        DWORD cb = 0;
        EXPECT_EQ(oProvider->CompletePrintCapabilities(nullptr, 0,
                                                       reinterpret_cast<const BYTE*>(s.data()),
                                                       static_cast<DWORD>(s.size()), &pb, &cb),
                  o.hr);
        if (FAILED(o.hr))
        {
            EXPECT_EQ(pb, nullptr);
            continue;
        }
        // No printer is bound: nothing is added.
        const std::string sOut = TakeText(pb, cb);
        EXPECT_NE(sOut.find("psk:ISOA4"), std::string::npos);
        EXPECT_EQ(sOut.find("Letter"), std::string::npos);
    }
    BYTE* pb = nullptr;
    DWORD cb = 0;
    // The capabilities are required and give E_POINTER when null. The ticket is optional, as every
    // call above leaves it null.
    EXPECT_EQ(oProvider->CompletePrintCapabilities(nullptr, 0, nullptr, 0, &pb, &cb), E_POINTER);
}

// Binding a real printer lets the provider add what that printer supports. Run on an empty
// document and on one that already lists A4, the result must be the same single set of features.
TEST(VelkorPtProvider, CapabilitiesGainThePrintersPageSizesOnce)
{
    // A fatal failure inside a helper function ends only that helper; the macro ends the test too,
    // so nothing goes on without the seeded printer.
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Papers"]
"Driver"="qdrender.dll"
"Configuration File"="qdpaperdriver.dll"
[port "Local Port" "FILE:"]
[printer "Papers"]
"Driver"="Papers"
"Port"="FILE:"
)"));
    HANDLE hPrinter = nullptr;
    // The platform's call returns an error number, so 0 is success.
    ASSERT_EQ(platform::OpenPrinter(u"Papers", &hPrinter, nullptr), 0u);
    ProviderHolder oProvider;
    int cNamespaces = 0;
    BSTR* pbstrNamespaces = nullptr;
    ASSERT_EQ(oProvider->BindPrinter(hPrinter, 1, nullptr, &cNamespaces, &pbstrNamespaces), S_OK);
    for (int i = 0; i < cNamespaces; ++i)
        platform::SysFreeString(pbstrNamespaces[i]);
    platform::CoTaskMemFree(pbstrNamespaces);

    const std::string sRoot =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintCapabilities "
        "version=\"1\" xmlns:psf=\"" +
        Uri(PrintSchema::FrameworkNamespaceUri) + "\" xmlns:psk=\"" +
        Uri(PrintSchema::KeywordsNamespaceUri) + "\">";
    static const struct
    {
        const char* pszName;
        const char* pszBody;
    } s_aCases[] = {
        {"no page sizes yet", ""},
        {"A4 there already",
         "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option "
         "name=\"psk:ISOA4\"/></psf:Feature>"},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszName);
        const std::string s = sRoot + o.pszBody + "</psf:PrintCapabilities>";
        BYTE* pb = nullptr;
        DWORD cb = 0;
        ASSERT_EQ(oProvider->CompletePrintCapabilities(nullptr, 0,
                                                       reinterpret_cast<const BYTE*>(s.data()),
                                                       static_cast<DWORD>(s.size()), &pb, &cb),
                  S_OK);
        const std::string sOut = TakeText(pb, cb);
        auto count = [&sOut](const std::string& sText)
        {
            int n = 0;
            // Moves on by one character after each hit, so every occurrence is counted. The search
            // texts below include the closing quote or bracket wherever a longer name could begin
            // the same way.
            for (std::size_t i = sOut.find(sText); i != std::string::npos;
                 i = sOut.find(sText, i + 1))
                ++n;
            return n;
        };
        // In the second row the feature exists before the call, so the missing sizes must be added
        // to it; a second psk:PageMediaSize or a second psk:ISOA4 would bring the count to 2.
        EXPECT_EQ(count("name=\"psk:PageMediaSize\""), 1) << sOut;
        EXPECT_EQ(count("name=\"psk:ISOA4\""), 1) << sOut;
        EXPECT_EQ(count("name=\"psk:NorthAmericaLetter\""), 1) << sOut;
        // In the row that starts with A4, this shows that an option already there keeps its place
        // and the added ones follow it.
        EXPECT_LT(sOut.find("psk:ISOA4"), sOut.find("psk:NorthAmericaLetter"));
        // The core driver's scale, once: none or a square per cent of 10 to
        // 400.
        EXPECT_EQ(count("name=\"psk:PageScaling\""), 1) << sOut;
        EXPECT_EQ(count("<psf:Option name=\"psk:None\"/>"), 1) << sOut;
        EXPECT_EQ(count("<psf:Option name=\"psk:CustomSquare\"><psf:ScoredProperty "
                        "name=\"psk:Scale\"><psf:ParameterRef name=\"psk:PageScalingScale\"/>"),
                  1)
            << sOut;
        EXPECT_EQ(count("<psf:ParameterDef name=\"psk:PageScalingScale\">"), 1) << sOut;
        // The check below finds the first closing tag after psf:MinValue and asks that ">10"
        // stands directly before it. ">10" is three characters long, hence the 3. With a minimum
        // of 100 the search for ">10</psf:Value>" would stop at a later place or find nothing, and
        // the positions would differ.
        const std::size_t uMin = sOut.find("name=\"psf:MinValue\"");
        ASSERT_NE(uMin, std::string::npos) << sOut;
        EXPECT_EQ(sOut.find(">10</psf:Value>", uMin), sOut.find("</psf:Value>", uMin) - 3) << sOut;
    }
    platform::ClosePrinter(hPrinter);
}

}  // namespace

namespace
{

/// What the installed publisher was handed, in order.
struct Publication
{
    HANDLE hPrinter;
    // Only the address is kept, for comparison, without a reference. Null records that the
    // printer's helper was withdrawn.
    IUnknown* poHelper;
    bool operator==(const Publication&) const = default;
};
// Global because the publisher is a plain function pointer, which can carry no state of its own.
std::vector<Publication> g_voPublications;

// Takes no reference on the helper, so the counts that the tests read are those of the test and
// the provider alone.
void RecordPublication(HANDLE hPrinter, IUnknown* poHelper)
{
    g_voPublications.push_back({hPrinter, poHelper});
}

/// A helper object that only counts its references.
class CountedUnknown final : public IUnknown
{
public:
    HRESULT QueryInterface(const GUID&, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++uRefs; }
    // Never deletes, since the tests keep these objects on the stack. A surplus or missing release
    // shows in uRefs.
    ULONG Release() override { return --uRefs; }
    // The first reference is the test's own, so 1 means that the provider holds none.
    ULONG uRefs = 1;
};

// The publisher belongs to the whole process and the first one installed stays, so each test has
// to hand the place back. Without the null in TearDown, a later installation would have no effect.
class PublisherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_voPublications.clear();
        SetVelkorPtHelperPublisher(&RecordPublication);
    }
    void TearDown() override { SetVelkorPtHelperPublisher(nullptr); }

    // Frees the namespaces that a bind returns, as the tests here need only the binding. The
    // assertion inside ends this helper and not the calling test.
    static void Bind(const ProviderHolder& roProvider, HANDLE hPrinter)
    {
        int cNamespaces = 0;
        BSTR* pbstr = nullptr;
        ASSERT_EQ(roProvider->BindPrinter(hPrinter, 1, nullptr, &cNamespaces, &pbstr), S_OK);
        for (int i = 0; i < cNamespaces; ++i)
            platform::SysFreeString(pbstr[i]);
        platform::CoTaskMemFree(pbstr);
    }
};

// Follows one provider through all the ways it lets a helper go: another helper, another printer
// and its own destruction. Each time the printer must be told null before anything new is
// announced.
TEST_F(PublisherTest, ABoundProviderPublishesItsHelperWhileItHoldsIt)
{
    const HANDLE hFirst = reinterpret_cast<HANDLE>(0x1234);
    const HANDLE hSecond = reinterpret_cast<HANDLE>(0x5678);
    CountedUnknown oHelper;
    CountedUnknown oOther;
    {
        // The inner scope destroys the provider before the record is compared, so the last
        // withdrawal is already in it.
        ProviderHolder oProvider;
        // Not bound yet: the helper is kept but not handed on.
        ASSERT_EQ(oProvider->PublishPrintTicketHelperInterface(&oHelper), S_OK);
        EXPECT_TRUE(g_voPublications.empty());
        Bind(oProvider, hFirst);
        // The same helper as before the bind, given once more: this is the call that publishes it,
        // since the bind itself announced nothing.
        ASSERT_EQ(oProvider->PublishPrintTicketHelperInterface(&oHelper), S_OK);
        // Another helper replaces the first; a bind to another printer
        // withdraws what the first printer had.
        ASSERT_EQ(oProvider->PublishPrintTicketHelperInterface(&oOther), S_OK);
        Bind(oProvider, hSecond);
        ASSERT_EQ(oProvider->PublishPrintTicketHelperInterface(&oHelper), S_OK);
        // oOther was replaced and is back to the test's own reference. oHelper was handed in three
        // times, yet the provider holds it just once, which makes 2.
        EXPECT_EQ(oOther.uRefs, 1u);
        EXPECT_EQ(oHelper.uRefs, 2u);
    }
    // Read in pairs: the first helper for the first printer ends when oOther replaces it, oOther
    // ends with the bind to the second printer, and the second printer's helper ends with the
    // provider.
    EXPECT_EQ(g_voPublications, (std::vector<Publication>{{hFirst, &oHelper},
                                                          {hFirst, nullptr},
                                                          {hFirst, &oOther},
                                                          {hFirst, nullptr},
                                                          {hSecond, &oHelper},
                                                          {hSecond, nullptr}}));
    EXPECT_EQ(oHelper.uRefs, 1u);
}

TEST_F(PublisherTest, TheFirstPublisherInstalledStays)
{
    // The fixture has already installed RecordPublication, so this function must never run; if it
    // did, the test would fail from inside it.
    SetVelkorPtHelperPublisher([](HANDLE, IUnknown*) { FAIL() << "a later publisher was used"; });
    CountedUnknown oHelper;
    {
        ProviderHolder oProvider;
        Bind(oProvider, reinterpret_cast<HANDLE>(0x1234));
        ASSERT_EQ(oProvider->PublishPrintTicketHelperInterface(&oHelper), S_OK);
    }
    // One entry for the helper being published and one for its withdrawal when the provider is
    // destroyed, both received by the fixture's publisher.
    EXPECT_EQ(g_voPublications.size(), 2u);
}

}  // namespace
