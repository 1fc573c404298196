// The stores of a populated data model as text, one line per setting: the
// current settings, the four default sets and the capabilities, each setting
// by its path of keywords and list items, its kind, whether it is specified
// and its value. Two populations that make the same model give the same text,
// so a change to how the model is populated can be checked setting by
// setting against a record of the text made before it.
#pragma once

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"

#include <string>

namespace modeldump
{

/// An element of a path: a feature or capability by its keyword, a list
/// item by its index, a value by its keyword.
inline std::string ElementText(const AttributeId& oId)
{
    if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        return "[" + oId.GetDumpDisplayString(false).ToUtf8() + "]";
    return oId.GetAsCpssString().ToUtf8();
}

inline void DumpList(const ListValue& oList, const std::string& sParent, std::string& sOut)
{
    oList.ForEachAttribute(
        [&](const Attribute& oElement)
        {
            const std::string sPath =
                sParent + "/" +
                (oElement.GetAttributeIdPtr() == nullptr ? std::string("(no id)")
                                                         : ElementText(oElement.GetAttributeId()));
            const AttributeValue* poValue = oElement.GetAttributeValuePtr();
            if (poValue == nullptr)
            {
                sOut += sPath + " (no value)\n";
                return;
            }
            sOut += sPath + " " + poValue->GetTypeDebugDisplayString().ToUtf8() +
                    (poValue->IsSpecified() ? " specified" : " unspecified");
            if (poValue->IsList())
            {
                const auto& oInner = static_cast<const ListValue&>(*poValue);
                sOut += " " + std::to_string(oInner.GetNumberOfAttributes()) + " elements\n";
                DumpList(oInner, sPath, sOut);
                return;
            }
            sOut += " \"" + poValue->GetAsCpssString().ToUtf8() + "\"\n";
        });
}

inline void DumpStore(const char* pszName, const Settings& oStore, std::string& sOut)
{
    sOut += std::string("== ") + pszName + "\n";
    DumpList(oStore.GetRootListOfAttributes(), std::string(), sOut);
}

/// The model's stores as text.
inline std::string DumpModel(DataModelManager& oModel)
{
    std::string s;
    DumpStore("current settings", oModel.GetCurrentSettingsRef(), s);
    DefaultSettings& oDefaults = oModel.GetDefaultSettingsRef();
    DumpStore("standard defaults", oDefaults.GetSettings(DEFAULT_SETTINGS_STANDARD), s);
    DumpStore("overridden defaults", oDefaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN), s);
    DumpStore("supplemental defaults", oDefaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL), s);
    DumpStore("printer defaults", oDefaults.GetSettings(DEFAULT_SETTINGS_PRINTER), s);
    DumpStore("capabilities", oModel.GetCapabilitiesManagerRef().GetCapabilitiesStore(), s);
    return s;
}

}  // namespace modeldump
