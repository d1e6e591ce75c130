#pragma once
// The files and folders botcheck's options name, checked before any player starts: a
// fault of the set-up is told in one line and never blamed on the player.

#include "tools/botcheck/Engine.h"

#include <string>

namespace Botcheck {

// TRUE when every file or folder the options name can be used as they ask: the trace
// file can be read and holds a snapshot, the record folder holds no record yet and is not
// a file, the verdict file is not a folder, the drawings file is not a folder, may be
// written and is neither the trace nor the verdict file. FALSE with `error` set to one line
// naming the option, the path and the cause. Nothing is made or changed.
bool CheckOptionPaths(const Options& options, std::string& error);

} // namespace Botcheck
