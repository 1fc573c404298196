// VelkorUtilities: display texts for logs.
#include "utilities/utilitiesdll/velkorutilities.h"

namespace VelkorUtilities
{

// ---------------------------------------------------------------------------
// Display texts for logs

const char16_t* DeviceCapabilitiesString(DWORD dwCapability)
{
    // The standard indices 1..35; the ones without a text here are not named.
    static const char16_t* const s_apszStandard[] = {
        nullptr,
        u"DC_FIELDS",
        u"DC_PAPERS",
        u"DC_PAPERSIZE",
        u"DC_MINEXTENT",
        u"DC_MAXEXTENT",
        u"DC_BINS",
        u"DC_DUPLEX",
        nullptr,  // 8
        nullptr,  // 9
        u"DC_VERSION",
        nullptr,  // 11
        u"DC_BINNAMES",
        u"DC_ENUMRESOLUTIONS",
        u"DC_FILEDEPENDENCIES",
        nullptr,  // 15
        u"DC_PAPERNAMES",
        u"DC_ORIENTATION",
        u"DC_COPIES",
        u"DC_BINADJUST (Win9x only.)",
        u"DC_EMF_COMPLIANT",
        u"DC_DATATYPE_PRODUCED",
        u"DC_COLLATE",
        u"DC_MANUFACTURER",
        u"DC_MODEL",
        u"DC_PERSONALITY",
        u"DC_PRINTRATE",
        u"DC_PRINTRATEUNIT",
        u"DC_PRINTERMEM",
        u"DC_MEDIAREADY",
        u"DC_STAPLE",
        u"DC_PRINTRATEPPM",
        u"DC_COLORDEVICE",
        u"DC_NUP",
        u"DC_MEDIATYPENAMES",
        u"DC_MEDIATYPES",
    };
    static const struct
    {
        DWORD dwIndex;
        const char16_t* pszText;
    } s_aPrivate[] = {
        {65517, u"VLK_DC_BINS_MAPPING_STATUS"}, {65520, u"VLK_DC_BINNAMES_INTERNAL"},
        {65521, u"VLK_DC_BINS_INTERNAL"},       {65524, u"VLK_DC_FORMSDATABASE"},
        {65525, u"VLK_DC_PAPER_DATABASE"},      {65526, u"VLK_DC_BINNAMES_MULTI_SZ"},
        {65527, u"VLK_DC_ENUMRESOLUTIONS"},     {65528, u"VLK_DC_MEDIAREADY_MULTI_SZ"},
        {65529, u"VLK_DC_PAPERNAMES_MULTI_SZ"}, {65530, u"VLK_DC_COLORDEVICE"},
        {65531, u"VLK_DC_BINVALUEENUMPAIRS"},   {65532, u"VLK_DC_BINVALUEENUMS"},
        {65533, u"VLK_DC_DEVICECOLLATE"},       {65534, u"VLK_DC_OPTIONS"},
        {65535, u"VLK_DC_GETOPTION"},
    };
    if (dwCapability < std::size(s_apszStandard) && s_apszStandard[dwCapability] != nullptr)
        return s_apszStandard[dwCapability];
    for (const auto& oEntry : s_aPrivate)
    {
        if (oEntry.dwIndex == dwCapability)
            return oEntry.pszText;
    }
    return u"Unknown capability";
}

const char16_t* DocumentEventString(int iEvent)
{
    static const char16_t* const s_apszEvents[] = {
        u"DOCUMENTEVENT_CREATEDCPRE",  u"DOCUMENTEVENT_CREATEDCPOST", u"DOCUMENTEVENT_RESETDCPRE",
        u"DOCUMENTEVENT_RESETDCPOST",  u"DOCUMENTEVENT_STARTDOCPRE",  u"DOCUMENTEVENT_STARTPAGE",
        u"DOCUMENTEVENT_ENDPAGE",      u"DOCUMENTEVENT_ENDDOCPRE",    u"DOCUMENTEVENT_ABORTDOC",
        u"DOCUMENTEVENT_DELETEDC",     u"DOCUMENTEVENT_ESCAPE",       u"DOCUMENTEVENT_ENDDOCPOST",
        u"DOCUMENTEVENT_STARTDOCPOST", u"DOCUMENTEVENT_QUERYFILTER",
    };
    if (iEvent >= 1 && iEvent <= static_cast<int>(std::size(s_apszEvents)))
        return s_apszEvents[iEvent - 1];
    return u"Unknown Document Event";
}

const char16_t* XpsDocumentEventString(int iEvent)
{
    static const char16_t* const s_apszEvents[] = {
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPOST",
        u"DOCUMENTEVENT_XPS_CANCELJOB",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPOST",
        u"DOCUMENTEVENT_QUERYFILTER",
    };
    if (iEvent >= 1 && iEvent <= static_cast<int>(std::size(s_apszEvents)))
        return s_apszEvents[iEvent - 1];
    return u"Unknown XPS Document Event";
}

CVString DevmodeDmFieldString(const DEVMODEW* poDevmode)
{
    if (poDevmode == nullptr)
        return CVString(u"Undefined");
    static const char16_t* const s_apszFields[] = {
        u"DM_ORIENTATION",
        u"DM_PAPERSIZE",
        u"DM_PAPERLENGTH",
        u"DM_PAPERWIDTH",
        u"DM_SCALE",
        u"DM_POSITION",
        u"DM_NUP",
        u"DM_DISPLAYORIENTATION",
        u"DM_COPIES",
        u"DM_DEFAULTSOURCE",
        u"DM_PRINTQUALITY",
        u"DM_COLOR",
        u"DM_DUPLEX",
        u"DM_YRESOLUTION",
        u"DM_TTOPTION",
        u"DM_COLLATE",
        u"DM_FORMNAME",
        u"DM_LOGPIXELS",
        u"DM_BITSPERPEL",
        u"DM_PELSWIDTH",
        u"DM_PELSHEIGHT",
        u"DM_DISPLAYFLAGS",
        u"DM_DISPLAYFREQUENCY",
        u"DM_ICMMETHOD",
        u"DM_ICMINTENT",
        u"DM_MEDIATYPE",
        u"DM_DITHERTYPE",
        u"DM_PANNINGWIDTH",
        u"DM_PANNINGHEIGHT",
        u"DM_DISPLAYFIXEDOUTPUT",
    };
    CVString sResult;
    int iNames = 0;
    for (std::size_t uiBit = 0; uiBit < std::size(s_apszFields); ++uiBit)
    {
        if ((poDevmode->dmFields & (1u << uiBit)) == 0)
            continue;
        if (iNames > 0)
            sResult += u'|';
        sResult += s_apszFields[uiBit];
        if (++iNames % 8 == 0)
            sResult += u'\n';
    }
    return sResult;
}

}  // namespace VelkorUtilities
