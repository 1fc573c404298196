// AutoConfig: which options are installed on the printer, asked of its SNMP
// agent by the mapping rules of the product data (the "AUTO" file), and set
// as the installable-option features of the data model. Without a device the
// rules give the model's defaults.
//
// Rules file (one byte a character, ANSI code page), split at line feeds,
// trailing white space cut from every line; blank lines and lines starting
// with "comment;" are skipped wherever they stand. A rule is a header line
//
//     KEYWORD;target;query-oid
//
// (not indented) followed by entry lines (indentation allowed) up to a line
// whose first field is "end" or the end of the text:
//
//     default;value                    the result before any query
//     model-default;model;value        the same, on the first run only, for
//                                      the model of the product data
//     match-text;value                 an entry
//
// A target holding "*VAR" is a variable: its token runs from "*VAR" to the
// last "*" after it, and rules whose query OID holds the token use the
// variable's result there ("UNSPECIFIED" skips them). Keywords and kinds:
//
//     ACF_VALUE_EQUALS_MAP 0, ACF_VALUE_CONTAINS_MAP 1   one get
//     ACF_SEQUENCE_EQUALS 2, ACF_SEQUENCE_CONTAINS 3     a walk, by values
//     ACF_SEQUENCE_CONTAINS_OID 4                        a walk, by OIDs, priority
//     ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH 5             a walk, by values, priority
//
// Every kind matches by substring. A file above `s_cbMaxRulesFile` or one
// that does not follow the grammar gives no rules at all (the reason is kept
// for `GetParseProblem`).
#pragma once

#include "deviceinterface/snmproutines.h"
#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class SnmpSession;

/// One auto-configuration rule, in the shared mapping-rule record:
///   sName             the query OID (the root of the walk), may hold a token
///   sSecond           the target: a feature of "installable-options-actual-col",
///                     a Boolean feature, or a variable token
///   voEntries         (match text, value text) in file order
///   dwRuleType        the kind, 0 to 5
///   lRememberedIndex  the priority index, -1 until an entry matched
///   sResult           the default, replaced by a matching entry's value
///   bFlag             the target is a variable (never applied, never cached)
using AutoConfigInfo = SnmpMappingRule;

/// Event 21049, data-model mode 1, cache "VAutoConfig" with a seed of its
/// own, never expiring. The download runs the rules against the port's SNMP
/// agent; its results are applied on the data model's thread.
class QDENGINE_API AutoConfig final : public ThreadedBidi
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VAutoConfig";
    /// Printer data ("PrinterDriverData", REG_DWORD 1) written on the first run.
    static constexpr const char16_t* s_pszHasRunValue = u"AutoConfigHasRun";
    static constexpr const char16_t* s_pszOptionsCollection = u"installable-options-actual-col";
    static constexpr const char16_t* s_pszSysObjectID = u"1.3.6.1.2.1.1.2.0";
    static constexpr std::size_t s_cbMaxRulesFile = std::size_t{1024} * 1024;

    /// `sCommunityName`: the read community (empty: "public").
    explicit AutoConfig(const CVString& sCommunityName);
    ~AutoConfig() override;

    /// True for the universal driver; otherwise only while the printer has
    /// not run auto-configuration yet.
    bool AllowEmptyPortCaseToExecute() override;
    /// False for a device with the device status service (configured by
    /// `AutoConfigVBDS`).
    bool ProceedWithBidi() override;
    bool CreateGreatestAccessHandleIfPossible(ProductData&) override { return true; }

    /// Applies the rules' defaults without a device.
    void SetDefaults(ProductData* poProductData, FeatureServices* poFeatureServices);
    /// Appends target and result of every non-variable rule with a result.
    void GetFeatureValuePairs(std::vector<CVString>& vsTargets, std::vector<CVString>& vsResults);

    /// Parses a rules text; false (and `voRules` unchanged) when it breaks the
    /// grammar or is too long, with the reason in `sProblem`.
    static bool ParseRules(std::string_view sText, const CVString& sModelName, bool bFirstRun,
                           std::vector<AutoConfigInfo>& voRules, std::string& sProblem);
    /// The variable token of a text: "*VAR" up to the last "*" after it;
    /// empty without "*VAR".
    static CVString VariableToken(const CVString& sText);
    /// The kind of a keyword; -1 for none of the six.
    static LONG KindOfKeyword(std::string_view sKeyword);
    /// Runs one rule against a session (variables substituted first); false
    /// when the rule was skipped for an unspecified variable.
    static bool RunRule(AutoConfigInfo& oRule, SnmpSession& oSession,
                        std::map<CVString, CVString>& mVariables, HANDLE hStopEvent);

    /// Runs the rules in order against the SNMP agent of the port `sPortName`
    /// (variables kept in `mVariables`), after a sysObjectID probe; false when
    /// the probe got no answer (no rule run) or the stop event ended the run.
    static bool ExecuteRules(const CVString& sPortName, const CVString& sCommunity,
                             HANDLE hStopEvent, std::vector<AutoConfigInfo>& voRules,
                             std::map<CVString, CVString>& mVariables);

    /// The cache payload of the non-variable rules, and its reader; the
    /// reader answers false (nothing added) for a payload cut short.
    static ByteBuffer BuildCachePayload(const std::vector<AutoConfigInfo>& voRules);
    static bool ReadCachePayload(const ByteBuffer& oPayload, std::vector<AutoConfigInfo>& voRules);

    // --- state, for the device interface and for tests -------------------------------
    std::vector<AutoConfigInfo> GetParsedRules();
    std::vector<AutoConfigInfo> GetCachedRules();
    std::map<CVString, CVString> GetVariables();
    /// Why the last rules file gave no rules; empty when it was read.
    std::string GetParseProblem();
    bool IsFirstRun() const { return m_bFirstRun; }

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;

private:
    bool GetAutoFile();
    /// The rules of the loaded file, parsed on the calling thread.
    std::vector<AutoConfigInfo> ParseAutoConfigMappings();
    bool ExecuteQueries(std::vector<AutoConfigInfo>& voRules);
    bool UpdateDataModel_Internal(FeatureServices* poServices,
                                  const std::vector<AutoConfigInfo>& voRules);
    bool RunAutoConfig();
    bool HasRunValueExists();
    bool IsFallbackProduct();

    std::vector<AutoConfigInfo> m_voParsedRules;  ///< under the lock
    std::vector<AutoConfigInfo> m_voCachedRules;  ///< under the lock
    std::map<CVString, CVString> m_mVariables;    ///< under the lock
    ByteBuffer m_oRulesFile;                      ///< under the lock
    std::string m_sParseProblem;                  ///< under the lock
    const CVString m_sCommunityName;
    std::atomic<bool> m_bFirstRun{false};
};
