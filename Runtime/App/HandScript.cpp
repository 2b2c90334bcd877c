/*
 * Turns script text into a key list for each hand and an event list, then answers where a hand is
 * at a given time. Parse walks the text line by line and usually drops a bad line and reads on, so
 * one pass can gather many problems; at the end a single problem empties the whole script. It
 * appends only in time order, and both Sample's binary search and Duration's look at the last
 * entries rest on that. PointingHand fills the joints a key leaves out, so that sampling can blend
 * complete hands.
 */
#include "App/HandScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Duskvane::App
{

namespace
{

// Indexed by the ScriptJoint value, and JointOf casts a position back to the enum, so the order
// here must follow the enum. The event names below are tied to ScriptEvent in the same way.
constexpr std::array<std::string_view, ScriptJointCount> JointNames{
    "wrist",     "palm",       "thumb-tip", "index-proximal", "little-proximal",
    "index-tip", "middle-tip", "ring-tip",  "little-tip"};
constexpr std::array<std::string_view, 5> EventNames{"focus-lost", "focus-gained", "unmounted", "mounted",
                                                     "recentred"};

// Offsets from the index fingertip of a right hand pointing forward and down at the table
// (x right, y up, z forward); the left hand mirrors x.
constexpr std::array<ScriptVector, ScriptJointCount> RightHandFromTip{{
    {0.010, 0.060, -0.160},  // wrist
    {0.010, 0.050, -0.100},  // palm
    {-0.035, 0.030, -0.090}, // thumb tip
    {0.000, 0.040, -0.075},  // index proximal
    {0.050, 0.045, -0.085},  // little proximal
    {0.000, 0.000, 0.000},   // index tip
    {0.020, 0.030, -0.055},  // middle tip
    {0.038, 0.032, -0.065},  // ring tip
    {0.055, 0.035, -0.075},  // little tip
}};

// The problems told: the first HandScript::MaxReportedErrors, then one line counting the rest, so
// that a file of millions of bad lines is told in a screenful.
class ProblemList
{
public:
    explicit ProblemList(std::vector<std::string>& told) : _told(told) {}

    void push_back(std::string problem)
    {
        // With 250 problems the first 100 are stored, 150 are counted, and Close adds "... and 150
        // more" as entry 101.
        if (_told.size() < HandScript::MaxReportedErrors)
        {
            _told.push_back(std::move(problem));
        }
        else
        {
            ++_untold;
        }
    }
    bool empty() const noexcept { return _told.empty(); }
    // Adds the closing count of the problems not told; once.
    void Close()
    {
        if (_untold > 0)
        {
            _told.push_back("... and " + std::to_string(_untold) + " more");
            _untold = 0;
        }
    }

private:
    std::vector<std::string>& _told;
    std::size_t _untold = 0;
};

std::string LinePrefix(std::size_t line)
{
    return "line " + std::to_string(line) + ": ";
}

std::string Quote(std::string_view word)
{
    // Shown back to the reader: cut long words and hide bytes that are not plain printable text.
    std::string shown;
    for (const char c : word.substr(0, 32))
    {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7F ? c : '?';
    }
    if (word.size() > 32)
    {
        shown += "...";
    }
    return "'" + shown + "'";
}

bool ParseNumber(std::string_view word, double& value)
{
    if (word.empty() || word.front() == '+')
    {
        return false;
    }
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // The whole word must be used up, so "1.5m" fails, and the finite test turns away "inf" and
    // "nan", which from_chars reads as numbers. On failure value may already have been written.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::vector<std::string_view> SplitWords(std::string_view line)
{
    // The views point into the line, and so into the text given to Parse; they must not outlive
    // it. Runs of blanks yield no empty words.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
        {
            ++at;
        }
        if (at > start)
        {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

std::optional<ScriptJoint> JointOf(std::string_view word) noexcept
{
    // The short spelling maps to the same joint as "index-tip", so a line giving both is refused
    // as a duplicate.
    if (word == "tip")
    {
        return ScriptJoint::IndexTip;
    }
    for (std::size_t i = 0; i < JointNames.size(); ++i)
    {
        if (JointNames[i] == word)
        {
            return static_cast<ScriptJoint>(i);
        }
    }
    return std::nullopt;
}

ScriptVector Lerp(const ScriptVector& a, const ScriptVector& b, double f) noexcept
{
    return {a.X + (b.X - a.X) * f, a.Y + (b.Y - a.Y) * f, a.Z + (b.Z - a.Z) * f};
}

} // namespace

std::string_view HandScript::JointName(ScriptJoint joint) noexcept
{
    const auto index = static_cast<std::size_t>(joint);
    return index < JointNames.size() ? JointNames[index] : std::string_view("?");
}

std::string_view HandScript::EventName(ScriptEvent event) noexcept
{
    const auto index = static_cast<std::size_t>(event);
    return index < EventNames.size() ? EventNames[index] : std::string_view("?");
}

std::array<ScriptVector, ScriptJointCount> HandScript::PointingHand(ScriptHand hand,
                                                                    const ScriptVector& tip) noexcept
{
    // For a tip at (0.10, 0.80, 0.40) the right wrist lands at (0.11, 0.86, 0.24) and the left one
    // at (0.09, 0.86, 0.24): only the x offset changes sign.
    const double mirror = hand == ScriptHand::Left ? -1.0 : 1.0;
    std::array<ScriptVector, ScriptJointCount> joints{};
    for (std::size_t i = 0; i < joints.size(); ++i)
    {
        const ScriptVector& offset = RightHandFromTip[i];
        joints[i] = {tip.X + mirror * offset.X, tip.Y + offset.Y, tip.Z + offset.Z};
    }
    return joints;
}

HandScript HandScript::Parse(std::string_view text)
{
    HandScript script;
    ProblemList errors(script._errors);
    if (text.size() > MaxBytes)
    {
        errors.push_back("the file is larger than " + std::to_string(MaxBytes) + " bytes");
        return script;
    }

    std::size_t lineNumber = 0;
    std::size_t at = 0;
    bool headerSeen = false;
    std::size_t keyCount = 0;
    // Starting below 0 lets a first key at time 0 pass the order checks.
    std::array<double, 2> lastTime{-1.0, -1.0};
    double lastEventTime = -1.0;
    // at may equal the size, so empty text, or the place after a final newline, is still read as
    // one empty line. The last line sets at to size + 1, which ends the loop.
    while (at <= text.size())
    {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Windows line endings leave a carriage return here, which the control-character check
        // below would otherwise refuse.
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        const std::string prefix = LinePrefix(lineNumber);
        // This check and the next see the raw line, before the comment is cut off, so they bind
        // comment text as well.
        if (line.size() > MaxLineLength)
        {
            errors.push_back(prefix + "longer than " + std::to_string(MaxLineLength) + " characters");
            continue;
        }
        if (std::any_of(line.begin(), line.end(),
                        [](char c)
                        {
                            // Where char is signed, a UTF-8 byte from 0x80 up would be negative
                            // and pass for a control character without this cast.
                            const auto byte = static_cast<unsigned char>(c);
                            return (byte < 0x20 && c != '\t') || byte == 0x7F;
                        }))
        {
            errors.push_back(prefix + "holds a control character");
            continue;
        }
        const std::size_t comment = line.find('#');
        const std::vector<std::string_view> words =
            SplitWords(comment == std::string_view::npos ? line : line.substr(0, comment));
        // Blank and comment-only lines leave before the header test and the key count, so they may
        // stand above the header and use up none of MaxKeys.
        if (words.empty())
        {
            continue;
        }
        if (!headerSeen)
        {
            headerSeen = true;
            // Compared word by word, so extra blanks or a trailing comment on the header line are
            // accepted. With a wrong header nothing further is read, and no key has been stored
            // yet that would need clearing.
            if (words.size() != 2 || words[0] != "duskvane-hands" || words[1] != "1")
            {
                errors.push_back(prefix + "the first line must be \"" + std::string(Header) + "\"");
                errors.Close();
                return script;
            }
            continue;
        }
        // Events count too, and so do lines refused further down, so a long run of bad lines also
        // stops here. The break still reaches the clearing at the end.
        if (++keyCount > MaxKeys)
        {
            errors.push_back(prefix + "more than " + std::to_string(MaxKeys) + " keys");
            break;
        }

        double time = 0.0;
        if (!ParseNumber(words[0], time) || time < 0.0 || time > MaxTimeSeconds)
        {
            errors.push_back(prefix + "the time " + Quote(words[0]) +
                             " is not a number of seconds from 0 to " +
                             std::to_string(static_cast<int>(MaxTimeSeconds)));
            continue;
        }
        if (words.size() < 2)
        {
            errors.push_back(prefix + "a time must be followed by left, right or event");
            continue;
        }

        if (words[1] == "event")
        {
            if (words.size() != 3)
            {
                errors.push_back(prefix + "an event line names exactly one event");
                continue;
            }
            const auto found = std::find(EventNames.begin(), EventNames.end(), words[2]);
            if (found == EventNames.end())
            {
                errors.push_back(prefix + "unknown event " + Quote(words[2]) +
                                 " (focus-lost, focus-gained, unmounted, mounted or recentred)");
                continue;
            }
            if (time < lastEventTime)
            {
                errors.push_back(prefix + "events must be in time order");
                continue;
            }
            lastEventTime = time;
            script._events.push_back({time, static_cast<ScriptEvent>(found - EventNames.begin())});
            continue;
        }

        if (words[1] != "left" && words[1] != "right")
        {
            errors.push_back(prefix + "unknown hand " + Quote(words[1]) + " (left, right or event)");
            continue;
        }
        const ScriptHand hand = words[1] == "left" ? ScriptHand::Left : ScriptHand::Right;
        const int handIndex = static_cast<int>(hand);
        // Each hand keeps its own clock, so left and right lines may interleave freely. Equal
        // times pass and make a jump: at that moment Sample takes the later line.
        if (time < lastTime[handIndex])
        {
            errors.push_back(prefix + "the keys of the " + std::string(words[1]) +
                             " hand must be in time order");
            continue;
        }
        if (words.size() < 3 || (words[2] != "tracked" && words[2] != "untracked"))
        {
            errors.push_back(prefix + "a hand must be followed by tracked or untracked");
            continue;
        }
        HandKey key;
        key.Time = time;
        if (words[2] == "untracked")
        {
            if (words.size() != 3)
            {
                errors.push_back(prefix + "an untracked hand has no joints");
                continue;
            }
            // The clock moves only for accepted keys, so a refused line does not cause order
            // errors on the lines after it.
            lastTime[handIndex] = time;
            script._keys[static_cast<std::size_t>(handIndex)].push_back(key);
            continue;
        }

        key.Tracked = true;
        std::array<bool, ScriptJointCount> given{};
        std::array<ScriptVector, ScriptJointCount> joints{};
        bool bad = false;
        // The words from here on come in groups, and w steps over a whole one: 4 for a joint, 2
        // for a radius. In "2.0 right tracked tip 0.12 0.76 0.40 radius 0.008" tip is word 3,
        // radius is word 7, and w ends at 9.
        for (std::size_t w = 3; w < words.size() && !bad;)
        {
            if (words[w] == "radius")
            {
                double radius = 0.0;
                if (key.Radius.has_value())
                {
                    errors.push_back(prefix + "the radius is given twice");
                    bad = true;
                }
                else if (w + 1 >= words.size() || !ParseNumber(words[w + 1], radius) || !(radius > 0.0) ||
                         radius > MaxRadiusM)
                {
                    errors.push_back(prefix + "radius needs a number of metres above 0 and at most 0.05");
                    bad = true;
                }
                key.Radius = radius;
                w += 2;
                continue;
            }
            const std::optional<ScriptJoint> joint = JointOf(words[w]);
            if (!joint)
            {
                errors.push_back(prefix + "unknown joint " + Quote(words[w]));
                bad = true;
                break;
            }
            const auto j = static_cast<std::size_t>(*joint);
            if (given[j])
            {
                errors.push_back(prefix + "the joint " + std::string(JointNames[j]) + " is given twice");
                bad = true;
                break;
            }
            double xyz[3] = {0.0, 0.0, 0.0};
            for (int c = 0; c < 3 && !bad; ++c)
            {
                // The word count is tested first, so a line that stops after "tip 0.1 0.2" is told
                // as a problem instead of being read past its end.
                if (w + 1 + static_cast<std::size_t>(c) >= words.size() ||
                    !ParseNumber(words[w + 1 + static_cast<std::size_t>(c)], xyz[c]) ||
                    std::fabs(xyz[c]) > MaxCoordinateM)
                {
                    errors.push_back(prefix + "the joint " + std::string(JointNames[j]) +
                                     " needs three numbers of metres within 100 of the origin");
                    bad = true;
                }
            }
            given[j] = true;
            joints[j] = {xyz[0], xyz[1], xyz[2]};
            w += 4;
        }
        if (bad)
        {
            continue;
        }
        if (!given[static_cast<std::size_t>(ScriptJoint::IndexTip)])
        {
            errors.push_back(prefix + "a tracked hand needs its index fingertip (tip X Y Z)");
            continue;
        }
        // All nine joints are placed from the tip first and the given ones written over them; the
        // other order would lose the given ones.
        key.Joints = PointingHand(hand, joints[static_cast<std::size_t>(ScriptJoint::IndexTip)]);
        for (std::size_t j = 0; j < joints.size(); ++j)
        {
            if (given[j])
            {
                key.Joints[j] = joints[j];
            }
        }
        lastTime[handIndex] = time;
        script._keys[static_cast<std::size_t>(handIndex)].push_back(key);
    }

    if (!headerSeen && errors.empty())
    {
        errors.push_back("the file is empty: the first line must be \"" + std::string(Header) + "\"");
    }
    errors.Close();
    // All or nothing: good keys beside a bad line go too, so a script with errors samples as
    // untracked at every time.
    if (!errors.empty())
    {
        script._keys[0].clear();
        script._keys[1].clear();
        script._events.clear();
    }
    return script;
}

double HandScript::Duration() const noexcept
{
    // The back entries are the latest because Parse keeps each list in order. Hands ending at 2.0
    // and an event at 3.5 give 3.5.
    double last = 0.0;
    for (const auto& keys : _keys)
    {
        if (!keys.empty())
        {
            last = std::max(last, keys.back().Time);
        }
    }
    if (!_events.empty())
    {
        last = std::max(last, _events.back().Time);
    }
    return last;
}

HandKey HandScript::Sample(ScriptHand hand, double t) const noexcept
{
    const std::vector<HandKey>& keys = _keys[static_cast<std::size_t>(hand)];
    // The first key after t; the one before it (if any) is the key in force.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](double time, const HandKey& key) { return time < key.Time; });
    if (next == keys.begin())
    {
        HandKey untracked;
        untracked.Time = t;
        return untracked;
    }
    const HandKey& from = *(next - 1);
    // A held key comes back unchanged, with its own Time rather than t. A tracked key before an
    // untracked one keeps its pose until the hand is lost, since the untracked key has no joints
    // to move towards.
    if (next == keys.end() || !from.Tracked || !next->Tracked || !(next->Time > from.Time))
    {
        return from;
    }
    // The search leaves from.Time <= t < next->Time, so f starts at 0 and stays below 1. With keys
    // at 0.5 (x 0.10) and 2.0 (x 0.12), t = 1.25 gives f = 0.5 and x = 0.11.
    const double f = (t - from.Time) / (next->Time - from.Time);
    HandKey blended = from;
    blended.Time = t;
    for (std::size_t j = 0; j < blended.Joints.size(); ++j)
    {
        blended.Joints[j] = Lerp(from.Joints[j], next->Joints[j], f);
    }
    // The blend began as a copy of from, so a radius given only there is held, and one given only
    // by next appears when next is reached.
    if (from.Radius && next->Radius)
    {
        blended.Radius = *from.Radius + (*next->Radius - *from.Radius) * f;
    }
    return blended;
}

} // namespace Duskvane::App
