// The display texts of the data model's features and values for the printer
// model at hand: a string id of the language libraries, chosen by the value,
// the printer's controller family and its product, loaded in the calling
// thread's language.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <map>

class ProductData;

namespace DataModelIds
{
enum tagFeatureEnum : std::int32_t;
enum tagValueEnum : std::int32_t;
}  // namespace DataModelIds

/// Texts for one printer's product data, which the caller owns and keeps
/// alive. Texts set with `SetStringForValue` win over every rule. Nothing
/// throws: a feature or value outside every table, or a string missing in the
/// language library, gives an empty text. Belongs to one thread at a time.
class QDSUPPORT_API ProductStringLoader
{
public:
    explicit ProductStringLoader(ProductData& oProductData);
    ProductStringLoader(const ProductStringLoader&) = default;
    ProductStringLoader& operator=(const ProductStringLoader&) = default;
    virtual ~ProductStringLoader();

    /// The product data once it is initialised; null before.
    ProductData* GetProductDataPointer() const;

    /// `TextResourceLoader::LoadStringW` of `uiId`.
    CVString LoadStringW(unsigned int uiId) const;
    CVString GetStringForFeature(DataModelIds::tagFeatureEnum eFeature) const;
    CVString GetStringForValue(DataModelIds::tagValueEnum eValue) const;
    /// Gives `eValue` the text `sText`; a value that has one keeps the first.
    void SetStringForValue(DataModelIds::tagValueEnum eValue, const CVString& sText);
    /// String 4492 formatted with the feeder and tray numbers.
    CVString GetFeederTrayString(unsigned int uiFeeder, unsigned int uiTray) const;

private:
    /// What the rules ask of the product; fAsked false when there is no
    /// product data or it cannot be asked.
    struct Product
    {
        bool fAsked = false;
        int iFamily = 0;
        bool fVcpt = false;
        bool fVbdsBlank = false;
        double dPlatform = 0.0;
        CVString sCode;         ///< the maker's model code
        CVString sModelNumber;  ///< the number of the model name
    };
    Product AskProduct() const;
    /// The string id of a product-dependent rule for the value; 0 for none.
    unsigned int GetProductRuleStringId(DataModelIds::tagValueEnum eValue) const;

    ProductData* m_poProductData;  ///< not owned
    std::map<DataModelIds::tagValueEnum, CVString> m_mapOverrides;
};
