// The product's names of the built-in page sizes, through the product strings:
// a dictionary made with a product string loader names its sizes in the
// calling thread's language; without one they keep their default texts.
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

namespace
{

ValueId SizeValue(std::int32_t i)
{
    return ValueId(static_cast<DataModelIds::tagValueEnum>(i));
}

}  // namespace

TEST(PageSizeDisplayNameTest, BuiltInSizesTakeTheProductsNames)
{
    TextResourceLoader::SetTextSourceForThisThread(
        [](std::uint64_t uiId)
        {
            switch (uiId)
            {
                case 3803:
                    return CVString(u"Letter");
                case 994:
                    return CVString(u"A4");
                default:
                    return CVString();
            }
        });
    ProductData oProduct;
    ProductStringLoader oLoader(oProduct);
    PageSizeDictionary oNamed(&oLoader, true);
    PageSizeDictionary oPlain(nullptr, true);
    TextResourceLoader::SetTextSourceForThisThread(nullptr);

    static const struct
    {
        std::int32_t iValue;
        const char* pszName;  ///< empty: the language has no name for it
    } s_aCases[] = {
        {6430, "Letter"},  // na-letter
        {6436, "A4"},      // iso-a4
        {6437, ""},        // iso-a5: no text in this language
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iValue);
        const PageSizeDictionaryEntry& oEntry = oNamed.GetPageSizeEntryRef(SizeValue(oCase.iValue));
        EXPECT_EQ(oEntry.GetOverrideDisplayString().ToUtf8(), oCase.pszName);
        const PageSize oSize(oNamed, oEntry);
        if (*oCase.pszName != 0)
            EXPECT_EQ(oSize.GetDisplayString().ToUtf8(), oCase.pszName);
        else
            EXPECT_EQ(oSize.GetDisplayString(), oEntry.GetDefaultDisplayString());
        const PageSizeDictionaryEntry& oPlainEntry =
            oPlain.GetPageSizeEntryRef(SizeValue(oCase.iValue));
        EXPECT_TRUE(oPlainEntry.GetOverrideDisplayString().IsEmpty());
    }
}
