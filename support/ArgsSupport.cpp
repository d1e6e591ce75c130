/*
 * Turns an argument line into typed entries by way of a keyword template. ProcessCLI joins the
 * program's arguments into one line and hands it to GetParams, which lets the platform parser fill
 * one slot per template item and then moves the slots' contents into the entries. Types, flavors
 * and counts are not stored with the template but found by scanning it anew each time, with a
 * small action per question. The same template must therefore accompany an array from
 * AllocParamsArray through GetParams to DisposeParamsArray.
 */
#include "support/ArgsSupport.h"

#include "platform/TemplateParser.h"
#include "support/Assertions.h"
#include "support/DynStr1.h"
#include "support/DynStr3.h"
#include "support/ProgramArgs.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace ArgsSupport {

namespace {

// An array keeps its entry count in a header in front of the entries, so that a
// template that does not match the array is caught instead of indexing past its end.
constexpr size_t HeaderSize =
    (sizeof(size_t) + alignof(ParamEntry) - 1) / alignof(ParamEntry) * alignof(ParamEntry);

// Callers hold a pointer to the first entry, HeaderSize bytes into the allocated block. HeaderSize
// is the size of the count rounded up to the alignment of an entry: with 8 for both, (8 + 7) / 8 *
// 8 = 8.
std::byte* BlockOf(ParamsArray array) {
    return reinterpret_cast<std::byte*>(array) - HeaderSize;
}

size_t EntryCount(ParamsArray array) {
    // A null array counts as empty, so it fits a template without items. Any other pointer must
    // come from AllocParamsArray, since the count is read from the bytes in front of it.
    if (array == nullptr) return 0;
    size_t count = 0;
    std::memcpy(&count, BlockOf(array), sizeof count);
    return count;
}

void Append(std::string_view text, DynStr& d) {
    DynStr3::dStr0Cat(text, d);
}

// Qualifiers count only after the item's first character, and only in upper case.
bool HasQualifier(std::string_view item, std::string_view qualifier) {
    return item.size() > 1 && item.find(qualifier, 1) != std::string_view::npos;
}

// Lets the parser record be freed on every way out of GetParams, which on success is after the
// entries have been filled.
struct ControlDeleter {
    void operator()(platform::ArgsControl* control) const { platform::FreeArgsControl(control); }
};

} // namespace

// The entry must already be a constructed object, because a string entry's old buffer is disposed
// here.
void InitParamEntry(ParamType type, ParamEntry& entry) {
    entry.ptype = type;
    switch (type) {
    case NumType: entry.NumParam = 0; break;
    case BoolType: entry.BoolParam = false; break;
    case StrType: DynStr0::dStrDispose(entry.StrParam); break;
    }
    entry.given = false;
}

void ClrParamEntry(ParamEntry& entry) {
    switch (entry.ptype) {
    case NumType: entry.NumParam = 0; break;
    case BoolType: entry.BoolParam = false; break;
    case StrType:
        // A string that was never filled has no buffer, and there is nothing to empty.
        if (entry.StrParam.text) DynStr1::dStrClr(entry.StrParam);
        break;
    }
    entry.given = false;
}

void DisposeParamEntry(ParamEntry& entry) {
    switch (entry.ptype) {
    case NumType: entry.NumParam = 0; break;
    case BoolType: entry.BoolParam = false; break;
    case StrType: DynStr0::dStrDispose(entry.StrParam); break;
    }
    entry.given = false;
}

void ScanTemplate(std::string_view templ, int32_t index, ScanState& state, ScanAction action) {
    int32_t number = 0;
    platform::ForEachTemplateItem(templ, [&](std::string_view item) {
        const bool wanted = index == -1 || index == number;
        ++number;
        // Unwanted items answer true to keep the scan going. With "-InFile/A,-Pause/S" and index
        // 1, item 0 is passed over and the action gets "-Pause/S". An index past the last item
        // never calls the action.
        return !wanted || action(item, state);
    });
}

bool DoCountScan(std::string_view, ScanState& state) {
    ++state.count;
    return true;
}

bool DoTypScan(std::string_view item, ScanState& state) {
    state.found = true;
    // "/N" is tested first and wins over a switch qualifier on the same item. An item with none of
    // the three keeps the StrType that ScanState starts with.
    if (HasQualifier(item, "/N")) {
        state.type = NumType;
    } else if (HasQualifier(item, "/S") || HasQualifier(item, "/T")) {
        state.type = BoolType;
    }
    // One item answers the question, so the scan ends here.
    return false;
}

bool DoFlavScan(std::string_view item, ScanState& state) {
    state.found = true;
    if (HasQualifier(item, "/M")) state.flavor = MultiFlavor;
    return false;
}

int32_t NumParamsFromTemplate(const DynStr& templ) {
    ScanState state;
    ScanTemplate(templ.view(), -1, state, DoCountScan);
    return state.count;
}

ParamType ParamTypeFromTemplate(const DynStr& templ, int32_t index) {
    ScanState state;
    ScanTemplate(templ.view(), index, state, DoTypScan);
    // `found` stays false when the template has no item of this index; without the check the
    // default StrType would pass for an answer.
    Assertions::Assert(state.found, "Bad template in ParamTypeFromTemplate");
    return state.type;
}

ParamFlavor ParamFlavorFromTemplate(const DynStr& templ, int32_t index) {
    ScanState state;
    ScanTemplate(templ.view(), index, state, DoFlavScan);
    Assertions::Assert(state.found, "Bad template in ParamFlavorFromTemplate");
    return state.flavor;
}

void AllocParamsArray(const DynStr& templ, ParamsArray& array) {
    const int32_t n = NumParamsFromTemplate(templ);
    const size_t count = static_cast<size_t>(n);
    // One block holds the count and the entries behind it. The old value of `array` is
    // overwritten, so an earlier array has to be disposed first.
    auto* block = static_cast<std::byte*>(::operator new(HeaderSize + count * sizeof(ParamEntry)));
    std::memcpy(block, &count, sizeof count);
    array = reinterpret_cast<ParamEntry*>(block + HeaderSize);
    // Makes the raw memory into live entries before InitParamEntry disposes their strings.
    std::uninitialized_default_construct_n(array, count);
    for (int32_t i = 0; i < n; ++i) InitParamEntry(ParamTypeFromTemplate(templ, i), array[i]);
}

void DisposeParamsArray(const DynStr& templ, ParamsArray& array) {
    if (array == nullptr) return;
    const size_t count = EntryCount(array);
    // Checked before an entry is touched, so a wrong template stops here with the array intact.
    Assertions::Assert(static_cast<size_t>(NumParamsFromTemplate(templ)) == count,
                       "Bad template in DisposeParamsArray");
    for (size_t i = 0; i < count; ++i) DisposeParamEntry(array[i]);
    // The entries were constructed in raw memory, so they are destroyed by hand, and the block is
    // freed from its real start, not from `array`.
    std::destroy_n(array, count);
    ::operator delete(BlockOf(array));
    array = nullptr;
}

bool GetParams(DynStr& argstr, const DynStr& templ, ParamsArray entries) {
    std::string why;
    return GetParams(argstr, templ, entries, why);
}

bool GetParams(DynStr& argstr, const DynStr& templ, ParamsArray entries, std::string& why) {
    const int32_t n = NumParamsFromTemplate(templ);

    std::unique_ptr<platform::ArgsControl, ControlDeleter> control(platform::AllocArgsControl());
    if (!control) {
        why = "no parser record to be had";
        return false;
    }

    // This changes the caller's string. The length test comes first because an empty view has no
    // last character.
    if (argstr.length == 0 || argstr.view().back() != '\n') Append("\n", argstr);

    std::unique_ptr<platform::ArgSlot[]> argarray(new (std::nothrow)
                                                      platform::ArgSlot[static_cast<size_t>(n)]);
    Assertions::Assert(argarray != nullptr, "ALLOCATE(argarray) FAIL in GetParams");

    // The entries must be the ones allocated for this template.
    Assertions::Assert(EntryCount(entries) == static_cast<size_t>(n), "GetParams:ptype mismatch");
    for (int32_t i = 0; i < n; ++i) {
        Assertions::Assert(entries[i].ptype == ParamTypeFromTemplate(templ, i),
                           "GetParams:ptype mismatch");
        // Zero is how an item missing from the line is recognised after parsing, so each slot must
        // start that way.
        argarray[i] = 0;
        entries[i].given = false; // A value not given again stays as it was.
    }

    *control = platform::ArgsControl{};
    // The source refers to the characters of `argstr` itself, so the newline has to be appended
    // before this: growing the string could move its buffer.
    control->source = {argstr.c_str(), static_cast<int32_t>(argstr.length), 0};

    const platform::ArgsControl* result = platform::ReadArgs(
        templ.view(), std::span<platform::ArgSlot>(argarray.get(), static_cast<size_t>(n)),
        control.get());
    // Success is the parser returning the very record it was given, failure is null. On failure
    // every entry has `given` false and its earlier value.
    if (result != control.get()) {
        Assertions::Assert(result == nullptr, "GetParams ReadArgs problem?");
        why = platform::ArgsFaultDetail();
        return false;
    }

    for (int32_t i = 0; i < n; ++i) {
        const platform::ArgSlot slot = argarray[i];
        // The entry keeps its earlier value, so a switch set by a previous call still reads TRUE
        // with `given` false; ClrParamEntry resets it.
        if (slot == 0) continue;
        ParamEntry& entry = entries[i];
        entry.given = true;
        switch (entry.ptype) {
        // The slot holds the address of the number, not the number, so a given 0 differs from an
        // item left out.
        case NumType: entry.NumParam = *platform::SlotAddress<int32_t>(slot); break;
        case BoolType: entry.BoolParam = true; break;
        case StrType:
            if (ParamFlavorFromTemplate(templ, i) == SingleFlavor) {
                const char* text = platform::SlotAddress<char>(slot);
                const std::string_view value(text);
                // The first value creates the string; later ones go into the buffer that is
                // already there.
                if (!entry.StrParam.text) {
                    DynStr0::dStrInC(value, entry.StrParam);
                } else {
                    DynStr3::dStrInE(value, entry.StrParam);
                }
            } else {
                if (!entry.StrParam.text) DynStr0::dStrCreate(entry.StrParam, 40);
                const auto* list = platform::SlotAddress<const char*>(slot);
                // The list ends with a null pointer. Each value is put in quotes, so that a and b
                // become "a" "b" and a value containing blanks can still be told apart.
                for (size_t k = 0; list[k] != nullptr; ++k) {
                    if (k > 0) Append(" ", entry.StrParam);
                    Append("\"", entry.StrParam);
                    Append(list[k], entry.StrParam);
                    Append("\"", entry.StrParam);
                }
            }
            break;
        }
    }
    return true;
}

bool ProcessCLI(std::span<const char> templ, ParamsArray entries) {
    std::string why;
    return ProcessCLI(templ, entries, why);
}

bool ProcessCLI(std::span<const char> templ, ParamsArray entries, std::string& why) {
    DynStr argstr;
    DynStr0::dStrCreate(argstr, 20);
    DynStr copy;
    DynStr0::dStrInC(templ, copy);

    const ProgramArgs::Channel channel = ProgramArgs::ArgChan();
    bool firstItem = true;
    while (ProgramArgs::IsArgPresent()) {
        char piece[256];
        uint32_t count = 0;
        bool firstPiece = true;
        // An item longer than the buffer arrives in several pieces. Only the first piece of a
        // later item gets a blank in front, so a long item is joined again without gaps.
        while (ProgramArgs::ChanReadText(channel, piece, count) ==
               ProgramArgs::ReadResult::AllRight) {
            if (firstPiece && !firstItem) Append(" ", argstr);
            Append(std::string_view(piece, count), argstr);
            firstPiece = false;
        }
        firstItem = false;
        ProgramArgs::NextArg();
    }

    const bool result = GetParams(argstr, copy, entries, why);
    // Both strings are local to this call and are disposed whether or not the line fitted.
    DynStr0::dStrDispose(argstr);
    DynStr0::dStrDispose(copy);
    return result;
}

} // namespace ArgsSupport
