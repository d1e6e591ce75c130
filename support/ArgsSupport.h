#pragma once
// Program arguments by keyword template: the whole argument line (ProgramArgs) is matched
// against a template such as "-InFile/A,-Pause/S" by the platform's template parser, and
// each template item yields one typed parameter entry. The module keeps no state.
//
// Use: copy the template into a dynamic string (dStrInC), AllocParamsArray with it,
// ProcessCLI (FALSE means the line does not fit: "Bad CLI Params"), read entry i of
// template item i, then DisposeParamsArray with the same template and dispose the copy.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ArgsSupport {

enum ParamType : uint8_t {
    NumType = 0,  // "/N"
    BoolType = 1, // "/S" or "/T"
    StrType = 2,  // every other item
};

enum ParamFlavor : uint8_t {
    SingleFlavor = 0,
    MultiFlavor = 1, // "/M"
};

// One typed parameter. Only the value field that matches `ptype` is meaningful.
struct ParamEntry {
    ParamType ptype = StrType; // Set by InitParamEntry; never changes afterwards.
    bool BoolParam = false;    // A BoolType entry: TRUE when the switch was given.
    int32_t NumParam = 0;      // A NumType entry's value.
    DynStr StrParam;           // A StrType entry's value; no buffer until first use.
    bool given = false;        // TRUE when the last GetParams found the item on the line.
};

// The entries of one template, in template order; null while not allocated.
using ParamsArray = ParamEntry*;

// ptype := type, its value 0, FALSE or a string without buffer, given := FALSE.
void InitParamEntry(ParamType type, ParamEntry& entry);
// Value := 0 or FALSE, a string with a buffer is emptied (capacity kept), given := FALSE.
void ClrParamEntry(ParamEntry& entry);
// As ClrParamEntry, but a string entry's dynamic string is disposed.
void DisposeParamEntry(ParamEntry& entry);

// One initialised entry per template item, typed by its qualifiers.
void AllocParamsArray(const DynStr& templ, ParamsArray& array);
// Disposes the entries and frees the array; `array` becomes null. `templ` must be the
// template the array was allocated with ("Bad template in DisposeParamsArray" otherwise).
void DisposeParamsArray(const DynStr& templ, ParamsArray& array);

// Parses `argstr` (a newline is appended when it does not end with one) against the
// template into the entries of an array from AllocParamsArray for that template. TRUE on
// success; FALSE when the line does not fit the template or no parser record is to be had.
bool GetParams(DynStr& argstr, const DynStr& templ, ParamsArray entries);
// As GetParams; on FALSE `why` names the argument or value that did not fit (for example
// "-sp wants a value after it"); on TRUE it is left as it was.
bool GetParams(DynStr& argstr, const DynStr& templ, ParamsArray entries, std::string& why);

// Joins the program's argument items with single blanks and parses the line with
// GetParams. The items are consumed.
bool ProcessCLI(std::span<const char> templ, ParamsArray entries);
// As ProcessCLI; on FALSE `why` says which argument or value did not fit.
bool ProcessCLI(std::span<const char> templ, ParamsArray entries, std::string& why);

// Template scanning, used by the operations above and open to tests.

struct ScanState {
    int32_t count = 0;
    bool found = false;
    ParamType type = StrType;
    ParamFlavor flavor = SingleFlavor;
};

using ScanAction = bool (*)(std::string_view item, ScanState& state);

// Calls `action` for item `index` of the template, or for every item when index is -1,
// until the action returns FALSE. Items are split at commas (runs of commas count as
// one), lose their trailing blanks, and the first empty item ends the template.
void ScanTemplate(std::string_view templ, int32_t index, ScanState& state, ScanAction action);

bool DoCountScan(std::string_view item, ScanState& state);
bool DoTypScan(std::string_view item, ScanState& state);
bool DoFlavScan(std::string_view item, ScanState& state);

int32_t NumParamsFromTemplate(const DynStr& templ);
ParamType ParamTypeFromTemplate(const DynStr& templ, int32_t index);
ParamFlavor ParamFlavorFromTemplate(const DynStr& templ, int32_t index);

} // namespace ArgsSupport
