// The fax data file read by Python: the number in its name is zlib's CRC-32
// of the printer name in UTF-16LE, the file parses with configparser, and
// each recipient structure (hexadecimal pairs and a checksum byte, the sum of
// the bytes modulo 256) decodes to 504 bytes with the fields at their offsets.
#include "lanfax/faxdatafile/faxdatafile.h"
#include "platform/paths/windowspath.h"
#include "support/requiredtool.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Checks the written file with an independent reader, so that an error made alike in Write and
// Read cannot hide. The test writes two recipients, a note and an address, runs this Python script
// on the file, compares its printed lines exactly, and then reads the file back through Read. The
// script recomputes the CRC in the file name, verifies each structure's checksum byte and cuts the
// fields out at fixed offsets. It does not print the confirmation address, which only the final
// read covers.
constexpr const char* kScript = R"(import sys, zlib, configparser, os
path, printer = sys.argv[1], sys.argv[2]
name = os.path.basename(path)
print('crc', 'ok' if name == 'vfd%u.fax' % zlib.crc32(printer.encode('utf-16-le')) else 'bad')
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(path, encoding='utf-8')
print('version', ini['General']['Version'], 'recipients', ini['General']['Recipients'])
def struct(text):
    raw = bytes.fromhex(text)
    body, check = raw[:-1], raw[-1]
    assert sum(body) % 256 == check
    return body
note = struct(ini['Cover Sheet Note']['Text'])
print('note', len(note), int(ini['Cover Sheet Note']['Size']), note.decode('utf-16-le').rstrip('\0'))
def field(b, o, n):
    return b[o:o + n].decode('utf-16-le').split('\0')[0]
i = 1
while 'Recipient_%d' % i in ini['Recipients']:
    r = struct(ini['Recipients']['Recipient_%d' % i])
    print('recipient', len(r), int.from_bytes(r[0:4], 'little', signed=True), field(r, 4, 64),
          field(r, 68, 94), field(r, 162, 120), field(r, 282, 94), field(r, 376, 120),
          int.from_bytes(r[496:500], 'little'), int.from_bytes(r[500:504], 'little'))
    i += 1
)";

FAX_RECIPIENT Recipient(std::int32_t iId, const char16_t* pszName, const char16_t* pszNumber,
                        std::int32_t iType)
{
    // Zeroing supplies the NULs, since the copies below take characters only: `Org` is 3 units, 6
    // bytes. Nothing checks lengths, so a name may have at most 31 units to fit its 64 bytes with
    // a NUL.
    FAX_RECIPIENT o{};
    o.id = iId;
    std::memcpy(o.name, pszName, std::char_traits<char16_t>::length(pszName) * 2);
    std::memcpy(o.faxNumber, pszNumber, std::char_traits<char16_t>::length(pszNumber) * 2);
    std::memcpy(o.organization, u"Org", 6);
    std::memcpy(o.voicePhoneNumber, u"+1 2", 8);
    std::memcpy(o.emailAddress, u"a@b.c", 10);
    o.mailboxNumber = 3;
    o.recipientType = iType;
    return o;
}

TEST(FaxDataFileTools, PythonReadsTheNameSectionsAndRecords)
{
    if (!toolrunner::IsToolInstalled("python3"))
    {
        QD_TOOL_MISSING("python3 is not installed");
    }
    // The `ü` makes the encoding matter: it is FC 00 in UTF-16LE but C3 BC in UTF-8, so a CRC over
    // the wrong bytes would print `bad`.
    const CVString sPrinter(u"Büro Fax 2");
    const CVString sPath = FaxDataFile::BuildPath(sPrinter);
    FaxDataFile::Contents oContents;
    oContents.sNote = CVString(u"Call me");
    oContents.sEmail = CVString(u"x@y.example");
    oContents.fRecipients = true;
    // The types are the last and first entries of the table, stored as 5 and 0. The id -1 shows
    // that the field is signed.
    oContents.voRecipients = {Recipient(-1, u"Ada", u"555-1", 10645),
                              Recipient(9, u"Bob Longname", u"555-2", 10443)};
    ASSERT_TRUE(FaxDataFile::Write(sPath, oContents));
    std::filesystem::path oFile;
    ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sPath.GetView()), oFile), 0);
    // The script goes beside the data file, in the folder that Write has made, so this has to
    // follow the write.
    const std::filesystem::path oScript = oFile.parent_path() / "read.py";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(oScript) << kScript;
    const toolrunner::ToolResult o = toolrunner::RunTool("python3 " + toolrunner::Quoted(oScript) +
                                                             " " + toolrunner::Quoted(oFile) + " " +
                                                             toolrunner::Quoted(sPrinter.ToUtf8()),
                                                         toolrunner::ErrorOutputEnum::Capture);
    EXPECT_EQ(o.iExitCode, 0) << o.sOutput;
    // The note's 16 is 7 characters plus the NUL, times 2 bytes, and must equal the stored size.
    EXPECT_EQ(o.sOutput,
              "crc ok\n"
              "version 6 recipients 2\n"
              "note 16 16 Call me\n"
              "recipient 504 -1 Ada 555-1 Org +1 2 a@b.c 3 5\n"
              "recipient 504 9 Bob Longname 555-2 Org +1 2 a@b.c 3 0\n");

    // And what Python read is what the reader gives back.
    FaxDataFile::Contents oRead;
    ASSERT_TRUE(FaxDataFile::Read(sPath, true, oRead));
    EXPECT_EQ(oRead.sNote, oContents.sNote);
    EXPECT_EQ(oRead.sEmail, oContents.sEmail);
    ASSERT_EQ(oRead.voRecipients.size(), 2u);
    EXPECT_EQ(CVString(oRead.voRecipients[1].name), CVString(u"Bob Longname"));
    // Index 5 in the file has become the value identifier again.
    EXPECT_EQ(oRead.voRecipients[0].recipientType, 10645);
}

}  // namespace
