#pragma once
// What the tool's command files share beyond CommandLine.h: echoed text made printable, the
// wording of a failed open, a file descriptor that closes itself, and the commands the dispatcher
// runs that have no caller outside the tool.

#include "Platform/Services/SafeFile.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Tool
{

// The text as one harmless line for a terminal: every byte that is not part of well-formed,
// printable UTF-8 shows as %XX, as the record writer shows them: the C0 controls, DEL, the C1
// controls U+0080..U+009F (as their two bytes), and every byte of malformed UTF-8 (a raw C1 byte
// such as 0x9B is a control sequence introducer on an 8-bit terminal).
std::string Printable(std::string_view text);

// The message with its first letter in lower case, to follow a colon.
std::string Lowered(std::string message);

// Why a path could not be opened, in the words of the tool's messages.
std::string OpenFailure(int error);

// Closes a descriptor when it goes out of scope.
using Descriptor = Platform::FileDescriptor;

// `battle [SCENARIO-ID] [options]` (the whole argument list, "battle" first).
int RunBattle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Duskvane::Tool
