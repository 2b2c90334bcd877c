#pragma once
// The error types raised for bad arguments and broken invariants. Each carries its fixed
// English message as what() and the name of the offending parameter apart, as ParamName().
// Player mistakes, content problems and gesture refusals are never raised: they come back as
// results, reasons or sentences.

#include <stdexcept>
#include <string>
#include <utility>

namespace Duskvane
{

// A bad argument: the message names the problem, ParamName() the parameter (may be empty).
class ArgumentError : public std::invalid_argument
{
public:
    explicit ArgumentError(const std::string& message, std::string paramName = {})
        : std::invalid_argument(message), _paramName(std::move(paramName))
    {
    }

    const std::string& ParamName() const noexcept { return _paramName; }

private:
    std::string _paramName;
};

// A required argument that was absent (a null pointer or an empty handle).
class ArgumentNullError : public ArgumentError
{
public:
    explicit ArgumentNullError(std::string paramName, const std::string& message = "Value cannot be null.")
        : ArgumentError(message, std::move(paramName))
    {
    }
};

// An argument outside the range of values the operation accepts.
class ArgumentOutOfRangeError : public ArgumentError
{
public:
    explicit ArgumentOutOfRangeError(std::string paramName,
                                     const std::string& message = "Specified argument was out of the range of valid values.")
        : ArgumentError(message, std::move(paramName))
    {
    }
};

// An operation called in a state that does not allow it.
class InvalidOperationError : public std::logic_error
{
public:
    explicit InvalidOperationError(const std::string& message) : std::logic_error(message) {}
};

// Content that is not what its format says (a malformed file or resource): the message names
// the content and the fault.
class InvalidDataError : public std::runtime_error
{
public:
    explicit InvalidDataError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Duskvane
