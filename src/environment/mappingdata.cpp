// MappingData: parsing of a model line and the look-ups in the data string.
#include "environment/mappingdata.h"

// Splits a model line into the model and its sysObjectIds, then answers questions about them by
// plain text search, with no index kept. The constructor fills the fields that the const look-ups
// read, and Clear empties them again. For the line "A B, 1.3.6 ,1.3.7" the model is "A B" and the
// ids are "1.3.6" and "1.3.7".
MappingData::MappingData(const CVString& sModelLine, const CVString& sData) : m_sData(sData)
{
    std::vector<CVString> vsPieces = sModelLine.Tokenize(u',');
    m_sModel = vsPieces.empty() ? CVString() : vsPieces[0];
    for (std::size_t i = 1; i < vsPieces.size(); ++i)
    {
        CVString s = vsPieces[i];
        s.TrimLeft();
        s.TrimRight();
        m_vsSysObjectIds.push_back(s);
    }
}

void MappingData::Clear()
{
    m_sModel.Empty();
    m_vsSysObjectIds.clear();
    m_sData.Empty();
}

CVString MappingData::GetData(const char16_t* pszKey, bool /*fUnused*/) const
{
    if (!pszKey || m_sData.IsBlank())
        return CVString();
    const int iKey = m_sData.Find(pszKey);
    if (iKey < 0)
        return CVString();
    const int iEquals = m_sData.Find(u'=', iKey);
    if (iEquals < 0)
        return CVString();
    const int iEnd = m_sData.Find(u';', iEquals + 1);
    // With the data "A=1;B=2;" and the key "B", iKey is 4, iEquals 5 and iEnd 7, so Mid(6, 1)
    // gives "2".
    return iEnd < 0 ? m_sData.Mid(iEquals + 1) : m_sData.Mid(iEquals + 1, iEnd - iEquals - 1);
}

bool MappingData::MatchesModel(const CVString& sModel) const
{
    auto fnPieces = [](const CVString& s)
    {
        std::vector<CVString> vs;
        for (const CVString& sPiece : s.Tokenize(u' '))
            if (!(sPiece == u"Velkor"))
                vs.push_back(sPiece);
        return vs;
    };
    const std::vector<CVString> vsOwn = fnPieces(m_sModel);
    const std::vector<CVString> vsOther = fnPieces(sModel);
    if (vsOwn.size() != vsOther.size())
        return false;
    for (std::size_t i = 0; i < vsOwn.size(); ++i)
        if (!(vsOwn[i] == vsOther[i]))
            return false;
    return true;
}

bool MappingData::MatchesSysObjectId(const CVString& sOid) const
{
    const std::vector<CVString> vsOther = sOid.Tokenize(u'.');
    for (const CVString& sId : m_vsSysObjectIds)
    {
        if (sOid.Find(static_cast<const char16_t*>(sId)) < 0)
            continue;
        const std::vector<CVString> vsOwn = sId.Tokenize(u'.');
        if (vsOther.size() < vsOwn.size())
            continue;
        bool fPrefix = true;
        for (std::size_t i = 0; i < vsOwn.size() && fPrefix; ++i)
            fPrefix = vsOwn[i] == vsOther[i];
        if (fPrefix)
            return true;
    }
    return false;
}
