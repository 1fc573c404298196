// CbrTranslator: the printer's context-based restrictions document, read
// into and written from the CBR settings store:
//
//     <?xml version="1.0" encoding="UTF-8"?>                               LF
//     <GetPrintContextBasedRestrictionsResponse cpss-version="2.06" version="2.0"
//         xml:lang="en-US" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
//       <web-link-user-restrictions syntax="text" ...>...</...>
//       <context-based-restrictions syntax="1setOf collection"> one item each
//     </GetPrintContextBasedRestrictionsResponse>
//
// Capabilities inside "restricted" read as in the capabilities document.
#pragma once

#include "datamodel/translators/attributetranslatorforxml.h"
#include "platform/exports.h"

#include <memory>

/// Refers to the store and the services it was made with, which outlive it;
/// owns its filter. Parse failures are `VpifParseException`s of the XML
/// translator. Used on the store's thread.
class QDENGINE_API CbrTranslator final : public AttributeTranslatorForXml
{
public:
    /// `poFilterCreator` and `poUpgradeServices` may be null.
    CbrTranslator(Settings& oSettings, std::unique_ptr<AttributeFilter> poFilter,
                  IAttributeFilterCreator* poFilterCreator, const FeaturePolicies& oPolicies,
                  UpgradeServices* poUpgradeServices);
    ~CbrTranslator() override;
    CbrTranslator(const CbrTranslator&) = delete;
    CbrTranslator& operator=(const CbrTranslator&) = delete;

    /// The template's text: declaration, line feed, the empty root element.
    static const char* GetTemplateText();

    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool f2) override;

protected:
    void ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const override;
    void GetXmlValidationDetails(bool& fValidate, CVString& sDtdPath) const override;
    void GetXmlTemplate(ByteBuffer& oTemplate) const override;
    KindOfDriverDataEnum GetKindOfDriverData() const override { return KIND_OF_DRIVER_DATA_CBRS; }
    bool IsDocumentCategory(const XmlDomNode&) const override { return false; }
    bool AllowEmptyListsToBeExported() const override { return true; }
    bool AllowEmptyStringValuesToBeExported() const override { return false; }
    std::unique_ptr<VelkorDomDocument> CreateVelkorDomDocument(
        std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const override;

private:
    Settings& m_oSettings;
};
