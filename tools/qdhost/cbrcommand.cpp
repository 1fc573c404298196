// The sample model's context-based restrictions: "model --cbr FILE" imports
// a restrictions document as one application at one moment and prints what
// it gave.
#include "datamodel/cbrs/cbrs.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "environment/application.h"
#include "platform/clock/clock.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qdhost
{
namespace
{

/// The clock of "--at": a fixed instant.
class FixedHostClock final : public platform::IClock
{
public:
    explicit FixedHostClock(std::int64_t tNow) : m_tNow(tNow) {}
    std::int64_t Now() const override { return m_tNow; }

private:
    std::int64_t m_tNow;
};

}  // namespace

// Text made of digits alone is settled by the first branch and never reaches the date form; empty
// text skips that branch and fails the length test. Whatever is refused comes back as nullopt, and
// the caller words the error.
std::optional<std::int64_t> ReadMoment(const std::string& sAt)
{
    // Seconds since the epoch: digits alone, read whole, up to the end of
    // the year 9999.
    if (!sAt.empty() && sAt.find_first_not_of("0123456789") == std::string::npos)
    {
        // A date without its dashes is therefore a count of seconds: "19700101" means 19,700,101
        // seconds, which falls in August 1970.
        const std::optional<long long> oll = ReadWholeNumber(sAt, 0, 253402300799LL);
        if (!oll)
            return std::nullopt;
        return static_cast<std::int64_t>(*oll);
    }
    // "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS", each field of its own
    // digits and nothing after them.
    const bool fSeconds = sAt.size() == 19;
    // This test has to precede the loop, which indexes pszForm by the position in sAt: with 16 or
    // 19 characters the index stays inside the pattern. The 16-character form matches the pattern
    // up to the minutes.
    if (sAt.size() != 16 && !fSeconds)
        return std::nullopt;
    const char* const pszForm = "dddd-dd-ddTdd:dd:dd";
    // A 'd' in the pattern stands for one digit, and each other character must match itself, the
    // capital T included.
    for (std::size_t u = 0; u < sAt.size(); ++u)
        if (pszForm[u] == 'd' ? sAt[u] < '0' || sAt[u] > '9' : sAt[u] != pszForm[u])
            return std::nullopt;
    // The loop has left nothing but digits in these positions, so std::stoi meets no sign or blank
    // and at most four digits, and cannot throw here.
    const auto fnField = [&](std::size_t uAt, std::size_t cDigits)
    { return std::stoi(sAt.substr(uAt, cDigits)); };
    const int iYear = fnField(0, 4);
    const int iMonth = fnField(5, 2);
    const int iDay = fnField(8, 2);
    const int iHour = fnField(11, 2);
    const int iMinute = fnField(14, 2);
    const int iSecond = fSeconds ? fnField(17, 2) : 0;
    static constexpr int kaiDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool fLeap = (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0;
    // The month is checked before it indexes kaiDays, and the order of the || terms guarantees
    // that. For 2024-02-29 the limit is 28 + 1 and the day passes; for 2023-02-29 it stays 28 and
    // the day is refused.
    if (iYear < 1970 || iMonth < 1 || iMonth > 12 || iDay < 1 ||
        iDay > kaiDays[iMonth - 1] + (iMonth == 2 && fLeap ? 1 : 0) || iHour > 23 || iMinute > 59 ||
        iSecond > 59)
        return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
    tm.tm_year = iYear - 1900;
    tm.tm_mon = iMonth - 1;
    tm.tm_mday = iDay;
    tm.tm_hour = iHour;
    tm.tm_min = iMinute;
    tm.tm_sec = iSecond;
    // A negative value lets mktime work out whether summer time applies. With 0 a summer date
    // would be taken as standard time and come back with its hour moved, which the test below
    // would refuse.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // A local time that the clock skips (a change to summer time) comes
    // back moved: it is no moment of this clock.
    if (t == static_cast<std::time_t>(-1) || tm.tm_hour != iHour || tm.tm_min != iMinute ||
        tm.tm_mday != iDay)
        return std::nullopt;
    return static_cast<std::int64_t>(t);
}

// Both settings are optional: an empty name leaves the application as it was, and no osAt leaves
// the clock as it was. False comes back only for a moment that cannot be read, after the error has
// been reported; the application has been set by then.
bool SetCbrContext(const std::string& sApplication, const std::optional<std::string>& osAt)
{
    if (!sApplication.empty())
    {
        Application::HostContext oHost;
        oHost.sApplication = CVString(sApplication.c_str());
        Application::SetHostContext(oHost);
    }
    if (!osAt)
        return true;
    const std::optional<std::int64_t> otAt = ReadMoment(*osAt);
    if (!otAt)
    {
        ReportUsageError("model", "--at \"" + *osAt +
                                      "\": not a moment; expected YYYY-MM-DDTHH:MM[:SS] (local "
                                      "time) or seconds since 1970-01-01");
        return false;
    }
    // SetForTesting gets a bare pointer, so the clock has to live on after this function returns.
    // The static keeps it, and a later call with a moment frees the one before.
    static FixedHostClock* s_poClock = nullptr;
    delete s_poClock;
    s_poClock = new FixedHostClock(*otAt);
    platform::IClock::SetForTesting(s_poClock);
    return true;
}

// True means that the bytes were read and handed to the import, not that restrictions came of it;
// PrintCbrs and WriteCbrs show the result from the model.
bool ImportCbrFile(DataModelManager& oModel, const std::string& sFile)
{
    std::ifstream oFile(sFile, std::ios::binary);
    if (!oFile)
    {
        std::printf("cbr %s\n  refused: the file cannot be read\n", sFile.c_str());
        return false;
    }
    // Read whole, straight into the buffer the import takes: as many bytes
    // as a regular file holds in one read, then in blocks whatever more
    // there is (a file that grew, or one of no size, such as a pipe).
    ByteBuffer oBuffer;
    std::error_code oError;
    if (std::filesystem::is_regular_file(sFile, oError))
    {
        const std::uintmax_t cbSize = std::filesystem::file_size(sFile, oError);
        // The upper bound keeps the cast to the signed std::streamsize from overflowing. A size of
        // 0 proves nothing about the content, so such a file is left to the block loop.
        if (!oError && cbSize > 0 && cbSize <= static_cast<std::uintmax_t>(PTRDIFF_MAX))
        {
            oBuffer.resize(static_cast<std::size_t>(cbSize));
            oFile.read(reinterpret_cast<char*>(oBuffer.data()),
                       static_cast<std::streamsize>(cbSize));
            // The file may have shrunk since its size was taken: if 1000 bytes were announced and
            // 600 came, the buffer is cut to 600 and carries no zero bytes at its end.
            oBuffer.resize(static_cast<std::size_t>(oFile.gcount()));
            // A short read sets the end and fail bits, and with them set the loop below could read
            // nothing more.
            oFile.clear();
        }
    }
    char achBlock[1 << 16];
    // The last block is usually short, and read() then reports failure although bytes arrived;
    // gcount() keeps them. A pipe of 70000 bytes gives 65536, then 4464, then 0, which ends the
    // loop.
    while (oFile.read(achBlock, sizeof achBlock) || oFile.gcount() > 0)
    {
        const auto* const pbBlock = reinterpret_cast<const BYTE*>(achBlock);
        oBuffer.insert(oBuffer.end(), pbBlock, pbBlock + oFile.gcount());
    }
    oModel.ImportCBRs(oBuffer);
    return true;
}

void PrintCbrs(DataModelManager& oModel)
{
    CbrServices& oServices = oModel.GetCbrServices();
    const CbrList& oList = oServices.GetCbrList();
    std::printf("context-based restrictions: %zu instances, %zu definitions added\n",
                oList.GetSize(), oServices.GetAddedDefinitions().size());
    for (std::uint32_t i = 0; i < oList.GetSize(); ++i)
    {
        const CbrInstance& o = *oList.GetCbrInstance(i);
        std::string sRestrictions;
        for (const auto& po : o.GetRestrictions())
        {
            std::string sValues;
            for (const ValueId& oValue : po->GetValues())
                sValues += (sValues.empty() ? "" : ",") + Text(oValue.GetAsCpssString());
            // A finished line looks like "instance 0 in force: F not in {A,B}". A restriction
            // without values prints "{}", and an instance without restrictions ends at the colon.
            sRestrictions += " " + Text(po->GetFeature().GetAsCpssString()) +
                             (po->IsRestricted() ? " not in " : " only in ") + "{" + sValues + "}";
        }
        std::printf("  instance %u %s:%s\n", i, o.IsInForce() ? "in force" : "not in force",
                    sRestrictions.c_str());
    }
    std::vector<std::pair<CVString, CVString>> voReport;
    oServices.GetCbrReportForUi(voReport);
    for (const auto& o : voReport)
    {
        std::string sDescription = Text(o.second);
        // In one pass: a description may hold a line break for each of
        // many restrictions.
        std::erase(sDescription, '\r');
        std::printf("  report %s: %s\n", Text(o.first).c_str(), sDescription.c_str());
    }
}

// Adds one complete object to the caller's writer, with the same data as PrintCbrs. Begin and End
// calls must stay paired through both loops, or the nesting of what follows breaks.
void WriteCbrs(JsonWriter& oJson, DataModelManager& oModel)
{
    CbrServices& oServices = oModel.GetCbrServices();
    const CbrList& oList = oServices.GetCbrList();
    oJson.BeginObject().Key("instances").BeginArray();
    for (std::uint32_t i = 0; i < oList.GetSize(); ++i)
    {
        const CbrInstance& o = *oList.GetCbrInstance(i);
        oJson.BeginObject()
            .Member("index", static_cast<long long>(i))
            .Member("inForce", o.IsInForce())
            .Key("restrictions")
            .BeginArray();
        for (const auto& po : o.GetRestrictions())
        {
            oJson.BeginObject()
                .Member("feature", Text(po->GetFeature().GetAsCpssString()))
                .Member("restricted", po->IsRestricted())
                .Key("values")
                .BeginArray();
            for (const ValueId& oValue : po->GetValues())
                oJson.String(Text(oValue.GetAsCpssString()));
            oJson.EndArray().EndObject();
        }
        oJson.EndArray().EndObject();
    }
    oJson.EndArray()
        .Member("definitionsAdded", static_cast<long long>(oServices.GetAddedDefinitions().size()))
        .Key("report")
        .BeginArray();
    std::vector<std::pair<CVString, CVString>> voReport;
    oServices.GetCbrReportForUi(voReport);
    for (const auto& o : voReport)
    {
        std::string sDescription = Text(o.second);
        // Carriage returns go here as they do in PrintCbrs, so both outputs carry the same
        // description; line feeds stay in it.
        std::erase(sDescription, '\r');
        oJson.BeginObject()
            .Member("name", Text(o.first))
            .Member("description", sDescription)
            .EndObject();
    }
    oJson.EndArray().EndObject();
}

}  // namespace qdhost
