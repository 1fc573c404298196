// Reading a fax data file of 500 recipients and applying it to the current
// settings, against its floor: the same 500 recipient keys read with the
// platform's settings-file functions alone.
#include "complugins/lanfax/lanfaxjob_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "lanfax/faxdatafile/faxdatafile.h"
#include "platform/profile/privateprofile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{

// Used by File's loop and by the key loop below, so the two cases handle the same number of
// recipients.
constexpr int kRecipients = 500;
const CVString kPrinter(u"Bench Fax");

/// The printer's fax data file with 500 recipients.
const CVString& File()
{
    // Written once, by whichever case runs first. Both cases call File() before their loops, so
    // the writing is not timed.
    static const CVString s_sPath = []
    {
        FaxDataFile::Contents o;
        o.sNote = CVString(u"A note for the cover sheet");
        o.fRecipients = true;
        for (int i = 0; i < kRecipients; ++i)
        {
            // Zeroed first because the copies below leave out the terminator: "Recipient 499" is
            // 13 characters, so 26 bytes are copied and the zeros after them end the name.
            FAX_RECIPIENT r{};
            r.id = i + 1;
            const std::u16string sName(CVString::Format(u"Recipient %d", i).GetView());
            std::memcpy(r.name, sName.data(), sName.size() * 2);
            const std::u16string sNumber(CVString::Format(u"555-%04d", i).GetView());
            std::memcpy(r.faxNumber, sNumber.data(), sNumber.size() * 2);
            r.recipientType = FAX_RECIPIENT_PERSONAL_ENTRY;
            o.voRecipients.push_back(r);
        }
        const CVString sPath = FaxDataFile::BuildPath(kPrinter);
        FaxDataFile::Write(sPath, o);
        return sPath;
    }();
    return s_sPath;
}

void BM_ReadAndApplyTheFaxDataFile(benchmark::State& oState)
{
    faxtest::FaxModel oModel;
    LanFaxVerticalFeature& oFeature = oModel.Build(true, {}, kPrinter);
    oFeature.SetFaxDataFilePath(File());
    oModel.Services()
        .GetFeature(faxtest::Path({DataModelIds::FEAT_FAX_OUT_COL}))
        ->SetIsSpecified(true, true);
    for (auto _ : oState)
    {
        // The model is built once, outside the loop, so from the second iteration on the
        // recipients are applied to settings that have already taken them.
        oFeature.ReadFaxDataFile(true, false);
        oFeature.ApplyFaxDataToSettings(oModel.Services());
    }
    // Read from the settings after the last iteration, so 500 here means that repeated applies did
    // not lengthen the list.
    oState.counters["recipients"] =
        static_cast<double>(oModel.Services()
                                .GetListOfValues(faxtest::Path({DataModelIds::FEAT_FAX_OUT_COL,
                                                                DataModelIds::FEAT_RECIPIENTS_COL}))
                                ->GetNumItems());
}

void BM_RecipientKeysThroughTheSettingsFile(benchmark::State& oState)
{
    const CVString& sPath = File();
    FAX_RECIPIENT r{};
    for (auto _ : oState)
    {
        int iRead = 0;
        // Keys count from 1, Recipient_1 to Recipient_500, whereas File's loop counts from 0 and
        // stores i + 1 as the id.
        for (int i = 1; i <= kRecipients; ++i)
            iRead += platform::GetPrivateProfileStructW(
                u"Recipients", CVString::Format(u"Recipient_%d", i).GetString(), &r, sizeof r,
                sPath.GetString());
        // Using the sum of the results keeps the reads from being dropped as unused.
        benchmark::DoNotOptimize(iRead);
    }
}

}  // namespace

BENCHMARK(BM_ReadAndApplyTheFaxDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecipientKeysThroughTheSettingsFile)->Unit(benchmark::kMillisecond);
