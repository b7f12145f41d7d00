#pragma once

// The text argument of a subcommand: the argument itself, or, when it is
// missing or "-", all of standard input byte for byte (line ends included).

#include <istream>
#include <string>
#include <vector>

namespace keymint {

std::string ReadAll(std::istream& in);

// positionals[index] if present and not "-", else ReadAll(in).
std::string TextArgument(const std::vector<std::string>& positionals, std::size_t index,
                         std::istream& in);

}  // namespace keymint
