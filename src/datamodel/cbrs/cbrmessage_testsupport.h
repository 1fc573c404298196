// The instances of a CBR message found as the first form of
// `CbrServices::GenerateMessage` found them (used by the tests and the
// benchmark only): for every instance of the message, the message growing
// meanwhile, each instance of the list with the same display name is
// checked against every instance of the message. Cubic in the list's size;
// kept to check the index's answers against. Also the generated restriction
// documents both compare on.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/cbrs/cbrlist.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace cbrstest
{

/// Appends to `oMessage` what the first form appended.
inline void AddInstancesRestrictingAlikeByScan(
    const CbrList& oCurrent, CbrList& oMessage,
    const std::function<CVString(const FeatureId&)>& fnName)
{
    for (std::uint32_t i = 0; i < oMessage.GetSize(); ++i)
    {
        const CVString sName = fnName(oMessage.GetCbrInstance(i)->GetFirstRestrictedFeature());
        for (std::uint32_t j = 0; j < oCurrent.GetSize(); ++j)
        {
            const CbrInstance& oB = *oCurrent.GetCbrInstance(j);
            if (fnName(oB.GetFirstRestrictedFeature()) != sName)
                continue;
            bool fSame = false;
            bool fSameContext = false;
            for (std::uint32_t k = 0; k < oMessage.GetSize(); ++k)
            {
                const CbrInstance& oA = *oMessage.GetCbrInstance(k);
                if (!oA.HasSameRestrictions(oB))
                    continue;
                fSame = true;
                if (oA.GetContext() == oB.GetContext())
                    fSameContext = true;
            }
            if (fSame && !fSameContext)
                oMessage.Add(oB);
        }
    }
}

/// A restrictions document of `iCount` items drawn from `uSeed`: users,
/// domains, applications or all-but lists and time windows from small pools
/// (so that contexts repeat), each restricting sides, output-bin or
/// color-effects-type values, some of them twice.
inline std::string GeneratedRestrictions(int iCount, std::uint32_t uSeed)
{
    std::mt19937 oRandom(uSeed);
    const auto Pick = [&oRandom](int iBelow)
    { return static_cast<int>(oRandom() % static_cast<std::uint32_t>(iBelow)); };
    static const char* const s_apszRestricted[] = {
        "<sides-supported syntax=\"1setOf\"><value syntax=\"keyword\">two-sided-long-edge</value>"
        "</sides-supported>",
        "<sides-supported syntax=\"1setOf\"><value syntax=\"keyword\">two-sided-long-edge</value>"
        "<value syntax=\"keyword\">two-sided-short-edge</value></sides-supported>",
        "<sides-supported syntax=\"1setOf\"><value syntax=\"keyword\">two-sided-short-edge</value>"
        "<value syntax=\"keyword\">two-sided-long-edge</value></sides-supported>",
        "<output-bin-supported syntax=\"1setOf\"><value syntax=\"keyword\">stacker</value>"
        "</output-bin-supported>",
        "<color-effects-type-supported syntax=\"1setOf\"><value syntax=\"keyword\">color</value>"
        "</color-effects-type-supported>",
    };
    static const char* const s_apszApplications[] = {"WINWORD", "qdhost", "EXCEL", "notepad"};
    static const char* const s_apszDays[] = {"monday", "tuesday", "saturday"};
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GetPrintContextBasedRestrictionsResponse "
        "cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\">\n"
        "  <context-based-restrictions syntax=\"1setOf\">\n";
    for (int i = 0; i < iCount; ++i)
    {
        s += "    <value syntax=\"collection\"><context syntax=\"collection\">";
        s += "<user-name syntax=\"name\" xml:space=\"preserve\">user" +
             std::to_string(Pick(iCount / 4 + 2)) + "</user-name>";
        if (Pick(3) == 0)
            s += "<user-domain syntax=\"name\" xml:space=\"preserve\">office</user-domain>";
        const int iApplications = Pick(4);
        if (iApplications == 1 || iApplications == 2)
        {
            s += iApplications == 1 ? "<applications syntax=\"1setOf\">"
                                    : "<applications-all-but syntax=\"1setOf\">";
            s += std::string("<value syntax=\"keyword\">") + s_apszApplications[Pick(4)] +
                 "</value>";
            if (Pick(2) == 0)
                s += std::string("<value syntax=\"keyword\">") + s_apszApplications[Pick(4)] +
                     "</value>";
            s += iApplications == 1 ? "</applications>" : "</applications-all-but>";
        }
        if (Pick(3) == 0)
        {
            const int iStart = 3600 * Pick(20);
            s += std::string(
                     "<job-creation-times syntax=\"1setOf\"><value syntax=\"collection\">"
                     "<days-of-week syntax=\"1setOf\"><value syntax=\"keyword\">") +
                 s_apszDays[Pick(3)] +
                 "</value></days-of-week><day-time-periods syntax=\"1setOf\"><value "
                 "syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">" +
                 std::to_string(iStart) + "</lower-bound><upper-bound syntax=\"integer\">" +
                 std::to_string(iStart + 7200) +
                 "</upper-bound></value></day-time-periods></value></job-creation-times>";
        }
        s += "</context><restricted syntax=\"collection\">";
        s += s_apszRestricted[Pick(5)];
        if (Pick(4) == 0)
            s += s_apszRestricted[4];
        s += "</restricted></value>\n";
    }
    return s + "  </context-based-restrictions>\n</GetPrintContextBasedRestrictionsResponse>\n";
}

}  // namespace cbrstest
