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

// The usage text --help prints, made from the same table the options are read by.
std::string UsageText();

// Splits a command given as one text (--wrap "gdb --args") into its words as a shell would
// for plain words and quotes ('...', "...", backslash), without running a shell. FALSE with
// `error` set on an unended quote or an empty text.
bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string& error);

} // namespace Botcheck
