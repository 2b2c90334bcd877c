// A frame of the command interpreter without contacts allocates nothing once its lists have
// reached the battle's size: over the plain board, and with the view ladder, projections and
// viewport of the default product.

#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Command/InterpreterHarness.h"
#include "Interaction/Command/ViewProjections.h"
#include "Support/AllocationScope.h"
#include "View/MapViewport.h"
#include "View/ViewLadder.h"

#include <gtest/gtest.h>

using namespace Duskvane;
using namespace Duskvane::Interaction;
using namespace Duskvane::Interaction::Testing;

TEST(InterpreterAllocation, AFrameWithoutContactsAllocatesNothing)
{
    for (const bool withViews : {false, true})
    {
        SCOPED_TRACE(withViews ? "views" : "board");
        InterpreterHarness h("harbour-delta");
        for (int32_t i = 0; i < 2400 && h.Battle->Phase() == MatchPhase::Running; ++i)
        {
            h.Battle->Step();
        }
        ViewProjections views(h.Mapping, nullptr, 0.25);
        View::ViewLadder ladder(View::ViewTarget::Holo);
        View::MapViewport viewport(h.Scenario->WidthMm() / 1000.0, h.Scenario->DepthMm() / 1000.0, 0.6, 0.4, 1.44);
        if (withViews)
        {
            h.Decorate = [&](InteractionContext c) { return c.WithViews(&ladder, &views, &viewport); };
        }
        std::vector<InteractionFeedback> feedback;
        feedback.reserve(16);
        h.Interpreter.Update(h.Context(1.0), &feedback);
        h.Interpreter.SelectArmy(&feedback);
        ASSERT_GT(h.Interpreter.SelectionCount(), 0);
        h.Interpreter.Update(h.Context(1.1), &feedback);
        feedback.clear();

        Duskvane::Testing::AllocationScope scope;
        h.Interpreter.Update(h.Context(1.2), &feedback);
        EXPECT_EQ(scope.Close(), 0);
        EXPECT_TRUE(feedback.empty());
    }
}
