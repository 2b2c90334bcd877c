#pragma once
// Checks that a call raises one of the program's error types with the exact message and, for
// argument errors, the exact parameter name.

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

#include <string>

namespace Duskvane::Interaction::Testing
{

template <typename Error, typename Call>
void ExpectError(Call&& call, const std::string& message, const std::string& paramName = {})
{
    try
    {
        call();
        ADD_FAILURE() << "expected an error: " << message;
    }
    catch (const Error& error)
    {
        EXPECT_EQ(message, error.what());
        if constexpr (std::is_base_of_v<ArgumentError, Error>)
        {
            EXPECT_EQ(paramName, error.ParamName());
        }
    }
}

} // namespace Duskvane::Interaction::Testing
