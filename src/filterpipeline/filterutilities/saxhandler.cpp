// The do-nothing SAX content handler and its output services.
#include "filterpipeline/filterutilities/saxhandler.h"

#include "filterpipeline/filterutilities/widetoutf8.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Answers the SAX content events with S_OK and ignores their arguments, so a derived handler
// overrides just the events it needs. Beside them stand static text services: one pair escapes and
// restores five XML entities, the other sends a string as UTF-8 to a print stream or a sequential
// stream. Both writers convert through a CWideToUTF8 made for that one call and turn a
// VelkorComException into its HRESULT. No state is kept between calls.
CSaxHandler::CSaxHandler() : CUnknown<ISAXContentHandler>(IID_ISAXContentHandler) {}

CSaxHandler::~CSaxHandler() = default;

HRESULT CSaxHandler::putDocumentLocator(ISAXLocator*)
{
    return S_OK;
}

HRESULT CSaxHandler::startDocument()
{
    return S_OK;
}

HRESULT CSaxHandler::endDocument()
{
    return S_OK;
}

HRESULT CSaxHandler::startPrefixMapping(const WCHAR*, int, const WCHAR*, int)
{
    return S_OK;
}

HRESULT CSaxHandler::endPrefixMapping(const WCHAR*, int)
{
    return S_OK;
}

HRESULT CSaxHandler::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                  ISAXAttributes*)
{
    return S_OK;
}

HRESULT CSaxHandler::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int)
{
    return S_OK;
}

HRESULT CSaxHandler::characters(const WCHAR*, int)
{
    return S_OK;
}

HRESULT CSaxHandler::ignorableWhitespace(const WCHAR*, int)
{
    return S_OK;
}

HRESULT CSaxHandler::processingInstruction(const WCHAR*, int, const WCHAR*, int)
{
    return S_OK;
}

HRESULT CSaxHandler::skippedEntity(const WCHAR*, int)
{
    return S_OK;
}

HRESULT CSaxHandler::WriteToPrintStream(const CVString* psText, IPrintWriteStream* poStream)
{
    if (psText == nullptr || poStream == nullptr)
        return E_POINTER;
    try
    {
        CWideToUTF8 oConverter(psText);
        return oConverter.WriteToPrintStream(poStream);
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

HRESULT CSaxHandler::WriteToPrintStream(const CVString* psText, ISequentialStream* poStream)
{
    if (psText == nullptr || poStream == nullptr)
        return E_POINTER;
    try
    {
        CWideToUTF8 oConverter(psText);
        const BYTE* pbBuffer = nullptr;
        ULONG cbBuffer = 0;
        // An empty string ends here with E_FAIL, before the stream is touched. The buffer belongs
        // to oConverter, which therefore has to live until Write returns.
        const HRESULT hr = oConverter.GetBuffer(&pbBuffer, &cbBuffer);
        if (FAILED(hr))
            return hr;
        ULONG cbWritten = 0;
        return poStream->Write(pbBuffer, cbBuffer, &cbWritten);
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

HRESULT CSaxHandler::EscapeEntity(CVString* psText)
{
    if (psText == nullptr)
        return E_POINTER;
    if (psText->IsEmpty())
        return S_OK;
    CVString sEscaped = *psText;
    // The ampersand goes first because the later replacements insert ampersands of their own: done
    // last, it would turn "<" into "&amp;lt;".
    sEscaped.Replace(u"&", u"&amp;");
    sEscaped.Replace(u"<", u"&lt;");
    sEscaped.Replace(u">", u"&gt;");
    sEscaped.Replace(u"\"", u"&quot;");
    sEscaped.Replace(u"'", u"&apos;");
    *psText = sEscaped;
    return S_OK;
}

CVString CSaxHandler::UnescapeEntities(const CVString& sText)
{
    // Each entity begins with an ampersand, so a text without one has nothing to replace.
    if (sText.Find(u'&') < 0)
        return sText;
    CVString s = sText;
    s.Replace(u"&lt;", u"<");
    s.Replace(u"&gt;", u">");
    s.Replace(u"&quot;", u"\"");
    s.Replace(u"&apos;", u"'");
    // With "&amp;lt;" the earlier steps find no "&lt;", and this one leaves "&lt;". Run first, it
    // would produce "&lt;" in time for the next step to make it "<".
    s.Replace(u"&amp;", u"&");
    return s;
}
