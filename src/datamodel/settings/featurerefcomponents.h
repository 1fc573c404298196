// FeatureRefComponents: the collaborators every feature reference carries.
#pragma once

class CapabilitiesManager;
class DataModelFeatureServices;
class DefaultSettings;
class FeaturePolicies;
class Settings;

/// Plain bundle of non-owning pointers, made once by the feature services
/// (or by a caller that points references at another store). Any member may
/// be null where the maker has none.
struct FeatureRefComponents
{
    DataModelFeatureServices* poFeatureServices = nullptr;
    Settings* poSettings = nullptr;  ///< the store the references read and write
    const FeaturePolicies* poFeaturePolicies = nullptr;
    CapabilitiesManager* poCapabilitiesManager = nullptr;
    DefaultSettings* poDefaultSettings = nullptr;
};
