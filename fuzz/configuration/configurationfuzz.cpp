// Fuzzes the configuration policy readers and the client job data record's
// reading of job information. The first byte chooses the reader: even, the
// rest is a policy file read for a model and queue and then as a cached
// policy document; odd, the rest is a parameters string laid behind a job
// record whose string pointer and claimed size come from the next two bytes.
#include "platform/printsystem/printsystem.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/xmlconfigfileparser.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

void FuzzPolicy(const std::uint8_t* pbData, std::size_t cbData)
{
    try
    {
        MicrosoftXmlParser oParser(CVString(), false);
        std::vector<unsigned char> vbCopy(pbData, pbData + cbData);
        oParser.parse(vbCopy.data(), static_cast<ULONG>(vbCopy.size()));
        const auto poRoot = oParser.getDocument()->getDocumentElement()->getAsNode();
        const CVString sModel(u"Office 5000 PS");
        const CVString sQueue(u"Front-Desk");
        XMLConfigFileParser oPolicy(sModel, sQueue);
        ByteBuffer oOut;
        oPolicy.Parse(*poRoot, oOut);
        std::vector<ConfigDataStruct> voRecords;
        XMLConfigFileParser::ParseCachedData(*poRoot, voRecords, true);
    }
    catch (...)
    {
        // Malformed documents raise the readers' exceptions; that is their answer.
    }
}

void FuzzJobInfo(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData < 2)
        return;
    const std::size_t uiOffset = pbData[0];
    const std::size_t uiCut = pbData[1];
    // The record, then the text: the buffer grows by the text's own range, so
    // its size never comes from arithmetic on the input's length.
    const std::uint8_t* const pbText = pbData + 2;
    const std::uint8_t* const pbEnd = pbData + cbData;
    std::vector<std::uint8_t> vbBuffer(sizeof(platform::JOB_INFO_2W));
    vbBuffer.insert(vbBuffer.end(), pbText, pbEnd);
    platform::JOB_INFO_2W oInfo{};
    // A pointer anywhere from the record's start to past its end.
    oInfo.pParameters = reinterpret_cast<WCHAR*>(reinterpret_cast<std::uintptr_t>(vbBuffer.data()) +
                                                 sizeof(platform::JOB_INFO_2W) + uiOffset - 64);
    std::memcpy(vbBuffer.data(), &oInfo, sizeof oInfo);
    const std::size_t cbClaimed = vbBuffer.size() > uiCut ? vbBuffer.size() - uiCut : 0;
    CVString sParameters;
    ClientJobDataReaderWriter::ReadParametersFromJobInfo(
        vbBuffer.data(), static_cast<DWORD>(cbClaimed), sParameters);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData == 0)
        return 0;
    if ((pbData[0] & 1) == 0)
        FuzzPolicy(pbData + 1, cbData - 1);
    else
        FuzzJobInfo(pbData + 1, cbData - 1);
    return 0;
}
