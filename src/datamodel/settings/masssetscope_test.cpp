// MassSetScope over a real data model: the normal end delivers what was
// gathered; leaving by an exception releases the hold and delivers nothing.
#include "datamodel/settings/masssetscope.h"

#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace handlerstest
{
namespace
{

class MassSetScopeTest : public HandlersTest
{
protected:
    MassSetScopeTest() : m_oSource({}), m_poModel(PopulatedModel(m_oSource, false)) {}

    std::int32_t Depth()
    {
        return m_poModel->GetFeatureChangeObserverManager().GetNotificationDisableDepth();
    }

    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(MassSetScopeTest, AnExceptionReleasesTheHold)
{
    const std::int32_t iBefore = Depth();
    try
    {
        MassSetScope oScope(*m_poModel);
        EXPECT_EQ(Depth(), iBefore + 1);
        throw std::runtime_error("failed inside the mass set");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(Depth(), iBefore);
}

TEST_F(MassSetScopeTest, EndEndsTheMassSetOnce)
{
    const std::int32_t iBefore = Depth();
    {
        MassSetScope oScope(*m_poModel);
        oScope.End();
        EXPECT_EQ(Depth(), iBefore);
    }
    EXPECT_EQ(Depth(), iBefore);
}

}  // namespace
}  // namespace handlerstest
