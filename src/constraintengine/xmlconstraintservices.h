// XmlConstraintServices: what the constraint-file readers need of the data
// model that imports a file.
#pragma once

class IConstraintsIntegratorMkII;
class IMediaSizeRangeConditionHandler;
class IMediaSizeTypeConditionHandler;
class ITrayMediaTypeHandler;

/// The constraints integrator that receives the definitions, and the three
/// handlers of the media and tray conditions. None is owned. A handler may be
/// null while the data model makes none: a condition that needs it is then
/// not built, and its relationship is skipped.
struct XmlConstraintServices
{
    IConstraintsIntegratorMkII* poConstraints = nullptr;
    IMediaSizeRangeConditionHandler* poMediaSizeRange = nullptr;
    IMediaSizeTypeConditionHandler* poMediaSizeType = nullptr;
    ITrayMediaTypeHandler* poTrayMediaType = nullptr;
};
