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
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
bool ReadFixture(const std::string& sFile, FaxDataFile::Contents& oContents)
{
    std::ifstream oIn(sFile);
    if (!oIn)
    {
        std::fprintf(stderr, "qdhost faxdata: cannot read %s\n", sFile.c_str());
        return false;
    }
    oContents.fRecipients = true;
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
            {
                std::fprintf(stderr, "qdhost faxdata: %s:%d: NAME|NUMBER[|...] expected\n",
                             sFile.c_str(), iLine);
                return false;
            }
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
            {
                std::fprintf(stderr,
                             "qdhost faxdata: %s:%d: the mailbox, type and id are whole numbers "
                             "from 0 to 2147483647\n",
                             sFile.c_str(), iLine);
                return false;
            }
            o.mailboxNumber = static_cast<decltype(o.mailboxNumber)>(*ollMailbox);
            o.recipientType = static_cast<decltype(o.recipientType)>(*ollType);
            o.id = static_cast<decltype(o.id)>(*ollId);
            oContents.voRecipients.push_back(o);
        }
        else
        {
            std::fprintf(stderr, "qdhost faxdata: %s:%d: note=, email= or recipient= expected\n",
                         sFile.c_str(), iLine);
            return false;
        }
    }
    return true;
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
    if (!sKeepList.empty())
    {
        bool afKeep[3] = {};
        if (!ReadKeepList(sKeepList, afKeep))
            return kExitUsage;
        for (int i = 0; i < 3; ++i)
            if (!FaxDataFile::StorePreference(sPrinter, nullptr, s_apszKeepPreferences[i],
                                              afKeep[i]))
            {
                std::fprintf(stderr, "qdhost faxdata: cannot store the fax preferences\n");
                return kExitCall;
            }
    }
    bool afKept[3] = {};
    for (int i = 0; i < 3; ++i)
        afKept[i] = FaxDataFile::ReadPreference(sPrinter, nullptr, s_apszKeepPreferences[i], false);
    const CVString sPath = FaxDataFile::BuildPath(sPrinter);
    if (!sSetFile.empty())
    {
        FaxDataFile::Contents oContents;
        if (!ReadFixture(sSetFile, oContents))
            return kExitBadInput;
        if (!FaxDataFile::Write(sPath, oContents))
        {
            std::fprintf(stderr, "qdhost faxdata: cannot write %s\n", Text(sPath).c_str());
            return kExitCall;
        }
    }
    FaxDataFile::Contents oRead;
    const bool fRead = FaxDataFile::Read(sPath, true, oRead);
    if (oOptions.fJson)
    {
        std::printf(
            "{\"file\": %s, \"read\": %s, \"keep\": {\"recipients\": %s, \"note\": %s, "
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
    std::printf("note: %s\n", Text(oRead.sNote).c_str());
    std::printf("confirmation e-mail: %s\n", Text(oRead.sEmail).c_str());
    std::printf("recipients: %zu\n", oRead.voRecipients.size());
    for (std::size_t i = 0; i < oRead.voRecipients.size(); ++i)
    {
        const FAX_RECIPIENT& o = oRead.voRecipients[i];
        std::printf(
            "  %zu: id %d, %s, %s, organisation %s, voice %s, e-mail %s, mailbox %d, "
            "type %d\n",
            i + 1, static_cast<int>(o.id), FieldText(o.name, std::size(o.name)).c_str(),
            FieldText(o.faxNumber, std::size(o.faxNumber)).c_str(),
            FieldText(o.organization, std::size(o.organization)).c_str(),
            FieldText(o.voicePhoneNumber, std::size(o.voicePhoneNumber)).c_str(),
            FieldText(o.emailAddress, std::size(o.emailAddress)).c_str(),
            static_cast<int>(o.mailboxNumber), static_cast<int>(o.recipientType));
    }
    return kExitSuccess;
}

}  // namespace qdhost
