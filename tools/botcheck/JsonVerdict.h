#pragma once
// The verdict as one JSON object, for a bot author's own scripts; the fields are described
// in docs/botcheck-verdict.schema.json.

#include "tools/botcheck/Engine.h"

#include <string>

namespace Botcheck {

// The JSON text of a report, ending with a line feed.
std::string VerdictJson(const Report& report);

// Writes it to `path`; FALSE with `error` set when the file cannot be written.
bool WriteVerdictJson(const Report& report, const std::string& path, std::string& error);

} // namespace Botcheck
