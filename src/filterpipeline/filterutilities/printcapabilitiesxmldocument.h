// The print capabilities: the Print Schema document whose root is the
// framework element "PrintCapabilities", with builders for the capability
// elements a driver publishes and the edits made on such a document.
#pragma once

#include "filterpipeline/filterutilities/printschemaxmldocument.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

/// A print capabilities document (see `PrintSchemaXmlDocument` for the
/// binding and the failure convention). A property is a framework Property
/// named framework prefix + name (DisplayName: keywords prefix + name) with a
/// typed Value. Builders return their element in no tree, except
/// `CreateAndAppendOption`. Integers are written in signed decimal, decimals
/// with two digits after the point.
///
///   Feature           name = KW + feature; DisplayName (string) when given
///   PickOne Feature   as Feature, then SelectionType (QName, KW + "PickOne")
///   Option            name = prefix + option (none for an empty option);
///                     DisplayName when given; "constrained" = KW + keyword
///                     when a constraint keyword is given
///   ParameterDef      name = prefix + name; the properties of its kind, in
///                     the order the builders below list them
class QDTICKET_API PrintCapabilitiesXmlDocument : public PrintSchemaXmlDocument
{
public:
    explicit PrintCapabilitiesXmlDocument(std::shared_ptr<PrintSchemaDom> poDom);
    PrintCapabilitiesXmlDocument(const PrintCapabilitiesXmlDocument& oOther);
    PrintCapabilitiesXmlDocument& operator=(const PrintCapabilitiesXmlDocument& oOther);
    ~PrintCapabilitiesXmlDocument() override;

    /// Writes nothing.
    void DebugDumpXmlToFileInTempDirectory(CVString sName);

    HRESULT CreateFeature(const CVString& sFeature, const CVString& sDisplayName,
                          PrintSchemaDomNode* poElement);
    HRESULT CreatePickOneFeature(const CVString& sFeature, const CVString& sDisplayName,
                                 PrintSchemaDomNode* poElement);
    /// E_INVALIDARG for an empty prefix.
    HRESULT CreateOption(const CVString& sOption, const CVString& sPrefix,
                         const CVString& sDisplayName, const CVString& sConstraint,
                         PrintSchemaDomNode* poElement);
    void CreateAndAppendOption(const CVString& sOption, const CVString& sPrefix,
                               const CVString& sDisplayName, const CVString& sConstraint,
                               const PrintSchemaDomNode& oParent);
    /// DataType, DefaultValue, MaxValue, MinValue, Mandatory, UnitType,
    /// Multiple (only when 1 or more), DisplayName (only when given).
    HRESULT CreateIntegerParameterDef(const CVString& sPrefix, const CVString& sName,
                                      const CVString& sMandatory, const CVString& sDisplayName,
                                      int iDefault, int iMinimum, int iMaximum, int iMultiple,
                                      const CVString& sUnitType, PrintSchemaDomNode* poElement);
    /// DataType, MaxLength, MinLength, Mandatory, UnitType, DisplayName (only
    /// when given), DefaultValue (always).
    HRESULT CreateStringParameterDef(const CVString& sPrefix, const CVString& sName,
                                     const CVString& sMandatory, const CVString& sDisplayName,
                                     const CVString& sDefault, int iMinimumLength,
                                     int iMaximumLength, const CVString& sUnitType,
                                     PrintSchemaDomNode* poElement);
    /// DataType, DefaultValue (type string), MaxValue, MinValue, Mandatory,
    /// UnitType, Multiple (only when above 0), DisplayName (only when given).
    HRESULT CreateRealParameterDef(const CVString& sPrefix, const CVString& sName,
                                   const CVString& sMandatory, const CVString& sDisplayName,
                                   float fDefault, float fMinimum, float fMaximum, float fMultiple,
                                   const CVString& sUnitType, PrintSchemaDomNode* poElement);

    /// Sets the text of the node's DisplayName property value;
    /// HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when it has none.
    HRESULT ReplaceDisplayNamePropertyValue(const PrintSchemaDomNode& oNode,
                                            const CVString& sDisplayName);
    /// The same on the Feature's Option P + O: S_FALSE when there is no such
    /// Option, S_OK otherwise (also when the Option has no DisplayName).
    HRESULT ReplaceOptionDisplayNamePropertyValue(const PrintSchemaDomNode& oFeature,
                                                  const CVString& sPrefix, const CVString& sOption,
                                                  const CVString& sDisplayName);
    PrintSchemaDomNodeList GetChildOptionNodes(const PrintSchemaDomNode& oNode);
    /// The text of the first scored property KW + R below the node; throws
    /// E_FAIL when it is missing or empty.
    CVString GetChildScoredPropertyValueAsString(const PrintSchemaDomNode& oNode,
                                                 const CVString& sProperty);
    /// That text read like _wtoi.
    int GetChildScoredPropertyValueAsInteger(const PrintSchemaDomNode& oNode,
                                             const CVString& sProperty);
    HRESULT GetChildOptionNodeIfExists(const PrintSchemaDomNode& oNode, const CVString& sPrefix,
                                       const CVString& sOption, PrintSchemaDomNode* poOption);
    HRESULT GetParameterDefNodeIfExists(const CVString& sPrefix, const CVString& sName,
                                        PrintSchemaDomNode* poNode);
    HRESULT DeleteParameterDefNodeIfExists(const CVString& sPrefix, const CVString& sName);

private:
    /// A property named framework prefix + N (or keywords prefix + N for the
    /// DisplayName) with a typed Value.
    PrintSchemaDomNode MakeProperty(const CVString& sName, const CVString& sType,
                                    const CVString& sValue);
    PrintSchemaDomNode MakeDisplayName(const CVString& sDisplayName);
};
