// Fixtures of the context-based restriction tests (used by the tests only): a
// CBR settings store with the dictionary's policies, the translator over it,
// and the documents of testdata/cbr.
#pragma once

#include "datamodel/cbrs/cbrtranslator.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/translators_testsupport.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace cbrstest
{

/// The bytes of a document of testdata/cbr.
inline std::string ReadDocument(const char* pszName)
{
    std::ifstream oFile(std::string(QD_CBR_TESTDATA) + "/" + pszName, std::ios::binary);
    EXPECT_TRUE(oFile.good()) << pszName;
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

inline ByteBuffer ToBuffer(const std::string& s)
{
    ByteBuffer o;
    o.setWithLpbyte(reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size()));
    return o;
}

/// A store of instance SETTINGS_CBRS and a translator over it with the CBR
/// filter (contexts exclusive, features inclusive).
class CbrStore
{
public:
    CbrStore()
        : m_oManager(CVString(u"CbrFeatureChangeObserverManager"), true),
          m_oSettings(SettingsContext(DataModelIds::SETTINGS_CBRS, &m_oManager, nullptr, nullptr,
                                      nullptr, nullptr, &m_oPolicies, nullptr, true,
                                      IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE))
    {
    }

    std::unique_ptr<CbrTranslator> CreateTranslator()
    {
        return std::make_unique<CbrTranslator>(
            m_oSettings,
            std::make_unique<CbrAttributeFilter>(m_oPolicies, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE,
                                                 1),
            nullptr, m_oPolicies, nullptr);
    }

    /// Imports a document as the service does (replacing what the store
    /// holds), read into the block tree or, without `fBlockTree`, into
    /// libxml2's tree.
    void Import(const std::string& sDocument, bool fBlockTree = true)
    {
        std::unique_ptr<CbrTranslator> poTranslator = CreateTranslator();
        poTranslator->SetReadsIntoBlockTree(fBlockTree);
        poTranslator->ImportFromBuffer(ToBuffer(sDocument), E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                       E_ACTION_REPLACE);
        m_oManager.NotifyObservers();
    }

    translatorstest::TestPolicies m_oPolicies{DataModelIds::DM_MODE_DOC_AND_DEVICE};
    FeatureChangeObserverManager m_oManager;
    Settings m_oSettings;
};

}  // namespace cbrstest
