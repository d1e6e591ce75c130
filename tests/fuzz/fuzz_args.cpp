// Fuzzes the argument line: the template parser and ArgsSupport on arbitrary lines and
// templates, the item reader against its quoting, and whole argument vectors through
// ProcessCLI, whose elements must arrive in the entries exactly as given.
//
// Input: the first byte chooses the mode; the rest is the data.
//   0, 1, 2: a line parsed against the viewer's, the players' or a wider template.
//   3: a template (up to the first newline) and a line (the rest).
//   4: argument vector elements separated by NUL bytes, given to the viewer as its file.

#include "platform/Process.h"
#include "platform/TemplateParser.h"
#include "support/ArgsSupport.h"
#include "support/DynStr0.h"
#include "support/ProgramArgs.h"
#include "tests/fuzz/SplitInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const Templates[] = {"-InFile/A,-Pause/S", "-CmdPipeName=-cp/K,-StatePipeName=-sp/K",
                                 "Count/N,Files/M,Quiet/T,Name=N/K/A,Opt"};

DynStr Dyn(std::string_view text) {
    DynStr d;
    DynStr0::dStrInC(text, d);
    return d;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

// Every item of the line reads back unchanged from its quoted form.
void CheckQuoting(std::string_view line) {
    platform::ArgSource source{line.data(), static_cast<int32_t>(line.size()), 0};
    for (;;) {
        const int32_t before = source.current;
        const platform::Item item = platform::ReadItem(source);
        Check(source.current >= before && source.current <= source.length);
        if (item.kind == platform::ItemKind::Nothing || item.kind == platform::ItemKind::Error) {
            break;
        }
        const std::string quoted = platform::QuoteItem(item.text);
        platform::ArgSource again{quoted.data(), static_cast<int32_t>(quoted.size()), 0};
        const platform::Item back = platform::ReadItem(again);
        Check(back.text == item.text && again.current == again.length);
    }
}

void ParseLine(std::string_view templ, std::string_view line) {
    const DynStr t = Dyn(templ);
    ArgsSupport::ParamsArray params = nullptr;
    ArgsSupport::AllocParamsArray(t, params);
    DynStr argstr = Dyn(line);
    try {
        if (ArgsSupport::GetParams(argstr, t, params)) {
            const int32_t n = ArgsSupport::NumParamsFromTemplate(t);
            for (int32_t i = 0; i < n; ++i) {
                const ArgsSupport::ParamEntry& e = params[i];
                if (e.given && e.ptype == ArgsSupport::StrType) {
                    Check(e.StrParam.text && e.StrParam.length <= e.StrParam.capacity);
                }
            }
        }
    } catch (const platform::ProgramExit& exit) {
        Check(exit.status == 0); // A help request.
    }
    ArgsSupport::DisposeParamsArray(t, params);
}

void RunVector(std::string_view data) {
    std::vector<std::string> storage = {"vantorscope", "-InFile"};
    for (std::string& item : fuzzing::SplitAtNul(data)) storage.push_back(std::move(item));
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    platform::SetArguments(static_cast<int>(storage.size()), argv.data());
    ProgramArgs::Init();

    const DynStr t = Dyn(Templates[0]);
    ArgsSupport::ParamsArray params = nullptr;
    ArgsSupport::AllocParamsArray(t, params);
    const bool ok = ArgsSupport::ProcessCLI(std::string_view(Templates[0]), params);
    // One element after -InFile is the file, exactly as given; more may or may not fit.
    if (storage.size() == 3) {
        Check(ok && params[0].given && params[0].StrParam.view() == storage[2]);
    }
    ArgsSupport::DisposeParamsArray(t, params);
    platform::SetArguments(0, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VANTOR_ANSWERS", "", 1); // An assertion must not wait for a person.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    switch (bytes[0] % 5) {
    case 0:
    case 1:
    case 2:
        CheckQuoting(data);
        ParseLine(Templates[bytes[0] % 5], data);
        break;
    case 3: {
        const size_t newline = data.find('\n');
        const std::string_view templ = data.substr(0, newline);
        const std::string_view line =
            newline == std::string_view::npos ? std::string_view() : data.substr(newline + 1);
        if (templ.find('\0') != std::string_view::npos) break;
        ParseLine(templ, line);
        break;
    }
    case 4: RunVector(data); break;
    }
    return 0;
}
