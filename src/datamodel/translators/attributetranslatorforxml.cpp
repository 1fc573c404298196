// The translator between settings and the attribute XML form: its making
// and its debug names. The export and the import have files of their own.
#include "datamodel/translators/attributetranslatorforxml.h"

#include "datamodel/translators/attributefilter.h"

// The filter moves into the base class, so `poFilter` is null once the base is constructed; later
// code reaches the filter through `GetFilter()` or `m_poFilter`. The policies and the three
// services are kept by address only and must outlive the translator.
AttributeTranslatorForXml::AttributeTranslatorForXml(std::unique_ptr<AttributeFilter> poFilter,
                                                     IAttributeFilterCreator* poFilterCreator,
                                                     const FeaturePolicies& oPolicies,
                                                     UpgradeServices* poUpgradeServices,
                                                     SpecialPagesServices* poSpecialPages,
                                                     bool fFeaturesBeforeCapabilities)
    : AttributeTranslator(std::move(poFilter)),
      m_poFilterCreator(poFilterCreator),
      m_oPolicies(oPolicies),
      m_poUpgradeServices(poUpgradeServices),
      m_poSpecialPages(poSpecialPages),
      m_fFeaturesBeforeCapabilities(fFeaturesBeforeCapabilities)
{
}

// The service pointers are not deleted here because the translator does not own them; the filter
// is released with the base class.
AttributeTranslatorForXml::~AttributeTranslatorForXml() = default;

// Declaring this name here hides the base class's overloads for list actions and data sources, so
// a call through this class must qualify those with `AttributeTranslator::`.
CVString AttributeTranslatorForXml::GetDebugDisplayString(XmlEncodingEnum e)
{
    switch (e)
    {
        case E_RAW_XML_OUTPUT:
            return u"E_RAW_XML_OUTPUT";
        case E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT:
            return u"E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT";
    }
    // The enum has a fixed 32-bit underlying type, so it can hold a number without an enumerator:
    // 3 matches no case and ends here.
    return u"UNKNOWN!";
}

// The numbers start at 9 here, so 1, a valid `XmlEncodingEnum` value, gives "UNKNOWN!" when cast
// to this type.
CVString AttributeTranslatorForXml::GetDebugDisplayString(ExpandInsertsAndExceptionsEnum e)
{
    switch (e)
    {
        case E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION:
            return u"E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION";
        case E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS:
            return u"E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS";
    }
    return u"UNKNOWN!";
}

CVString AttributeTranslatorForXml::GetDebugDisplayStringForCpssContextConversionBehavior(
    CpssContextConversionBehaviorEnum e)
{
    switch (e)
    {
        case E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS:
            return u"E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS";
        case E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT:
            return u"E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT";
        case E_CONVERT_XXX_CONTEXT_ON_IMPORT:
            return u"E_CONVERT_XXX_CONTEXT_ON_IMPORT";
        case E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT:
            return u"E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT";
    }
    return u"UNKNOWN!";
}
