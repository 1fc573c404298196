// The base of filters that rewrite XML markup while it streams through them:
// every SAX content event answered with success, and the two services a
// derived handler writes its output with.
#pragma once

#include "filterpipeline/filterutilities/cunknown.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

/// A SAX content handler that does nothing: each event returns S_OK. Derived
/// handlers override the events they need. Created with a count of 1 and
/// deleted by its last `Release`; used on one thread.
class QDTICKET_API CSaxHandler : public CUnknown<ISAXContentHandler>
{
public:
    CSaxHandler();
    CSaxHandler(const CSaxHandler& oOther) = default;
    CSaxHandler& operator=(const CSaxHandler& oOther) = default;

    HRESULT putDocumentLocator(ISAXLocator* poLocator) override;
    HRESULT startDocument() override;
    HRESULT endDocument() override;
    HRESULT startPrefixMapping(const WCHAR* pwchPrefix, int cchPrefix, const WCHAR* pwchUri,
                               int cchUri) override;
    HRESULT endPrefixMapping(const WCHAR* pwchPrefix, int cchPrefix) override;
    HRESULT startElement(const WCHAR* pwchNamespaceUri, int cchNamespaceUri,
                         const WCHAR* pwchLocalName, int cchLocalName, const WCHAR* pwchQName,
                         int cchQName, ISAXAttributes* poAttributes) override;
    HRESULT endElement(const WCHAR* pwchNamespaceUri, int cchNamespaceUri,
                       const WCHAR* pwchLocalName, int cchLocalName, const WCHAR* pwchQName,
                       int cchQName) override;
    HRESULT characters(const WCHAR* pwchChars, int cchChars) override;
    HRESULT ignorableWhitespace(const WCHAR* pwchChars, int cchChars) override;
    HRESULT processingInstruction(const WCHAR* pwchTarget, int cchTarget, const WCHAR* pwchData,
                                  int cchData) override;
    HRESULT skippedEntity(const WCHAR* pwchName, int cchName) override;

    /// Replaces the text by its escaped form: "&" by "&amp;" first, then "<",
    /// ">", "\"" and "'" by "&lt;", "&gt;", "&quot;" and "&apos;". E_POINTER
    /// for null; an empty text stays as it is.
    static HRESULT EscapeEntity(CVString* psText);
    /// The text with the five entities of `EscapeEntity` read back ("&amp;"
    /// last, so that an escaped entity stays one); other "&" stay as they are.
    static CVString UnescapeEntities(const CVString& sText);

protected:
    ~CSaxHandler() override;

    /// The string as UTF-8 through the stream's WriteBytes: its result, E_FAIL
    /// for an empty string, E_POINTER for a null string or stream.
    static HRESULT WriteToPrintStream(const CVString* psText, IPrintWriteStream* poStream);
    /// The same through the stream's Write.
    static HRESULT WriteToPrintStream(const CVString* psText, ISequentialStream* poStream);
};
