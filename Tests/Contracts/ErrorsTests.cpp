/*
 * Checks that argument errors keep the parameter name separate from the message, can be caught
 * through their base class, and fit into the standard exception hierarchy.
 */
#include "Contracts/Errors.h"

#include <gtest/gtest.h>

using namespace Duskvane;

TEST(Errors, CarryMessageAndParameterApart)
{
    try
    {
        // The parameter name comes first and the message second.
        throw ArgumentOutOfRangeError("difficulty", "difficulty must be Easy or Normal");
    }
    catch (const ArgumentError& e)
    {
        EXPECT_STREQ("difficulty must be Easy or Normal", e.what());
        EXPECT_EQ("difficulty", e.ParamName());
    }
    const ArgumentNullError nullError("mapping");
    EXPECT_EQ("mapping", nullError.ParamName());
    EXPECT_TRUE((std::is_base_of_v<std::invalid_argument, ArgumentNullError>));
    EXPECT_TRUE((std::is_base_of_v<std::logic_error, InvalidOperationError>));
}
