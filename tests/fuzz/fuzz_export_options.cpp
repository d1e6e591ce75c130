// Fuzzes vantorexport's command line: argument vectors (elements separated by NUL bytes)
// through ExportOptions::Parse, which quotes them into a line for the template parser and
// checks every value. A refusal is one line (the arguments' own line feeds aside); an accepted line
// is consistent (a trace and an output, values in their ranges, the kind the output's extension
// names).

#include "platform/Process.h"
#include "tests/fuzz/SplitInput.h"
#include "tools/vantorexport/ExportOptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VANTOR_ANSWERS", "", 1); // An assertion must not wait for a person.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    std::vector<std::string> storage = fuzzing::SplitAtNul(data);
    std::vector<char*> argv;
    argv.reserve(storage.size());
    for (std::string& s : storage) argv.push_back(s.data());

    ExportOptions::Options options;
    std::string error;
    bool accepted = false;
    try {
        accepted = ExportOptions::Parse(argv, options, error);
    } catch (const platform::ProgramExit& exit) {
        // Only "--version" alone ends the program from inside the parser, and with success.
        size_t words = 0;
        for (const std::string& s : storage) words += s.empty() ? 0 : 1;
        Check(exit.status == 0 && words == 1 &&
              std::find(storage.begin(), storage.end(), "--version") != storage.end());
        return 0;
    }
    if (!accepted) {
        // One line, unless the arguments themselves carry line feeds into it.
        Check(!error.empty() &&
              (data.find('\n') != std::string_view::npos || error.find('\n') == std::string::npos));
        return 0;
    }
    using ExportOptions::Kind;
    Check(!options.trace.empty() && !options.out.empty());
    Check(options.scale >= ExportOptions::MinScale && options.scale <= ExportOptions::MaxScale);
    Check(options.fps >= 1 && options.fps <= 240 && options.speed > 0);
    Check(!(options.at && options.frame) && (!options.frame || *options.frame >= 1));
    Check(!options.from || !options.to || *options.from <= *options.to);
    Check(options.kind != Kind::Gif || options.extension == ".gif");
    Check(options.kind != Kind::Video || options.extension == ".mp4" ||
          options.extension == ".webm");
    Check((options.kind == Kind::Sheet) == (options.sheetColumns > 0));
    if (options.kind == Kind::PngSequence) {
        // Filling in the number field never loses the rest of the name.
        const std::string name = ExportOptions::NumberedName(options.out, 123456);
        Check(name.find("123456") != std::string::npos && name != options.out);
    }
    return 0;
}
