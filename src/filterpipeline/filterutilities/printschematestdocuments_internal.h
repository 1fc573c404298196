// Tickets and helpers shared by the tests of this folder.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace printschematest
{

inline std::string FrameworkUri()
{
    return CVString(PrintSchema::FrameworkNamespaceUri).ToUtf8();
}
inline std::string KeywordsUri()
{
    return CVString(PrintSchema::KeywordsNamespaceUri).ToUtf8();
}
inline std::string PrivateUri()
{
    return CVString(PrintSchema::PrivateKeywordsNamespaceUri).ToUtf8();
}

/// The usual root declarations with the private namespace under `sPrivate`
/// (none when empty).
inline std::string RootDeclarations(const std::string& sPrivate = "ns0001")
{
    std::string s = " xmlns:psf=\"" + FrameworkUri() + "\" xmlns:psk=\"" + KeywordsUri() +
                    "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
    if (!sPrivate.empty())
        s += " xmlns:" + sPrivate + "=\"" + PrivateUri() + "\"";
    return s;
}

/// A ticket with the usual declarations around `sBody`.
inline std::string Ticket(const std::string& sBody, const std::string& sPrivate = "ns0001")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\"" +
           RootDeclarations(sPrivate) + ">" + sBody + "</psf:PrintTicket>";
}

inline std::shared_ptr<PrintSchemaDom> Load(const std::string& sXml)
{
    auto poDom = PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
    EXPECT_NE(poDom, nullptr) << sXml;
    return poDom;
}

/// The HRESULT of the `VelkorComException` that `fn` throws; S_OK (and a
/// test failure) when it throws none.
inline HRESULT ThrownHresult(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
    ADD_FAILURE() << "no VelkorComException";
    return S_OK;
}

}  // namespace printschematest
