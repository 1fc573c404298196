// Fixtures of the job-ticket tests (used by the tests only): policies that
// follow the vocabulary's ticket participation, and the store behind the
// golden tickets.
#pragma once

#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/featurepolicies_testsupport.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settings_testsupport.h"
#include "utilities/utilitiesdll/utctime.h"

#include <memory>

namespace vpifticket
{

using namespace DataModelIds;
using namespace settingstest;

using TicketPolicies = DictionaryFeaturePolicies;

std::string Text(const ByteBuffer& o)
{
    return std::string(o.begin(), o.end());
}

// Shorter names for three vocabulary constants; each pair denotes the same feature.
constexpr auto FEAT_JOB_MESSAGE = FEAT_JOB_MESSAGE_TO_OPERATOR;
constexpr auto FEAT_HOLD_UNTIL_TIME = FEAT_JOB_HOLD_UNTIL_TIME;
constexpr auto FEAT_X_SIDE1_SHIFT = FEAT_X_SIDE1_IMAGE_SHIFT;

/// A value of `eFeature` by keyword, made at run time when the vocabulary lacks it.
inline ValueId Value(tagFeatureEnum eFeature, const char16_t* pszKeyword)
{
    const FeatureId oFeature(eFeature);
    // The vocabulary is asked first, so a known keyword keeps its own number. A keyword made here
    // has no number and carries VAL_UNSPECIFIED.
    if (ValueId::DoesValueIdExist(oFeature, pszKeyword))
        return ValueId(oFeature, pszKeyword);
    return ValueId::CreateNewValue(oFeature, pszKeyword, VAL_UNSPECIFIED);
}

/// The store behind the golden tickets: every value kind a ticket carries.
inline void FillTicketStore(Settings& o)
{
    o.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), u"Quarterly report");
    o.SetStringValue(Path({Feat(FEAT_JOB_MESSAGE)}), u"Use the blue paper");
    o.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 3);
    o.SetOptionValue(Path({Feat(FEAT_SIDES)}), Value(FEAT_SIDES, u"two-sided-long-edge"));
    o.SetOptionValue(Path({Feat(FEAT_DOCUMENT_FORMAT)}),
                     Value(FEAT_DOCUMENT_FORMAT, u"application/pdf"));
    o.SetOptionValue(Path({Feat(FEAT_MEDIA)}), Value(FEAT_MEDIA, u"Company letterhead"));
    o.SetOptionValue(Path({Feat(FEAT_PRINTER_URI)}),
                     Value(FEAT_PRINTER_URI, u"ipp://printer.example/ipp/print"));
    // The two resolutions differ, so swapping the directions would change the golden text.
    o.SetResolutionValue(Path({Feat(FEAT_RESOLUTION)}), 600, 1200, 3);
    // The zero byte in third place would cut the value to two bytes if it were handled as
    // NUL-terminated text, so the length is passed explicitly as 4.
    const BYTE abSecret[] = {0x12, 0xAB, 0x00, 0xFF};
    o.SetValue(Path({Feat(FEAT_JOB_PASSWORD)}),
               std::make_unique<BytesValue>(ByteBuffer(abSecret, sizeof(abSecret))));
    o.SetDateTimeValue(Path({Feat(FEAT_HOLD_UNTIL_TIME)}),
                       UtcTime(CVString(u"2026-12-31T17:30:00Z")));
    // 250 hundredths of a millimetre are 2.5 mm.
    o.SetDimensionValue(Path({Feat(FEAT_X_SIDE1_SHIFT)}),
                        Dimension(250.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
    // The finishings and the page ranges below are given out of ascending order, so the golden
    // tickets also pin the order in which the export writes list items.
    o.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}),
                            {Value(FEAT_FINISHINGS, u"13"), Value(FEAT_FINISHINGS, u"3")});
    o.SetListOfRangeValues(Path({Feat(FEAT_PAGE_RANGES)}), {{5, 9}, {1, 3}});
    // A path of two elements puts the value inside a collection. The next one has three, a
    // collection within a collection, and its 21000 hundredths of a millimetre are 210 mm.
    o.SetOptionValue(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
                     Value(FEAT_MEDIA_KEY, u"1"));
    o.SetDimensionValue(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_SIZE), Feat(FEAT_X_DIMENSION)}),
                        Dimension(21000.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
}

}  // namespace vpifticket
