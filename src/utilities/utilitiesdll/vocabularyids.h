// The names of the vocabulary's feature and value numbers, written by the
// build from the vocabulary's rows. They sit in the lowest layer, so that the
// support library's readers name the numbers they know as the data model does
// (datamodel/attributes/datamodelids.h holds the rest of the numbering).
#pragma once

#include <cstdint>

namespace DataModelIds
{

/// A feature number. The compiled-in features have numbers from 2 to 2434;
/// features made at run time are numbered from 2435 up. Stored in
/// attribute-bytes lists and saved settings; never renumber. Each compiled-in
/// feature is named FEAT_ and its keyword, upper-cased, with "_" for every
/// other character ("media-col": FEAT_MEDIA_COL); the build writes those
/// names from the feature rows of datamodel/vocabulary/.
enum tagFeatureEnum : std::int32_t
{
    FEAT_ANY = 1,               ///< the wildcard feature; no dictionary entry
    FEAT_JOB = 2,               ///< "vdrv-job" (FEAT_VDRV_JOB), the root collection of a job
    FEAT_FIRST_DYNAMIC = 1096,  ///< numbers from here on count as made at run time
    FEAT_LAST_PUBLIC_COMPILED_IN = 1999,  ///< features below 2000 may go to the device
    FEAT_FIRST_PRIVATE_DYNAMIC = 2435,    ///< the first number handed out at run time

#define QD_FEATURE_NAME(name, number, keyword) name = number,
#include "datamodel/vocabulary/featureids.inc"
#undef QD_FEATURE_NAME
};

/// A value number. The compiled-in values have numbers from 5001 to 11165;
/// values made at run time are numbered from 11166 up. Stored in
/// attribute-bytes lists; never renumber. Each compiled-in value is named VAL_
/// and its keyword, written as a feature's ("cyan": VAL_CYAN); a keyword that
/// other values share is named after the value's first feature as well
/// ("none" of "imposition-template": VAL_IMPOSITION_TEMPLATE_NONE), and where
/// that is shared too, the number follows. VAL_UNSPECIFIED (5001) is the
/// wildcard value and the unset option. The build writes the names from the
/// value rows of datamodel/vocabulary/.
enum tagValueEnum : std::int32_t
{
    VAL_FIRST_DYNAMIC = 11166,  ///< the first number handed out at run time

#define QD_VALUE_NAME(name, number, keyword) name = number,
#include "datamodel/vocabulary/valueids.inc"
#undef QD_VALUE_NAME
};

}  // namespace DataModelIds
