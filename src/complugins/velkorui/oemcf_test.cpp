/*
 * Exercises the class factory through the library's two export bodies and checks which object an
 * interface yields, how many objects live meanwhile and when the library may be unloaded. The
 * tests obtain a factory, let it create objects, compare the library-wide counts and the registry
 * with the expected figures, and release what they were given. Those counts belong to the whole
 * process, so every test ends by checking that unloading is allowed again; a reference left over
 * in one test would upset the next.
 */
#include "complugins/velkorui/oemcf.h"

#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/velkorui/velkorui.h"
#include "platform/printsystem/printoeminterfaces.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Serves twice: as an interface that no object answers and as a class the library does not serve.
inline constexpr GUID kUnknownInterface =
    platform::ParseGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}");

// The caller owns the one reference of the factory. A failed expectation does not stop the test,
// and a refused class leaves pv null, so callers assert on the pointer before using it.
IClassFactory* GetFactory(const GUID& rclsid)
{
    void* pv = nullptr;
    EXPECT_EQ(OemDllGetClassObject(rclsid, IID_IClassFactory, &pv), S_OK);
    return static_cast<IClassFactory*>(pv);
}

// Decides which cast and which follow-up checks a result gets; None marks the cases that hand out
// no object.
enum class Kind
{
    None,
    Plugin,
    Provider,
    SettingsApi,
};

// A plug-in object can be built although none is handed out, since the factory tries one first.
// The provider row reads 1, 1, 1: the provider lives, and one plug-in object was built and thrown
// away.
struct CreateCase
{
    const char* pszName;
    GUID iid;
    bool fOuter;
    HRESULT hrExpected;
    Kind eKind;
    LONG iLiveAfter;      ///< live objects while the caller holds the result
    LONG iPluginsBuilt;   ///< plug-in objects constructed by the call
    LONG iPluginsThrown;  ///< of those, destroyed again before the call returned
};

TEST(OemClassFactory, CreatesByInterfaceForEveryClass)
{
    const CreateCase aoCases[] = {
        {"IUnknown", IID_IUnknown, false, S_OK, Kind::Plugin, 1, 1, 0},
        {"IPrintOemUI", IID_IPrintOemUI, false, S_OK, Kind::Plugin, 1, 1, 0},
        {"IPrintOemUI2", IID_IPrintOemUI2, false, S_OK, Kind::Plugin, 1, 1, 0},
        // The provider comes from qdschema through the delay loader.
        {"print-ticket provider", IID_IPrintOemPrintTicketProvider, false, S_OK, Kind::Provider, 1,
         1, 1},
        {"settings API", IID_IVelkorDriverSettingsHelper, false, S_OK, Kind::SettingsApi, 1, 0, 0},
        {"IPrintOemCommon", IID_IPrintOemCommon, false, E_NOINTERFACE, Kind::None, 0, 1, 1},
        {"unknown interface", kUnknownInterface, false, E_NOINTERFACE, Kind::None, 0, 1, 1},
        {"outer object", IID_IPrintOemUI2, true, CLASS_E_NOAGGREGATION, Kind::None, 0, 0, 0},
    };
    // The factory does not keep the class it was asked for, so one table must hold for all three.
    for (const GUID& rclsid : {CLSID_OEMUI, CLSID_OEMPTPROVIDER, CLSID_VelkorPrintDriverApi})
    {
        IClassFactory* poFactory = GetFactory(rclsid);
        ASSERT_NE(poFactory, nullptr);
        for (const CreateCase& o : aoCases)
        {
            SCOPED_TRACE(platform::GuidToString(rclsid) + " " + o.pszName);
            ASSERT_EQ(LibraryCounts::GetLiveObjectCount(), 0);
            const LONG iBuiltBefore = VelkorUI::GetConstructionCount();
            void* pv = reinterpret_cast<void*>(0x1);  // must be overwritten or left alone
            // Any non-null outer pointer will do: CreateInstance refuses it before using it or
            // building anything.
            IUnknown* poOuter = o.fOuter ? reinterpret_cast<IUnknown*>(poFactory) : nullptr;
            EXPECT_EQ(poFactory->CreateInstance(poOuter, o.iid, &pv), o.hrExpected);
            EXPECT_EQ(VelkorUI::GetConstructionCount() - iBuiltBefore, o.iPluginsBuilt);
            EXPECT_EQ(LibraryCounts::GetLiveObjectCount(), o.iLiveAfter);
            // The settings API object and the provider count as living but
            // are no plug-in objects.
            const LONG iPluginsLiving =
                o.eKind == Kind::SettingsApi || o.eKind == Kind::Provider ? 0 : o.iLiveAfter;
            EXPECT_EQ(LiveObjectRegistry::Instance().GetCount(),
                      static_cast<std::size_t>(iPluginsLiving));
            // Built less living gives thrown away: 1 - 0 = 1 for the provider, 1 - 1 = 0 for a
            // plug-in object.
            EXPECT_EQ(o.iPluginsBuilt - iPluginsLiving, o.iPluginsThrown);
            if (o.eKind == Kind::Plugin)
            {
                auto* poObject = static_cast<IUnknown*>(pv);
                EXPECT_NE(dynamic_cast<VelkorUI*>(poObject), nullptr);
                EXPECT_EQ(OemDllCanUnloadNow(), S_FALSE);
                poObject->Release();
            }
            else if (o.eKind == Kind::SettingsApi)
            {
                auto* poObject = static_cast<IUnknown*>(pv);
                EXPECT_NE(dynamic_cast<VelkorPrintDriverApiHandler*>(poObject), nullptr);
                EXPECT_EQ(OemDllCanUnloadNow(), S_FALSE);
                poObject->Release();
            }
            else if (o.eKind == Kind::Provider)
            {
                // The provider of qdschema, answering its own interface.
                auto* poProvider = static_cast<IPrintOemPrintTicketProvider*>(pv);
                EXPECT_EQ(OemDllCanUnloadNow(), S_FALSE);
                void* pvAgain = nullptr;
                // This query adds a second reference. The first Release below balances it, so the
                // provider must still answer the namespace call before the last Release ends it.
                EXPECT_EQ(poProvider->QueryInterface(IID_IPrintOemPrintTicketProvider, &pvAgain),
                          S_OK);
                EXPECT_EQ(pvAgain, pv);
                poProvider->Release();
                BSTR bstr = nullptr;
                EXPECT_EQ(poProvider->QueryDeviceDefaultNamespace(&bstr), S_OK);
                platform::SysFreeString(bstr);
                poProvider->Release();
            }
            else if (o.fOuter)
            {
                // Aggregation is refused before the out pointer is written, so the marker
                // survives.
                EXPECT_EQ(pv, reinterpret_cast<void*>(0x1));
            }
            else if (o.hrExpected == E_NOINTERFACE)
            {
                // Here the refusal comes from an object's QueryInterface, which clears the out
                // pointer.
                EXPECT_EQ(pv, nullptr);
            }
            // Back at zero, as the assertion at the start of the next case demands.
            EXPECT_EQ(LibraryCounts::GetLiveObjectCount(), 0);
            EXPECT_EQ(LiveObjectRegistry::Instance().GetCount(), 0u);
        }
        poFactory->Release();
    }
    EXPECT_EQ(OemDllCanUnloadNow(), S_OK);
}

TEST(OemClassFactory, ClassesAndFactoryInterfaces)
{
    const struct
    {
        GUID clsid;
        GUID iid;
        HRESULT hr;
    } aoCases[] = {
        {CLSID_OEMUI, IID_IClassFactory, S_OK},
        {CLSID_OEMUI, IID_IUnknown, S_OK},
        {CLSID_OEMPTPROVIDER, IID_IClassFactory, S_OK},
        {CLSID_VelkorPrintDriverApi, IID_IUnknown, S_OK},
        {CLSID_OEMUI, IID_IPrintOemUI2, E_NOINTERFACE},
        {kUnknownInterface, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {IID_IUnknown, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(platform::GuidToString(o.clsid) + " " + platform::GuidToString(o.iid));
        void* pv = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(OemDllGetClassObject(o.clsid, o.iid, &pv), o.hr);
        if (o.hr == S_OK)
        {
            // The caller holds the only reference.
            auto* poFactory = static_cast<IClassFactory*>(pv);
            // The factory starts at 1, the query makes it 2 and the export's own Release 1, so
            // AddRef must answer 2. The last Release deletes the factory.
            EXPECT_EQ(poFactory->AddRef(), 2u);
            EXPECT_EQ(poFactory->Release(), 1u);
            EXPECT_EQ(poFactory->Release(), 0u);
        }
        else if (o.hr == E_NOINTERFACE)
        {
            EXPECT_EQ(pv, nullptr);
        }
        else
        {
            // The class is checked before ppv is touched, so an unserved class leaves the marker
            // in place.
            EXPECT_EQ(pv, reinterpret_cast<void*>(0x1));
        }
    }
    EXPECT_EQ(OemDllCanUnloadNow(), S_OK);
}

TEST(OemClassFactory, CanUnloadOverLocksAndLiveObjects)
{
    IClassFactory* poFactory = GetFactory(CLSID_OEMUI);
    ASSERT_NE(poFactory, nullptr);
    EXPECT_EQ(OemDllCanUnloadNow(), S_OK);
    // Locks are counted, not flagged: two locks less one unlock leave 1, which still forbids
    // unloading.
    EXPECT_EQ(poFactory->LockServer(TRUE), S_OK);
    EXPECT_EQ(poFactory->LockServer(TRUE), S_OK);
    EXPECT_EQ(poFactory->LockServer(FALSE), S_OK);
    EXPECT_EQ(OemDllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(poFactory->LockServer(FALSE), S_OK);
    EXPECT_EQ(OemDllCanUnloadNow(), S_OK);

    void* pv = nullptr;
    ASSERT_EQ(poFactory->CreateInstance(nullptr, IID_IPrintOemUI, &pv), S_OK);
    poFactory->Release();  // the factory itself keeps nothing loaded
    EXPECT_EQ(OemDllCanUnloadNow(), S_FALSE);
    static_cast<IUnknown*>(pv)->Release();
    EXPECT_EQ(OemDllCanUnloadNow(), S_OK);
}

}  // namespace
