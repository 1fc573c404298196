// The namespace bound of the ticket merge on a base whose text content looks
// like declarations: the reader counts them in the ticket's text, so a merge
// whose result it would refuse is refused.
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printticketmerge.h"
#include "platform/printsystem/ticketnamespaces.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace
{

std::span<const BYTE> Bytes(const std::string& s)
{
    return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

const std::string kFramework =
    "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
const std::string kKeywords =
    "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";

/// A ticket whose root declares psf and `cMore` namespaces of its own, with
/// `cLookAlikes` texts like declarations as its content.
std::string Base(std::size_t cMore, std::size_t cLookAlikes)
{
    std::string s = "<psf:PrintTicket version=\"1\" xmlns:psf=\"" + kFramework + "\"";
    for (std::size_t i = 0; i < cMore; ++i)
        s += " xmlns:f" + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
    s += ">";
    for (std::size_t i = 0; i < cLookAlikes; ++i)
        s += " xmlns:t" + std::to_string(i) + "=\"v\"";
    return s + "</psf:PrintTicket>";
}

const std::string kDelta =
    "<psf:PrintTicket version=\"1\" xmlns:psf=\"" + kFramework + "\" xmlns:psk=\"" + kKeywords +
    "\"><psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/>"
    "</psf:Feature></psf:PrintTicket>";

}  // namespace

TEST(PrintTicketMergeTextCountTest, AResultItsReaderWouldRefuseIsRefused)
{
    constexpr std::size_t kMost = platform::kMostTicketNamespaceDeclarations;
    // The base: psf, 998 of its own and one look-alike, the most a ticket may
    // carry by the reader's count; the delta's psk makes one more.
    const std::string sBase = Base(kMost - 2, 1);
    platform::PrintTicketMerge oBaseAlone;
    ASSERT_EQ(oBaseAlone.Merge(Bytes(sBase), {}, 2), S_OK);

    platform::PrintTicketMerge oMerge;
    const HRESULT hr = oMerge.Merge(Bytes(sBase), Bytes(kDelta), 2);
    EXPECT_EQ(hr, E_PRINTTICKET_FORMAT);
    EXPECT_TRUE(oMerge.GetMergedXml().empty());

    // One declaration fewer: the result reads again.
    const std::string sSmaller = Base(kMost - 3, 1);
    platform::PrintTicketMerge oFits;
    ASSERT_EQ(oFits.Merge(Bytes(sSmaller), Bytes(kDelta), 2), S_OK);
    const std::string sMerged = oFits.GetMergedXml();
    platform::PrintTicketMerge oAgain;
    EXPECT_EQ(oAgain.Merge(Bytes(sMerged), Bytes(kDelta), 2), S_OK);
}
