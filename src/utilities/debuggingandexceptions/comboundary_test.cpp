// The COM boundary: whatever a body throws becomes an HRESULT, and the
// exception is shown when asked for.
#include "utilities/debuggingandexceptions/comboundary.h"

#include "platform/testing/recordingpresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

// Runs small bodies through the COM boundary and checks the HRESULT that comes out, for bodies
// that throw and bodies that return. The exception table is used under both mappings, and a
// recording presenter counts the message boxes to show when an exception is displayed.
TEST(ComBoundaryTest, ExceptionsBecomeHresults)
{
    static const struct
    {
        const char* pszCase;
        std::function<void()> fnThrow;
        HRESULT hrByKind;
    } s_aCases[] = {
        {"com failure",
         [] { throw GetVelkorComException(u"", u"f", 1, u"F", nullptr, E_ACCESSDENIED); },
         E_ACCESSDENIED},
        {"com success code",
         [] { throw GetVelkorComException(u"", u"f", 1, u"F", nullptr, S_FALSE); }, E_FAIL},
        {"family out of memory", [] { throw GetExceptionOutOfMemory(u"", u"f", 1, u"F", nullptr); },
         E_OUTOFMEMORY},
        {"standard out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
        {"invalid argument", [] { throw GetExceptionInvalidArgument(u"", u"f", 1, u"F", nullptr); },
         E_INVALIDARG},
        {"null pointer argument",
         [] { throw GetExceptionInvalidArgumentNullPointer(u"", u"f", 1, u"F", nullptr); },
         E_POINTER},
        {"other family exception",
         [] { throw GetExceptionRegistryRequest(u"", u"f", 1, u"F", nullptr); }, E_FAIL},
        {"standard exception", [] { throw std::runtime_error("x"); }, E_FAIL},
        {"not an exception", [] { throw 42; }, E_FAIL},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The bodies return nothing, so one that failed to throw would give S_OK and fail the
        // check.
        EXPECT_EQ(CallAtComBoundary(oCase.fnThrow), oCase.hrByKind);
        ComBoundaryOptions oOptions;
        oOptions.eMapping = ComBoundaryMappingEnum::AlwaysFail;
        // The same exception must now lose its own code: the E_ACCESSDENIED case, for example,
        // gives E_FAIL.
        EXPECT_EQ(CallAtComBoundary(oCase.fnThrow, oOptions), E_FAIL);
    }
}

// Only exceptions are mapped. A returned code passes through as it is, whether it is a success
// such as S_FALSE or a failure such as E_NOTIMPL.
TEST(ComBoundaryTest, BodiesThatReturnAreLeftAlone)
{
    EXPECT_EQ(CallAtComBoundary([] {}), S_OK);
    EXPECT_EQ(CallAtComBoundary([] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(CallAtComBoundary([] { return E_NOTIMPL; }), E_NOTIMPL);
}

TEST(ComBoundaryTest, DisplaysTheExceptionWhenAskedTo)
{
    // One presenter serves all three calls and its count adds up, so a count that stays at 1 means
    // that the later calls showed no box.
    platform::RecordingPresenter oPresenter;
    ComBoundaryOptions oOptions;
    oOptions.fDisplay = true;
    oOptions.pszFunction = u"VelkorUI::DevicePropertySheets";
    EXPECT_EQ(
        CallAtComBoundary([] { QD_THROW(ExceptionPrinterFailure, u"printer gone"); }, oOptions),
        E_FAIL);
    // Fatal, because the next check reads the first box.
    ASSERT_EQ(oPresenter.GetBoxCount(), 1u);
    EXPECT_NE(CVString(oPresenter.GetBoxes()[0].sText).ToUtf8().find("013:000:"),
              std::string::npos);

    oOptions.fSuppressDisplay = true;
    EXPECT_EQ(CallAtComBoundary([] { throw std::runtime_error("x"); }, oOptions), E_FAIL);
    EXPECT_EQ(oPresenter.GetBoxCount(), 1u);  // suppressed

    // The suppress flag is still set, but with fDisplay off the display code is not reached at
    // all. The result keeps its mapping by kind, so E_OUTOFMEMORY is still returned.
    oOptions.fDisplay = false;
    EXPECT_EQ(CallAtComBoundary([] { throw std::bad_alloc(); }, oOptions), E_OUTOFMEMORY);
    EXPECT_EQ(oPresenter.GetBoxCount(), 1u);  // not asked to show
}
