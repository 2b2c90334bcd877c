/*
 * Pins the names and numbers of ViewTarget, and checks that the ViewFeatures flags start off and
 * change separately.
 */
#include "View/ViewFeatures.h"
#include "View/ViewTarget.h"

#include <gtest/gtest.h>

using namespace Duskvane::View;

TEST(ViewTarget, NamesItsMembersAndNumbersTheRest)
{
    EXPECT_EQ("Screen", ToString(ViewTarget::Screen));
    EXPECT_EQ("Holo", ToString(ViewTarget::Holo));
    EXPECT_EQ("Dive", ToString(ViewTarget::Dive));
    EXPECT_EQ("7", ToString(static_cast<ViewTarget>(7)));
    EXPECT_EQ(2, static_cast<int>(ViewTarget::Dive));
    EXPECT_FALSE(IsDefined(static_cast<ViewTarget>(3)));
}

TEST(ViewFeatures, FlagsStartOffAndAreSetApart)
{
    EXPECT_FALSE(ViewFeatures::ScreenFlatten());
    EXPECT_FALSE(ViewFeatures::ViewKeys());
    EXPECT_FALSE(ViewFeatures::PalmPan());
    ViewFeatures::SetViewKeys(true);
    EXPECT_TRUE(ViewFeatures::ViewKeys());
    EXPECT_FALSE(ViewFeatures::ScreenFlatten());
    // The flag is static state that outlives this test, so it is switched off again for later
    // tests in the process.
    ViewFeatures::SetViewKeys(false);
}
