// Fuzz target of the compatibility packs' manifest: the input is the manifest
// as the download server gives it, served by an HTTPS server of this process
// on a loopback port where the settings point the update. The update of the
// status printer downloads and reads it for no identification, a matching
// one and another: a pack is listed only with a URL whose last part can be a
// file of the temporary folder.
#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "fuzzsupport.h"
#include "support/fixtureprinter/httpsserver_testsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("dcpmanifest");
    static const fixtureprinter::TestCertificateAuthority s_oAuthority;
    static fixtureprinter::TestHttpsServer s_oServer(s_oAuthority);
    static const std::unique_ptr<qdfuzz::StatusPrinter> s_poPrinter = []
    {
        s_oServer.KeepNoRequests();
        auto po = std::make_unique<qdfuzz::StatusPrinter>("Q");
        qdfuzz::PointDcpUpdatesAt(s_oServer.Address(), s_oAuthority.CertificatePem());
        return po;
    }();
    s_oServer.SetRoute("/dcp/3.6_manifest.xml",
                       fixtureprinter::Route{200, std::string(pbData, pbData + nSize)});
    for (const char16_t* pszIdentification :
         {u"", u"MDL:Velkor Status 1;OID:1.3.6.1.4.1.99.2;", u"OID:7.7;"})
    {
        const CVString sIdentification(pszIdentification);
        DCPUpdateHandler oHandler(sIdentification, *s_poPrinter->Product(), nullptr);
        if (!oHandler.DownloadDCPManifest())
            continue;
        bool fFound = false;
        oHandler.ParseDCPManifest(fFound, sIdentification);
        for (const CVString& sUrl : oHandler.GetPackList())
            qdfuzz::Check(
                DCPUpdateHandler::IsSafePackFileName(DCPUpdateHandler::GetFileNameFromURL(sUrl)));
    }
    // The downloads' connections end before the fuzzer checks the input for
    // leaks.
    s_oServer.WaitForIdle(2000);
    return 0;
}
