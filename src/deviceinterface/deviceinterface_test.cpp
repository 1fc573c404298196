// The device interface as a data source: what it starts without a device,
// and what a data model built from it holds of the product's capabilities
// document, constraints file, identity and the driver's own defaults.
#include "deviceinterface/deviceinterface.h"

#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "deviceinterface/dcpupdatehandler_testsupport.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "environment/user.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"
#include "support/testfolder.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextlifetime.h"
#include "utilities/utilitiesdll/driverversion.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace handlerstest;

// The defaults here, two-sided-long-edge and stacker, are exactly the pair that `kConstraints`
// forbids. A model built from this document alone keeps both, and a model that also read the
// constraints file must give up the stacker. Change either default and the current bin no longer
// tells whether the constraints file was read.
constexpr const char* kCapabilities = R"(<?xml version="1.0" encoding="utf-8"?>
<vcap cpss-version="2.07" version="3.0" xml:lang="en-US">
  <capabilities-attributes>
    <job-creation-attributes-supported syntax="1setOf">
      <value syntax="keyword">copies</value>
      <value syntax="keyword">output-bin</value>
      <value syntax="keyword">sides</value>
    </job-creation-attributes-supported>
    <copies-supported syntax="rangeOfInteger">
      <lower-bound syntax="integer">1</lower-bound>
      <upper-bound syntax="integer">99</upper-bound>
    </copies-supported>
    <output-bin-supported syntax="1setOf">
      <value syntax="keyword">stacker</value>
      <value syntax="keyword">stacker1</value>
    </output-bin-supported>
    <sides-supported syntax="1setOf">
      <value syntax="keyword">one-sided</value>
      <value syntax="keyword">two-sided-long-edge</value>
    </sides-supported>
  </capabilities-attributes>
  <default-settings-attributes>
    <output-bin syntax="keyword">stacker</output-bin>
    <sides syntax="keyword">two-sided-long-edge</sides>
  </default-settings-attributes>
</vcap>
)";

// Read as: when sides is two-sided-long-edge, output-bin may not be stacker. Of the two bins in
// `kCapabilities` that leaves stacker1. The two spaces before the relationship element matter,
// since `ConstraintsWithContext` searches for them to find its place of insertion.
constexpr const char* kConstraints = R"(<?xml version="1.0" encoding="UTF-8"?>
<inter-attribute-relationships version="1.0">
  <inter-attribute-relationship relationship-type="restriction" id="long-edge-not-to-stacker">
    <if>
      <attribute attribute-name="sides"/>
      <operation test-value="equal-to"><value syntax="keyword">two-sided-long-edge</value></operation>
    </if>
    <then>
      <attribute attribute-name="output-bin"/>
      <operation test-value="not-equal-to"><value syntax="keyword">stacker</value></operation>
    </then>
  </inter-attribute-relationship>
</inter-attribute-relationships>
)";

// Makes an id from a name alone, with no path of enclosing collections, so the helpers built on it
// address top-level features. Members of a collection need `Path`, as in the installed-options
// fixture.
FeatureIdWithContext Named(const char16_t* psz)
{
    return FeatureIdWithContext(FeatureId(CVString(psz)));
}

// Narrows the 16-bit characters to `char` one by one, which keeps the text only while the keyword
// is plain ASCII. Comparing keywords instead of numeric ids keeps the failure messages readable.
std::string Keyword(const ValueId& o)
{
    // The string is held in a local, so that both pointers taken on the next line point into the
    // same live buffer.
    const CVString s = o.GetAsCpssString();
    return std::string(s.GetString(), s.GetString() + s.GetLength());
}

// A test first calls `MakePrinter`, then `NewInterface`, which hands the product of that printer
// to the interface, then `Populate`. The interface belongs to the test and reaches the model as a
// plain pointer, so tests declare it before the model, which is then destroyed first.
class DeviceInterfaceTest : public HandlersTest
{
protected:
    /// The fixture printer with a product of the given map lines and files;
    /// no SNMP or HTTP port of its own.
    void MakePrinter(const std::string& sMap,
                     const std::vector<std::pair<std::string, std::string>>& voFiles)
    {
        // The map text names files by their folder, such as STAT\caps.vcap, while the list gives
        // the contents under the bare file name. Both have to agree for the product to find the
        // file.
        m_oPrinter.Make(sMap, 0, 0, voFiles);
    }

    // The interface gets the printer name "Office" whatever the test.
    // `WithoutADeviceStatusNoLanFaxValuesAreWritten` builds a registry key from the same name, so
    // a change here has to be made there too.
    std::unique_ptr<DeviceInterface> NewInterface(const CVString& sPort,
                                                  DeviceInterface::_BidiFlag eFlag)
    {
        // The product stays owned by `m_oPrinter`. The test for null only guards the call that
        // fetches the printer handle; a null product is itself passed on together with a null
        // handle.
        ProductData* po = m_oPrinter.Product();
        return std::make_unique<DeviceInterface>(
            CVString(u"Office"), sPort, po != nullptr ? po->GetAssociatedPrinterHandle() : nullptr,
            eFlag, 1, po, nullptr, CVString(u"public"), CVString(u"public"), false);
    }

    /// A data model whose only data source is the interface.
    std::unique_ptr<DataModelManager> Populate(DeviceInterface& oInterface)
    {
        // The vector of sources lives only for the call, but the interface it points to must stay
        // alive as long as the model may still use it.
        std::unique_ptr<DataModelManager> poModel = NewModel();
        std::vector<DataSource*> vpo{&oInterface};
        poModel->PopulateFromSourceData(vpo, true);
        return poModel;
    }

    std::string CurrentOption(DataModelManager& oModel, const char16_t* psz)
    {
        return Keyword(oModel.GetFeatureServices().GetOptionFeature(Named(psz))->GetValue());
    }

    std::string CurrentString(DataModelManager& oModel, const char16_t* psz)
    {
        // The length comes from the string object, not from a terminator. As in `Keyword`, the
        // narrowing to `char` expects ASCII text.
        CVString s;
        oModel.GetFeatureServices()
            .GetStringFeature(Named(psz))
            ->GetValue(s, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return std::string(s.GetString(), s.GetString() + s.GetLength());
    }

    int CurrentInteger(DataModelManager& oModel, const char16_t* psz)
    {
        // Starts at -1 so that a read which writes nothing gives a defined result that stands out
        // in the failed comparison.
        int i = -1;
        oModel.GetFeatureServices()
            .GetIntegerFeature(Named(psz))
            ->GetValue(i, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return i;
    }

    // Returns the options in the order the capabilities manager lists them. Tests compare whole
    // vectors, so both the order and the number of options count. A feature without options gives
    // an empty vector, as `sides` does when the product has no capabilities document.
    std::vector<std::string> Supported(DataModelManager& oModel, const char16_t* psz)
    {
        std::vector<ValueId> vo;
        oModel.GetCapabilitiesManagerRef().GetOptions(Named(psz), vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(Keyword(o));
        return vs;
    }

    // Owns the product that each interface points to. As a member of the base fixture it outlives
    // the interfaces and models made in a test body, and those a derived fixture holds as members.
    deviceinterfacetest::TestPrinter m_oPrinter;
};

TEST_F(DeviceInterfaceTest, WithoutDeviceCommunicationOnlyTheCapabilitiesDocumentIsRead)
{
    // The product's document is present in each round, so the capabilities content checked below
    // comes from the product's file and not from a device.
    MakePrinter("VCAP: STAT\\caps.vcap\n", {{"caps.vcap", kCapabilities}});
    // Bidi flag 0 with a port, and flag 1 without a port: nobody is asked.
    for (const auto& [sPort, eFlag] :
         {std::pair{CVString(deviceinterfacetest::s_pszPort), DeviceInterface::BIDI_NONE},
          std::pair{CVString(), DeviceInterface::BIDI_FULL},
          std::pair{CVString(), DeviceInterface::BIDI_REDUCED}})
    {
        // Each pair lacks one of the two things identification needs: the first has a port but no
        // bidirectional communication, the other two have communication but an empty port. The
        // outcome has to be the same for the three.
        std::unique_ptr<DeviceInterface> po = NewInterface(sPort, eFlag);
        EXPECT_EQ(po->GetDetectionState(), DeviceInterface::s_iNotIdentified);
        EXPECT_FALSE(po->IsValid());
        EXPECT_EQ(po->GetDeviceStatus(), nullptr);
        EXPECT_TRUE(po->GetModelName().IsEmpty());
        EXPECT_FALSE(po->GetDevCapInterface().GetFileContent().empty());
        // Job status and the two device-status-service objects are always
        // handed over; without identification there is no device status.
        std::vector<DataSource*> vpo;
        // The list starts empty, so the comparison covers everything the call adds, by object
        // address and in order. `TheBidiFlagChoosesWhatStartsForAnIdentifiedDevice` relies on the
        // same order when it looks for the device status at the end.
        po->ProvideAdditionalDataSourceObjects(vpo);
        EXPECT_EQ(vpo, (std::vector<DataSource*>{&po->GetJobStatus(), &po->GetAutoConfigVBDS(),
                                                 &po->GetDeviceCapabilitiesVBDS()}));
        EXPECT_FALSE(po->GetJobStatus().IsControllerRunning());
        EXPECT_FALSE(po->DoesPrinterTrackJobs());
        // With job status not running there is nothing to delete a job through, and the call
        // answers -1 for job 1.
        EXPECT_EQ(po->DeleteActivePrintJob(1), -1);
        EXPECT_EQ(po->GetName(), CVString(u"Office"));
        EXPECT_EQ(po->GetPort(), sPort);
    }
}

// Serves as the baseline for the constraints test that follows: the map text has no XMLCONSTRAINT
// line, so the forbidden pair of long-edge and stacker stands as the document gives it.
TEST_F(DeviceInterfaceTest, TheModelHoldsTheDocumentsCapabilitiesAndDefaults)
{
    MakePrinter("VCAP: STAT\\caps.vcap\n", {{"caps.vcap", kCapabilities}});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    std::unique_ptr<DataModelManager> poModel = Populate(*po);
    EXPECT_EQ(Supported(*poModel, u"sides"),
              (std::vector<std::string>{"one-sided", "two-sided-long-edge"}));
    EXPECT_EQ(Supported(*poModel, u"output-bin"),
              (std::vector<std::string>{"stacker", "stacker1"}));
    EXPECT_EQ(CurrentOption(*poModel, u"sides"), "two-sided-long-edge");
    EXPECT_EQ(CurrentOption(*poModel, u"output-bin"), "stacker");
}

TEST_F(DeviceInterfaceTest, TheProductsConstraintsFileIsImported)
{
    // The XMLCONSTRAINT line is the one difference in the product's map text from the test above,
    // so a changed output bin can only come from the restriction in that file.
    MakePrinter("VCAP: STAT\\caps.vcap\nXMLCONSTRAINT: STAT\\constraints.xml\n",
                {{"caps.vcap", kCapabilities}, {"constraints.xml", kConstraints}});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    std::unique_ptr<DataModelManager> poModel = Populate(*po);
    // Long-edge duplex is the default; the restriction takes the bin off the
    // stacker (without the file the bin stays there, as above).
    EXPECT_EQ(CurrentOption(*poModel, u"sides"), "two-sided-long-edge");
    // Asks only that the stacker is gone. Which bin the engine takes instead is left open, since
    // the restriction does not name one.
    EXPECT_NE(CurrentOption(*poModel, u"output-bin"), "stacker");
}

/// The product's constraints file: a relationship whose trigger's context
/// is `sContext`, then the sound relationship of `kConstraints`.
std::string ConstraintsWithContext(const std::string& sContext)
{
    // Works on a copy of the constant, so each case starts from the same text.
    std::string s = kConstraints;
    // The root element's name begins with the same letters, but it stands at the start of its
    // line. With the two spaces the search passes over it and finds the first child element.
    const std::string sFirst = "  <inter-attribute-relationship";
    // Inserting before the existing relationship puts "ctx" first in the file, so a reader that
    // gave up at "ctx" would also lose the stacker restriction, and the test would see it. The
    // context goes in unescaped and must therefore hold no XML special characters.
    s.insert(s.find(sFirst),
             "  <inter-attribute-relationship relationship-type=\"restriction\" id=\"ctx\">"
             "<if><attribute attribute-name=\"media-type\"><context>" +
                 sContext +
                 "</context></attribute><operation test-value=\"present\"/></if><then>"
                 "<attribute attribute-name=\"copies\"/><operation test-value=\"equal-to\">"
                 "<value syntax=\"integer\">1</value></operation></then>"
                 "</inter-attribute-relationship>\n");
    return s;
}

/// What the constraint readers log while it lives.
class ClogCapture
{
public:
    // Redirects `std::clog` for the whole process and keeps the former buffer. The order of the
    // members matters: `m_oText` has to be constructed before the initialiser of `m_poOld` takes
    // its buffer.
    ClogCapture() : m_poOld(std::clog.rdbuf(m_oText.rdbuf())) {}
    // Puts the former buffer back before the members are destroyed; otherwise `std::clog` would go
    // on writing into a buffer that no longer exists. Nested captures have to end in the reverse
    // order of their start.
    ~ClogCapture() { std::clog.rdbuf(m_poOld); }
    // Two objects that both restore the same buffer would break the pairing of redirect and
    // restore, so copying is ruled out.
    ClogCapture(const ClogCapture&) = delete;
    ClogCapture& operator=(const ClogCapture&) = delete;
    // Returns a copy of what was written so far; later output does not change it.
    std::string Text() const { return m_oText.str(); }

private:
    // Must stay declared ahead of `m_poOld`, because members are initialised in the order of
    // declaration and not in that of the initialiser list.
    std::ostringstream m_oText;
    std::streambuf* m_poOld;
};

// Each case builds a model from a file with one questionable relationship and one sound one. The
// log tells whether the first was skipped and why, and the output bin tells whether the second
// still works.
TEST_F(DeviceInterfaceTest, AContextThatIsNoNestingOfTheVocabularyCostsOnlyItsRelationship)
{
    std::string sDeep = "media-col";
    // The string already holds one level, so counting from 1 adds 19999 more and gives the 20000
    // levels that the expected message names. The text grows to 9 + 19999 * 10 = 199999
    // characters.
    for (int i = 1; i < 20000; ++i)
        sDeep += "/media-col";
    struct Case
    {
        // The text goes between the context tags; levels are separated by slashes, and a number
        // picks an item of a list.
        std::string sContext;
        const char* pszSkipped;  // null: the relationship is built
    };
    // The second case repeats a name with another level between, so comparing neighbours alone
    // would not find it. In "page-overrides/1/2" the first number follows a list and is accepted,
    // while the second follows a number and is not. The last two cases are the sound counterparts:
    // different names nested, and one number directly after a list.
    const Case aoCases[] = {
        // Each level would make a parent state of its own in the engine.
        {sDeep, "skipped: a context with media-col inside itself (20000 levels)"},
        {"cover-front/media-col/cover-front", "skipped: a context with cover-front inside itself"},
        {"media-col/sides", "skipped: a context through sides, which is no collection"},
        {"media-col/2", "skipped: a context with an item number that follows no list"},
        {"page-overrides/1/2", "skipped: a context with an item number that follows no list"},
        {"cover-front/media-col", nullptr},
        {"page-overrides/1/media-col", nullptr},
    };
    for (const Case& o : aoCases)
    {
        // Cut to 40 characters, because the first case's context would fill the test output with
        // almost 200000.
        SCOPED_TRACE(o.sContext.substr(0, 40));
        MakePrinter("VCAP: STAT\\caps.vcap\nXMLCONSTRAINT: STAT\\constraints.xml\n",
                    {{"caps.vcap", kCapabilities},
                     {"constraints.xml", ConstraintsWithContext(o.sContext)}});
        std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
        // Starts after the interface is made, so the text holds what is logged while the model is
        // populated. It is declared before the model and so is still in place when the model is
        // destroyed.
        ClogCapture oLog;
        std::unique_ptr<DataModelManager> poModel = Populate(*po);
        // Taken once, before the checks, so that both the search and the failure message use the
        // same text.
        const std::string sLog = oLog.Text();
        // The expected text is searched for anywhere in the log, so whatever surrounds it does not
        // matter. For a sound context the test looks for the shorter "skipped" text, which would
        // catch a skip for whatever reason.
        if (o.pszSkipped != nullptr)
            EXPECT_NE(sLog.find(std::string("relationship \"ctx\" ") + o.pszSkipped),
                      std::string::npos)
                << sLog.substr(0, 400);
        else
            EXPECT_EQ(sLog.find("relationship \"ctx\" skipped"), std::string::npos)
                << sLog.substr(0, 400);
        // The file's other relationship holds either way.
        EXPECT_NE(CurrentOption(*poModel, u"output-bin"), "stacker");
    }
}

// The capabilities document says nothing about the features checked here; their values come from
// the product's map text, the driver version and the driver's own defaults.
TEST_F(DeviceInterfaceTest, TheProductIdentityAndDriverFeaturesBecomeDefaults)
{
    // The company name in the map text comes back as an option keyword, not as a string: "Velkor"
    // selects vdrv-printer-company-name-velkor.
    MakePrinter("VCAP: STAT\\caps.vcap\nCOMPANYNAME: Velkor\n", {{"caps.vcap", kCapabilities}});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    std::unique_ptr<DataModelManager> poModel = Populate(*po);
    EXPECT_EQ(CurrentString(*poModel, u"vdrv-printer-model-id"), "Velkor Status 1");
    EXPECT_EQ(CurrentString(*poModel, u"vdrv-printer-product-uid"), "STAT");
    EXPECT_EQ(CurrentString(*poModel, u"vdrv-driver-unique-filename-chars"), "qd.dll");
    LONG lHigh = 0;
    LONG lLow = 0;
    // The expected numbers are read from the driver's version constant, so the test needs no
    // change when the version does. Both halves are compared because the version is split over two
    // integer features.
    gkoCurrentBuildDriverVersion.GetLongComponents(lHigh, lLow);
    EXPECT_EQ(CurrentInteger(*poModel, u"vdrv-driver-version-high"), lHigh);
    EXPECT_EQ(CurrentInteger(*poModel, u"vdrv-driver-version-low"), lLow);
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-printer-company-name"),
              "vdrv-printer-company-name-velkor");
    // The preview's default is on, but the common set's first restriction
    // always holds: it is off, and "on" leaves the capabilities.
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-printpreview"), "vdrv-printpreview-off");
    // Checks the capabilities apart from the current value: the restriction must not only move the
    // setting to off but also take the other choice away.
    EXPECT_EQ(Supported(*poModel, u"vdrv-printpreview"),
              (std::vector<std::string>{"vdrv-printpreview-off"}));
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-device-connection"), "device-connection-none");
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-device-admin-ovr-def"), "admin-ovr-defaults-disabled");
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-xps-mirrored-image"), "ms-off");
    // Without job sheets there is no banner sheet to offer.
    EXPECT_EQ(Supported(*poModel, u"vdrv-job-identification"),
              (std::vector<std::string>{"print-id-first-page", "print-id-all-pages"}));
}

TEST_F(DeviceInterfaceTest, WithoutACapabilitiesDocumentTheDriverFeaturesStillCome)
{
    // An empty map text and no files: the product names no document, so `sides` has no options,
    // while the product's own code "STAT" still reaches the model.
    MakePrinter("", {});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    EXPECT_TRUE(po->GetDevCapInterface().GetFileContent().empty());
    std::unique_ptr<DataModelManager> poModel = Populate(*po);
    EXPECT_TRUE(Supported(*poModel, u"sides").empty());
    EXPECT_EQ(CurrentString(*poModel, u"vdrv-printer-product-uid"), "STAT");
}

TEST_F(DeviceInterfaceTest, TheRefreshIntervalIsKeptAndAnswered)
{
    MakePrinter("", {});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    // `SetRefreshInterval` answers with the interval that was in force before the call. So 3000
    // comes back when 30000 is set, 30000 comes back when 6000 is set, and 6000 remains at the
    // end.
    EXPECT_EQ(po->GetRefreshInterval(), 3000);
    EXPECT_EQ(po->SetRefreshInterval(30000, 30000), 3000);
    EXPECT_EQ(po->SetRefreshInterval(6000, 6000), 30000);
    EXPECT_EQ(po->GetRefreshInterval(), 6000);
}

}  // namespace

namespace
{

/// Keeps each definition handed over as the names of its target's features.
class RecordingConstraints final : public IConstraintsIntegratorMkII
{
public:
    // Called by the constraint-adding methods of the interface once a definition. It stores two
    // strings, the names of the target's features and the constraint group in force at that
    // moment, and does not keep the definition itself.
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& po) override
    {
        std::vector<FeatureId> vo;
        // Lists the features in the order of the condition and keeps repeats. A target that names
        // one feature twice is therefore recorded as
        // "vdrv-media-size-option+vdrv-media-size-option".
        po->GetTargetCondition().GetParticipatingFeatureIds(vo);
        std::string s;
        for (const FeatureId& o : vo)
        {
            const CVString sName = o.GetUniqueName();
            // The separator is chosen by whether the text is still empty: the first name gets
            // none, and each later one gets a plus sign before it.
            s += (s.empty() ? "" : "+") +
                 std::string(sName.GetString(), sName.GetString() + sName.GetLength());
        }
        vsTargets.push_back(s);
        // The constraint group it was added in: the depth of the thread's
        // constraint stack, the innermost context and its comment.
        const ConstraintExecutionContextStack& oStack =
            UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
        // Without a group the text is just "0". Inside one group numbered 31501 with the comment
        // "caller" it becomes "1 31501 caller". The stack belongs to the thread, so definitions
        // have to be added on the thread that opened the group.
        std::string sContext = std::to_string(oStack.GetSize());
        if (!oStack.IsEmpty())
        {
            // The innermost context has the highest index. The test for an empty stack comes
            // first, because size minus one would be no valid index there.
            const ConstraintExecutionContextBase& oTop = oStack.GetContextAt(oStack.GetSize() - 1);
            sContext += " " + std::to_string(oTop.GetContext()) + " " + oTop.GetMessageW().ToUtf8();
        }
        // One entry goes into each vector on each call, so an index found in one vector is good
        // for the other.
        vsContexts.push_back(sContext);
    }
    // Removals and message generators are accepted and dropped, so the recorded lists hold added
    // definitions only.
    void AddConstraintRemovalDefinition(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterConstraintMsgGenerator(const SharedPtr<IConstraintMsgGenerator>&) override {}

    // Read directly by the tests, in the order in which the definitions arrived.
    std::vector<std::string> vsTargets;
    std::vector<std::string> vsContexts;  ///< one a definition, in the order of vsTargets
};

/// The data model's interfaces, with the constraints going to the recorder.
class RecordingInterfaces final : public SourceDataIntegratorInterfaces
{
public:
    // Holds references only, so the model and the recorder both have to outlive this object.
    RecordingInterfaces(DataModelManager& oModel, RecordingConstraints& oConstraints)
        : m_oModel(oModel), m_oConstraints(oConstraints)
    {
    }
    void ImportVsdfDocument(const ByteBuffer& o, bool f, const std::vector<CVString>& vs,
                            const ValueId& oOperation, SourceOfTranslatorDataEnum eSource,
                            ImportListOfValuesActionEnum eAction) override
    {
        // Documents, constraint files and the other services go straight to the real model. The
        // model does not know the recorder, so constraints imported from a file do not appear in
        // its lists.
        m_oModel.ImportVsdfDocument(o, f, vs, oOperation, eSource, eAction);
    }
    OwnedVcapTranslator GetVcapTranslator(VcapContentsOfInterestEnum e) override
    {
        return m_oModel.GetVcapTranslator(e);
    }
    void ImportCBRs(const ByteBuffer& o) override { m_oModel.ImportCBRs(o); }
    bool ImportXmlConstraints(const CVString& s) override
    {
        return m_oModel.ImportXmlConstraints(s);
    }
    bool ImportXmlConstraints(const ByteBuffer& o) override
    {
        return m_oModel.ImportXmlConstraints(o);
    }
    ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override
    {
        return m_oModel.GetCapabilitiesIntegrator();
    }
    // The one place where the wrapper differs from the model. Code that adds definitions through
    // these interfaces reaches the recorder, and the model's own constraints stay as they were.
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return m_oConstraints; }
    std::unique_ptr<ListOfFeaturesRef> GetDefaultSettings() override
    {
        return m_oModel.GetDefaultSettings();
    }
    std::unique_ptr<ListOfFeaturesRef> GetSupplementalDefaultSettings() override
    {
        return m_oModel.GetSupplementalDefaultSettings();
    }
    IDefaultSettings& GetAdvancedDefaultSettingsInterface() override
    {
        return m_oModel.GetAdvancedDefaultSettingsInterface();
    }
    MediaHandler& GetMediaHandler() override { return m_oModel.GetMediaHandler(); }
    MediaSizeRangeConditionHandler* GetMediaSizeRangeConditionHandler() override
    {
        return m_oModel.GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler* GetMediaSizeTypeConditionHandler() override
    {
        return m_oModel.GetMediaSizeTypeConditionHandler();
    }
    TrayMediaTypeHandler* GetTrayMediaTypeHandler() override
    {
        return m_oModel.GetTrayMediaTypeHandler();
    }
    UpgradeServices& GetUpgradeServices() override { return m_oModel.GetUpgradeServices(); }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        FeaturesParticipatingInFormatEnum e) override
    {
        return m_oModel.GetAttributeBytesListTranslatorForCapabilities(e);
    }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
        FeaturesParticipatingInFormatEnum e) override
    {
        return m_oModel.GetAttributeBytesListTranslatorForActiveDefaults(e);
    }
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& o) override
    {
        return m_oModel.GetTemporarySpecialPagesServicesForDefaultSettings(o);
    }

private:
    // Not owned. Several wrappers may refer to the same model as long as it lives.
    DataModelManager& m_oModel;
    RecordingConstraints& m_oConstraints;
};

// The product code lists are static, shared by every interface in the process. This fixture keeps
// the lists it found and puts them back, so that what a test sets does not decide which
// constraints later tests get.
class DeviceInterfaceConstraintsTest : public DeviceInterfaceTest
{
protected:
    DeviceInterfaceConstraintsTest() { m_oSaved = DeviceInterface::GetProductCodes(); }
    // Done in the destructor, so the lists return also when a test ends early at a failed
    // assertion.
    ~DeviceInterfaceConstraintsTest() override { DeviceInterface::SetProductCodes(m_oSaved); }

    /// The fixture printer's product "STAT" named in the lists given.
    void Codes(bool bUniversal, bool bSavedSettings)
    {
        // Starts from fresh lists and then replaces both at once. A false argument therefore
        // clears its list instead of leaving an earlier entry in place.
        DeviceInterface::ProductCodes o;
        if (bUniversal)
            o.vsUniversal = {CVString(u"STAT")};
        if (bSavedSettings)
            o.vsSavedSettings = {CVString(u"STAT")};
        DeviceInterface::SetProductCodes(o);
    }

    DeviceInterface::ProductCodes m_oSaved;
};

TEST_F(DeviceInterfaceConstraintsTest, TheCommonSetWithoutTheOmbrelPrintProcessorIsWhole)
{
    MakePrinter("", {});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    RecordingConstraints oRecorder;
    // Called directly with the recorder; no data model takes part, so nothing but this one set can
    // be in the lists.
    po->AddCommonConstraints(oRecorder);
    // The comparison is exact, so adding, dropping or moving a constraint in the common set fails
    // here. The first entry is the preview restriction that
    // `TheProductIdentityAndDriverFeaturesBecomeDefaults` sees at work on a model.
    EXPECT_EQ(oRecorder.vsTargets,
              (std::vector<std::string>{
                  "vdrv-printpreview", "vdrv-fit-force-to-page", "vdrv-scaling-fit-to",
                  "vdrv-anchor-point", "vdrv-media-size-option+vdrv-media-size-option",
                  "vdrv-image-compression", "vdrv-media-size-option+vdrv-media-size-option",
                  "vdrv-fit-force-to-page", "vdrv-scaling-fit-to", "vdrv-anchor-point",
                  "vdrv-fit-to-new-size"}));
}

// Eight rounds: four combinations of the two lists, each given once through the process and once
// through the product's data. Both ways have to yield the same three sets.
TEST_F(DeviceInterfaceConstraintsTest, TheProductCodeChoosesTheUniversalAndFamilySets)
{
    struct Case
    {
        bool bUniversal;
        bool bSavedSettings;
        std::vector<std::string> vsUniversal;
        std::vector<std::string> vsCorvel;
        // Only a count, because the definitions of this set share one target name, which is
        // checked separately below.
        std::size_t uMorvane;
    };
    const std::vector<std::string> vsUniversalSet = {
        "adjust-bw-darkness-value",           "adjust-bw-darkness-value",
        "adjust-bw-darkness-value",           "installable-hole-punch-unit-actual",
        "installable-hole-punch-unit-actual", "vdrv-ms-resolution"};
    // The universal list turns on the universal set, the first three Corvel targets and both
    // Morvane ones. The saved-settings list adds one Corvel target at the end. With both on, the
    // Corvel targets are simply joined in that order.
    const Case aoCases[] = {
        {false, false, {}, {}, 0},
        {true, false, vsUniversalSet, {"sides", "color-effects-type", "sides"}, 2},
        {false, true, {}, {"vdrv-saved-settings"}, 0},
        {true,
         true,
         vsUniversalSet,
         {"sides", "color-effects-type", "sides", "vdrv-saved-settings"},
         2},
    };
    // The lists set for the process, and the same lists named by the
    // product's own data (another product's code beside its own).
    for (const bool bFromProduct : {false, true})
        for (const Case& o : aoCases)
        {
            SCOPED_TRACE(std::to_string(o.bUniversal) + "/" + std::to_string(o.bSavedSettings) +
                         (bFromProduct ? " product data" : " process"));
            if (bFromProduct)
            {
                // Empties the process lists first, so that a set that appears can only have been
                // chosen by the product's own data.
                Codes(false, false);
                // Puts another code before STAT, separated by a comma and a space, so the code has
                // to be found as a later entry of the list and without the space.
                MakePrinter(std::string(o.bUniversal ? "UNIVERSALPRODUCTS: ABCD, STAT\n" : "") +
                                (o.bSavedSettings ? "SAVEDSETTINGSPRODUCTS: STAT\n" : ""),
                            {});
            }
            else
            {
                MakePrinter("", {});
                Codes(o.bUniversal, o.bSavedSettings);
            }
            std::unique_ptr<DeviceInterface> po =
                NewInterface(CVString(), DeviceInterface::BIDI_NONE);
            // An empty model, needed only because the wrapper forwards to one; it is never
            // populated in this test.
            std::unique_ptr<DataModelManager> poModel = NewModel();
            // Each set gets a recorder of its own, so the lists can be compared without separating
            // one set from another.
            RecordingConstraints oUniversal;
            po->AddUniversalConstraints(oUniversal);
            EXPECT_EQ(oUniversal.vsTargets, o.vsUniversal);
            RecordingConstraints oCorvel;
            RecordingInterfaces oInterfaces(*poModel, oCorvel);
            po->AddCorvelConstraints1(oInterfaces);
            EXPECT_EQ(oCorvel.vsTargets, o.vsCorvel);
            RecordingConstraints oMorvane;
            // This method takes the integrator as an argument of its own, so its definitions land
            // in `oMorvane` although `oInterfaces` still refers to the Corvel recorder.
            po->AddMorvaneConstraints(oInterfaces, oMorvane);
            EXPECT_EQ(oMorvane.vsTargets.size(), o.uMorvane);
            for (const std::string& s : oMorvane.vsTargets)
                EXPECT_EQ(s, "input-tray");
        }
}

TEST_F(DeviceInterfaceConstraintsTest, TheCommonGroupsFollowColourAndProduct)
{
    // A monochrome device with colour effects gets the monochrome group; a
    // printer whose product forbids colour changes on a document gets CC.
    MakePrinter("VCAP: STAT\\caps.vcap\nALLOWCOLORCHANGEONDOC: no\n",
                {{"caps.vcap", R"(<?xml version="1.0" encoding="utf-8"?>
<vcap cpss-version="2.07" version="3.0" xml:lang="en-US">
  <capabilities-attributes>
    <job-creation-attributes-supported syntax="1setOf">
      <value syntax="keyword">color-effects-type</value>
      <value syntax="keyword">color-supported</value>
    </job-creation-attributes-supported>
    <color-effects-type-supported syntax="1setOf">
      <value syntax="keyword">monochrome-grayscale</value>
    </color-effects-type-supported>
  </capabilities-attributes>
  <default-settings-attributes>
    <color-supported syntax="boolean">false</color-supported>
  </default-settings-attributes>
</vcap>
)"}});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    std::unique_ptr<DataModelManager> poModel = Populate(*po);
    // Made only after the model is populated. What the interface added while it was a data source
    // went to the model's real integrator, so the recorder holds just what the next call adds.
    RecordingConstraints oRecorder;
    RecordingInterfaces oInterfaces(*poModel, oRecorder);
    po->AddCommonGroupConstraints(oInterfaces);
    EXPECT_EQ(oRecorder.vsTargets,
              (std::vector<std::string>{"color-effects-type", "vdrv-ms-color-mode",
                                        "color-effects-type", "vdrv-unidrv-changecolormodeondoc",
                                        "vdrv-ms-color-mode", "vdrv-ms-color-mode"}));
}

}  // namespace

namespace
{

// Numeric ids for the scripted source below, while the tests address the same features by name. A
// number and its name have to stay in step.
constexpr std::int32_t kRefreshRate = 571;
constexpr std::int32_t kConnection = 421;

class DeviceInterfaceServicesTest : public DeviceInterfaceTest
{
protected:
    /// A data model of the interface and a source that supports the refresh
    /// rate and the connection state.
    std::unique_ptr<DataModelManager> PopulateWithServices(DeviceInterface& oInterface)
    {
        std::unique_ptr<DataModelManager> poModel = NewModel();
        // The scripted source is a fixture member and so outlives the models that a test body
        // builds from it. Without it the model would lack the two features these tests set.
        std::vector<DataSource*> vpo{&m_oServicesSource, &oInterface};
        poModel->PopulateFromSourceData(vpo, true);
        return poModel;
    }

    // The first entry has an empty path and lists the features supported at the top level; each
    // further entry describes one of them by its path. The refresh rate may run from 0 to 100, so
    // the 5 and the 7 used below are both in range.
    ScriptedCapabilitiesSource m_oServicesSource{{
        {FeatureIdWithContext(), Capability::SupportedFeatures, {kRefreshRate, kConnection}},
        {Path({static_cast<tagFeatureEnum>(kRefreshRate)}), Capability::IntegerRange, {0, 100}},
        {Path({static_cast<tagFeatureEnum>(kConnection)}),
         Capability::Options,
         {8200, 8201, 8202, 8203}},
    }};
};

// The interface watches the refresh-rate feature for its first change and turns it into its own
// interval. The test checks the conversion, then that a later change has no effect.
TEST_F(DeviceInterfaceServicesTest, TheFirstRefreshRateCountsSixSecondsAUnitAndOnlyOnce)
{
    MakePrinter("", {});
    // The printer's refresh rate of 5 arrives while the model is built.
    m_oServicesSource.m_fnDefaults = [](Settings& oDefaults)
    { oDefaults.SetIntegerValue(Named(u"vdrv-device-bidi-refresh-rate"), 5); };
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    std::unique_ptr<DataModelManager> poModel = PopulateWithServices(*po);
    // Five units of six seconds make 30 seconds, which is 30000 milliseconds instead of the
    // initial 3000.
    EXPECT_EQ(po->GetRefreshInterval(), 30000);
    // The registration went with the first change.
    FeatureServices& oServices = poModel->GetFeatureServices();
    // Were the registration still there, 7 would make the interval 42000.
    oServices.GetIntegerFeature(Named(u"vdrv-device-bidi-refresh-rate"))->SetValue(7);
    // Changes are announced explicitly, so that an observer still registered would hear of this
    // one. Without the call the unchanged interval would say little.
    oServices.NotifyObservers();
    EXPECT_EQ(po->GetRefreshInterval(), 30000);
}

// The interface never identified a device here, so a state that claims data from one cannot hold.
// Only the state "connected with data" is corrected; plain "connected" passes through unchanged.
TEST_F(DeviceInterfaceServicesTest, AnUnidentifiedDeviceLosesItsDataConnection)
{
    MakePrinter("", {});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    std::unique_ptr<DataModelManager> poModel = PopulateWithServices(*po);
    FeatureServices& oServices = poModel->GetFeatureServices();
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-device-connection"), "device-connection-none");
    // A connection with data from an earlier status is not the device's now.
    const FeatureIdWithContext oConnection = Named(u"vdrv-device-connection");
    oServices.GetOptionFeature(oConnection)
        ->SetValue(ValueId(DataModelIds::VAL_DEVICE_CONNECTION_CONNECTED_WITH_DATA), true, false);
    // Called by hand after the value is set, because it is this call that looks at the connection
    // state and rewrites it.
    po->UpdateCurrentSettings(oServices);
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-device-connection"), "device-connection-disconnected");
    // Any other state stays.
    oServices.GetOptionFeature(oConnection)
        ->SetValue(ValueId(DataModelIds::VAL_DEVICE_CONNECTION_CONNECTED), true, false);
    po->UpdateCurrentSettings(oServices);
    EXPECT_EQ(CurrentOption(*poModel, u"vdrv-device-connection"), "device-connection-connected");
}

TEST_F(DeviceInterfaceServicesTest, WithoutADeviceStatusNoLanFaxValuesAreWritten)
{
    MakePrinter("", {});
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    const User oUser(CVString(u"PrinterDriver"));
    // The key combines the interface's printer name with the port "FILE:" and the product's
    // printer handle. The interface itself was given an empty port.
    const CVString sKey = VelkorUtilities::CombinePrinterNameAndPortIntoRegistryKey(
        CVString(u"Office"), CVString(u"FILE:"),
        m_oPrinter.Product()->GetAssociatedPrinterHandle());
    // Stores a value beforehand, so that an update which wrote or removed it would show. Reading
    // 77 afterwards means untouched, and -1, the fallback given to the read, would mean that the
    // value is gone.
    oUser.StoreUserDataLongInRegistry(sKey, CVString(u"VLANFaxMem"), false, 77, true);
    po->UpdateLANFaxRegistryInfo();
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(sKey, CVString(u"VLANFaxMem"), -1, true), 77);
    // The second value was never stored, so its presence would mean that the update had created
    // it.
    EXPECT_FALSE(oUser.DoesUserDataExistInRegistry(sKey, CVString(u"VLDAPDirRoot"), true, false));
}

}  // namespace

namespace
{

// The id under which the scripted source supports the device address. `Fetch` sets the same
// feature by its name.
constexpr std::int32_t kBidiAddress = 257;

/// A Java launcher of the test's own on the PATH: it records its arguments
/// one a line and then runs the given script body (which sees the output
/// path as "$out").
class FakeJava
{
public:
    // Changes PATH and JAVA_HOME for the whole process while the object lives, so a test makes it
    // before the tool is started and keeps it until the results are read.
    explicit FakeJava(const std::string& sBody)
    {
        // The process id separates test programs that run at the same time, and the counter
        // separates launchers made one after another in the same process. Each launcher thus
        // starts without recorded arguments.
        m_oFolder = std::filesystem::temp_directory_path() /
                    ("qdfakejava-" + std::to_string(::getpid()) + "-" + std::to_string(++s_iCount));
        std::filesystem::create_directories(m_oFolder);
        const std::filesystem::path oJava = m_oFolder / "java";
        // The stream is a temporary, so the script is written out and closed at the end of this
        // statement; Linux refuses to run a file still open for writing. The script's second loop
        // does nothing but leave the last argument in "$out", whose folder it then creates before
        // the body runs.
        std::ofstream(oJava)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
            << (m_oFolder / "argv").string()
            << "'\nfor out in \"$@\"; do :; done\nmkdir -p \"$(dirname \"$out\")\"\n"
            << sBody << "\n";
        // A newly written file is not executable, and the search along the PATH would pass over
        // it.
        std::filesystem::permissions(oJava, std::filesystem::perms::owner_all);
        // Both values are copied into strings at once, because the pointer that `getenv` returns
        // may become invalid when the environment is changed below.
        const char* pszPath = std::getenv("PATH");
        m_sPath = pszPath != nullptr ? pszPath : "";
        const char* pszHome = std::getenv("JAVA_HOME");
        // Keeps apart a variable that was set to nothing and one that was not set, so the
        // destructor can restore either state. The variable is then removed, so that a lookup
        // through it cannot find an installed Java instead of this script.
        m_bHadHome = pszHome != nullptr;
        m_sHome = m_bHadHome ? pszHome : "";
        ::unsetenv("JAVA_HOME");
        ::setenv("PATH", (m_oFolder.string() + ":" + m_sPath).c_str(), 1);
    }
    ~FakeJava()
    {
        ::setenv("PATH", m_sPath.c_str(), 1);
        // When the variable did not exist before, nothing is to be done, since the constructor
        // already left it unset.
        if (m_bHadHome)
            ::setenv("JAVA_HOME", m_sHome.c_str(), 1);
        // With an error code the removal reports a failure instead of throwing, and an exception
        // out of a destructor would end the program.
        std::error_code oError;
        std::filesystem::remove_all(m_oFolder, oError);
    }
    // A copy would restore the environment and delete the folder a second time, perhaps while the
    // other object is still in use.
    FakeJava(const FakeJava&) = delete;
    FakeJava& operator=(const FakeJava&) = delete;

    /// The recorded arguments; empty when the launcher never ran.
    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> vs;
        // If the launcher never ran, the file does not exist, opening it fails, and the loop ends
        // at once with an empty result.
        std::ifstream oIn(m_oFolder / "argv");
        for (std::string s; std::getline(oIn, s);)
            vs.push_back(s);
        return vs;
    }

private:
    static inline int s_iCount = 0;
    std::filesystem::path m_oFolder;
    std::string m_sPath;
    std::string m_sHome;
    bool m_bHadHome = false;
};

// Runs the whole delivery: an interface and a model with a device address, the launcher that
// stands in for Java, and a target given as a Windows path that is mapped to a real file. The
// tests compare the return value with what is found at that file.
class DeviceInterfaceStockLibraryTest : public DeviceInterfaceTest
{
protected:
    DeviceInterfaceStockLibraryTest()
    {
        std::filesystem::path oTarget;
        // Uses `EXPECT_EQ` because the fatal assertions of GoogleTest contain a return statement
        // and cannot be used in a constructor. `m_sTarget` is already set here, since member
        // initialisers run before the constructor's body.
        EXPECT_EQ(platform::MapWindowsPath(std::u16string_view(m_sTarget), oTarget), 0);
        // Only the folder is made. The file itself has to be absent at first, because several
        // tests take its absence as the sign that nothing was delivered.
        std::filesystem::create_directories(oTarget.parent_path());
        m_oTarget = oTarget;
    }
    ~DeviceInterfaceStockLibraryTest() override
    {
        // The time limit is static and would otherwise carry over from the test that sets it to
        // 300.
        DeviceInterface::SetStockToolTimeoutForTesting(0);
    }

    /// Builds the model with the device address and fetches the library.
    bool Fetch(const char16_t* pszAddress)
    {
        // Rebuilds printer, interface and model on each call, so a test can try several addresses
        // in a loop.
        MakePrinter("", {});
        m_poInterface = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{&m_oSource, m_poInterface.get()};
        m_poModel->PopulateFromSourceData(vpo, true);
        // Set after the model is populated and before the fetch. The interface was made with an
        // empty port, so this feature is where the address for the tool comes from.
        m_poModel->GetFeatureServices()
            .GetStringFeature(Named(u"vdrv-device-bidi-ip-address"))
            ->SetValue(CVString(pszAddress));
        return m_poInterface->GetStockLibraryDataFromDevice(m_sTarget);
    }

    std::string TargetContent() const
    {
        // Read in binary, byte for byte. A missing file gives an empty string, the same as an
        // empty one, so tests that care about the difference ask whether the file exists.
        std::ifstream oIn(m_oTarget, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oIn), {});
    }

    const CVString m_sTarget{u"C:\\Users\\Public\\Stocks\\printer-stocks.vcp"};
    std::filesystem::path m_oTarget;
    ScriptedCapabilitiesSource m_oSource{
        {{FeatureIdWithContext(), Capability::SupportedFeatures, {kBidiAddress}}}};
    // Declared before the model, so that the model, destroyed first, never holds a pointer to an
    // interface that is gone.
    std::unique_ptr<DeviceInterface> m_poInterface;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(DeviceInterfaceStockLibraryTest, TheToolGetsItsArgumentsAndItsLibraryIsDelivered)
{
    // The body writes a known text to the path given as the last argument. Finding the same text
    // at the target shows that the tool's file was carried over.
    FakeJava oJava("printf 'stock library' > \"$out\"");
    ASSERT_TRUE(Fetch(u"192.0.2.7"));
    EXPECT_EQ(TargetContent(), "stock library");
    const std::vector<std::string> vs = oJava.Arguments();
    // Ten arguments: "-cp", the class path, one more that is not checked, six fixed ones and the
    // output path. The fatal assertion guards the indexing below.
    ASSERT_EQ(vs.size(), 10u);
    EXPECT_EQ(vs[0], "-cp");
    EXPECT_EQ(vs[1].substr(0, 2), ".:");
    // The colon after the first archive shows that it is not the last entry of the class path.
    EXPECT_NE(vs[1].find("/qdJStock.jar:"), std::string::npos);
    EXPECT_NE(vs[1].find("/qdJTool.jar"), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(vs.begin() + 3, vs.end() - 1),
              (std::vector<std::string>{"999", "http://192.0.2.7", "-l", "0", "-o", "2"}));
    // The tool is told to write to a file whose name differs from the target's, so the library
    // reaches the target in a separate step after the tool has ended.
    EXPECT_NE(vs.back().find("OBStockLibrary.vcp"), std::string::npos);
}

TEST_F(DeviceInterfaceStockLibraryTest, AnAddressThatIsNoAddressNeverReachesTheTool)
{
    // A space, a leading hyphen that would read as an option, slashes, a semicolon and an empty
    // text each have to be turned down before a process is started.
    for (const char16_t* psz : {u"printer one", u"-version", u"/etc/passwd", u"a;b", u""})
    {
        // The body would write a file, so a launcher that did run would show twice: in its
        // recorded arguments and possibly at the target. A new launcher in each round keeps the
        // record of one address from being taken for another's.
        FakeJava oJava("printf 'x' > \"$out\"");
        EXPECT_FALSE(Fetch(psz));
        EXPECT_TRUE(oJava.Arguments().empty());
        EXPECT_FALSE(std::filesystem::exists(m_oTarget));
    }
    // The counterpart to the refused texts: a host name with hyphen and dots, an IPv6 address with
    // colons and an IPv4 address are accepted. Only the check is called here, without a fetch.
    for (const char16_t* psz : {u"printer-7.example.com", u"fe80::1", u"10.0.0.1"})
        EXPECT_TRUE(DeviceInterface::IsAcceptableDeviceAddress(CVString(psz)));
}

TEST_F(DeviceInterfaceStockLibraryTest, AToolThatNeverEndsIsStoppedAndItsFileNotUsed)
{
    DeviceInterface::SetStockToolTimeoutForTesting(300);
    // Some content is written before the wait, so a non-empty file exists when the limit is
    // reached and must still not be used. With `exec` the sleep takes the place of the shell, so
    // stopping the started process stops the sleep as well.
    FakeJava oJava("printf 'partial' > \"$out\"; exec sleep 30");
    EXPECT_FALSE(Fetch(u"192.0.2.7"));
    EXPECT_FALSE(std::filesystem::exists(m_oTarget));
}

TEST_F(DeviceInterfaceStockLibraryTest, AnEmptyLibraryIsNotDelivered)
{
    // Creates the file without content and ends normally. The refusal can therefore come only from
    // the library being empty, not from a failed tool or a missing file.
    FakeJava oJava(": > \"$out\"");
    EXPECT_FALSE(Fetch(u"192.0.2.7"));
    EXPECT_FALSE(std::filesystem::exists(m_oTarget));
}

}  // namespace

namespace
{

/// The start table against the fixture printer's morvane agent, which the
/// product data know by its system object.
class DeviceInterfaceStartTest : public DeviceInterfaceTest
{
protected:
    // The agent is started first because its port goes into the printer. The text before the
    // "Model:" line belongs to the product in force before identification, and here that is empty.
    // A failed assertion in `SetUp` keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_oAgent.StartFamily("morvane"));
        m_oPrinter.Make("\nModel: Velkor Status Net, 1.3.6.1.4.1.58812.2.31\nFAMPATH: STAT\n",
                        m_oAgent.Port(), 0);
    }

    // Has to keep answering for as long as a test makes interfaces, since identification takes
    // place while an interface is constructed.
    fixtureprinter::SnmpFixture m_oAgent;
};

/// A device whose system object is one of those without skip-blank-page,
/// wrap covers, perfect binding and separator sheets.
class DeviceInterfaceIdentifiedGroupTest : public DeviceInterfaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oAgent.StartFamily("morvane"));
        // Changes the agent's answer and the product's map text to the same system object. The two
        // have to agree, or the device would not be matched to its product. The profile writes the
        // number with a leading dot, the map text without one.
        std::string sProfile = m_oAgent.ReadProfile();
        const std::string sFrom = "objectid .1.3.6.1.4.1.58812.2.31";
        const std::size_t uAt = sProfile.find(sFrom);
        // Stops here if the profile's text has changed; `replace` would throw at a position that
        // does not exist.
        ASSERT_NE(uAt, std::string::npos);
        sProfile.replace(uAt, sFrom.size(), "objectid .1.3.6.1.4.1.58812.8.62.1.30.2.7.1.1");
        m_oAgent.WriteProfile(sProfile);
        m_oPrinter.Make(
            "\nModel: Velkor Status Net, 1.3.6.1.4.1.58812.8.62.1.30.2.7.1.1\nFAMPATH: STAT\n",
            m_oAgent.Port(), 0);
    }

    fixtureprinter::SnmpFixture m_oAgent;
};

// Runs the interface's whole integration three times, without an outer constraint group and inside
// two different ones, and sorts the recorded definitions by the group they arrived in.
TEST_F(DeviceInterfaceIdentifiedGroupTest, TheGroupOfIdentifiedDevicesIsAddedInTheCallersGroup)
{
    // The reduced flag is enough to identify the device, and neither device status nor job status
    // is started with it.
    std::unique_ptr<DeviceInterface> po =
        NewInterface(CVString(deviceinterfacetest::s_pszPort), DeviceInterface::BIDI_REDUCED);
    ASSERT_EQ(po->GetSysObjectID(), CVString(u"1.3.6.1.4.1.58812.8.62.1.30.2.7.1.1"));
    const std::string sComment =
        "ID: an identified device without skip-blank-page, wrap covers, perfect binding and "
        "separator sheets";
    // Without a group of the caller's the definitions come under the group
    // that is not specified; inside one, under that group.
    for (const std::int32_t iOuter : {0, 31501, 31508})
    {
        SCOPED_TRACE(iOuter);
        std::unique_ptr<DataModelManager> poModel = NewModel();
        RecordingConstraints oRecorder;
        RecordingInterfaces oInterfaces(*poModel, oRecorder);
        {
            // The optional opens the caller's group only when there is a number for it. It ends
            // with the inner block, so that the check after the block sees the stack as the
            // integration and the group left it.
            std::optional<ConstraintExecutionContextLifetime> oOuter;
            if (iOuter != 0)
                oOuter.emplace(
                    std::make_unique<BasicConstraintExecutionContext>(iOuter, CVString(u"caller")));
            po->IntegrateSourceData(oInterfaces);
        }
        // Each group opened has to be closed again, otherwise later definitions on this thread
        // would be counted to it.
        EXPECT_TRUE(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().IsEmpty());
        // For an outer 0 the two texts are "0" and "1 31500" with the comment; for 31501 they are
        // "1 31501 caller" and "2 31501" with the comment. The inner group thus takes over the
        // caller's number but brings its own comment.
        const std::string sOwn = iOuter != 0 ? "1 " + std::to_string(iOuter) + " caller" : "0";
        const std::string sGroup =
            (iOuter != 0 ? "2 " + std::to_string(iOuter) : "1 31500") + " " + sComment;
        std::vector<std::string> vsGroup;
        // Each definition has to fit one of the two texts. Those of the identified-device group
        // are collected, and the rest must have come directly under the caller's group or under
        // none.
        for (std::size_t i = 0; i < oRecorder.vsTargets.size(); ++i)
        {
            if (oRecorder.vsContexts[i] == sGroup)
                vsGroup.push_back(oRecorder.vsTargets[i]);
            else
                EXPECT_EQ(oRecorder.vsContexts[i], sOwn) << oRecorder.vsTargets[i];
        }
        EXPECT_EQ(vsGroup, (std::vector<std::string>{"skip-blank-page", "wrap-cover-col",
                                                     "perfect-binding", "separator-sheets",
                                                     "installable-perfect-binder-actual"}));
    }
}

TEST_F(DeviceInterfaceStartTest, TheBidiFlagChoosesWhatStartsForAnIdentifiedDevice)
{
    struct Case
    {
        DeviceInterface::_BidiFlag eFlag;
        bool bStatus;  ///< the device-status object started
        bool bJobs;    ///< job status started
    };
    // Both flags identify the device; they differ in what is started afterwards. The case with
    // full communication starts both objects, the reduced one neither.
    for (const Case& o : {Case{DeviceInterface::BIDI_FULL, true, true},
                          Case{DeviceInterface::BIDI_REDUCED, false, false}})
    {
        SCOPED_TRACE(static_cast<int>(o.eFlag));
        std::unique_ptr<DeviceInterface> po =
            NewInterface(CVString(deviceinterfacetest::s_pszPort), o.eFlag);
        // Fatal, because the checks below go through the device status, which exists only for an
        // identified device.
        ASSERT_EQ(po->GetDetectionState(), DeviceInterface::s_iIdentified);
        EXPECT_TRUE(po->IsValid());
        // `Find` answers -1 when the text does not occur, so this asks that the system object
        // contains the number.
        EXPECT_NE(po->GetSysObjectID().Find(u"1.3.6.1.4.1.58812.2.31"), -1);
        // The status object is made for every identified device; a reduced
        // flag never starts it or job status.
        ASSERT_NE(po->GetDeviceStatus(), nullptr);
        EXPECT_EQ(po->GetDeviceStatus()->IsControllerRunning(), o.bStatus);
        EXPECT_EQ(po->GetJobStatus().IsControllerRunning(), o.bJobs);
        std::vector<DataSource*> vpo;
        po->ProvideAdditionalDataSourceObjects(vpo);
        // The device status is added after the objects that are handed over in any case, so it has
        // to be the last entry, also when it was not started.
        EXPECT_EQ(vpo.back(), po->GetDeviceStatus());
    }
}

TEST_F(DeviceInterfaceStartTest, AnIdentifiedDeviceTakesThePackOfItsSystemObject)
{
    dcptest::DownloadServer oServer;
    // Has to come before the interface is made, since the check for packs runs during
    // construction.
    dcptest::PointAt(oServer);
    const std::filesystem::path oFolder = testfolder::FreshFolder("dipack");
    // The first entry belongs to another system object, so taking simply the first product of the
    // manifest would ask for the wrong pack and show in the list of requests.
    dcptest::OfferManifest(
        oServer, dcptest::Manifest(dcptest::ProductEntry(oServer, "ZZZZ", "1.3.6.1.4.1.7.7",
                                                         "1.0.0.0", "ZZZZ_3.6_1.0.0.0.cab") +
                                   dcptest::ProductEntry(oServer, "STAT", "1.3.6.1.4.1.58812.2.31",
                                                         "5.600.0.0", "STAT_3.6_5.600.0.0.cab")));
    oServer.SetRoute("/packs/STAT_3.6_5.600.0.0.cab",
                     fixtureprinter::Route{200, dcptest::StatPack(oFolder, "5.600.0.0")});
    std::unique_ptr<DeviceInterface> po =
        NewInterface(CVString(deviceinterfacetest::s_pszPort), DeviceInterface::BIDI_REDUCED);
    ASSERT_EQ(po->GetDetectionState(), DeviceInterface::s_iIdentified);
    std::vector<std::string> vsTargets;
    for (const fixtureprinter::ReceivedRequest& o : oServer.Requests())
        vsTargets.push_back(o.sTarget);
    // The full list in order: the manifest once, then the one matching pack and nothing else.
    EXPECT_EQ(vsTargets,
              (std::vector<std::string>{"/dcp/3.6_manifest.xml", "/packs/STAT_3.6_5.600.0.0.cab"}));
    std::filesystem::path oVersion;
    // Reading the version back from the mapped content folder shows that the pack was unpacked
    // there and not merely downloaded.
    ASSERT_EQ(platform::MapWindowsPath(
                  dcptest::StatContentFolder() + u"\\V5.0\\STAT\\DCPVersion.txt", oVersion),
              0);
    EXPECT_EQ(dcptest::ReadAll(oVersion), "5.600.0.0");
}

}  // namespace

TEST_F(DeviceInterfaceTest, AnUnidentifiedPrinterChecksForPacksOnceAndAStalledServerNeverStopsIt)
{
    MakePrinter("", {});
    dcptest::DownloadServer oServer;
    dcptest::PointAt(oServer);
    // The third value holds the answer back far longer than the test allows the constructor to
    // take, so a constructor that waited for the manifest would miss the limit below.
    oServer.SetRoute("/dcp/3.6_manifest.xml", fixtureprinter::Route{200, "<x/>", 60000});
    // The steady clock is not affected when the system time is set during the test.
    const auto tStart = std::chrono::steady_clock::now();
    std::unique_ptr<DeviceInterface> po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(20));
    EXPECT_EQ(po->GetDetectionState(), DeviceInterface::s_iNotIdentified);
    // Fatal, so that the first request is looked at only when there is one.
    ASSERT_EQ(oServer.Requests().size(), 1u);
    EXPECT_EQ(oServer.Requests()[0].sTarget, "/dcp/3.6_manifest.xml");
    // The check ran for this user, printer and identification: not again.
    po = NewInterface(CVString(), DeviceInterface::BIDI_NONE);
    EXPECT_EQ(oServer.Requests().size(), 1u);
}

namespace
{

/// A product's capabilities document that offers the web links of the
/// system, support, saved jobs and supplies. A web link is a status feature:
/// the model counts it supported once it holds a value for it, so the
/// document gives each as a value (empty where the device interface makes
/// the link); its "-supported" capability is not kept for a status feature.
std::string WebLinkDocument(const char* pszBranding)
{
    // The text stops inside the default settings, so that the branding can still be added; the
    // closing tags follow at the end. The system and saved-jobs links are empty, while the support
    // and supplies links carry addresses that the tests recognise as the device's own.
    std::string s = R"(<?xml version="1.0" encoding="utf-8"?>
<vcap cpss-version="2.07" version="3.0" xml:lang="en-US">
  <capabilities-attributes>
    <web-link-system-supported syntax="boolean">true</web-link-system-supported>
    <web-link-support-supported syntax="boolean">true</web-link-support-supported>
    <web-link-saved-jobs-supported syntax="boolean">true</web-link-saved-jobs-supported>
    <web-link-supplies-supported syntax="boolean">true</web-link-supplies-supported>
  </capabilities-attributes>
  <default-settings-attributes>
    <web-link-system syntax="uri"></web-link-system>
    <web-link-support syntax="uri">http://printer/support</web-link-support>
    <web-link-saved-jobs syntax="uri"></web-link-saved-jobs>
    <web-link-supplies syntax="uri">http://printer/supplies</web-link-supplies>
)";
    // An empty string leaves the element out altogether instead of writing an empty one. The
    // pointer itself must not be null.
    if (*pszBranding != 0)
        s += std::string("    <web-link-support-branding syntax=\"keyword\">") + pszBranding +
             "</web-link-support-branding>\n";
    return s + "  </default-settings-attributes>\n</vcap>\n";
}

/// The web links a data model holds: name and value, for the supported ones.
using Links = std::vector<std::pair<std::string, std::string>>;

// The order here is the order of the pairs that `BuildLinks` returns, and the expected lists
// follow it. Three of the names are not in the document, so the tests can see that they stay
// unsupported.
constexpr const char16_t* kWebLinks[] = {
    u"web-link-system",       u"web-link-support",  u"web-link-saved-jobs",
    u"web-link-registration", u"web-link-supplies", u"web-link-documentation",
    u"web-link-homepage",
};

class DeviceInterfaceWebLinksTest : public DeviceInterfaceTest
{
protected:
    /// The morvane agent identifies the printer as "Velkor Status Net", whose
    /// product names the document; "Velkor Status 1", the product before
    /// identification, names it too.
    void MakeWebLinkPrinter(const char* pszBranding)
    {
        // Names the capabilities document twice, once before the "Model:" line and once after it,
        // so the links are offered whether or not the device is identified.
        m_oPrinter.Make(
            "VCAP: STAT\\caps.vcap\n\nModel: Velkor Status Net, "
            "1.3.6.1.4.1.58812.2.31\nFAMPATH: STAT\nVCAP: STAT\\caps.vcap\n",
            m_oAgent.Port(), 0, {{"caps.vcap", WebLinkDocument(pszBranding)}});
    }

    // Makes an interface and a model for one port and flag and returns the supported links as
    // copied strings, so both objects can go when it returns. The expected detection state is
    // checked here because the links depend on it.
    Links BuildLinks(const CVString& sPort, DeviceInterface::_BidiFlag eFlag,
                     std::int32_t iDetection)
    {
        std::unique_ptr<DeviceInterface> po = NewInterface(sPort, eFlag);
        EXPECT_EQ(po->GetDetectionState(), iDetection);
        std::unique_ptr<DataModelManager> poModel = Populate(*po);
        Links vo;
        for (const char16_t* psz : kWebLinks)
            if (poModel->GetFeatureServices().IsFeatureSupported(Named(psz), true))
                vo.emplace_back(CVString(psz).ToUtf8(), CurrentString(*poModel, psz));
        return vo;
    }

    // Not started by the fixture. Tests that need an identified device start it themselves, and
    // the others leave it silent.
    fixtureprinter::SnmpFixture m_oAgent;
};

TEST_F(DeviceInterfaceWebLinksTest, AnIdentifiedSnmpDeviceGetsEachOfferedLinkAndNoOther)
{
    ASSERT_TRUE(m_oAgent.StartFamily("morvane"));
    struct Case
    {
        const char* pszBranding;
        const char* pszSupport;  ///< what the support link becomes
    };
    // The branding decides what replaces the support link of the document: two keywords give two
    // different paths on the device's address, and without branding the link becomes empty. The
    // supplies link keeps the document's address in each case.
    for (const Case& o : {Case{"corvel-smart", "http://127.0.0.1/velkor_upr_tech_post"},
                          Case{"smart-faldrin", "http://127.0.0.1/support/ma"}, Case{"", ""}})
    {
        MakeWebLinkPrinter(o.pszBranding);
        for (const DeviceInterface::_BidiFlag eFlag :
             {DeviceInterface::BIDI_FULL, DeviceInterface::BIDI_REDUCED})
        {
            SCOPED_TRACE(std::string(o.pszBranding) + " " + std::to_string(eFlag));
            // Registration, documentation and the home page are not offered:
            // they stay unsupported and unwritten.
            EXPECT_EQ(BuildLinks(CVString(deviceinterfacetest::s_pszPort), eFlag,
                                 DeviceInterface::s_iIdentified),
                      (Links{{"web-link-system", "http://127.0.0.1"},
                             {"web-link-support", o.pszSupport},
                             {"web-link-saved-jobs", "http://127.0.0.1/sharedsavedjobs.html"},
                             {"web-link-supplies", "http://printer/supplies"}}));
        }
    }
}

TEST_F(DeviceInterfaceWebLinksTest, AnUnidentifiedDeviceLinksItsAddressWithFullCommunicationOnly)
{
    // No agent answers: "::1" is not identified, and its system link is the
    // address in brackets; the device's own support link is kept.
    MakeWebLinkPrinter("corvel-smart");
    // The branding is set but has no effect, as the document's support link stays and the
    // saved-jobs link remains empty. The brackets are needed because the colons of an IPv6 address
    // would otherwise read as the start of a port number in the link.
    EXPECT_EQ(
        BuildLinks(CVString(u"::1"), DeviceInterface::BIDI_FULL, DeviceInterface::s_iNotIdentified),
        (Links{{"web-link-system", "http://[::1]"},
               {"web-link-support", "http://printer/support"},
               {"web-link-saved-jobs", ""},
               {"web-link-supplies", "http://printer/supplies"}}));
    // Reduced communication names no address: the link stays as it was.
    EXPECT_EQ(BuildLinks(CVString(u"::1"), DeviceInterface::BIDI_REDUCED,
                         DeviceInterface::s_iNotIdentified)[0],
              (std::pair<std::string, std::string>{"web-link-system", ""}));
}

TEST_F(DeviceInterfaceWebLinksTest, TheLanguageOfTheProductTextsEndsTheDevicesOwnLinks)
{
    ASSERT_TRUE(m_oAgent.StartFamily("morvane"));
    MakeWebLinkPrinter("corvel-smart");
    // The product texts in German on the thread that builds the model.
    const std::u16string sLibrary = u"C:\\ProgramData\\Velkor\\WebLinkTest\\de\\qdlang.dll";
    std::filesystem::path oLibrary;
    ASSERT_EQ(platform::MapWindowsPath(sLibrary, oLibrary), ERROR_SUCCESS);
    std::filesystem::create_directories(oLibrary.parent_path());
    // A test run may name its build folder through this variable; otherwise the text library is
    // taken from the platform's own library folder.
    const char* pszBinary = std::getenv("QD_TEST_BINARY_DIR");
    // Skips a file that is already there, so a repeated run does not fail on the copy of an
    // earlier one.
    std::filesystem::copy_file((pszBinary != nullptr ? std::filesystem::path(pszBinary) / "lib"
                                                     : platform::GetLibraryFolder()) /
                                   "libqdlang.so",
                               oLibrary, std::filesystem::copy_options::skip_existing);
    Links voIdentified;
    Links voUnidentified;
    // Loading the texts and building the models have to share one thread. The join comes before
    // the results are read, as the thread writes into local variables of the test.
    std::thread(
        [&]
        {
            // A failure here only leaves the lambda, not the test. Both lists then stay empty, and
            // the comparisons below fail too.
            ASSERT_TRUE(TextResourceLoader::Initialize(CVString(sLibrary), false));
            voIdentified = BuildLinks(CVString(deviceinterfacetest::s_pszPort),
                                      DeviceInterface::BIDI_FULL, DeviceInterface::s_iIdentified);
            voUnidentified = BuildLinks(CVString(u"::1"), DeviceInterface::BIDI_FULL,
                                        DeviceInterface::s_iNotIdentified);
        })
        .join();
    // The links made from the address take no suffix; the links the device
    // gave do, and a plain SNMP device's support link is made from its
    // address.
    EXPECT_EQ(voIdentified, (Links{{"web-link-system", "http://127.0.0.1"},
                                   {"web-link-support", "http://127.0.0.1/velkor_upr_tech_post"},
                                   {"web-link-saved-jobs", "http://127.0.0.1/sharedsavedjobs.html"},
                                   {"web-link-supplies", "http://printer/suppliesgerman"}}));
    EXPECT_EQ(voUnidentified, (Links{{"web-link-system", "http://[::1]"},
                                     {"web-link-support", "http://printer/supportgerman"},
                                     {"web-link-saved-jobs", ""},
                                     {"web-link-supplies", "http://printer/suppliesgerman"}}));
}

}  // namespace

namespace
{

/// An identified morvane printer whose product carries the family's
/// auto-configuration rules; a source of the test's own supports the
/// installed-options collection.
class DeviceInterfaceInstalledOptionsTest : public DeviceInterfaceTest
{
protected:
    static constexpr auto kOptions = DataModelIds::FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;
    static constexpr auto kTrays = DataModelIds::FEAT_INSTALLABLE_INPUT_PAPER_TRAYS_ACTUAL;
    static constexpr auto kDuplex = DataModelIds::FEAT_INSTALLABLE_DUPLEX_UNIT_ACTUAL;

    // Builds a path of two levels, the collection and its member, because these options are not
    // top-level features and a bare name would not reach them.
    std::string Installed(DataModelManager& oModel, tagFeatureEnum e)
    {
        return Keyword(
            oModel.GetFeatureServices().GetOptionFeature(Path({kOptions, e}))->GetValue());
    }

    fixtureprinter::SnmpFixture m_oAgent;
    // Reads from the outside in: the model supports the collection, the collection has two
    // members, and each member lists the options it may take. The product of this test names no
    // capabilities document, so these choices have to come from here.
    ScriptedCapabilitiesSource m_oSource{{
        {FeatureIdWithContext(), Capability::SupportedFeatures, {kOptions}},
        {Path({kOptions}), Capability::SupportedFeatures, {kTrays, kDuplex}},
        {Path({kOptions, kTrays}), Capability::Options, {8881, 7782, 7783, 7867, 11111}},
        {Path({kOptions, kDuplex}), Capability::Options, {7860, 7861}},
    }};
};

TEST_F(DeviceInterfaceInstalledOptionsTest, AnIdentifiedDeviceReportsItsInstalledOptions)
{
    ASSERT_TRUE(m_oAgent.StartFamily("morvane"));
    // The rules are read from the agent's own profile folder, so the rules and the simulated
    // device belong together.
    std::ifstream oRules(fixtureprinter::SourceFolder() / "profiles" / "morvane.auto");
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string sRules((std::istreambuf_iterator<char>(oRules)),
                             std::istreambuf_iterator<char>());
    // A missing file would read as empty text, and the later failure would then seem to lie in the
    // rules.
    ASSERT_FALSE(sRules.empty());
    // The product that the system object selects names the rules file in its AUTO line, below the
    // "Model:" line, so the rules apply only once the device is identified.
    m_oPrinter.Make(
        "\nModel: Velkor Status Net, 1.3.6.1.4.1.58812.2.31\nFAMPATH: STAT\n"
        "CONTROLLERFAMILY: M\nAUTO: STAT\\morvane.auto\n",
        m_oAgent.Port(), 0, {{"morvane.auto", sRules}});
    std::unique_ptr<DeviceInterface> po =
        NewInterface(CVString(deviceinterfacetest::s_pszPort), DeviceInterface::BIDI_FULL);
    ASSERT_EQ(po->GetDetectionState(), DeviceInterface::s_iIdentified);
    std::unique_ptr<DataModelManager> poModel = NewModel();
    // The test's own source supplies the allowed options and the interface supplies the installed
    // ones, so both have to take part in the same population.
    std::vector<DataSource*> vpo{&m_oSource, po.get()};
    poModel->PopulateFromSourceData(vpo, true);
    // The device description names the duplex model; of the ten inputs the
    // rule's first listed match, the seventh, gives the tray count.
    EXPECT_EQ(Installed(*poModel, kDuplex), "installed");
    EXPECT_EQ(Installed(*poModel, kTrays), "7-trays");
}

}  // namespace
