// The do-nothing SAX handler, its escaping and its UTF-8 writing to print
// streams.
#include "filterpipeline/filterutilities/saxhandler.h"

#include "filterpipeline/filterutilities/widetoutf8.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A write stream (of both kinds) that keeps what it is given.
class RecordingStream final : public CUnknown<IPrintWriteStream>
{
public:
    RecordingStream() : CUnknown<IPrintWriteStream>(IID_IPrintWriteStream) {}
    // Stores the bytes and counts the call before it returns m_hrResult, so a call that is told to
    // fail is recorded too.
    HRESULT WriteBytes(const void* pvBuffer, ULONG cbBuffer, ULONG* pcbWritten) override
    {
        m_sBytes.append(static_cast<const char*>(pvBuffer), cbBuffer);
        ++m_iCalls;
        if (pcbWritten != nullptr)
            *pcbWritten = cbBuffer;
        return m_hrResult;
    }
    void Close() override {}

    std::string m_sBytes;
    int m_iCalls = 0;
    // The result WriteBytes gives back. A test sets a failure here to see whether the caller
    // passes it on.
    HRESULT m_hrResult = S_OK;
};

class RecordingSequentialStream final : public CUnknown<ISequentialStream>
{
public:
    RecordingSequentialStream() : CUnknown<ISequentialStream>(IID_ISequentialStream) {}
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        m_sBytes.append(static_cast<const char*>(pv), cb);
        if (pcbWritten != nullptr)
            *pcbWritten = cb;
        return S_OK;
    }
    std::string m_sBytes;
};

// Opens the protected WriteToPrintStream overloads to the tests through a using declaration, which
// takes in both stream kinds at once.
class TestHandler final : public CSaxHandler
{
public:
    using CSaxHandler::EscapeEntity;
    using CSaxHandler::WriteToPrintStream;
};

}  // namespace

TEST(CSaxHandlerTest, EscapesTheFiveSpecialCharacters)
{
    // The second row shows that escaping is not idempotent: the ampersand of an existing "&lt;" is
    // escaped again. The last two rows must come back unchanged.
    static const struct
    {
        const char16_t* pszText;
        const char16_t* pszEscaped;
    } s_aCases[] = {
        {u"a<b & 'c' d", u"a&lt;b &amp; &apos;c&apos; d"},
        {u"&lt;", u"&amp;lt;"},
        {u"\"x\" > y", u"&quot;x&quot; &gt; y"},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        CVString sText(oCase.pszText);
        EXPECT_EQ(TestHandler::EscapeEntity(&sText), S_OK);
        EXPECT_EQ(sText, CVString(oCase.pszEscaped));
    }
    EXPECT_EQ(TestHandler::EscapeEntity(nullptr), E_POINTER);
}

TEST(CSaxHandlerTest, WritesUtf8ToBothStreamKinds)
{
    RecordingStream oStream;
    RecordingSequentialStream oSequential;
    // A character outside the basic plane is one four-byte sequence.
    const CVString sText(u"\u00e9\u20ac\U0001F600<");
    EXPECT_EQ(TestHandler::WriteToPrintStream(&sText, &oStream), S_OK);
    EXPECT_EQ(TestHandler::WriteToPrintStream(&sText, &oSequential), S_OK);
    // Two bytes for U+00E9, three for U+20AC, four for U+1F600 and one for "<", ten in all. The
    // "<" arrives as it is because the writers convert without escaping.
    const std::string sExpected = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80<";
    EXPECT_EQ(oStream.m_sBytes, sExpected);
    EXPECT_EQ(oSequential.m_sBytes, sExpected);

    const CVString sEmpty;
    // The conversion fails before WriteBytes is reached, so the call count stays at the 1 left by
    // the first write.
    EXPECT_EQ(TestHandler::WriteToPrintStream(&sEmpty, &oStream), E_FAIL);
    EXPECT_EQ(oStream.m_iCalls, 1);
    EXPECT_EQ(TestHandler::WriteToPrintStream(nullptr, &oStream), E_POINTER);
    // The cast selects the overload; a bare nullptr would fit both stream types and be ambiguous.
    EXPECT_EQ(TestHandler::WriteToPrintStream(&sText, static_cast<IPrintWriteStream*>(nullptr)),
              E_POINTER);
    // From here the stream refuses, and its own code has to reach the caller unchanged through the
    // static CWideToUTF8 function.
    oStream.m_hrResult = E_ACCESSDENIED;
    EXPECT_EQ(CWideToUTF8::WriteToPrintStream(&sText, &oStream), E_ACCESSDENIED);
}

TEST(CSaxHandlerTest, EveryEventSucceedsAndTheIdentityCounts)
{
    // Made with new because the object deletes itself on its last Release; it starts with a count
    // of 1.
    auto* poHandler = new TestHandler();
    const WCHAR szText[] = u"x";
    EXPECT_EQ(poHandler->putDocumentLocator(nullptr), S_OK);
    EXPECT_EQ(poHandler->startDocument(), S_OK);
    EXPECT_EQ(poHandler->startPrefixMapping(szText, 1, szText, 1), S_OK);
    EXPECT_EQ(poHandler->startElement(szText, 1, szText, 1, szText, 1, nullptr), S_OK);
    EXPECT_EQ(poHandler->characters(szText, 1), S_OK);
    EXPECT_EQ(poHandler->ignorableWhitespace(szText, 1), S_OK);
    EXPECT_EQ(poHandler->processingInstruction(szText, 1, szText, 1), S_OK);
    EXPECT_EQ(poHandler->skippedEntity(szText, 1), S_OK);
    EXPECT_EQ(poHandler->endElement(szText, 1, szText, 1, szText, 1), S_OK);
    EXPECT_EQ(poHandler->endPrefixMapping(szText, 1), S_OK);
    EXPECT_EQ(poHandler->endDocument(), S_OK);

    void* pvObject = nullptr;
    // A successful query adds a reference, which makes the count 2. The refused query below adds
    // none and sets pvObject, still holding the first answer, to null. The two releases at the end
    // therefore return 1 and 0.
    EXPECT_EQ(poHandler->QueryInterface(IID_ISAXContentHandler, &pvObject), S_OK);
    EXPECT_EQ(pvObject, static_cast<ISAXContentHandler*>(poHandler));
    EXPECT_EQ(poHandler->QueryInterface(IID_ISequentialStream, &pvObject), E_NOINTERFACE);
    EXPECT_EQ(pvObject, nullptr);
    EXPECT_EQ(poHandler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(poHandler->Release(), 1u);
    EXPECT_EQ(poHandler->Release(), 0u);  // deleted; ASan reports a leak otherwise
}

TEST(CWideToUTF8Test, BufferIsExactAndReplacedOnTheNextCall)
{
    CVString sText(u"ab");
    CWideToUTF8 oConverter(&sText);
    const BYTE* pbBuffer = nullptr;
    ULONG cbBuffer = 0;
    ASSERT_EQ(oConverter.GetBuffer(&pbBuffer, &cbBuffer), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pbBuffer), cbBuffer), "ab");
    // The converter points at sText and holds no copy, so the next GetBuffer encodes the new text:
    // five Cyrillic letters of two bytes each give 10. The earlier pbBuffer is freed by that call.
    sText = u"\u0442\u0435\u043a\u0441\u0442";
    ASSERT_EQ(oConverter.GetBuffer(&pbBuffer, &cbBuffer), S_OK);
    EXPECT_EQ(cbBuffer, 10u);
    EXPECT_EQ(oConverter.GetBuffer(nullptr, &cbBuffer), E_POINTER);
    // The copy is bound to the same string but starts without a buffer, so its write has to encode
    // the text again.
    CWideToUTF8 oCopy(oConverter);
    RecordingStream oStream;
    EXPECT_EQ(oCopy.WriteToPrintStream(&oStream), S_OK);
    EXPECT_EQ(oStream.m_sBytes.size(), 10u);
    EXPECT_EQ(oCopy.WriteToPrintStream(nullptr), E_POINTER);
    // A null source is refused by the constructor with an exception, as there is no result to
    // return.
    EXPECT_THROW(CWideToUTF8{nullptr}, VelkorComException);
}
