// A ticket with a document type is refused at its declaration, before the
// parser could default namespace declarations onto its elements.
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printticketmerge.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace
{

const char kRoot[] =
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/"
    "printing/printschemaframework\" version=\"1\">";

std::span<const BYTE> Bytes(const std::string& s)
{
    return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

}  // namespace

TEST(PrintTicketMergeDocumentType, ADocumentTypeThatDefaultsNamespacesIsRefused)
{
    const std::string sBase = std::string(kRoot) + "</psf:PrintTicket>";
    // Every element of the delta gets the declarations the internal subset
    // defaults.
    std::string sSubset = "<!DOCTYPE psf:PrintTicket [<!ATTLIST psf:Feature";
    for (int i = 0; i < 50; ++i)
        sSubset +=
            " xmlns:n" + std::to_string(i) + " CDATA #FIXED \"urn:n" + std::to_string(i) + "\"";
    sSubset += ">]>";
    std::string sDelta = sSubset + kRoot;
    for (int i = 0; i < 50; ++i)
        sDelta += "<psf:Feature name=\"psf:F" + std::to_string(i) + "\"/>";
    sDelta += "</psf:PrintTicket>";
    platform::PrintTicketMerge oMerge;
    EXPECT_EQ(oMerge.Merge(Bytes(sBase), Bytes(sDelta), 2), E_PRINTTICKET_FORMAT);
    // The same delta without its document type merges.
    platform::PrintTicketMerge oPlain;
    EXPECT_EQ(oPlain.Merge(Bytes(sBase), Bytes(sDelta.substr(sSubset.size())), 2), S_OK);
}
