// Fuzz target of the fax data file, the user's file in which a fax job's
// recipients, cover-sheet note and confirmation addresses wait for print
// time: the input is the file. Both of its readers read it: the driver's
// (with and without the recipients) and the XPS filter's import of the
// recipients' names and the note. What the driver reads, written and read
// again, reads the same after one more round.
#include "filterpipeline/filterutilities/xpsfilterprintticketwatermarkimpl.h"
#include "fuzzmachineroot.h"
#include "lanfax/faxdatafile/faxdatafile.h"
#include "platform/files/fileoperations.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

bool Same(const FaxDataFile::Contents& oFirst, const FaxDataFile::Contents& oSecond)
{
    if (oFirst.sNote != oSecond.sNote || oFirst.sEmail != oSecond.sEmail ||
        oFirst.voRecipients.size() != oSecond.voRecipients.size())
        return false;
    for (std::size_t i = 0; i < oFirst.voRecipients.size(); ++i)
        if (std::memcmp(&oFirst.voRecipients[i], &oSecond.voRecipients[i], sizeof(FAX_RECIPIENT)) !=
            0)
            return false;
    return true;
}

void WriteInput(const CVString& sPath, const std::uint8_t* pbData, std::size_t nSize)
{
    const std::u16string_view sView = sPath.GetView();
    platform::CreateDirectoryTree(sView.substr(0, sView.rfind(u'\\')));
    SimpleFile(sPath, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pbData, pbData + nSize), kFileAttributeActionClearReadOnly);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("faxdatafile");
    static const CVString s_sPath = FaxDataFile::BuildPath(CVString(u"Fuzz Fax"));
    static const CVString s_sAgain = FaxDataFile::BuildPath(CVString(u"Fuzz Fax Again"));
    WriteInput(s_sPath, pbData, nSize);

    for (const bool fWithRecipients : {false, true})
    {
        FaxDataFile::Contents oRead;
        if (!FaxDataFile::Read(s_sPath, fWithRecipients, oRead))
        {
            Check(oRead.voRecipients.empty() && oRead.sNote.IsEmpty() && oRead.sEmail.IsEmpty());
            continue;
        }
        Check(oRead.voRecipients.size() <= FaxDataFile::kMaxRecipients);
        Check(FaxDataFile::Write(s_sAgain, oRead));
        FaxDataFile::Contents oSecond;
        Check(FaxDataFile::Read(s_sAgain, fWithRecipients, oSecond));
        Check(FaxDataFile::Write(s_sAgain, oSecond));
        FaxDataFile::Contents oThird;
        Check(FaxDataFile::Read(s_sAgain, fWithRecipients, oThird));
        Check(Same(oSecond, oThird));
    }

    // The XPS filter's import, from the file of its own printer's name.
    XpsFilterPrintTicketWatermarkImpl oTicket;
    const CVString sFilterPath = oTicket.GetLanfaxDataINIPath();
    WriteInput(sFilterPath, pbData, nSize);
    CVString sRecipients;
    CVString sNote;
    oTicket.ImportDataFile(&sRecipients, &sNote);
    return 0;
}
