#pragma once
// botcheck's command line.

#include "tools/botcheck/Engine.h"

#include <string>
#include <vector>

namespace Botcheck {

// Reads the options in front of the player command; FALSE with `error` set when the line
// is wrong.
bool ParseOptions(const std::vector<std::string>& args, Options& options,
                  std::vector<std::string>& command, std::string& error);

} // namespace Botcheck
