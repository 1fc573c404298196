// ApplicationFeatureServicesBase: the application side's services object that
// the user-interface plug-in hands to the data model.
#pragma once

#include "platform/exports.h"

class FeatureServices;
class IDefaultSettings;
class MediaHandler;
class ProductData;
class SourceDataIntegratorInterfaces;

/// The data model calls two operations: it hands four references into
/// itself (four nulls when it is destroyed, so that the application side
/// drops them), and it asks the application side to run its reset steps and
/// drop its references before the media handler is built.
class QDENGINE_API ApplicationFeatureServicesBase
{
public:
    /// Keeps the product data the services were built with (not owned; may
    /// be null).
    explicit ApplicationFeatureServicesBase(ProductData* poProductData = nullptr)
        : m_poProductData(poProductData)
    {
    }
    virtual ~ApplicationFeatureServicesBase() = default;
    ProductData* GetProductData() const { return m_poProductData; }
    virtual void SetDataModelReferences(FeatureServices* poServices,
                                        SourceDataIntegratorInterfaces* poIntegrator,
                                        IDefaultSettings* poDefaults, MediaHandler* poMedia) = 0;
    virtual void ResetAndReleaseDataModelReferences() = 0;

protected:
    ApplicationFeatureServicesBase(const ApplicationFeatureServicesBase&) = default;
    ApplicationFeatureServicesBase& operator=(const ApplicationFeatureServicesBase&) = default;

private:
    ProductData* m_poProductData;
};
