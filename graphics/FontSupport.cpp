#include "graphics/FontSupport.h"

#include "platform/BuiltinFont.h"
#include "platform/FreeTypeFont.h"
#include "support/Assertions.h"
#include "support/ListV2Processor.h"

#include <cstring>
#include <memory>
#include <string>

namespace FontSupport {

const FamilyEntry FontFamilies[NumSizes][NumFamilies] = {
    {{"courier.font", 11}, {"CGTimes.font", 9}, {"Lord.font", 10}},
    {{"courier.font", 11}, {"CGTimes.font", 11}, {"opal.font", 9}},
    {{"topaz.font", 8}, {"CGTimes.font", 15}, {"garnet.font", 9}},
    {{"courier.font", 18}, {"CGTimes.font", 18}, {"Amber.font", 9}},
    {{"courier.font", 24}, {"CGTimes.font", 24}, {"sapphire.font", 19}},
};

namespace {

// One cached font.
struct FontRec {
    const platform::Font* font;
    std::unique_ptr<platform::Font> owned; // Null for fonts that live for the program.
    char name[FontNameSize];
    int32_t useCount;
};

ListV2Processor::ListHandle cache = ListV2Processor::NilList();

void DefaultFatalError(std::string_view message) {
    Assertions::Fail(message);
}
FatalErrorAction fatalError = &DefaultFatalError;

int32_t CompareFont(const void* item, const void* key) {
    return static_cast<const FontRec*>(item)->font == key ? 0 : -1;
}

// An opened font: either one that lives for the program or one the caller now owns.
struct Opened {
    const platform::Font* font = nullptr;
    std::unique_ptr<platform::Font> owned;
};

// OpenFont: a font already in memory: the built-in font, which answers to its own name
// and to "topaz.font" at any height asked (the caller checks the height), or a font in
// the cache with that name and height.
Opened OpenFont(std::string_view name, int32_t height) {
    const platform::Font& builtin = platform::BuiltinFont();
    if (name == "topaz.font" || name == builtin.Name()) return Opened{&builtin, nullptr};
    for (const FontRec* rec : ListV2Processor::ListItems<const FontRec*>(cache)) {
        if (name == rec->name && rec->font->Height() == height) return Opened{rec->font, nullptr};
    }
    return Opened{};
}

// The installed faces that stand for the classic font names: a fixed-width face, a serif
// face and a decorative face (URW's Z003 of the fonts-urw-base35 package).
std::string_view FaceFamily(std::string_view name) {
    if (name == "courier.font") return "DejaVu Sans Mono";
    if (name == "CGTimes.font") return "DejaVu Serif";
    if (name == "Lord.font" || name == "opal.font" || name == "garnet.font" ||
        name == "Amber.font" || name == "sapphire.font")
        return "Z003";
    return {};
}

// OpenDiskFont: a font from its files, through FreeType, at exactly the height asked.
// Names without a face of their own give what is in memory.
Opened OpenDiskFont(std::string_view name, int32_t height) {
    if (name.size() > MaxDiskFontName) return Opened{};
    const std::string_view family = FaceFamily(name);
    // A face already loaded at that height is not loaded twice.
    Opened inMemory = OpenFont(name, height);
    if (inMemory.font != nullptr && inMemory.font->Height() == height) return inMemory;
    if (!family.empty()) {
        std::unique_ptr<platform::Font> font = platform::OpenFreeTypeFont(family, height, name);
        if (font != nullptr) {
            const platform::Font* f = font.get();
            return Opened{f, std::move(font)};
        }
    }
    return OpenFont(name, height);
}

// Getting a font as the classic font call does, demanding an exact match or not.
Opened GetFont(std::string_view name, int32_t height, unsigned style, bool allowDisk, bool exact) {
    Opened f = OpenFont(name, height);
    const auto unfit = [&](const Opened& o) {
        return o.font == nullptr || o.font->Height() != height || (o.font->Style() & ~style) != 0;
    };
    if (allowDisk && unfit(f)) f = OpenDiskFont(name, height);
    if (f.font == nullptr) return Opened{};
    if (exact) {
        // A differing height is a failure; a differing style must be one that can be
        // added to the font's own.
        if (f.font->Height() != height || (f.font->Style() & ~style) != 0) return Opened{};
    }
    return f;
}

void Record(Opened& opened, std::string_view name) {
    ListV2Processor::ListSetReadMode(cache);
    ListV2Processor::ListItem item = nullptr;
    if (ListV2Processor::OnList(cache, opened.font, item)) {
        auto* rec = static_cast<FontRec*>(item);
        if (rec->useCount <= 0) fatalError("FontSupport: cache inconsistency");
        rec->useCount += 1;
        ListV2Processor::ListSetWriteMode(cache);
        return;
    }
    auto* rec = new FontRec{opened.font, std::move(opened.owned), {}, 1};
    std::memcpy(rec->name, name.data(), std::min(name.size(), FontNameSize - 1));
    ListV2Processor::ListSetWriteMode(cache);
    ListV2Processor::ListAddition(cache, rec);
    if (!ListV2Processor::ListOpDone(cache)) {
        delete rec;
        fatalError("FontSupport: cache inconsistency");
    }
}

} // namespace

void Init() {
    if (cache == ListV2Processor::NilList()) ListV2Processor::ListCreate(cache, CompareFont, false);
}

void Term() {
    if (cache == ListV2Processor::NilList()) return;
    for (FontRec* rec : ListV2Processor::ListItems<FontRec*>(cache)) delete rec;
    ListV2Processor::ListDestroy(cache, false, 0);
    platform::CloseFontSearch();
}

bool AccessFont(uint8_t family, uint8_t sizeIndex, unsigned style, bool allowDisk,
                platform::RasterPort* rp, const platform::Font*& font) {
    if (family >= NumFamilies || sizeIndex >= NumSizes) return false;
    const FamilyEntry& e = FontFamilies[sizeIndex][family];
    return AccessSpecificFont(e.name, e.height, style, allowDisk, rp, font);
}

bool AccessSpecificFont(std::string_view name, int32_t height, unsigned style, bool allowDisk,
                        platform::RasterPort* rp, const platform::Font*& font) {
    Assertions::Assert(cache != ListV2Processor::NilList(), "FontSupport: not initialised");
    Opened opened = GetFont(name, height, style, allowDisk, true);
    if (opened.font == nullptr) opened = GetFont(name, height, style, allowDisk, false);
    if (opened.font == nullptr) return false;
    font = opened.font;
    if (rp != nullptr) {
        rp->SetFont(opened.font);
        // What the font lacks of the style is added algorithmically.
        rp->SetSoftStyle(style & ~opened.font->Style(), ~0u);
    }
    Record(opened, name);
    return true;
}

void FsCloseFont(const platform::Font* font) {
    if (cache == ListV2Processor::NilList() || font == nullptr) return;
    ListV2Processor::ListSetReadMode(cache);
    ListV2Processor::ListItem item = nullptr;
    const bool found = ListV2Processor::OnList(cache, font, item);
    ListV2Processor::ListSetWriteMode(cache);
    if (!found) {
        fatalError("FontSupport: closing a font that is not open");
        return;
    }
    auto* rec = static_cast<FontRec*>(item);
    if (--rec->useCount > 0) return;
    ListV2Processor::ListDeletion(cache, font);
    delete rec;
}

int32_t FontUseCount(const platform::Font* font) {
    if (cache == ListV2Processor::NilList()) return 0;
    ListV2Processor::ListSetReadMode(cache);
    ListV2Processor::ListItem item = nullptr;
    const bool found = ListV2Processor::OnList(cache, font, item);
    ListV2Processor::ListSetWriteMode(cache);
    return found ? static_cast<FontRec*>(item)->useCount : 0;
}

void FontSupportFatalErrorActionSet(FatalErrorAction action) {
    fatalError = action != nullptr ? action : &DefaultFatalError;
}

void FontSupportFatalErrorActionReset() {
    fatalError = &DefaultFatalError;
}

} // namespace FontSupport
