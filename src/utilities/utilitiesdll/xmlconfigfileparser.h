// The administrator's configuration policy file: settings of the driver per
// printer model and per print queue, reduced for one (model, queue) pair to
// one setting per feature and written out as a small policy document.
//
// Input (UTF-8 XML):
//   <anyroot>
//     <Feature Name="feature">                      every child of the root
//       <Queue Name="pattern"><Setting Name="value" Behavior="..."/></Queue>
//       <Model Name="pattern"><Setting Name="value"/></Model>
//     </Feature>
//   </anyroot>
// Patterns compare without regard to case; "*" matches any run of characters.
// Output and cached policy document:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <ConfigurationPolicy>
//     <Feature Name="feature"><Setting Name="value" Behavior="Default"/></Feature>
//   </ConfigurationPolicy>
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

class XmlDomNode;

/// One policy entry: feature, setting, behaviour ("Default",
/// "EnforcedSetting", ...) and whether it comes from the common configuration
/// (true) or from the per-printer defaults of the mobile driver (false).
struct QDSUPPORT_API ConfigDataStruct
{
    CVString m_sFeatureName;
    CVString m_sSetting;
    CVString m_sBehavior;
    bool m_bFromCommonConfiguration = false;
};

/// Reads a configuration policy file for one model and queue. Belongs to one
/// thread. Every structural fault raises `ExceptionXMLConfigurationFileParseFailed`
/// with an empty message; the output buffer is then left as it was.
class QDSUPPORT_API XMLConfigFileParser
{
public:
    /// Keeps references to the caller's strings, which must outlive it.
    XMLConfigFileParser(const CVString& sModel, const CVString& sQueue);
    XMLConfigFileParser(const XMLConfigFileParser& oOther);
    XMLConfigFileParser& operator=(const XMLConfigFileParser&) = delete;
    virtual ~XMLConfigFileParser();

    /// Reads every "Feature" child of `oRoot`, then writes the kept records
    /// as a policy document into `oOut` (nothing when none was kept).
    void Parse(XmlDomNode& oRoot, ByteBuffer& oOut);

    /// The first child of `oParent`, which must be a "Setting" with a "Name":
    /// its name and its "Behavior" ("Default" when absent).
    static void ExtractSettingAndBehavior(XmlDomNode& oParent, CVString& sSetting,
                                          CVString& sBehavior);

    /// Reads a policy document's "Feature" entries into `voOut` (appended);
    /// entries with an empty setting only when `bKeepEmpty`.
    static void ParseCachedData(XmlDomNode& oRoot, std::vector<ConfigDataStruct>& voOut,
                                bool bKeepEmpty);

    /// Writes `voRecords` as a policy document into `oOut` (replaced). Raises
    /// the XML parser's exceptions.
    static void WritePolicyDocument(const std::vector<ConfigDataStruct>& voRecords,
                                    ByteBuffer& oOut);

protected:
    /// Keeps the one setting of `oFeature` that applies: the first matching
    /// queue, else queue "*", else the first matching model, else model "*".
    void ParseFeatureData(XmlDomNode& oFeature, const CVString& sFeatureName);
    /// Whether `sValue` matches `sPattern` ("*" any run; else equal).
    bool Match(const CVString& sValue, const CVString& sPattern, bool bIgnoreCase) const;
    /// The policy document of the kept records, without a job type when
    /// secure printing only is enabled; an exception leaves `oOut` unwritten.
    void WriteOutput(ByteBuffer& oOut);

private:
    const CVString& m_sModel;
    const CVString& m_sQueue;
    std::vector<ConfigDataStruct> m_voRecords;
};
