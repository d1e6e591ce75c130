#pragma once
// Runs the botcheck program from tests: a scratch folder per test program and one call
// that runs botcheck with options and a player command and keeps what it printed.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace BotcheckRun {

// A folder of its own for the outputs of one test, removed at the end.
class Scratch {
  public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "botverdict-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
};

struct Verdict {
    int status = -1;    // botcheck's exit status
    std::string report; // its standard output (the player's own mixes in)
    std::string errors; // its error output, the player's included
    double seconds = 0; // how long botcheck ran
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Quoted(const std::string& item) {
    std::string out = "'";
    for (char c : item) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string Bin(const std::string& program) {
    return std::string(VANTOR_BIN_DIR) + "/" + program;
}

// Runs botcheck with `options` and the player command.
inline Verdict Botcheck(const Scratch& scratch, const std::vector<std::string>& options,
                        const std::vector<std::string>& player) {
    std::string command = Quoted(Bin("botcheck"));
    for (const std::string& o : options) command += " " + Quoted(o);
    command += " --";
    for (const std::string& p : player) command += " " + Quoted(p);
    const std::string out = scratch.dir() + "/out", err = scratch.dir() + "/err";
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
    Verdict run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.report = Slurp(out);
    run.errors = Slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace BotcheckRun
