/*
 * Parses an argument line against a keyword template and hands the values out through integer
 * slots. ReadArgs drives the steps in a fixed order: it splits the template into items, cuts the
 * line into tokens, gives tokens to items, moves list values to required items behind the list,
 * and checks what is required. These steps work on a local Reading, and the caller's slots are
 * written only after the last one succeeds. A refused step becomes a null result plus two
 * per-thread fault texts. The strings, numbers and lists behind the slots belong to the control
 * record until FreeArgs.
 */
#include "platform/TemplateParser.h"

#include "platform/Process.h"
#include "platform/ProgramVersion.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr char Escape = '*';

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
    return c == '\n' || c == '\0';
}

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameKeyword(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// An item of the line as the parser sees it: the text, and where the first "=" of its
// leading unquoted part lies (the end of a keyword in the form keyword=value).
struct Token {
    ItemKind kind = ItemKind::Nothing;
    std::string text;
    size_t keyEnd = std::string::npos;
};

// Cuts one token off the line, resolving quotes and escapes on the way. At a newline or NUL the
// position stays on that character, so further calls keep returning Nothing and never run into the
// next line.
Token ReadToken(ArgSource& source) {
    Token token;
    // A null buffer or a negative length reads as an empty line, and a position outside the text
    // is pulled back to its nearest end.
    const int32_t length = source.buffer == nullptr || source.length < 0 ? 0 : source.length;
    int32_t pos = source.current < 0 ? 0 : (source.current > length ? length : source.current);
    const char* text = source.buffer;

    while (pos < length && IsBlank(text[pos])) ++pos;
    if (pos >= length || IsLineEnd(text[pos])) {
        source.current = pos;
        return token;
    }

    token.kind = ItemKind::Unquoted;
    bool leadingPlain = true;
    while (pos < length && !IsBlank(text[pos]) && !IsLineEnd(text[pos])) {
        const char c = text[pos];
        if (c != '"') {
            // The position is counted in the resolved text, and only while no quote has been seen.
            // For -InFile="My File" the text becomes -InFile=My File with keyEnd 7, while "a=b"
            // inside quotes gets no keyEnd and so cannot name a keyword.
            if (leadingPlain && c == '=' && token.keyEnd == std::string::npos) {
                token.keyEnd = token.text.size();
            }
            token.text += c;
            ++pos;
            continue;
        }
        // A quoted part runs to the next unescaped double quote on the same line.
        leadingPlain = false;
        // One quoted part makes the whole token Quoted, even when plain text stands before or
        // after it. The outer loop goes on after the closing quote, so ab"c d"e is the single
        // token abc de.
        token.kind = ItemKind::Quoted;
        ++pos;
        for (;;) {
            // An open quote does not continue on the next line. The text gathered so far is
            // dropped and the source is left at the line's end.
            if (pos >= length || IsLineEnd(text[pos])) {
                source.current = pos;
                return Token{ItemKind::Error, {}, std::string::npos};
            }
            const char q = text[pos];
            if (q == '"') {
                ++pos;
                break;
            }
            // An asterisk as the last character of the text has nothing to escape and falls
            // through to be taken literally.
            if (q == Escape && pos + 1 < length) {
                const char e = text[pos + 1];
                char meant = 0;
                switch (e) {
                case '"': meant = '"'; break;
                case Escape: meant = Escape; break;
                case 'N':
                case 'n': meant = '\n'; break;
                case 'E':
                case 'e': meant = '\x1b'; break;
                default: break;
                }
                if (meant != 0) {
                    token.text += meant;
                    pos += 2;
                    continue;
                }
            }
            token.text += q; // Any other asterisk stands for itself.
            ++pos;
        }
    }
    source.current = pos;
    return token;
}

// The names are views into the template text, so the template has to outlive the items.
struct TemplateItem {
    std::vector<std::string_view> names;
    bool required = false; // /A
    bool keyed = false;    // /K
    bool flag = false;     // /S
    bool toggle = false;   // /T
    bool number = false;   // /N
    bool multi = false;    // /M

    // Number and list items are positional too, unless "/K" ties them to their keyword.
    bool Positional() const { return !keyed && !flag && !toggle; }
};

bool IsNameChar(char c) {
    // The cast keeps bytes above 0x7f from comparing as negative, so names in UTF-8 are accepted.
    return static_cast<unsigned char>(c) > ' ' && c != '"' && c != '/' && c != ',' && c != '=' &&
           c != 0x7f;
}

// Reads one item such as "-InFile=IN/A/K": names up to the first slash, then pairs of a slash and
// a letter. On failure the item may be partly filled. Trailing blanks are already gone when
// ForEachTemplateItem passes the text, so only leading ones are skipped here.
bool ParseTemplateItem(std::string_view text, TemplateItem& item) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const size_t slash = std::min(text.find('/'), text.size());
    std::string_view names = text.substr(0, slash);
    for (;;) {
        const size_t eq = std::min(names.find('='), names.size());
        const std::string_view name = names.substr(0, eq);
        // Refuses an item without a name ("/A") as well as a stray "=" as in "a==b" or "a=".
        if (name.empty()) return false;
        for (char c : name) {
            if (!IsNameChar(c)) return false;
        }
        item.names.push_back(name);
        if (eq == names.size()) break;
        names.remove_prefix(eq + 1);
    }
    std::string_view quals = text.substr(slash);
    while (!quals.empty()) {
        if (quals.size() < 2 || quals[0] != '/') return false;
        switch (quals[1]) {
        case 'A': item.required = true; break;
        case 'K': item.keyed = true; break;
        case 'S': item.flag = true; break;
        case 'T': item.toggle = true; break;
        case 'N': item.number = true; break;
        case 'M': item.multi = true; break;
        default: return false;
        }
        quals.remove_prefix(2);
    }
    // An item has one kind of value.
    if (int(item.flag) + int(item.toggle) + int(item.number) + int(item.multi) > 1) return false;
    return true;
}

// Accepts an optional sign and at least one decimal digit, with nothing before or after. The
// output is written only on success.
bool ParseNumber(std::string_view text, int32_t& value) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) return false;
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') return false;
        magnitude = magnitude * 10 + (text[pos] - '0');
        // Stopping here at every digit keeps the 64-bit product from overflowing however long the
        // text is. 2147483648 itself has to pass, because with a minus sign it is the smallest
        // valid number; without one the range check below refuses it.
        if (magnitude > int64_t{1} << 31) return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX || signedValue < INT32_MIN) return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

// What the parser hands out through the slots; the deques keep addresses stable.
struct Storage {
    // A short string may keep its characters inside the string object, so the object must not move
    // once its c_str() is in a slot.
    std::deque<std::string> strings;
    std::deque<int32_t> numbers;
    std::deque<std::vector<const char*>> lists;
};

// Which member counts depends on the item: number for "/N", texts for "/M", text for a plain
// string. For switches and toggles only given matters.
struct ItemValue {
    bool given = false;
    std::string text;
    int32_t number = 0;
    std::vector<std::string> texts;
};

// Kept per thread, so a parse on one thread does not disturb the fault another thread is about to
// read.
thread_local std::string fault;
thread_local std::string faultDetail;

// `why` is the kind of fault, `detail` the sentence that names the argument or value.
ArgsControl* Fail(const char* why, std::string detail) {
    // The null result lets ReadArgs record the fault and return in one statement.
    fault = why;
    faultDetail = std::move(detail);
    return nullptr;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Why a line does not fit: the kind of fault and the sentence that names the argument or
// value as the line wrote it.
struct Refusal {
    const char* why;
    std::string detail;
};

ArgsControl* Fail(Refusal refusal) {
    return Fail(refusal.why, std::move(refusal.detail));
}

// The steps of ReadArgs. Each returns nothing on success, else why the line does not fit.
using Step = std::optional<Refusal>;

// The action returns false at the first unreadable item, which ends the split. That item is
// already in the list by then, so the items are usable only when no refusal comes back.
Step ParseTemplate(std::string_view templ, std::vector<TemplateItem>& items) {
    bool templateOk = true;
    ForEachTemplateItem(templ, [&](std::string_view text) {
        items.emplace_back();
        templateOk = ParseTemplateItem(text, items.back());
        return templateOk;
    });
    if (templateOk) return std::nullopt;
    return Refusal{"bad template", "the program's template cannot be read"};
}

// Reads up to the end of the line, leaving the source's position there. An empty line succeeds
// with no tokens.
Step ReadTokens(ArgSource& source, std::vector<Token>& tokens) {
    for (;;) {
        Token token = ReadToken(source);
        if (token.kind == ItemKind::Nothing) return std::nullopt;
        if (token.kind == ItemKind::Error)
            return Refusal{"unterminated quote", "a quote is not closed"};
        tokens.push_back(std::move(token));
    }
}

// A line of only "?" or "--help".
bool IsHelpRequest(const std::vector<Token>& tokens) {
    // A quoted "?" is an ordinary argument, which lets a program receive that text as a value.
    return tokens.size() == 1 && tokens[0].kind == ItemKind::Unquoted &&
           (tokens[0].text == "?" || tokens[0].text == "--help");
}

// Leaves by exception, so ReadArgs does not return to its caller and no slot has been written. The
// precision in the format is needed because a string_view need not end in a NUL.
[[noreturn]] void ShowUsage(std::string_view templ, const ArgsControl& control) {
    const std::string_view name = ProgramName();
    std::printf("Usage: %.*s %.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(templ.size()), templ.data());
    if (control.extHelp != nullptr) std::printf("%s\n", control.extHelp);
    std::fflush(stdout);
    throw ProgramExit{0};
}

// A line of only "--version".
bool IsVersionLine(const std::vector<Token>& tokens) {
    return tokens.size() == 1 && tokens[0].kind == ItemKind::Unquoted &&
           tokens[0].text == "--version";
}

[[noreturn]] void ShowVersion() {
    PrintVersion();
    throw ProgramExit{0};
}

// The template's items and the values the line gives them.
struct Reading {
    // Both lists run in parallel: values[i] belongs to items[i]. ReadArgs sizes the second after
    // the template is parsed, before any other method here is called.
    std::vector<TemplateItem> items;
    std::vector<ItemValue> values;

    // The item that has `word` as one of its names (in any case), or -1.
    int FindKeyword(std::string_view word) const {
        // When two items share a name, the earlier one in the template gets it.
        for (size_t i = 0; i < items.size(); ++i) {
            for (std::string_view name : items[i].names) {
                if (SameKeyword(name, word)) return static_cast<int>(i);
            }
        }
        return -1;
    }

    // A value that is not a number names its item and the text.
    Step Assign(size_t index, std::string text) {
        const TemplateItem& item = items[index];
        ItemValue& value = values[index];
        // A refused number leaves given as it was. A list grows with each call, while the other
        // kinds hold one value.
        if (item.number) {
            if (!ParseNumber(text, value.number))
                return Refusal{"bad number", std::string(item.names.front()) +
                                                 " wants a number, not " + Quoted(text)};
        } else if (item.multi) {
            value.texts.push_back(std::move(text));
        } else {
            value.text = std::move(text);
        }
        value.given = true;
        return std::nullopt;
    }

    // The first positional item still open (a "/M" item stays open), or items.size().
    size_t OpenPositional() const {
        // An open "/M" item is found again for each token, so positional items behind it are not
        // reached from here; ShareListTail fills the required ones afterwards.
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].Positional() && (!values[i].given || items[i].multi)) return i;
        }
        return items.size();
    }

    // Gives every token of the line to its item: a keyword with its value, any other
    // token to the first open positional item.
    Step Take(std::vector<Token>& tokens) {
        for (size_t t = 0; t < tokens.size(); ++t) {
            Token& token = tokens[t];
            // Only an unquoted token can be a bare keyword, so quoting a word passes it as a value
            // even if it equals a name.
            int keyword = token.kind == ItemKind::Unquoted ? FindKeyword(token.text) : -1;
            bool inlineValue = false;
            // A quoted token may still match here, as in -InFile="My File", because its keyEnd
            // lies before the quote. If the part before "=" is no keyword, the whole token, "="
            // included, goes on as a positional value.
            if (keyword < 0 && token.keyEnd != std::string::npos) {
                keyword = FindKeyword(std::string_view(token.text).substr(0, token.keyEnd));
                inlineValue = keyword >= 0;
            }

            if (keyword >= 0) {
                const TemplateItem& item = items[keyword];
                // The keyword as the line wrote it.
                const std::string written =
                    inlineValue ? token.text.substr(0, token.keyEnd) : token.text;
                // A list item may be named repeatedly, each time adding one value.
                if (values[keyword].given && !item.multi)
                    return Refusal{"argument given twice", written + " is given twice"};
                if (item.flag || item.toggle) {
                    if (inlineValue)
                        return Refusal{"switch takes no value", written + " takes no value"};
                    values[keyword].given = true;
                    continue;
                }
                std::string text;
                if (inlineValue) {
                    // An empty text after "=" is a valid string value; for a number item Assign
                    // refuses it.
                    text = token.text.substr(token.keyEnd + 1);
                } else {
                    if (t + 1 >= tokens.size())
                        return Refusal{"keyword needs a value",
                                       written + " wants a value after it"};
                    // The next token is taken whatever it looks like, even if it names another
                    // keyword, and the index moves on so that the loop does not read it again.
                    text = std::move(tokens[++t].text);
                }
                if (Step refused = Assign(static_cast<size_t>(keyword), std::move(text)))
                    return refused;
                continue;
            }

            const size_t target = OpenPositional();
            if (target == items.size()) {
                // The leading dash only selects the wording of the message; the fault is the same.
                const bool option = token.kind == ItemKind::Unquoted && token.text.starts_with('-');
                return Refusal{"too many arguments",
                               (option ? "unknown option " : "unexpected argument ") +
                                   Quoted(token.text)};
            }
            if (Step refused = Assign(target, std::move(token.text))) return refused;
        }
        return std::nullopt;
    }

    // Required positional items after a "/M" item take the last values of its list, so
    // that "From/M/A,To/A" reads "a b c" as From a b and To c.
    Step ShareListTail() {
        for (size_t m = 0; m < items.size(); ++m) {
            // Only the first positional list shares its values. A list with "/K" was filled by
            // keyword alone and keeps them.
            if (!items[m].multi || !items[m].Positional()) continue;
            std::vector<std::string>& list = values[m].texts;
            // Walks from the last item back to the one after the list, so the line's order is
            // kept: with "From/M,A/A,B/A" and "x y z", B takes z, A takes y and From keeps x.
            for (size_t i = items.size(); i-- > m + 1;) {
                const TemplateItem& item = items[i];
                if (!item.required || !item.Positional() || values[i].given) continue;
                // A required list keeps at least one value. With "From/M/A,To/A" and the line "a",
                // nothing moves and CheckRequired then reports To.
                if (list.size() <= (items[m].required ? 1u : 0u)) break;
                std::string last = std::move(list.back());
                list.pop_back();
                if (Step refused = Assign(i, std::move(last))) return refused;
            }
            // An optional list can be emptied: with "From/M,To/A" and the line "a", To takes the
            // value and From counts as not given.
            values[m].given = !list.empty();
            break;
        }
        return std::nullopt;
    }

    // Has to run after ShareListTail, which can both fill required items and empty a list.
    Step CheckRequired() const {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].required && !values[i].given)
                return Refusal{"required argument missing",
                               std::string(items[i].names.front()) + " is required"};
        }
        return std::nullopt;
    }
};

// Puts the values into the slots; the control record keeps them until FreeArgs.
void HandOut(Reading& reading, std::span<ArgSlot> array, ArgsControl& control) {
    // Allocated before the old results are released, so an allocation that throws leaves the
    // control record as it was.
    auto* storage = new Storage;
    FreeArgs(&control);
    control.extraArgs = storage;
    for (size_t i = 0; i < reading.items.size(); ++i) {
        const TemplateItem& item = reading.items[i];
        ItemValue& value = reading.values[i];
        if (!value.given) continue;
        if (item.flag) {
            array[i] = 1;
        } else if (item.toggle) {
            // Flips the default the caller put into the slot: 0 becomes 1, and any other value
            // becomes 0.
            array[i] = array[i] == 0 ? 1 : 0;
        } else if (item.number) {
            storage->numbers.push_back(value.number);
            array[i] = reinterpret_cast<ArgSlot>(&storage->numbers.back());
        } else if (item.multi) {
            std::vector<const char*>& list = storage->lists.emplace_back();
            for (std::string& text : value.texts) {
                list.push_back(storage->strings.emplace_back(std::move(text)).c_str());
            }
            list.push_back(nullptr);
            // The address is taken after the closing null is added, because a later push_back
            // could move the list's memory.
            array[i] = reinterpret_cast<ArgSlot>(list.data());
        } else {
            array[i] = reinterpret_cast<ArgSlot>(storage->strings.emplace_back(value.text).c_str());
        }
    }
}

} // namespace

Item ReadItem(ArgSource& source) {
    Token token = ReadToken(source);
    return Item{token.kind, std::move(token.text)};
}

// Plain text needs no escapes: outside quotes an asterisk stands for itself, so 5*3 is returned
// unchanged. Empty text must become a pair of quotes, or it would read back as no item.
std::string QuoteItem(std::string_view text) {
    auto special = [](char c) { return IsBlank(c) || IsLineEnd(c) || c == '"'; };
    bool plain = !text.empty();
    for (char c : text) plain = plain && !special(c);
    if (plain) return std::string(text);

    std::string quoted;
    // A plain name before the first "=" stays outside the quotes, so that the
    // keyword=value form survives quoting.
    const size_t eq = text.find('=');
    // -InFile=My File becomes -InFile="My File". With nothing before the "=", or with a blank or
    // quote there, the whole text is quoted instead.
    if (eq != std::string_view::npos && eq > 0) {
        bool plainName = true;
        for (char c : text.substr(0, eq)) plainName = plainName && !special(c);
        if (plainName) {
            quoted.append(text.substr(0, eq + 1));
            text.remove_prefix(eq + 1);
        }
    }
    quoted += '"';
    // Inside quotes an asterisk has to be doubled, or it could join the next character as an
    // escape. The text say "hi" comes out as "say *"hi*"".
    for (char c : text) {
        switch (c) {
        case '"': quoted += "*\""; break;
        case Escape: quoted += "**"; break;
        case '\n': quoted += "*N"; break;
        default: quoted += c; break;
        }
    }
    quoted += '"';
    return quoted;
}

ArgsControl* AllocArgsControl() {
    return new (std::nothrow) ArgsControl{};
}

void FreeArgsControl(ArgsControl* control) {
    if (control == nullptr) return;
    FreeArgs(control);
    delete control;
}

// The cast back to the real type is what makes delete run the destructors of the strings and
// lists. Clearing the pointer makes a second call do nothing.
void FreeArgs(ArgsControl* control) {
    if (control == nullptr) return;
    delete static_cast<Storage*>(control->extraArgs);
    control->extraArgs = nullptr;
}

// The view points into this thread's fault text, which the next ReadArgs on the thread overwrites;
// copy it to keep it longer.
std::string_view ArgsFault() {
    return fault;
}

std::string_view ArgsFaultDetail() {
    return faultDetail;
}

// Counts without checking names or qualifiers, so a template that ReadArgs refuses still has a
// count. An array of this size passes the slot check in ReadArgs, since both use the same
// splitter.
int32_t TemplateItemCount(std::string_view templ) {
    int32_t count = 0;
    ForEachTemplateItem(templ, [&](std::string_view) {
        ++count;
        return true;
    });
    return count;
}

ArgsControl* ReadArgs(std::string_view templ, std::span<ArgSlot> array, ArgsControl* control) {
    fault.clear();
    faultDetail.clear();
    if (control == nullptr) return Fail("no control record", "no control record");

    Reading reading;
    if (Step refused = ParseTemplate(templ, reading.items)) return Fail(*refused);
    if (reading.items.size() > array.size())
        return Fail("template has more items than slots",
                    "the program's template has more items than slots");

    std::vector<Token> tokens;
    if (Step refused = ReadTokens(control->source, tokens)) return Fail(*refused);
    // Help and version lines are recognised before any token is matched, so missing required
    // arguments do not get in their way. The template must already have parsed and fit the slots.
    if (IsHelpRequest(tokens)) ShowUsage(templ, *control);
    if (IsVersionLine(tokens)) ShowVersion();

    reading.values.resize(reading.items.size());
    if (Step refused = reading.Take(tokens)) return Fail(*refused);
    if (Step refused = reading.ShareListTail()) return Fail(*refused);
    if (Step refused = reading.CheckRequired()) return Fail(*refused);

    // The first point that touches the slots or the earlier results; every refusal above leaves
    // both unchanged.
    HandOut(reading, array, *control);
    return control;
}

} // namespace platform
