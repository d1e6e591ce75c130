#include "idlebot/Idlebot.h"

#include "support/ArgsSupport.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/DynStr0.h"
#include "support/Str0.h"
#include "support/Str1.h"

#include <string>
#include <string_view>

namespace Idlebot {

// Kept in the data even though nothing reads it: the version command looks for it.
[[gnu::used]] extern const char VersionText[] = "$VER: Idlebot 0.0 (17.1.2011)";

char CmdPipeName[GivenNameSize] = {};
char StatePipeName[GivenNameSize] = {};
NamedPipe StatePipe;
NamedPipe CmdPipe;
VantorSpecs::Point Bump1Accel;
VantorSpecs::Point Bump2Accel;
float SledTurn = 0.0f;
int32_t TurnNumber = 0;
PlayerLib::PlayerPucks Pucks;
PlayerLib::PlayerBumpers Bumpers;
PlayerLib::PlayerSleds Sleds;

namespace {

constexpr size_t OpenNameSize = 82;
constexpr std::string_view PipePrefix = "PIPE:";

// A name too long: the message, then the argument and the limit it broke.
constexpr const char* CmdTooLong =
    "CmdPipeName too long\n-cp wants a pipe name of at most 34 characters after any PIPE: prefix";
constexpr const char* StateTooLong = "StatePipeName too long\n-sp wants a pipe name of at most 34 "
                                     "characters after any PIPE: prefix";
static_assert(PipeNameSize == 34, "the messages name the limit");

// The name without the "PIPE:" prefix (in any case).
std::string_view BareName(std::string_view given) {
    if (given.size() >= PipePrefix.size()) {
        std::string head(given.substr(0, PipePrefix.size()));
        Str1::StrCap(head);
        if (head == PipePrefix) return given.substr(PipePrefix.size());
    }
    return given;
}

// A name that does not fit a pipe's name once its prefix is gone is refused at once: cut, it
// would name another pipe, and the open would fail only after the engine's time-out.
void CheckNameFits(std::string_view given, const char* tooLong) {
    Assertions::Assert(BareName(given).size() <= PipeNameSize, tooLong);
}

// Copies the value of a given argument into `name`, refusing one that does not fit.
void AcceptName(const DynStr& value, char (&name)[GivenNameSize], const char* tooLong) {
    CheckNameFits(value.view(), tooLong);
    DynStr0::dStrOut(value, name);
}

// Copies `given` into `pipe.name`, without the "PIPE:" prefix (in any case); `given` itself
// is turned into upper case on the way.
void SetPipeName(char (&given)[GivenNameSize], NamedPipe& pipe, const char* tooLong) {
    const std::string_view text = Str0::StrView(given);
    CheckNameFits(text, tooLong);
    Str0::StrAsg(BareName(text), pipe.name);
    Str1::StrCap(given);
}

} // namespace

void InitPgm() {
    Str0::StrAsg("", CmdPipeName);
    Str0::StrAsg("", StatePipeName);
    Str0::StrAsg("", StatePipe.name);
    Str0::StrAsg("", CmdPipe.name);
    StatePipe.pipe = PipeIO::InvalidPipe();
    CmdPipe.pipe = PipeIO::InvalidPipe();
    Bump1Accel = {0.0f, 0.0f};
    Bump2Accel = {0.0f, 0.0f};
    SledTurn = 0.0f;
    TurnNumber = 0;
}

void GetArgs() {
    // The template copy and the entries are released on every way out of here, also when
    // the parser ends the program early (a help request).
    struct Params {
        DynStr templ;
        ArgsSupport::ParamsArray entries = nullptr;
        ~Params() {
            if (entries != nullptr) ArgsSupport::DisposeParamsArray(templ, entries);
            DynStr0::dStrDispose(templ);
        }
    } params;
    DynStr0::dStrInC(Template, params.templ);
    ArgsSupport::AllocParamsArray(params.templ, params.entries);
    std::string why;
    // The first line is the assertion's own; the second names what did not fit.
    if (!ArgsSupport::ProcessCLI(Template, params.entries, why))
        Assertions::Fail("Bad CLI Params\n" + why);
    if (params.entries[0].given) AcceptName(params.entries[0].StrParam, CmdPipeName, CmdTooLong);
    if (params.entries[1].given)
        AcceptName(params.entries[1].StrParam, StatePipeName, StateTooLong);
}

void InitPipes() {
    StatePipe.pipe = PipeIO::InvalidPipe();
    CmdPipe.pipe = PipeIO::InvalidPipe();
    SetPipeName(StatePipeName, StatePipe, StateTooLong);
    SetPipeName(CmdPipeName, CmdPipe, CmdTooLong);

    std::string stateOpenName = std::string(Str0::StrView(StatePipe.name)) + "/8192";
    if (stateOpenName.size() > OpenNameSize) stateOpenName.resize(OpenNameSize);
    uint8_t res = PipeIO::OpenFailed;
    StatePipe.pipe = PipeIO::OpenPipe(stateOpenName, false, res);
    Assertions::Assert(res == PipeIO::OpenOk, "OpenPipe for read FAIL");
    PipeIO::SetReadTimeout(StatePipe.pipe, 200);

    CmdPipe.pipe = PipeIO::OpenPipe(CmdPipe.name, true, res);
    Assertions::Assert(res == PipeIO::OpenOk, "OpenPipe for write FAIL");
}

void CalcGameMove() {}

void PlayMatch() {
    while (TurnNumber != -1) {
        if (Break::TstBreak()) break;
        PlayerLib::InGameState(StatePipe.pipe, TurnNumber, Pucks, Bumpers, Sleds);
        if (TurnNumber != -1) {
            CalcGameMove();
            PlayerLib::OutGameMove(CmdPipe.pipe, Bump1Accel, Bump2Accel, SledTurn);
        }
    }
}

int Main() {
    GetArgs();
    InitPipes();
    PlayMatch();
    return 0;
}

void ShutDown() {
    if (StatePipe.pipe != PipeIO::InvalidPipe()) PipeIO::ClosePipe(StatePipe.pipe);
    if (CmdPipe.pipe != PipeIO::InvalidPipe()) PipeIO::ClosePipe(CmdPipe.pipe);
}

} // namespace Idlebot
