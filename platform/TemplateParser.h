#pragma once
// The keyword-template argument parser and the item reader of argument lines.
//
// A template is a list of items separated by commas, for example "-InFile/A,-Pause/S".
// Each item is a keyword, with alternative names separated by "=", followed by
// qualifiers: "/A" the item must be given, "/K" only after its keyword, "/S" a switch,
// "/T" a toggle, "/N" a signed 32-bit decimal number, "/M" any number of strings.
// Items are counted as the argument support counts them: runs of commas count as one, an
// item's trailing blanks are dropped, and the first item that is then empty ends the
// template. Qualifiers are upper case; a template the parser cannot read makes the parse
// fail.
//
// A line is read as items separated by blanks or tabs, up to a newline or NUL. An item is
// a run of plain text and double-quoted parts; inside quotes "*" escapes: *" is a double
// quote, ** an asterisk, *N a newline, *E the escape character. An unquoted item that
// names a keyword (in any case) gives that keyword; "keyword=value" gives the value with
// it. A value follows its keyword after a blank; items that are not keywords fill the
// items without "/K", "/S" or "/T" in template order, and the rest go to a "/M" item. A
// line of only "?" or "--help" prints the usage line and ends the program with status 0;
// a line of only "--version" prints the program's name and version the same way.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The input of an item reader: a text, its length and the position to continue from.
struct ArgSource {
    const char* buffer = nullptr;
    int32_t length = 0;
    int32_t current = 0;
};

// The kinds of item the item reader finds.
enum class ItemKind { Nothing, Error, Unquoted, Quoted };

struct Item {
    ItemKind kind = ItemKind::Nothing;
    std::string text; // Quotes removed and escapes resolved.
};

// Reads the next item of the line and advances the source past it. Nothing at the end of
// the line (a newline, a NUL or the end of the text), Error for an unterminated quote.
// Quoted when any part of the item was quoted.
Item ReadItem(ArgSource& source);

// The inverse of ReadItem: the text of one item that reads back as exactly `text`. Plain
// text stays as it is; text holding blanks, tabs, newlines or double quotes (or no text
// at all) is quoted with escapes. When such text has the form name=value with a plain
// name, only the value is quoted, so "-InFile=My File" still names its keyword.
std::string QuoteItem(std::string_view text);

// One slot per template item; on success it holds, for an item that was given: a string
// item a `const char*`, a "/M" item a `const char* const*` list ended by a null pointer, a
// "/N" item an `const int32_t*`, a "/S" or "/T" item a non-zero value. Slots of items not
// given stay as they were (zero).
using ArgSlot = std::intptr_t;

// What a filled slot points at, as the type its item gives (char, const char*, int32_t).
template <typename T>
const T* SlotAddress(ArgSlot slot) {
    // The slots carry addresses as integers; this is the one place that turns them back.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const T*>(slot);
}

// The parser control record. The caller sets the input source and clears the other
// fields before parsing; the parser keeps what it hands out through the slots in
// `extraArgs` until FreeArgs.
struct ArgsControl {
    ArgSource source;
    void* extraArgs = nullptr;
    char* buffer = nullptr;
    int32_t bufferSize = 0;
    const char* extHelp = nullptr; // Printed after the usage line when set.
    uint32_t flags = 0;
};

// A control record, or null when there is no memory for one.
ArgsControl* AllocArgsControl();
// Frees the record itself (and anything FreeArgs has not released yet).
void FreeArgsControl(ArgsControl* control);

// Reads the control's source against the template into `array`. Returns `control` on
// success and null on failure (bad template, the line does not fit, or a template with
// more items than `array` has slots); ArgsFault then says why. A help request prints
// "Usage: <program> <template>" on the standard output and throws ProgramExit{0}.
ArgsControl* ReadArgs(std::string_view templ, std::span<ArgSlot> array, ArgsControl* control);

// Releases what the parser allocated; the slots' values are invalid afterwards.
void FreeArgs(ArgsControl* control);

// Why the last ReadArgs failed ("" after a success).
std::string_view ArgsFault();
// The same fault as a sentence that names the argument or value that did not fit, for
// example "-sp wants a value after it" or "unknown option \"-x\"" ("" after a success).
std::string_view ArgsFaultDetail();

// The number of items the parser reads from a template (the same count the argument
// support makes).
int32_t TemplateItemCount(std::string_view templ);

// The one splitter of templates into items, for the parser and the argument support:
// calls `action(item)` for each item until it returns FALSE. Runs of commas count as one
// separator, an item's trailing blanks are dropped, and the first item that is then empty
// ends the template.
template <typename Action>
void ForEachTemplateItem(std::string_view templ, Action action) {
    size_t pos = 0;
    while (pos < templ.size()) {
        if (templ[pos] == ',') {
            ++pos;
            continue;
        }
        size_t end = templ.find(',', pos);
        if (end == std::string_view::npos) end = templ.size();
        std::string_view item = templ.substr(pos, end - pos);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.empty() || !action(item)) return;
        pos = end;
    }
}

} // namespace platform
