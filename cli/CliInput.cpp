#include "cli/CliInput.h"

#include <iterator>

namespace keymint {

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TextArgument(const std::vector<std::string>& positionals, std::size_t index,
                         std::istream& in) {
    if (index < positionals.size() && positionals[index] != "-") return positionals[index];
    return ReadAll(in);
}

}  // namespace keymint
