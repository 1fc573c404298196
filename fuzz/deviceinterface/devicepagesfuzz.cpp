// Fuzz target of the device-page readers: the pages and answers that a
// printer's embedded web server gives, the auto-configuration rules file, and
// the cache payloads that the readers keep in the registry (user-writable).
// The first byte chooses the reader; the rest is the page, the file or the
// payload. A payload that reads is written again and reads back the same
// (texts up to their trailing 0 units).
#include "deviceinterface/autoconfig.h"
#include "deviceinterface/autoconfigvbds.h"
#include "deviceinterface/contextbasedrestrictions.h"
#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/devicecapabilitiesvbds.h"
#include "deviceinterface/jobstatus.h"
#include "deviceinterface/printwith.h"
#include "deviceinterface/quorinvcds.h"
#include "deviceinterface/r27colorpin.h"
#include "deviceinterface/r27customtype.h"
#include "deviceinterface/vbdsattributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace
{

// Aborts instead of throwing, because the entry point catches std::exception around ReadPage and
// would swallow a failed check made there; an abort ends the process, which the fuzzer reports
// with the input.
void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// The text without its trailing 0 units: a payload keeps a text's body
/// only, so a text that ends in 0 units (which only damaged bytes give) comes
/// back with one fewer.
std::u16string Body(const CVString& s)
{
    // Works on a copy, and strips from the end only: a 0 unit inside the text stays and still
    // counts in a comparison. The units a, 0, b, 0, 0 become a, 0, b; a text of nothing but 0
    // units becomes empty.
    std::u16string sBody(s.GetView());
    while (!sBody.empty() && sBody.back() == 0)
        sBody.pop_back();
    return sBody;
}

// Serves readers 0 to 8 and does nothing for higher numbers. For most of them the results are
// dropped, as the test is only that reading ends without a fault; an exception derived from
// std::exception counts as a refusal and is caught by the caller.
void ReadPage(std::uint8_t uiReader, const ByteBuffer& oPage)
{
    switch (uiReader)
    {
        case 0:
        {
            std::vector<JobStatus::_CompletedJob> voJobs;
            JobStatus::ReadCompletedPage(oPage, voJobs);
            break;
        }
        case 1:
        {
            std::vector<JobStatus::_ActiveJob> voJobs;
            JobStatus::ReadActivePage(oPage, voJobs);
            break;
        }
        case 2:
        {
            std::vector<PrintWith::StoredJob> voPersonal;
            std::vector<PrintWith::StoredJob> voShared;
            PrintWith::ReadPage(oPage, voPersonal, voShared);
            break;
        }
        case 3:
        {
            std::vector<QuorinVCDs::ColorMode> voModes;
            QuorinVCDs::ReadPage(oPage, voModes);
            break;
        }
        case 4:
        {
            bool bAllowed = false;
            R27ColorPin::ReadPage(oPage, bAllowed);
            break;
        }
        case 5:
        {
            std::vector<CVString> vsNames;
            R27CustomType::ReadPage(oPage, vsNames);
            break;
        }
        case 6:
            ContextBasedRestrictions::IsRestrictionsAnswer(oPage);
            break;
        case 7:
        {
            const std::string sAnswer(oPage.begin(), oPage.end());
            const std::string sKept = VBDSAttributes::ProcessAnswer(sAnswer);
            // What is kept of an answer may be shorter than the answer or as long, never longer.
            Check(sKept.size() <= sAnswer.size());
            break;
        }
        case 8:
        {
            const std::string sAnswer(oPage.begin(), oPage.end());
            const std::string sKept = AutoConfigVBDS::ProcessOptionsAnswer(sAnswer);
            Check(sKept.size() <= sAnswer.size());
            break;
        }
        default:
            break;
    }
}

// Serves readers 9 to 14 and does nothing for lower numbers. A payload its reader refuses is a
// normal outcome; the checks start once one has been accepted.
void ReadPayload(std::uint8_t uiReader, const ByteBuffer& oPayload)
{
    switch (uiReader)
    {
        case 9:
        {
            std::vector<AutoConfigInfo> voRules;
            std::string sProblem;
            // A view of the payload's own bytes, with no terminating 0, so the parser has to keep
            // to the length given.
            const std::string_view sText(reinterpret_cast<const char*>(oPayload.data()),
                                         oPayload.size());
            if (AutoConfig::ParseRules(sText, CVString(u"Office 5000"), true, voRules, sProblem))
            {
                std::vector<AutoConfigInfo> voAgain;
                // Rules parsed from text must give a payload that the cache reader accepts; their
                // contents are compared only for reader 10.
                Check(
                    AutoConfig::ReadCachePayload(AutoConfig::BuildCachePayload(voRules), voAgain));
            }
            break;
        }
        case 10:
        {
            std::vector<AutoConfigInfo> voRules;
            if (AutoConfig::ReadCachePayload(oPayload, voRules))
            {
                std::vector<AutoConfigInfo> voAgain;
                Check(
                    AutoConfig::ReadCachePayload(AutoConfig::BuildCachePayload(voRules), voAgain));
                // Has to come before the loop, which indexes both lists by the size of the first.
                Check(voAgain.size() == voRules.size());
                for (std::size_t i = 0; i < voRules.size(); ++i)
                    Check(Body(voAgain[i].sSecond) == Body(voRules[i].sSecond) &&
                          Body(voAgain[i].sResult) == Body(voRules[i].sResult));
            }
            break;
        }
        case 11:
        {
            const DeviceCapabilitiesVBDS::Answers voAnswers =
                DeviceCapabilitiesVBDS::ReadCachePayload(oPayload);
            // This reader reports no refusal, so whatever it returns is written out. The input may
            // differ from that first rewrite; what must hold is that reading and writing the
            // rewrite once more gives identical bytes.
            const ByteBuffer oAgain = DeviceCapabilitiesVBDS::BuildCachePayload(voAnswers);
            Check(DeviceCapabilitiesVBDS::BuildCachePayload(
                      DeviceCapabilitiesVBDS::ReadCachePayload(oAgain)) == oAgain);
            break;
        }
        case 12:
        {
            std::vector<QuorinVCDs::ColorMode> voModes;
            if (QuorinVCDs::ReadCachePayload(oPayload, voModes))
            {
                std::vector<QuorinVCDs::ColorMode> voAgain;
                Check(
                    QuorinVCDs::ReadCachePayload(QuorinVCDs::BuildCachePayload(voModes), voAgain));
                // Compared whole, without the allowance for trailing 0 units that the texts of
                // readers 10 and 13 get.
                Check(voAgain == voModes);
            }
            break;
        }
        case 13:
        {
            std::vector<CVString> vsNames;
            if (R27CustomType::ReadCachePayload(oPayload, vsNames))
            {
                std::vector<CVString> vsAgain;
                Check(R27CustomType::ReadCachePayload(R27CustomType::BuildCachePayload(vsNames),
                                                      vsAgain));
                // Equal counts first, since the loop below uses one index for both lists.
                Check(vsAgain.size() == vsNames.size());
                for (std::size_t i = 0; i < vsNames.size(); ++i)
                    Check(Body(vsAgain[i]) == Body(vsNames[i]));
            }
            break;
        }
        case 14:
        {
            std::uint32_t uiFormat = 0;
            std::map<CVString, CVString> mapEntries;
            // Read only: nothing is written back, and the result is not looked at.
            DCPUpdateHandler::ReadVersionMap(oPayload, uiFormat, mapEntries);
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    // Without a first byte there is no reader to choose, and the range from pbData + 1 below would
    // start past its end.
    if (nSize == 0)
        return 0;
    // The divisor is the number of readers in both switches together, 0 to 14, so a new case needs
    // it raised, which also changes the reader that existing inputs reach. A first byte of 25
    // gives reader 10, and 255 gives reader 0.
    const std::uint8_t uiReader = pbData[0] % 15;
    // An input of one byte gives an empty buffer, so every reader also meets empty data.
    const ByteBuffer oBytes(pbData + 1, pbData + nSize);
    try
    {
        ReadPage(uiReader, oBytes);
    }
    catch (const std::exception&)
    {
        // A malformed page is refused by the XML parser's exception.
    }
    // Both functions are called for each input, and the one without a case for the number returns
    // at once. This call stands outside the try block: the payload readers must refuse bad bytes
    // by their result, and an exception from them ends the run as a failure.
    ReadPayload(uiReader, oBytes);
    return 0;
}
