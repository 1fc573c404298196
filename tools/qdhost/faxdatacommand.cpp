// The "faxdata" command: the user's fax data file of a printer, shown
// decoded or written from a small text fixture, and the user's preferences
// that keep parts of it at the end of a fax job ("--keep" with a comma list
// of "recipients", "note" and "email", or "none": the file is then deleted).
//
// Fixture lines (UTF-8; empty lines and lines starting with '#' are skipped):
//   note=TEXT
//   email=ADDRESSES
//   recipient=NAME|NUMBER[|ORGANISATION|VOICE|E-MAIL|MAILBOX|TYPE|ID]
// TYPE is the recipient type's value identifier (10444, a personal entry,
// when absent).
#include "lanfax/faxdatafile/faxdatafile.h"
#include "qdhost/inputfile.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace qdhost
{

namespace
{

void CopyField(char16_t* pField, std::size_t cch, const std::string& sUtf8)
{
    const CVString s(sUtf8.c_str());
    const std::u16string_view v = s.GetView();
    const std::size_t n = std::min(v.size(), cch - 1);
    std::memset(pField, 0, cch * sizeof(char16_t));
    std::memcpy(pField, v.data(), n * sizeof(char16_t));
}

std::string FieldText(const char16_t* pField, std::size_t cch)
{
    std::size_t n = 0;
    while (n < cch && pField[n] != u'\0')
        ++n;
    return Text(CVString(std::u16string(pField, n).c_str()));
}

std::vector<std::string> Split(const std::string& s, char ch)
{
    std::vector<std::string> vs(1);
    for (char c : s)
    {
        if (c == ch)
            vs.emplace_back();
        else
            vs.back() += c;
    }
    return vs;
}

/// False, with the reason on standard error, for a line that is not the
/// fixture's.
/// The fixture read whole first: a file that cannot be read (a directory,
/// a failing read) is refused before anything is written.
int ReadFixture(const std::string& sFile, FaxDataFile::Contents& oContents)
{
    std::string sText;
    if (const int iExit = ReadInputFile("faxdata", "--set", sFile, sText); iExit != kExitDone)
        return iExit;
    const auto fnBad = [&](int iLine, const std::string& sWhat)
    {
        return ReportError(
            kExitBadInput, "faxdata",
            "--set " + PrintableName(sFile) + ":" + std::to_string(iLine) + ": " + sWhat);
    };
    oContents.fRecipients = true;
    std::istringstream oIn(sText);
    std::string sLine;
    int iLine = 0;
    while (std::getline(oIn, sLine))
    {
        ++iLine;
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.pop_back();
        if (sLine.empty() || sLine[0] == '#')
            continue;
        const std::size_t iEquals = sLine.find('=');
        const std::string sKey = sLine.substr(0, iEquals);
        const std::string sValue = iEquals == std::string::npos ? "" : sLine.substr(iEquals + 1);
        if (iEquals != std::string::npos && sKey == "note")
            oContents.sNote = CVString(sValue.c_str());
        else if (iEquals != std::string::npos && sKey == "email")
            oContents.sEmail = CVString(sValue.c_str());
        else if (iEquals != std::string::npos && sKey == "recipient")
        {
            std::vector<std::string> vs = Split(sValue, '|');
            if (vs.size() < 2 || vs.size() > 8)
                return fnBad(iLine, "NAME|NUMBER[|...] expected");
            vs.resize(8);
            FAX_RECIPIENT o{};
            CopyField(o.name, std::size(o.name), vs[0]);
            CopyField(o.faxNumber, std::size(o.faxNumber), vs[1]);
            CopyField(o.organization, std::size(o.organization), vs[2]);
            CopyField(o.voicePhoneNumber, std::size(o.voicePhoneNumber), vs[3]);
            CopyField(o.emailAddress, std::size(o.emailAddress), vs[4]);
            // The numbers are read whole: "12x" is a mistake, not 12.
            const auto fnNumber = [&](const std::string& sField, long long llDefault)
            {
                return sField.empty() ? std::optional<long long>(llDefault)
                                      : ReadWholeNumber(sField, 0, 0x7FFFFFFF);
            };
            const std::optional<long long> ollMailbox = fnNumber(vs[5], 0);
            const std::optional<long long> ollType = fnNumber(vs[6], FAX_RECIPIENT_PERSONAL_ENTRY);
            const std::optional<long long> ollId =
                fnNumber(vs[7], static_cast<long long>(oContents.voRecipients.size()) + 1);
            if (!ollMailbox || !ollType || !ollId)
                return fnBad(iLine,
                             "the mailbox, type and id are whole numbers from 0 to 2147483647");
            o.mailboxNumber = static_cast<decltype(o.mailboxNumber)>(*ollMailbox);
            o.recipientType = static_cast<decltype(o.recipientType)>(*ollType);
            o.id = static_cast<decltype(o.id)>(*ollId);
            oContents.voRecipients.push_back(o);
        }
        else
            return fnBad(iLine, "note=, email= or recipient= expected");
    }
    return kExitDone;
}

/// The three keep preferences from "--keep"'s list; false for a word that
/// is none of them.
bool ReadKeepList(const std::string& sList, bool (&afKeep)[3])
{
    afKeep[0] = afKeep[1] = afKeep[2] = false;
    if (sList == "none")
        return true;
    for (const std::string& sWord : Split(sList, ','))
    {
        if (sWord == "recipients")
            afKeep[0] = true;
        else if (sWord == "note")
            afKeep[1] = true;
        else if (sWord == "email")
            afKeep[2] = true;
        else
        {
            ReportUsageError(
                "faxdata",
                "--keep " + sList + ": expected a list of recipients, note, email, or none");
            return false;
        }
    }
    return true;
}

const char16_t* const s_apszKeepPreferences[3] = {FaxDataFile::kKeepRecipientsPreference,
                                                  FaxDataFile::kKeepNotePreference,
                                                  FaxDataFile::kKeepEmailPreference};

}  // namespace

int CommandFaxData(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.empty())
        return kExitUsage;
    const CVString sPrinter(vsArguments[0].c_str());
    std::string sSetFile;
    std::string sKeepList;
    for (std::size_t i = 1; i < vsArguments.size(); ++i)
    {
        if (vsArguments[i] == "--show")
            continue;
        if (vsArguments[i] == "--set" && i + 1 < vsArguments.size())
            sSetFile = vsArguments[++i];
        else if (vsArguments[i] == "--keep" && i + 1 < vsArguments.size())
            sKeepList = vsArguments[++i];
        else
            return kExitUsage;
    }
    // The fax data file and the preferences belong to a printer: none is
    // written for a name the print system does not know.
    if (const int iExit = RequirePrinter("faxdata", vsArguments[0]); iExit != kExitDone)
        return iExit;
    // The fixture is read before anything changes: a file that cannot be
    // read leaves the saved data and preferences as they are.
    FaxDataFile::Contents oContents;
    if (!sSetFile.empty())
        if (const int iExit = ReadFixture(sSetFile, oContents); iExit != kExitDone)
            return iExit;
    if (!sKeepList.empty())
    {
        bool afKeep[3] = {};
        if (!ReadKeepList(sKeepList, afKeep))
            return kExitUsage;
        for (int i = 0; i < 3; ++i)
            if (!FaxDataFile::StorePreference(sPrinter, nullptr, s_apszKeepPreferences[i],
                                              afKeep[i]))
                return ReportError(kExitCall, "faxdata", "cannot store the fax preferences");
    }
    bool afKept[3] = {};
    for (int i = 0; i < 3; ++i)
        afKept[i] = FaxDataFile::ReadPreference(sPrinter, nullptr, s_apszKeepPreferences[i], false);
    const CVString sPath = FaxDataFile::BuildPath(sPrinter);
    if (!sSetFile.empty())
    {
        if (!FaxDataFile::Write(sPath, oContents))
            return ReportError(kExitCall, "faxdata", "cannot write " + Text(sPath));
    }
    FaxDataFile::Contents oRead;
    const bool fRead = FaxDataFile::Read(sPath, true, oRead);
    if (oOptions.fJson)
    {
        std::printf(
            "{\"command\": \"faxdata\", \"file\": %s, \"read\": %s, \"keep\": {\"recipients\": %s, "
            "\"note\": %s, "
            "\"email\": %s}",
            JsonString(Text(sPath)).c_str(), fRead ? "true" : "false", afKept[0] ? "true" : "false",
            afKept[1] ? "true" : "false", afKept[2] ? "true" : "false");
        if (fRead)
        {
            std::printf(", \"note\": %s, \"email\": %s, \"recipients\": [",
                        JsonString(Text(oRead.sNote)).c_str(),
                        JsonString(Text(oRead.sEmail)).c_str());
            for (std::size_t i = 0; i < oRead.voRecipients.size(); ++i)
            {
                const FAX_RECIPIENT& o = oRead.voRecipients[i];
                std::printf("%s{\"id\": %d, \"name\": %s, \"number\": %s, \"type\": %d}",
                            i == 0 ? "" : ", ", static_cast<int>(o.id),
                            JsonString(FieldText(o.name, std::size(o.name))).c_str(),
                            JsonString(FieldText(o.faxNumber, std::size(o.faxNumber))).c_str(),
                            static_cast<int>(o.recipientType));
            }
            std::printf("]");
        }
        std::printf("}\n");
        return kExitSuccess;
    }
    std::printf("fax data file: %s\n", Text(sPath).c_str());
    std::printf("kept after a fax job: recipients %s, note %s, e-mail %s\n",
                afKept[0] ? "yes" : "no", afKept[1] ? "yes" : "no", afKept[2] ? "yes" : "no");
    if (!fRead)
    {
        std::printf("no readable fax data file\n");
        return kExitSuccess;
    }
    // What the file holds is the user's text: its control characters are
    // shown escaped, never sent to the terminal.
    std::printf("note: %s\n", TerminalText(oRead.sNote).c_str());
    std::printf("confirmation e-mail: %s\n", TerminalText(oRead.sEmail).c_str());
    std::printf("recipients: %zu\n", oRead.voRecipients.size());
    for (std::size_t i = 0; i < oRead.voRecipients.size(); ++i)
    {
        const FAX_RECIPIENT& o = oRead.voRecipients[i];
        std::printf(
            "  %zu: id %d, %s, %s, organisation %s, voice %s, e-mail %s, mailbox %d, "
            "type %d\n",
            i + 1, static_cast<int>(o.id),
            TerminalLine(FieldText(o.name, std::size(o.name))).c_str(),
            TerminalLine(FieldText(o.faxNumber, std::size(o.faxNumber))).c_str(),
            TerminalLine(FieldText(o.organization, std::size(o.organization))).c_str(),
            TerminalLine(FieldText(o.voicePhoneNumber, std::size(o.voicePhoneNumber))).c_str(),
            TerminalLine(FieldText(o.emailAddress, std::size(o.emailAddress))).c_str(),
            static_cast<int>(o.mailboxNumber), static_cast<int>(o.recipientType));
    }
    return kExitSuccess;
}

}  // namespace qdhost
