// The capabilities documents that the data model writes, read by xmllint:
// well-formed and valid against the project's own RELAX NG grammar, for
// every content, pretty-printed and plain. Fails when xmllint is missing.
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vcaptest;

namespace
{

const std::string c_sData = QD_TRANSLATORS_TESTDATA;

TEST(VcapToolsTest, EveryExportPassesTheGrammar)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint"));
    const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
    ASSERT_NE(pszRoot, nullptr);
    const std::filesystem::path oFolder = std::filesystem::path(pszRoot) / "vcaptools";
    std::filesystem::create_directories(oFolder);

    SmallPrinterSource oSource;
    Model oModel(oSource);
    oModel.Defaults(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(Path({FEAT_COPIES}), 2);
    oModel.Current().SetStringValue(Path({FEAT_MEDIA_INFO}), CVString(u"]]>&<\"' stock"));
    int i = 0;
    for (VcapContentsOfInterestEnum e :
         {EVCAP_DRIVER, EVCAP_PRINTER, EVCAP_PRINTER_STOCKS, EVCAP_USER_STOCKS, EVCAP_VSDF})
        for (const bool fPretty : {true, false})
        {
            const std::filesystem::path oPath = oFolder / ("vcap-" + std::to_string(i++) + ".xml");
            std::ofstream(oPath, std::ios::binary) << oModel.Export(e, fPretty);
            const toolrunner::ToolResult o = toolrunner::RunTool(
                "xmllint --nonet --noout --relaxng " + toolrunner::Quoted(c_sData + "/vcap.rng") +
                    " " + toolrunner::Quoted(oPath),
                toolrunner::ErrorOutputEnum::Capture);
            EXPECT_EQ(o.iExitCode, 0) << static_cast<int>(e) << fPretty << o.sOutput;
        }
}

}  // namespace
