// Any bytes as a file whose program type is asked, and as UTF-16 text read
// as a version and split as a command line: answers stay within their rules.
#include "fuzzsupport.h"
#include "platform/process/process.h"
#include "utilities/utilitiesdll/miscroutines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Puts one input through two unrelated paths, first as a file on the machine root and then as text
// in memory, and aborts when an answer breaks a rule that holds for whatever the bytes are.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    qdfuzz::EnsureMachineRoot("fileroutines");
    static const std::u16string s_sFile =
        qdfuzz::MachineFile(u"C:\\ProgramData\\fileroutinesfuzz", u"fuzz.exe");
    qdfuzz::WriteMachineFile(s_sFile, pbData, cbData);
    const DWORD dwType = platform::GetExecutableType(s_sFile);
    const DWORD dwKind = dwType & 0xFFFF;
    if (dwKind != 0 && dwKind != 0x4550 && dwKind != 0x5A4D && dwKind != 0x4C45)
        std::abort();
    if (dwKind != 0x4550 && (dwType >> 16) != 0)
        std::abort();
    // The length is tested first, so an empty input never reads pbData[0].
    if (dwKind != 0 && (cbData < 2 || (pbData[0] != 'M' && pbData[0] != 0x7F)))
        std::abort();

    // Bytes 0x31 0x00 give the unit 0x0031; an odd last byte is dropped.
    std::u16string sText;
    for (std::size_t i = 0; i + 1 < cbData; i += 2)
    {
        const char16_t ch = static_cast<char16_t>(pbData[i] | (pbData[i + 1] << 8));
        if (ch == 0)
            break;
        sText += ch;
    }
    MiscRoutines oRoutines;
    // Starts nonzero, so a failed read passes the check below only if the reader itself cleared
    // the value.
    std::uint64_t uiVersion = 1;
    const bool fRead = oRoutines.GetULLVersionFromStringVersion(CVString(sText), uiVersion);
    if (!fRead && uiVersion != 0)
        std::abort();
    const MiscRoutines::VersionEnum eSame =
        oRoutines.CompareFileVersionStrings(CVString(sText), CVString(sText));
    // Text that reads as a version but is blank may compare either way.
    if (eSame != (fRead ? MiscRoutines::VersionsEqual : MiscRoutines::VersionInvalid) &&
        !(fRead && CVString(sText).IsBlank()))
        std::abort();

    // Splitting may drop units but not add any; for empty text the total must be 0.
    std::size_t cchArguments = 0;
    for (const std::u16string& sArgument : platform::SplitCommandLine(sText))
        cchArguments += sArgument.size();
    if (cchArguments > sText.size())
        std::abort();
    return 0;
}
