// The finisher database: the document compiled into the core library read
// whole, the flags its units get, the product's own "FDB" file in its place,
// and the documents it refuses.
#include "deviceinterface/finisherdatabase.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "deviceinterface/finishercapabilities.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

// Gives the key under which getFinisher() looks a unit up. The name is resolved as a value of the
// output delivery unit feature, so the tests ask with the same spelling that the document uses.
tagValueEnum Unit(const char16_t* psz)
{
    return ValueId(FeatureId(FEAT_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL), CVString(psz))
        .GetValueEnum();
}

tagValueEnum Punch(const char16_t* psz)
{
    return ValueId(FeatureId(FEAT_INSTALLABLE_HOLE_PUNCH_UNIT_ACTUAL), CVString(psz))
        .GetValueEnum();
}

// Widens the text one char to one UTF-16 unit, which is right for the plain ASCII numbers used
// here, such as "20" or "2000".
tagValueEnum Finishing(const char* psz)
{
    const std::string s(psz);
    return ValueId(FeatureId(FEAT_FINISHINGS), CVString(std::u16string(s.begin(), s.end()).c_str()))
        .GetValueEnum();
}

// Copies exactly the characters of the string, without a terminating zero, so the parser sees the
// document and nothing after it.
ByteBuffer Bytes(const std::string& s)
{
    ByteBuffer o;
    o.assign(s.begin(), s.end());
    return o;
}

class FinisherDatabaseTest : public testing::Test
{
protected:
    /// The compiled-in document, read as the library holds it.
    bool BuildCompiledIn()
    {
        // Goes straight to the parser instead of through initialize(), so these tests need no
        // product data.
        return m_oDatabase.ParseandBuildFinisherDBEntries(Bytes(kFinisherCapabilities));
    }

    // The fixture is built anew for each test, so the maps start empty and the counts below belong
    // to one test alone.
    FinisherDatabase m_oDatabase;
};

TEST_F(FinisherDatabaseTest, TheCompiledInDocumentIsTheSourceFileAndEveryRecordResolves)
{
    // Binary mode keeps the line ends as they are in the file, which a comparison byte by byte
    // depends on. A file that cannot be opened gives an empty string and fails that comparison.
    std::ifstream oIn(QD_FINISHER_CAPABILITIES_FILE, std::ios::binary);
    const std::string sFile((std::istreambuf_iterator<char>(oIn)), {});
    EXPECT_EQ(sFile, std::string(kFinisherCapabilities));
    ASSERT_TRUE(BuildCompiledIn());
    EXPECT_EQ(m_oDatabase.getNumberOfFinishers(), 92u);
    // One punch record stands twice: the first answers.
    EXPECT_EQ(m_oDatabase.getNumberOfPunchers(), 13u);
}

TEST_F(FinisherDatabaseTest, TheUnitsFlagsFollowTheirFinishings)
{
    // An ASSERT, because the lookups below have nothing to find once the build has failed.
    ASSERT_TRUE(BuildCompiledIn());
    struct Case
    {
        const char16_t* pszUnit;
        // The rows below are filled in by position, so this order must match them. A flag inserted
        // in the middle shifts the meaning of every later column.
        bool bStaple, b1, b2, b4, bCentre, bPunch, bCoil, bFold, bZFold, bBooklet, bMaker, bBind,
            bCustom;
    };
    // The rows separate flags that could be taken for one another. "d3-class-finisher" has the
    // coil punch without the plain punch flag, "standard-finisher" has the Z-fold without the fold
    // flag, and "qfa-compliant" has custom finishing and nothing else.
    const Case aoCases[] = {
        {u"bfm", true, true, true, false, false, false, false, false, false, false, true, false,
         true},
        {u"d-class-finisher", true, true, true, false, true, false, false, false, false, false,
         false, false, false},
        {u"standard-finisher", true, true, true, false, false, false, false, false, true, false,
         false, false, false},
        {u"d-fold", true, true, true, false, false, false, false, true, true, false, false, false,
         false},
        {u"d3-class-finisher", true, true, true, true, true, false, true, true, true, true, false,
         false, false},
        {u"standard-finisher-sb", true, true, true, false, false, false, false, false, false, false,
         false, true, false},
        {u"c-type-finisher", true, true, true, false, false, false, false, false, false, false,
         false, false, false},
        {u"offset-catch-tray", false, false, false, false, false, false, false, false, false, false,
         false, false, false},
        {u"qfa-compliant", false, false, false, false, false, false, false, false, false, false,
         false, false, true},
    };
    for (const Case& o : aoCases)
    {
        const FinisherDBEntry* po = m_oDatabase.getFinisher(Unit(o.pszUnit));
        ASSERT_NE(po, nullptr);
        // Adds the unit's name to any failure reported below, since all the rows share the same
        // expectations. The names are ASCII, so narrowing them loses nothing.
        SCOPED_TRACE(
            std::string(o.pszUnit, o.pszUnit + std::char_traits<char16_t>::length(o.pszUnit)));
        EXPECT_EQ(po->doesSupportStaple(), o.bStaple);
        EXPECT_EQ(po->doesSupport1Staple(), o.b1);
        EXPECT_EQ(po->doesSupport2Staple(), o.b2);
        EXPECT_EQ(po->doesSupport4Staple(), o.b4);
        EXPECT_EQ(po->doesSupportCenterStaple(), o.bCentre);
        EXPECT_EQ(po->doesSupportPunch(), o.bPunch);
        EXPECT_EQ(po->doesSupportCoilPunch(), o.bCoil);
        EXPECT_EQ(po->doesSupportFold(), o.bFold);
        EXPECT_EQ(po->doesSupportZFold(), o.bZFold);
        EXPECT_EQ(po->doesSupportBooklet(), o.bBooklet);
        EXPECT_EQ(po->doesSupportBookletMaker(), o.bMaker);
        EXPECT_EQ(po->doesSupportBind(), o.bBind);
        EXPECT_EQ(po->doesSupportCustomFinishing(), o.bCustom);
    }
    // "d-fold" holds a half-sheet Z-fold twice.
    EXPECT_EQ(m_oDatabase.getFinisher(Unit(u"d-fold"))->getValues().size(), 11u);
}

TEST_F(FinisherDatabaseTest, StaplingValuesComeInListOrderAfterWhatTheCallerHeld)
{
    ASSERT_TRUE(BuildCompiledIn());
    // The vector starts with a value that is not a stapling value. It must still stand first
    // afterwards, which shows that the call appends and does not clear.
    std::vector<tagValueEnum> ve{Finishing("3")};
    m_oDatabase.getFinisher(Unit(u"hcs-advanced-finisher"))->getSupportedStaplingValues(ve);
    std::vector<tagValueEnum> veExpected{Finishing("3")};
    // "2000" stands between "31" and "32", and "44" before "40", so a result sorted by number
    // would fail the comparison below.
    for (const char* psz : {"20", "21", "22", "23", "28", "29", "30", "31", "2000", "32", "33",
                            "34", "35", "44", "40", "41", "42", "43"})
        veExpected.push_back(Finishing(psz));
    EXPECT_EQ(ve, veExpected);
}

TEST_F(FinisherDatabaseTest, PunchUnitsAndUnknownNames)
{
    ASSERT_TRUE(BuildCompiledIn());
    // The unit has an entry, but one without finishings. An installed record and the ability to
    // punch are therefore two separate questions.
    EXPECT_FALSE(m_oDatabase.getPuncher(Punch(u"not-installed"))->doesSupportPunch());
    EXPECT_TRUE(m_oDatabase.getPuncher(Punch(u"punch-unknown"))->doesSupportPunchOn());
    const FinisherDBPunchEntry* po = m_oDatabase.getPuncher(Punch(u"punch-2-and-4-hole-stack"));
    ASSERT_NE(po, nullptr);
    EXPECT_TRUE(po->doesSupportValue(Finishing("90")));
    EXPECT_TRUE(po->doesSupportValue(Finishing("92")));
    // "90" and "92" are present and "91" is not, so the lookup must test membership and not a
    // range.
    EXPECT_FALSE(po->doesSupportValue(Finishing("91")));
    // A unit the document does not name as a finisher: no entry.
    EXPECT_EQ(m_oDatabase.getPuncher(Unit(u"bfm")), nullptr);
}

TEST_F(FinisherDatabaseTest, DocumentsThatAreRefusedOrEmpty)
{
    // No recognised record: nothing built, and that is a success.
    EXPECT_TRUE(m_oDatabase.ParseandBuildFinisherDBEntries(
        Bytes("<?xml version=\"1.0\"?><anything><other/></anything>")));
    // Success with nothing built: callers who need records must look at the counts, not only at
    // the result.
    EXPECT_EQ(m_oDatabase.getNumberOfFinishers(), 0u);
    // A name that is no unit ends the build; the records before it stay.
    EXPECT_FALSE(m_oDatabase.ParseandBuildFinisherDBEntries(
        Bytes("<r><installable-output-delivery-unit-actual><name>bfm</name>"
              "<finishings><value>20</value></finishings></installable-output-delivery-unit-actual>"
              "<installable-output-delivery-unit-actual><name>no-such-unit</name>"
              "</installable-output-delivery-unit-actual></r>")));
    EXPECT_NE(m_oDatabase.getFinisher(Unit(u"bfm")), nullptr);
    // Only the record before the bad name is counted. The refused one leaves no half-built entry
    // behind.
    EXPECT_EQ(m_oDatabase.getNumberOfFinishers(), 1u);
    // Malformed XML.
    FinisherDatabase oOther;
    // The end tag of the root arrives while the inner element is still open. A second database is
    // used so that the record kept above plays no part.
    EXPECT_FALSE(oOther.ParseandBuildFinisherDBEntries(Bytes("<r><unclosed></r>")));
}

TEST_F(FinisherDatabaseTest, TheProductsFileTakesThePlaceOfTheCompiledInDocument)
{
    deviceinterfacetest::TestPrinter oPrinter;
    // The first argument is the product's data with its "FDB" entry, and the last one supplies the
    // contents of the file that the entry names.
    oPrinter.Make("FDB: STAT\\finishers.xml\n", 0, 0,
                  {{"finishers.xml",
                    "<?xml version=\"1.0\"?><finisher-capabilities>"
                    "<installable-output-delivery-unit-actual><name>hvf</name><finishings>"
                    "<value>1011</value></finishings></installable-output-delivery-unit-actual>"
                    "</finisher-capabilities>"}});
    ASSERT_TRUE(m_oDatabase.initialize(oPrinter.Product()));
    // One finisher instead of the 92 of the compiled-in document: the product's file replaces that
    // document and is not merged with it.
    EXPECT_EQ(m_oDatabase.getNumberOfFinishers(), 1u);
    // "1011" is the only value in the record, so the Z-fold flag can come from nothing else.
    EXPECT_TRUE(m_oDatabase.getFinisher(Unit(u"hvf"))->doesSupportZFold());
    EXPECT_EQ(m_oDatabase.getFinisher(Unit(u"bfm")), nullptr);
    // A file that does not parse is not replaced by the compiled-in document.
    FinisherDatabase oBroken;
    // The same printer is set up again, now with a file that can be read but not parsed. Being
    // readable is what settles the choice of document, so the build fails here and does not fall
    // back.
    oPrinter.Make("FDB: STAT\\finishers.xml\n", 0, 0, {{"finishers.xml", "<not xml"}});
    EXPECT_FALSE(oBroken.initialize(oPrinter.Product()));
    EXPECT_EQ(oBroken.getNumberOfFinishers(), 0u);
}

}  // namespace
