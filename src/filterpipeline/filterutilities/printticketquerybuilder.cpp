// Query steps over the document's framework prefix.
#include "filterpipeline/filterutilities/printticketquerybuilder.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

// Composes XPath text by appending one step per call to m_sQuery, with element names formed from
// m_sPrefix. Methods that take a name pass a pattern to AddNamedStep, which formats it, adds the
// @name test through QuoteLiteral and appends the result. With an empty prefix the three property
// steps leave the query alone, while the other steps throw through RequirePrefix before they touch
// it. Call order matters: a step that starts with // searches at any depth, and one that starts
// with / takes children of what the query already selects.
PrintTicketQueryBuilder::PrintTicketQueryBuilder(const CVString& sPrefix) : m_sPrefix(sPrefix) {}

PrintTicketQueryBuilder::PrintTicketQueryBuilder(const CVString& sPrefix, const CVString& sQuery)
    : m_sQuery(sQuery), m_sPrefix(sPrefix)
{
}

PrintTicketQueryBuilder::~PrintTicketQueryBuilder() = default;

void PrintTicketQueryBuilder::Clear()
{
    m_sQuery.Empty();
}

void PrintTicketQueryBuilder::GetQuery(CVString* psQuery) const
{
    if (psQuery == nullptr)
        QD_THROW_COM(E_POINTER);
    *psQuery = m_sQuery;
}

CVString PrintTicketQueryBuilder::QuoteLiteral(const CVString& sText)
{
    // XPath 1.0 string literals have no escape character, so the quotation marks are chosen by
    // what the text holds. An empty text takes the first return and becomes two double quotation
    // marks.
    const bool bDouble = sText.Find(u'"') >= 0;
    if (!bDouble)
        return u"\"" + sText + u"\"";
    if (sText.Find(u'\'') < 0)
        return u"'" + sText + u"'";
    // Both quotation marks: concat() of double-quoted runs, each double
    // quotation mark as a single-quoted piece of its own.
    CVString sResult(u"concat(");
    // Collects characters up to the next double quotation mark. For a'b"c the pieces are "a'b",
    // '"' and "c".
    CVString sRun;
    // concat() needs at least two arguments. That holds here, because the text has both kinds of
    // mark and they never share a piece.
    bool bFirst = true;
    auto AddPiece = [&](const CVString& sPiece)
    {
        if (!bFirst)
            sResult += u", ";
        sResult += sPiece;
        bFirst = false;
    };
    for (int i = 0; i < sText.GetLength(); ++i)
    {
        const char16_t ch = sText[i];
        if (ch == u'"')
        {
            if (!sRun.IsEmpty())
                AddPiece(u"\"" + sRun + u"\"");
            sRun.Empty();
            AddPiece(CVString(u"'\"'"));
        }
        else
        {
            sRun += ch;
        }
    }
    // The text may end in a double quotation mark, and then no run is left to add.
    if (!sRun.IsEmpty())
        AddPiece(u"\"" + sRun + u"\"");
    sResult += u")";
    return sResult;
}

void PrintTicketQueryBuilder::RequirePrefix() const
{
    if (m_sPrefix.IsEmpty())
        QD_THROW_COM(E_FAIL);
}

void PrintTicketQueryBuilder::AddNamedStep(const char16_t* pszElement,
                                           const CVString& sNamespacePrefix, const CVString& sName,
                                           const char16_t* pszTail)
{
    // The step is put together apart from m_sQuery and joined on in one go at the end.
    CVString sStep = CVString::Format(pszElement, m_sPrefix);
    sStep += u"[@name = ";
    // The name is appended and not passed through Format, so a percent sign in it stays plain
    // text.
    sStep += QuoteLiteral(sNamespacePrefix + sName);
    sStep += u"]";
    if (pszTail != nullptr)
        sStep += CVString::Format(pszTail, m_sPrefix);
    m_sQuery += sStep;
}

void PrintTicketQueryBuilder::AddFeature(const CVString& sNamespacePrefix, const CVString& sName)
{
    RequirePrefix();
    AddNamedStep(u"//%sFeature", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddProperty(const CVString& sNamespacePrefix, const CVString& sName)
{
    if (!m_sPrefix.IsEmpty())
        AddNamedStep(u"//%sProperty", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddChildProperty(const CVString& sNamespacePrefix,
                                               const CVString& sName)
{
    if (!m_sPrefix.IsEmpty())
        AddNamedStep(u"/%sProperty", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddChildPropertyValue(const CVString& sNamespacePrefix,
                                                    const CVString& sName)
{
    if (!m_sPrefix.IsEmpty())
        AddNamedStep(u"/%sProperty", sNamespacePrefix, sName, u"/%sValue");
}

void PrintTicketQueryBuilder::AddScoredProperty(const CVString& sNamespacePrefix,
                                                const CVString& sName)
{
    RequirePrefix();
    AddNamedStep(u"//%sScoredProperty", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddParameterRef(const CVString& sNamespacePrefix,
                                              const CVString& sName)
{
    RequirePrefix();
    AddNamedStep(u"//%sParameterRef", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddParameterDef(const CVString& sNamespacePrefix,
                                              const CVString& sName)
{
    RequirePrefix();
    AddNamedStep(u"//%sParameterDef", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddParameterInit(const CVString& sNamespacePrefix,
                                               const CVString& sName)
{
    RequirePrefix();
    AddNamedStep(u"//%sParameterInit", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddChildOptionName(const CVString& sNamespacePrefix,
                                                 const CVString& sName)
{
    RequirePrefix();
    AddNamedStep(u"/%sOption", sNamespacePrefix, sName, nullptr);
}

void PrintTicketQueryBuilder::AddValue()
{
    RequirePrefix();
    m_sQuery += CVString::Format(u"/%sValue", m_sPrefix);
}

void PrintTicketQueryBuilder::AddOption(const CVString& sNamespacePrefix)
{
    RequirePrefix();
    // The copy is needed because m_sQuery grows before the right side of the union repeats the old
    // text. For Q = "/a" the result starts "/a/psf:Option | /a".
    const CVString sBefore = m_sQuery;
    m_sQuery += CVString::Format(u"/%sOption", m_sPrefix);
    m_sQuery += u" | ";
    m_sQuery += sBefore;
    // Appends straight after the repeated text, so the name test and the Value step belong to the
    // right side of the union alone.
    AddNamedStep(u"/%sScoredProperty", CVString(), sNamespacePrefix + u"OptionName", u"/%sValue");
}
