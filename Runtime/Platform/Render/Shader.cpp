/*
 * Reads shader descriptions from JSON and answers look-ups on the finished shader. TryParse checks
 * the root, then each section in turn, and collects the faults in a Problems object, so one run
 * reports them together. A description that passes is handed to Create, whose constructor resolves
 * the property ids that FindProperty compares. After that the description is not changed, and the
 * pointers and views the look-ups return point into it, so they last only as long as the shader.
 */
#include "Platform/Render/Shader.h"

#include "Contracts/Errors.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/IRenderBackend.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/JsonRecords.h"

#include <nlohmann/json.hpp>

#include <set>

namespace Duskvane::Platform
{
namespace
{

using Json = nlohmann::json;

// Gathers faults into one line of text. Empty text means no fault, so Any() needs no separate
// flag.
class Problems
{
public:
    void Add(const std::string& path, const std::string& message)
    {
        // The separator goes in only before a second or later entry, which gives "a: x; b: y" with
        // none at either end.
        if (!_text.empty())
        {
            _text += "; ";
        }
        _text += path + ": " + message;
    }
    bool Any() const noexcept { return !_text.empty(); }
    const std::string& Text() const noexcept { return _text; }

private:
    std::string _text;
};

// Matches the lower-case names exactly, so "Float" is refused. `type` is written only on a match.
bool ParseType(const std::string& text, ShaderPropertyType& type)
{
    static constexpr std::pair<std::string_view, ShaderPropertyType> Names[] = {
        {"float", ShaderPropertyType::Float},
        {"color", ShaderPropertyType::Color},
        {"vector", ShaderPropertyType::Vector},
        {"texture", ShaderPropertyType::Texture},
    };
    for (const auto& [name, value] : Names)
    {
        if (text == name)
        {
            type = value;
            return true;
        }
    }
    return false;
}

bool IsTextureName(const std::string& name)
{
    return name == "white" || name == "black" || name == "gray" || name == "bump";
}

// Checks one entry of "properties" and appends it to `out` only after everything has passed, so no
// half-filled property gets in. The first fault ends this entry, but the caller goes on with the
// next one. `names` is shared by all entries of one description to catch repeats.
void ParseProperty(const Json& item, const std::string& path, std::set<std::string>& names,
                   std::vector<ShaderPropertyDescription>& out, Problems& problems)
{
    if (!item.is_object())
    {
        problems.Add(path, "a property must be an object");
        return;
    }
    ShaderPropertyDescription property;
    const auto name = item.find("name");
    if (name == item.end() || !name->is_string() || name->get<std::string>().empty())
    {
        problems.Add(path + ".name", "a property needs a non-empty name");
        return;
    }
    property.Name = name->get<std::string>();
    // The name is recorded before type and default are checked, so a second property of the same
    // name is reported as a repeat even when the first was refused for another fault.
    if (!names.insert(property.Name).second)
    {
        problems.Add(path + ".name", "property '" + property.Name + "' is declared twice");
        return;
    }
    const auto type = item.find("type");
    // The order of the tests matters: get<std::string>() throws on a value that is not a string,
    // so is_string() has to come first. ParseType writes property.Type, which the switch below
    // relies on.
    if (type == item.end() || !type->is_string() || !ParseType(type->get<std::string>(), property.Type))
    {
        problems.Add(path + ".type", "type must be \"float\", \"color\", \"vector\" or \"texture\"");
        return;
    }
    const auto value = item.find("default");
    switch (property.Type)
    {
    case ShaderPropertyType::Float:
        if (value != item.end())
        {
            // Checked before the conversion below, so that a value that does not fit a float
            // becomes a reported problem and is not stored.
            if (!JsonRecords::FitsFloat(*value))
            {
                problems.Add(path + ".default",
                             JsonRecords::FloatProblem(*value, "a float default must be a finite number"));
                return;
            }
            property.DefaultValue.x = value->get<float>();
        }
        break;
    case ShaderPropertyType::Color:
    case ShaderPropertyType::Vector:
        if (value != item.end())
        {
            // Exactly four numbers are needed: a colour written as [1, 1, 1] is refused, not
            // filled up with an alpha.
            if (!value->is_array() || value->size() != 4)
            {
                problems.Add(path + ".default", "a colour or vector default must be an array of 4 numbers");
                return;
            }
            float parts[4];
            for (std::size_t i = 0; i < 4; ++i)
            {
                if (!JsonRecords::FitsFloat((*value)[i]))
                {
                    // The index goes into the path, so a bad third number of the first property is
                    // reported at $.properties[0].default[2].
                    problems.Add(path + ".default[" + std::to_string(i) + "]",
                                 JsonRecords::FloatProblem((*value)[i], "must be a finite number"));
                    return;
                }
                parts[i] = (*value)[i].get<float>();
            }
            property.DefaultValue = Vector4(parts[0], parts[1], parts[2], parts[3]);
        }
        break;
    case ShaderPropertyType::Texture:
        // Set before the look-up, so a texture property without a "default" still names a texture.
        property.DefaultTexture = "white";
        if (value != item.end())
        {
            if (!value->is_string() || !IsTextureName(value->get<std::string>()))
            {
                problems.Add(path + ".default",
                             "a texture default must be \"white\", \"black\", \"gray\" or \"bump\"");
                return;
            }
            property.DefaultTexture = value->get<std::string>();
        }
        break;
    }
    out.push_back(std::move(property));
}

} // namespace

std::string ToString(ShaderPropertyType value)
{
    switch (value)
    {
    case ShaderPropertyType::Float:
        return "Float";
    case ShaderPropertyType::Color:
        return "Color";
    case ShaderPropertyType::Vector:
        return "Vector";
    case ShaderPropertyType::Texture:
        return "Texture";
    }
    // Reached only by a value outside the enum, such as one made by a cast: 7 gives "7".
    return std::to_string(static_cast<int>(value));
}

// Works in two stages. Text that is not JSON, or whose root is not an object, ends the parse at
// once because there is nothing further to check. After that, faults are collected section by
// section, and the result is built in a local that reaches `out` only when none was found.
bool ShaderDescription::TryParse(std::string_view json, ShaderDescription& out, std::string& error)
{
    error.clear();
    // The last argument turns exceptions off: bad text gives a discarded value, which is tested
    // next.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded())
    {
        error = "$: not valid JSON";
        return false;
    }
    if (!root.is_object())
    {
        error = "$: a shader description must be a JSON object";
        return false;
    }
    Problems problems;
    ShaderDescription parsed;

    const auto name = root.find("name");
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty())
    {
        problems.Add("$.name", "a shader needs a non-empty name");
    }
    else
    {
        parsed.Name = name->get<std::string>();
    }

    if (const auto queue = root.find("renderQueue"); queue != root.end())
    {
        // The range is tested on 64 bits before narrowing: 4294967296 would become 0 as an int32_t
        // and seem valid. A number written as 2000.0 is a float to the JSON library and is refused
        // too.
        if (!queue->is_number_integer() || queue->get<int64_t>() < 0 || queue->get<int64_t>() > 5000)
        {
            problems.Add("$.renderQueue", "the render queue must be a whole number 0..5000");
        }
        else
        {
            parsed.RenderQueue = queue->get<int32_t>();
        }
    }

    if (const auto properties = root.find("properties"); properties != root.end())
    {
        if (!properties->is_array())
        {
            problems.Add("$.properties", "must be an array");
        }
        else
        {
            std::set<std::string> names;
            for (std::size_t i = 0; i < properties->size(); ++i)
            {
                ParseProperty((*properties)[i], "$.properties[" + std::to_string(i) + "]", names,
                              parsed.Properties, problems);
            }
        }
    }

    if (const auto keywords = root.find("keywords"); keywords != root.end())
    {
        if (!keywords->is_array())
        {
            problems.Add("$.keywords", "must be an array");
        }
        else
        {
            std::set<std::string> seen;
            for (std::size_t i = 0; i < keywords->size(); ++i)
            {
                const Json& keyword = (*keywords)[i];
                const std::string path = "$.keywords[" + std::to_string(i) + "]";
                // The type test comes first because the later branches call get<std::string>(),
                // which throws on anything but a string.
                if (!keyword.is_string() || keyword.get<std::string>().empty())
                {
                    problems.Add(path, "a keyword must be a non-empty string");
                }
                else if (!seen.insert(keyword.get<std::string>()).second)
                {
                    problems.Add(path, "keyword '" + keyword.get<std::string>() + "' is listed twice");
                }
                else
                {
                    parsed.Keywords.push_back(keyword.get<std::string>());
                }
            }
        }
    }

    if (const auto tags = root.find("tags"); tags != root.end())
    {
        if (!tags->is_object())
        {
            problems.Add("$.tags", "must be an object of strings");
        }
        else
        {
            // The JSON library keeps object keys unique and sorted, so no test for repeats is
            // needed, and the tags are stored in key order, not file order.
            for (const auto& [key, value] : tags->items())
            {
                if (!value.is_string())
                {
                    problems.Add("$.tags." + key, "a tag value must be a string");
                }
                else
                {
                    parsed.Tags.emplace_back(key, value.get<std::string>());
                }
            }
        }
    }

    if (problems.Any())
    {
        error = problems.Text();
        return false;
    }
    out = std::move(parsed);
    return true;
}

// --- Shader -------------------------------------------------------------------------------------

std::shared_ptr<const Shader> Shader::Create(ShaderDescription description)
{
    // TryParse already refuses an empty name; this covers descriptions filled in by code.
    if (description.Name.empty())
    {
        throw ArgumentError("a shader needs a name", "description");
    }
    // make_shared calls the constructor from outside the class, so it has to be public. Its Token
    // parameter, a type private to Shader, marks Create as the way in.
    return std::make_shared<Shader>(Token{}, std::move(description));
}

Shader::Shader(Token, ShaderDescription description) : _description(std::move(description))
{
    for (ShaderPropertyDescription& property : _description.Properties)
    {
        // Overwrites whatever Id the description came with; TryParse leaves it at 0. Without this
        // step FindProperty could not match ids made from names.
        property.Id = ShaderProperty::ToId(property.Name);
    }
}

bool Shader::IsSupported() const
{
    return Graphics::Backend().SupportsShader(*this);
}

bool Shader::HasProperty(std::string_view name) const
{
    // An empty name is answered with false without asking for an id.
    return !name.empty() && HasProperty(ShaderProperty::ToId(name));
}

// Searches in declaration order and returns the first match. The result points into this shader,
// so it must not be kept longer than the shader.
const ShaderPropertyDescription* Shader::FindProperty(int32_t id) const noexcept
{
    for (const ShaderPropertyDescription& property : _description.Properties)
    {
        if (property.Id == id)
        {
            return &property;
        }
    }
    return nullptr;
}

bool Shader::DeclaresKeyword(std::string_view keyword) const noexcept
{
    for (const std::string& declared : _description.Keywords)
    {
        if (declared == keyword)
        {
            return true;
        }
    }
    return false;
}

std::string_view Shader::Tag(std::string_view tag) const noexcept
{
    for (const auto& [key, value] : _description.Tags)
    {
        if (key == tag)
        {
            // A view of the stored string, not a copy, so it is valid only while the shader lives.
            return value;
        }
    }
    return {};
}

} // namespace Duskvane::Platform
