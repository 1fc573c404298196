// The user's stock file as the catalogue writes it, read by xmllint: a
// well-formed document. Fails when xmllint is missing.
#include "datamodel/namedpaper/namedpaperservices_testsupport.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

using namespace namedpapertest;

namespace
{

// The test drives the named-paper services through one edit: it starts a new paper, fills in name,
// type and info text, saves it, and sends the main-dialog OK event. It then leaves the model
// behind and judges the resulting file on disk with xmllint, first for well-formedness and then
// for the stored key.
TEST(NamedPaperToolsTest, TheUserStockFileIsWellFormed)
{
    // A fatal assertion, so a machine without the tool stops here before any model is built.
    ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint"));
    PaperPrinterSource oSource;
    vcaptest::Model oModel(oSource);
    NamedPaperServices& oPapers = oModel.m_oModel.GetNamedPaperServices();
    oPapers.FindUserDefinedPaper(ValueId(VAL_NAME_LABELS));
    oPapers.InitializeNewEditNamedPaper(nullptr);
    const FeatureIdWithContext oEdit = Path({FEAT_NEW_EDIT_COL});
    oModel.Current().SetOptionValue(Below(oEdit, {FEAT_MEDIA_OR_KEY_NAME}),
                                    ValueId(VAL_NAME_LABELS));
    oModel.Current().SetOptionValue(Below(oEdit, {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                    ValueId(VAL_TYPE_LABELS));
    // The text holds a CDATA end marker, an ampersand, an opening angle bracket and both quote
    // kinds, which break the document if written unescaped.
    oModel.Current().SetStringValue(Below(oEdit, {DataModelIds::FEAT_MEDIA_INFO_PRIV}),
                                    CVString(u"]]>&<\"' stock"));
    oPapers.SaveNewEditNamedPaper(nullptr);
    oModel.m_oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
    ASSERT_FALSE(oPapers.HaveUserPapersChanged());

    const std::filesystem::path oFile = StockFolder() / "VlkUserStocks.vcp";
    ASSERT_TRUE(std::filesystem::exists(oFile));
    const toolrunner::ToolResult o =
        toolrunner::RunTool("xmllint --nonet --noout " + toolrunner::Quoted(oFile),
                            toolrunner::ErrorOutputEnum::Capture);
    EXPECT_EQ(o.iExitCode, 0) << o.sOutput;
    const toolrunner::ToolResult oKey = toolrunner::RunTool(
        "xmllint --nonet --xpath 'string(//media-col-database/value/media-key)' " +
            toolrunner::Quoted(oFile),
        toolrunner::ErrorOutputEnum::Capture);
    // xmllint may end its output with a newline: for "labels\n" the last other character is at 5,
    // so six characters are kept. Output of newlines alone gives npos + 1 = 0, an empty string.
    EXPECT_EQ(oKey.sOutput.substr(0, oKey.sOutput.find_last_not_of('\n') + 1), "labels");
}

}  // namespace
