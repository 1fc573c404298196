// FinisherDatabase: which finishings each output delivery unit (finisher,
// mailbox, stacker, catch tray) and each hole-punch unit can perform, read
// from the finisher capabilities document: the product's "FDB" file when it
// has one, else the document compiled into the core library (custom resource
// "XMLFILE" 100).
//
// The document: a root of any name whose children
// "installable-output-delivery-unit-actual" (finisher records) and
// "installable-hole-punch-unit-actual" (punch records) each hold a "name"
// (a value of the unit's feature) and "finishings" with "value" children
// (values of "finishings", such as "20"); a finisher record may hold
// "finishing-template" (custom finishing). Everything else is ignored.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ByteBuffer;
class ProductData;
class XmlDomNode;

/// One output delivery unit: its finishings in document order (duplicates
/// kept) and what they let it do.
class QDENGINE_API FinisherDBEntry
{
public:
    explicit FinisherDBEntry(DataModelIds::tagValueEnum eUnit);
    FinisherDBEntry(const FinisherDBEntry&) = default;
    FinisherDBEntry& operator=(const FinisherDBEntry&) = default;
    virtual ~FinisherDBEntry();

    /// Appends the value and sets the flags it stands for.
    void addFinishingValue(DataModelIds::tagValueEnum eValue);
    void setSupportForCustomFinishing() { m_bCustomFinishing = true; }

    DataModelIds::tagValueEnum getUnit() const { return m_eUnit; }
    const std::vector<DataModelIds::tagValueEnum>& getValues() const { return m_veValues; }
    bool doesSupportStaple() const { return m_bStaple; }
    bool doesSupport1Staple() const { return m_bOneStaple; }
    bool doesSupport2Staple() const { return m_bTwoStaple; }
    bool doesSupport4Staple() const { return m_bFourStaple; }
    bool doesSupportCenterStaple() const { return m_bCenterStaple; }
    bool doesSupportPunch() const { return m_bPunch; }
    bool doesSupportCoilPunch() const { return m_bCoilPunch; }
    bool doesSupportFold() const { return m_bFold; }
    bool doesSupportZFold() const { return m_bZFold; }
    bool doesSupportBooklet() const { return m_bBooklet; }
    bool doesSupportBookletMaker() const { return m_bBookletMaker; }
    bool doesSupportBind() const { return m_bBind; }
    bool doesSupportCustomFinishing() const { return m_bCustomFinishing; }
    bool doesSupportValue(DataModelIds::tagValueEnum eValue) const;
    /// Appends the stapling values of the list, in list order, duplicates
    /// as often as they stand; the vector is not cleared.
    void getSupportedStaplingValues(std::vector<DataModelIds::tagValueEnum>& veValues) const;
    /// True for the stapling values of "finishings": 6254 to 6265, 6285 and
    /// 6291 to 6298.
    static bool isStaplingValue(DataModelIds::tagValueEnum eValue);

private:
    std::vector<DataModelIds::tagValueEnum> m_veValues;
    DataModelIds::tagValueEnum m_eUnit;
    bool m_bStaple = false;
    bool m_bOneStaple = false;
    bool m_bTwoStaple = false;
    bool m_bFourStaple = false;
    bool m_bCenterStaple = false;
    bool m_bMultipleStaple = false;
    bool m_bPunch = false;
    bool m_bCoilPunch = false;
    bool m_bFold = false;
    bool m_bBooklet = false;
    bool m_bBookletMaker = false;
    bool m_bBind = false;
    bool m_bZFold = false;
    bool m_bCustomFinishing = false;
};

/// One hole-punch unit and its finishings.
class QDENGINE_API FinisherDBPunchEntry
{
public:
    explicit FinisherDBPunchEntry(DataModelIds::tagValueEnum eUnit);
    FinisherDBPunchEntry(const FinisherDBPunchEntry&) = default;
    FinisherDBPunchEntry& operator=(const FinisherDBPunchEntry&) = default;
    virtual ~FinisherDBPunchEntry();

    void addFinishingValue(DataModelIds::tagValueEnum eValue) { m_veValues.push_back(eValue); }
    DataModelIds::tagValueEnum getUnit() const { return m_eUnit; }
    /// True when the unit has any finishing.
    bool doesSupportPunch() const { return !m_veValues.empty(); }
    /// True when it has "5" (punch on, value 6299).
    bool doesSupportPunchOn() const;
    bool doesSupportValue(DataModelIds::tagValueEnum eValue) const;

private:
    DataModelIds::tagValueEnum m_eUnit;
    std::vector<DataModelIds::tagValueEnum> m_veValues;
};

/// Built and asked on one thread. The entries it hands out live as long as
/// the database.
class QDENGINE_API FinisherDatabase
{
public:
    /// The compiled-in document's resource.
    static constexpr const char16_t* s_pszResourceType = u"XMLFILE";
    static constexpr std::uint32_t s_uiResourceId = 100;

    FinisherDatabase();
    FinisherDatabase(const FinisherDatabase&) = delete;
    FinisherDatabase& operator=(const FinisherDatabase&) = delete;
    virtual ~FinisherDatabase();

    /// The product's "FDB" file when it can be read (whether or not it
    /// parses), else the compiled-in document; true when the document was
    /// parsed and every record built.
    bool initialize(ProductData* poProductData);
    /// The unit's entry, or null.
    const FinisherDBEntry* getFinisher(DataModelIds::tagValueEnum eUnit) const;
    const FinisherDBPunchEntry* getPuncher(DataModelIds::tagValueEnum eUnit) const;
    std::size_t getNumberOfFinishers() const { return m_mapFinishers.size(); }
    std::size_t getNumberOfPunchers() const { return m_mapPunchers.size(); }

    /// Parses the document and builds its records; false on malformed XML or
    /// a name or number that is no value of its feature (the records before
    /// stay).
    bool ParseandBuildFinisherDBEntries(const ByteBuffer& oDocument);

private:
    void buildFinisherDBEntries(const XmlDomNode& oRoot);

    std::map<DataModelIds::tagValueEnum, std::unique_ptr<FinisherDBEntry>> m_mapFinishers;
    std::map<DataModelIds::tagValueEnum, std::unique_ptr<FinisherDBPunchEntry>> m_mapPunchers;
};
