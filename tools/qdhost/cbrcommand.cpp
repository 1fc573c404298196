// The sample model's context-based restrictions: "model --cbr FILE" imports
// a restrictions document as one application at one moment and prints what
// it gave.
#include "datamodel/cbrs/cbrs.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "environment/application.h"
#include "platform/clock/clock.h"
#include "qdhost/qdhost.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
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

bool SetCbrContext(const std::string& sApplication, const std::string& sAt)
{
    if (!sApplication.empty())
    {
        Application::HostContext oHost;
        oHost.sApplication = CVString(sApplication.c_str());
        Application::SetHostContext(oHost);
    }
    if (sAt.empty())
        return true;
    // "YYYY-MM-DDTHH:MM[:SS]" on the local clock, or seconds since the epoch.
    std::tm tm{};
    std::int64_t tAt = 0;
    if (strptime(sAt.c_str(), "%Y-%m-%dT%H:%M:%S", &tm) != nullptr ||
        strptime(sAt.c_str(), "%Y-%m-%dT%H:%M", &tm) != nullptr)
    {
        tm.tm_isdst = -1;
        tAt = static_cast<std::int64_t>(std::mktime(&tm));
    }
    else
    {
        char* pszEnd = nullptr;
        tAt = std::strtoll(sAt.c_str(), &pszEnd, 10);
        if (pszEnd == sAt.c_str() || *pszEnd != '\0')
            return false;
    }
    static FixedHostClock* s_poClock = nullptr;
    delete s_poClock;
    s_poClock = new FixedHostClock(tAt);
    platform::IClock::SetForTesting(s_poClock);
    return true;
}

bool ImportCbrFile(DataModelManager& oModel, const std::string& sFile)
{
    std::ifstream oFile(sFile, std::ios::binary);
    if (!oFile)
    {
        std::printf("cbr %s\n  refused: the file cannot be read\n", sFile.c_str());
        return false;
    }
    const std::string sBytes((std::istreambuf_iterator<char>(oFile)),
                             std::istreambuf_iterator<char>());
    ByteBuffer oBuffer;
    oBuffer.setWithLpbyte(reinterpret_cast<const BYTE*>(sBytes.data()),
                          static_cast<DWORD>(sBytes.size()));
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
        for (std::size_t u = sDescription.find('\r'); u != std::string::npos;
             u = sDescription.find('\r', u))
            sDescription.erase(u, 1);
        std::printf("  report %s: %s\n", Text(o.first).c_str(), sDescription.c_str());
    }
}

}  // namespace qdhost
