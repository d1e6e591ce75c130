#pragma once
// Sets the process's argument vector for a test and restarts the argument source on it.

#include "platform/Process.h"
#include "support/ProgramArgs.h"

#include <string>
#include <vector>

namespace argsfixture {

// Keeps the vector alive: the process remembers pointers into it (the program name).
inline void SetArgs(const std::vector<std::string>& elements,
                    const std::string& program = "/usr/local/bin/vantorscope") {
    static std::vector<std::string> storage;
    static std::vector<char*> argv;
    storage.clear();
    storage.push_back(program);
    storage.insert(storage.end(), elements.begin(), elements.end());
    argv.clear();
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    platform::SetArguments(static_cast<int>(storage.size()), argv.data());
    ProgramArgs::Init();
}

} // namespace argsfixture
