// The composer of the XPath queries that find Print Schema elements by their
// name attribute.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Builds a query step by step. Each step names an element as the framework
/// prefix (with its colon) plus a local name and, where it has one, tests the
/// element's name attribute against a namespace prefix P (empty: left out)
/// joined to a local name N:
///     PrintTicketQueryBuilder oQuery(u"psf:");
///     oQuery.AddFeature(u"psk:", u"PageMediaSize");  // //psf:Feature[@name = "psk:PageMediaSize"]
///     oQuery.AddChildOptionName(u"psk:", u"ISOA4");  // /psf:Option[@name = "psk:ISOA4"]
/// The name is always written as an XPath string literal: in double
/// quotation marks, in single ones when it holds a double one, and as a
/// concat() of pieces when it holds both, so that no name can change what
/// the query selects.
///
/// Failures throw `VelkorComException`: E_FAIL for a step that needs the
/// framework prefix when the builder has none (the query is then unchanged),
/// E_POINTER for a null out-pointer. A short-lived object of one thread.
class QDTICKET_API PrintTicketQueryBuilder
{
public:
    /// An empty query over framework prefix `sPrefix`.
    explicit PrintTicketQueryBuilder(const CVString& sPrefix);
    /// A query that starts as `sQuery`.
    PrintTicketQueryBuilder(const CVString& sPrefix, const CVString& sQuery);
    PrintTicketQueryBuilder(const PrintTicketQueryBuilder& oOther) = default;
    PrintTicketQueryBuilder& operator=(const PrintTicketQueryBuilder& oOther) = default;
    virtual ~PrintTicketQueryBuilder();

    /// Empties the query; the prefix stays.
    void Clear();
    /// Stores a copy of the query in `*psQuery` (empty for an empty query).
    void GetQuery(CVString* psQuery) const;
    /// The query built so far.
    const CVString& GetQueryText() const { return m_sQuery; }

    /// "//psf:Feature[@name = "P+N"]"; throws E_FAIL without a prefix.
    void AddFeature(const CVString& sNamespacePrefix, const CVString& sName);
    /// "//psf:Property[@name = "P+N"]"; nothing without a prefix.
    void AddProperty(const CVString& sNamespacePrefix, const CVString& sName);
    /// "/psf:Property[@name = "P+N"]"; nothing without a prefix.
    void AddChildProperty(const CVString& sNamespacePrefix, const CVString& sName);
    /// "/psf:Property[@name = "P+N"]/psf:Value"; nothing without a prefix.
    void AddChildPropertyValue(const CVString& sNamespacePrefix, const CVString& sName);
    /// "//psf:ScoredProperty[@name = "P+N"]"; throws E_FAIL without a prefix.
    void AddScoredProperty(const CVString& sNamespacePrefix, const CVString& sName);
    /// "//psf:ParameterRef[@name = "P+N"]"; throws E_FAIL without a prefix.
    void AddParameterRef(const CVString& sNamespacePrefix, const CVString& sName);
    /// "//psf:ParameterDef[@name = "P+N"]"; throws E_FAIL without a prefix.
    void AddParameterDef(const CVString& sNamespacePrefix, const CVString& sName);
    /// "//psf:ParameterInit[@name = "P+N"]"; throws E_FAIL without a prefix.
    void AddParameterInit(const CVString& sNamespacePrefix, const CVString& sName);
    /// "/psf:Option[@name = "P+N"]"; throws E_FAIL without a prefix.
    void AddChildOptionName(const CVString& sNamespacePrefix, const CVString& sName);
    /// "/psf:Value"; throws E_FAIL without a prefix.
    void AddValue();
    /// With Q the query so far: Q + "/psf:Option | " + Q +
    /// "/psf:ScoredProperty[@name = "P+OptionName"]/psf:Value", the Option
    /// children of what Q selects together with the value of their scored
    /// property P + "OptionName". Throws E_FAIL without a prefix.
    void AddOption(const CVString& sNamespacePrefix);

    /// `sText` as an XPath string literal that stands for exactly that text.
    static CVString QuoteLiteral(const CVString& sText);

private:
    /// Appends `pszElementPattern` (its %s the framework prefix) followed by
    /// the name test for P + N and `pszTail`.
    void AddNamedStep(const char16_t* pszElement, const CVString& sNamespacePrefix,
                      const CVString& sName, const char16_t* pszTail);
    void RequirePrefix() const;

    CVString m_sQuery;   ///< the query built so far
    CVString m_sPrefix;  ///< the framework prefix with its colon
};
