#include "tools/vantorexport/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace OutputFile {

Pending::~Pending() {
    Discard();
}

bool Pending::Create(const std::string& path, std::string& error) {
    Discard();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        error = "the output " + path + " names a folder, not a file";
        return false;
    }
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "the output " + path + " is a folder";
        return false;
    }
    const std::string prefix = slash == std::string::npos ? "" : folder;
    // "x": the file must be new, so nobody else's file is ever taken over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            prefix + ".vantorexport-" + std::to_string(attempt) + "-" + name;
        std::FILE* file = std::fopen(candidate.c_str(), "wbx");
        if (file != nullptr) {
            std::fclose(file);
            final_ = path;
            temporary_ = candidate;
            return true;
        }
        if (errno != EEXIST) {
            error = "cannot write in the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    error = "cannot find a free temporary name in the folder " + folder;
    return false;
}

bool Pending::Commit(std::string& error) {
    std::error_code code;
    std::filesystem::rename(temporary_, final_, code);
    if (code) {
        error = "cannot rename " + temporary_ + " to " + final_ + ": " + code.message();
        return false;
    }
    temporary_.clear();
    return true;
}

void Pending::Discard() {
    if (temporary_.empty()) return;
    std::error_code code;
    std::filesystem::remove(temporary_, code);
    temporary_.clear();
}

} // namespace OutputFile
