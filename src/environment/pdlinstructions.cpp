// ProductData: the PDL instruction file, scanned for its tags as plain text,
// and the look-up of one option's command in one printer language.
#include "environment/productdata.h"

namespace
{

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

/// The text between the first sOpen at or after iFrom and the next sClose,
/// when both lie before iLimit; iEnd is set past sClose.
bool Between(View s, View sOpen, View sClose, std::size_t iFrom, std::size_t iLimit, View& sInner,
             std::size_t& iEnd)
{
    const std::size_t iOpen = s.find(sOpen, iFrom);
    if (iOpen == npos || iOpen >= iLimit)
        return false;
    const std::size_t iClose = s.find(sClose, iOpen + sOpen.size());
    if (iClose == npos || iClose + sClose.size() > iLimit)
        return false;
    sInner = s.substr(iOpen + sOpen.size(), iClose - iOpen - sOpen.size());
    iEnd = iClose + sClose.size();
    return true;
}

}  // namespace

ProductData::PdlType ProductData::GetPDLType(const CVString& sText)
{
    CVString s = sText;
    s.MakeUpper();
    if (s == u"PCL" || s == u"PJL")
        return PdlPcl;
    if (s == u"PCL5")
        return PdlPcl5;
    if (s == u"PCL6")
        return PdlPcl6;
    if (s == u"PS")
        return PdlPs;
    return PdlOther;
}

bool ProductData::GetPDLXMLFeature(CVString& sText, CVString& sFeature)
{
    const int iOpen = sText.Find(u"<FeatureSet>");
    const int iClose = sText.Find(u"</FeatureSet>");
    if (iOpen < 0 || iClose < 0)
        return false;
    sFeature = iClose > iOpen ? sText.Mid(iOpen, iClose - iOpen) : CVString();
    sText = sText.Mid(iClose + 13);
    return !sFeature.IsEmpty();
}

bool ProductData::GetPDLLine(CVString& sText, CVString& sLine)
{
    const int i = sText.Find(u'\n');
    sLine = i < 0 ? sText : sText.Left(i);
    sText = i < 0 ? CVString() : sText.Mid(i + 1);
    sLine.TrimRight();
    return !sLine.IsEmpty();
}

void ProductData::ParsePDLInstructions(const CVString& sFileText, bool fAppendLineEnd,
                                       std::vector<PdlInstruction>& voEntries)
{
    CVString sRest = sFileText;
    CVString sFeatureText;
    while (!sRest.IsEmpty() && GetPDLXMLFeature(sRest, sFeatureText))
    {
        const View s(sFeatureText, static_cast<std::size_t>(sFeatureText.GetLength()));
        View sName;
        std::size_t iAfter = 0;
        if (!Between(s, u"<Description>", u"</Description>", 0, s.size(), sName, iAfter))
            continue;  // a feature without a complete name
        CVString sOption;
        std::size_t iItem = s.find(u"<FeatureItem>");
        while (iItem != npos)
        {
            const std::size_t iNextItem = s.find(u"<FeatureItem>", iItem + 13);
            std::size_t iItemEnd = iNextItem;
            if (iNextItem == npos)
            {
                iItemEnd = s.find(u"</FeatureItem>", iItem);
                if (iItemEnd == npos)
                    iItemEnd = s.size();
            }
            View sItemName;
            if (Between(s, u"<Description>", u"</Description>", iItem, iItemEnd, sItemName, iAfter))
                sOption = CVString(sItemName);
            std::size_t iPos = iItem + 13;
            while (true)
            {
                const std::size_t iInstruction = s.find(u"<Instruction>", iPos);
                if (iInstruction == npos || iInstruction >= iItemEnd)
                    break;
                // The instruction's PDL set: from the current position to its end.
                std::size_t iSetEnd = s.find(u"</PDLSet>", iInstruction);
                const std::size_t iSetLimit = iSetEnd == npos ? iItemEnd : iSetEnd + 9;
                const std::size_t iSetStart = s.rfind(u"<PDLSet>", iInstruction);
                const std::size_t iFrom = iSetStart == npos || iSetStart < iPos ? iPos : iSetStart;
                View sLanguage, sQualifier, sBody;
                std::size_t iUnused = 0;
                Between(s, u"<PDL>", u"</PDL>", iFrom, s.size(), sLanguage, iUnused);
                if (!Between(s, u"<Qualifier>", u"</Qualifier>", iFrom, iSetLimit, sQualifier,
                             iUnused))
                    sQualifier = View();
                std::size_t iBodyEnd = 0;
                if (!Between(s, u"<Instruction>", u"</Instruction>", iInstruction, s.size(), sBody,
                             iBodyEnd))
                    break;
                PdlInstruction oEntry{CVString(sName), sOption, GetPDLType(CVString(sLanguage)),
                                      CVString(sQualifier), CVString(sBody)};
                oEntry.sInstruction.Remove(u'"');
                if (fAppendLineEnd && oEntry.eType != PdlPcl5 && oEntry.eType != PdlPcl6)
                    oEntry.sInstruction += u"\r\n";
                voEntries.push_back(oEntry);
                iPos = iSetEnd == npos ? iBodyEnd : iSetEnd + 9;
            }
            iItem = iNextItem;
        }
    }
}

bool ProductData::GetPDLCommand(const CVString& sFeature, const CVString& sOption, PdlType eType,
                                ByteBuffer& oOut, void* pvContext, const CVString& sQualifier,
                                bool fAppendLineEnd)
{
    if (m_voPdlInstructions.empty())
    {
        ByteBuffer oFile;
        if (!LoadFile(InfoPdlPath, oFile))
            return false;
        ParsePDLInstructions(oFile.getAsStringValueFromAnsiBuffer(), fAppendLineEnd,
                             m_voPdlInstructions);
    }
    return FindPDLInstruction(sFeature, sOption, eType, sQualifier, oOut, pvContext);
}

bool ProductData::FindPDLInstruction(const CVString& sFeature, const CVString& sOption,
                                     PdlType eType, const CVString& sQualifier, ByteBuffer& oOut,
                                     void* pvContext)
{
    for (const PdlInstruction& o : m_voPdlInstructions)
    {
        if (!(o.sFeature == sFeature) || !(o.sOption == sOption) || o.eType != eType)
            continue;
        if (!o.sQualifier.IsEmpty() && (sQualifier.IsEmpty() || !(o.sQualifier == sQualifier)))
            continue;
        oOut.clear();
        ConvertAmpCommands(o.sInstruction, oOut, pvContext);
        return true;
    }
    return false;
}
