// Tests of the plug-in's document-event dispatch: each path's table of events
// and result words, the filter query with too small an array and without an
// output, the printer handle check and drivers whose installation has not
// been done.
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace
{

using velkoruitest::CreatePlugin;

const HANDLE kXpsContext = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

/// Printers of three drivers: a GDI one ("Gdi"), one of the XPS pipeline
/// ("Xps") and a GDI one whose installation has not been done ("Fresh").
class DocumentEventTest : public velkoruitest::DocumentEventFixture
{
protected:
    void SetUp() override
    {
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Gdi Driver"]
"Driver"="qdrender.dll"
"Configuration File"="d.dll"
[driver "Xps Driver"]
"Driver"="qdrender.dll"
"Configuration File"="d.dll"
[printer "Gdi"]
"Driver"="Gdi Driver"
"Port"="FILE:"
[printerdata "Gdi" "PrinterDriverData"]
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:01,00,00,00,00,00,00,00
[printer "Xps"]
"Driver"="Xps Driver"
"Port"="FILE:"
[printerdata "Xps" "PrinterDriverData"]
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:08,00,00,00,00,00,00,00
[printer "Fresh"]
"Driver"="Gdi Driver"
"Port"="FILE:"
[printerdata "Fresh" "PrinterDriverData"]
"vInstallCompleted"="no"
"vBaseDriverCaps"=hex:01,00,00,00,00,00,00,00
)",
                                            sError),
                  0u)
            << sError;
        m_poPlugin = CreatePlugin();
    }
    /// The result word of an event without input or output, -99 untouched.
    int Result(HANDLE hPrinter, HANDLE hdc, int iEvent, HRESULT* phr = nullptr)
    {
        int iResult = -99;
        const HRESULT hr =
            m_poPlugin->DocumentEvent(hPrinter, hdc, iEvent, 0, nullptr, 0, nullptr, &iResult);
        if (phr != nullptr)
            *phr = hr;
        return iResult;
    }
    /// A filter record with room for `cSlots` codes.
    static std::vector<BYTE> Filter(UINT cSlots)
    {
        std::vector<BYTE> vb(
            offsetof(platform::DOCEVENT_FILTER, aDocEventCall) + (cSlots + 1) * sizeof(DWORD), 0);
        auto* po = reinterpret_cast<platform::DOCEVENT_FILTER*>(vb.data());
        po->cbSize = static_cast<UINT>(vb.size());
        po->cElementsAllocated = cSlots;
        return vb;
    }
};

}  // namespace

TEST_F(DocumentEventTest, EachPathAnswersItsEventsWithTheirResultWords)
{
    HANDLE hGdi = Open(u"Gdi");
    HANDLE hXps = Open(u"Xps");
    HANDLE hdc = reinterpret_cast<HANDLE>(0x1000);
    // The events without input: what each path answers. The handlers of the
    // GDI paths answer 1; events the path does not take answer 0.
    static const struct
    {
        int iEvent;
        int iGdi;
        int iXpsDriverGdi;
        int iXps;
    } s_aCases[] = {
        {0, 0, 0, 0},
        {2, 1, 1, 1},
        {4, 1, 1, 1},
        {5, 1, 1, 1},
        {6, 1, 0, 1},
        {7, 1, 0, 1},
        {8, 1, 1, 1},
        {9, 1, 1, 1},
        {10, 1, 1, 1},
        {11, 0, 0, 1},
        {12, 1, 1, 1},
        {13, 1, 1, 1},
        {15, 0, 0, 0},
        {99, 0, 0, 0},
        // The high word (the spooled flag) is not part of the code.
        {0x10006, 1, 0, 1},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.iEvent);
        HRESULT hr = E_UNEXPECTED;
        EXPECT_EQ(Result(hGdi, hdc, o.iEvent, &hr), o.iGdi);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(Result(hXps, hdc, o.iEvent), o.iXpsDriverGdi);
        EXPECT_EQ(Result(hXps, kXpsContext, o.iEvent), o.iXps);
    }
}

TEST_F(DocumentEventTest, TheFilterListsAndTooSmallAnArray)
{
    HANDLE hGdi = Open(u"Gdi");
    HANDLE hXps = Open(u"Xps");
    HANDLE hdc = reinterpret_cast<HANDLE>(0x1000);
    static const struct
    {
        const char* pszPath;
        bool fXpsDriver;
        HANDLE hdc;
        std::vector<DWORD> vdwList;
        int iResultWhenSmall;  ///< -99: left untouched
    } s_aCases[] = {
        {"GDI", false, hdc, {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13}, -99},
        {"GDI events of an XPS driver", true, hdc, {2, 3, 4, 5, 5, 8, 8, 9, 10, 12, 13}, -99},
        {"XPS", true, kXpsContext, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 1},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszPath);
        HANDLE hPrinter = o.fXpsDriver ? hXps : hGdi;
        const auto cList = static_cast<UINT>(o.vdwList.size());

        std::vector<BYTE> vbSmall = Filter(cList - 1);
        int iResult = -99;
        EXPECT_EQ(
            m_poPlugin->DocumentEvent(hPrinter, o.hdc, 14, 0, nullptr,
                                      static_cast<ULONG>(vbSmall.size()), vbSmall.data(), &iResult),
            S_OK);
        const auto* poSmall = reinterpret_cast<const platform::DOCEVENT_FILTER*>(vbSmall.data());
        EXPECT_EQ(poSmall->cElementsNeeded, cList);
        EXPECT_EQ(poSmall->cElementsReturned, 0u);
        EXPECT_EQ(poSmall->aDocEventCall[0], 0u) << "no entry written";
        EXPECT_EQ(iResult, o.iResultWhenSmall);

        std::vector<BYTE> vbFits = Filter(cList);
        iResult = -99;
        m_poPlugin->DocumentEvent(hPrinter, o.hdc, 14, 0, nullptr,
                                  static_cast<ULONG>(vbFits.size()), vbFits.data(), &iResult);
        const auto* poFits = reinterpret_cast<const platform::DOCEVENT_FILTER*>(vbFits.data());
        EXPECT_EQ(iResult, 1);
        EXPECT_EQ(poFits->cElementsReturned, cList);
        EXPECT_EQ(std::vector<DWORD>(poFits->aDocEventCall, poFits->aDocEventCall + cList),
                  o.vdwList);
        EXPECT_EQ(poFits->aDocEventCall[cList], 0u) << "nothing beyond the list";

        // Without an output nothing is answered.
        EXPECT_EQ(Result(hPrinter, o.hdc, 14), -99);
    }
}

TEST_F(DocumentEventTest, AnInvalidHandleFailsAndAnUninstalledDriverTakesNoEvent)
{
    HRESULT hr = S_OK;
    EXPECT_EQ(Result(nullptr, nullptr, 5, &hr), -1);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(Result(INVALID_HANDLE_VALUE, nullptr, 5, &hr), -1);
    EXPECT_EQ(hr, E_FAIL);

    HANDLE hFresh = Open(u"Fresh");
    std::vector<BYTE> vbFilter = Filter(16);
    for (int iEvent : {1, 2, 5, 6, 8, 13, 14})
    {
        SCOPED_TRACE(iEvent);
        int iResult = -99;
        EXPECT_EQ(m_poPlugin->DocumentEvent(hFresh, nullptr, iEvent, 0, nullptr,
                                            static_cast<ULONG>(vbFilter.size()), vbFilter.data(),
                                            &iResult),
                  S_OK);
        EXPECT_EQ(iResult, 0);
    }
    EXPECT_EQ(reinterpret_cast<const platform::DOCEVENT_FILTER*>(vbFilter.data())->cElementsNeeded,
              0u);
}

TEST_F(DocumentEventTest, CreateDcPreWithoutARecordOrADevmodeSourceHandsOutNothing)
{
    HANDLE hGdi = Open(u"Gdi");
    DEVMODEW* poOut = reinterpret_cast<DEVMODEW*>(0x1);
    int iResult = -99;
    EXPECT_EQ(
        m_poPlugin->DocumentEvent(hGdi, nullptr, 1, 0, nullptr, sizeof(void*), &poOut, &iResult),
        S_OK);
    EXPECT_EQ(iResult, 1);
    EXPECT_EQ(poOut, nullptr);

    // The printer's driver has no configuration module to size its DEVMODE:
    // the failure is quiet, answers success with E_FAIL and hands out no
    // DEVMODE.
    for (BOOL bInformation : {FALSE, TRUE})
    {
        SCOPED_TRACE(bInformation);
        platform::DOCEVENT_CREATEDCPRE oRecord{nullptr, u"Gdi", nullptr, bInformation};
        poOut = reinterpret_cast<DEVMODEW*>(0x1);
        iResult = -99;
        EXPECT_EQ(m_poPlugin->DocumentEvent(hGdi, nullptr, 1, sizeof oRecord, &oRecord,
                                            sizeof(void*), &poOut, &iResult),
                  E_FAIL);
        EXPECT_EQ(iResult, 1);
        EXPECT_EQ(poOut, nullptr);
    }
    // A post event without a DEVMODE frees nothing.
    DEVMODEW* poNone = nullptr;
    EXPECT_EQ(
        m_poPlugin->DocumentEvent(hGdi, nullptr, 2, sizeof(void*), &poNone, 0, nullptr, &iResult),
        S_OK);
    EXPECT_EQ(iResult, 1);
}
