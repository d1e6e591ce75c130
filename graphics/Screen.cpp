/*
 * Implements window-backed screens, and a variant with off-screen buffers, as two classes in the
 * object registry. Construction only copies the requested geometry and sets up lists; the window
 * is opened by the Realize operation, which runs when the first region is registered or the size
 * is asked for. Realisation fills the public bounds and the raster port that drawing then uses.
 * The buffered class runs the plain realisation first, adds one bitmap per buffer, and copies
 * between a buffer and the window with a shared block copy. The module also keeps a default screen
 * and a list of screens, so the classes must be registered before a screen is made.
 */
#include "graphics/Screen.h"

#include "graphics/GraphPlot.h"
#include "graphics/GraphRegion.h"
#include "graphics/IntuiSupport.h"
#include "support/Assertions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace SimpleGraphics {

// The private blocks are handled as raw memory: they come from Obj::Runtime as untyped storage and
// go back through std::free, so no destructor runs. A member that needs one, such as a smart
// pointer, must not be added to them.
static_assert(std::is_trivially_copyable_v<ScreenPriv>);
static_assert(std::is_trivially_copyable_v<BufferedScreenPriv>);
// The registry places a class's level at the instanceSize of its base. These checks keep the
// record structs in step with that rule; padding before a level would make the structs and the
// registry disagree about where it lies.
static_assert(offsetof(ScreenRecord, screen) == sizeof(Obj::Root));
static_assert(offsetof(BufferedScreenRecord, level) == sizeof(ScreenRecord));

namespace {

Obj::ObjClass* screenClass = nullptr;
Obj::ObjClass* bufferedScreenClass = nullptr;
// The first screen constructed while this is null. It becomes null again when that screen is
// destructed; no other existing screen takes its place, but the next one constructed does.
Obj::Object defaultScreen = nullptr;
// Stays nil until the first screen is constructed, which creates the list.
ListV2Processor::ListHandle screenList = ListV2Processor::NilList();

// The notional display behind the millimetre scale: 1024 by 768 pixels on 215.9 by
// 165.1 millimetres, whatever the window's real size.
constexpr float PixPerMmX = 1024.0f / 215.9f;
// About 4.74 pixels per millimetre across and 4.65 down, so 10 mm comes to roughly 47 pixels in
// either direction.
constexpr float PixPerMmY = 768.0f / 165.1f;

// Lists of screens and regions keep insertion order and find items by identity.
int32_t CompareIdentity(const void* item, const void* key) {
    // Tells only equal from unequal; the result gives no order, so it cannot serve a sorted list.
    return item == key ? 0 : -1;
}

BufferedScreenPriv* BufferedPrivate(Obj::Object screen) {
    return Obj::Private<BufferedScreenPriv>(screen, bufferedScreenClass);
}

std::string_view SpecTitle(const ScreenSpec& spec) {
    // The length is bounded because a caller's ScreenSpec is copied as it stands and its title may
    // fill all 81 bytes without a terminator.
    return std::string_view(spec.title, strnlen(spec.title, ScreenTitleSize));
}

// Frees what plots attached to a raster port for area fills.
void ReleasePortFillWork(platform::RasterPort* port) {
    if (port != nullptr) ReleaseAreaFill(port);
}

// Works at every stage of a screen's life: a null array means there is nothing left to do, and
// entries that realisation has not filled are skipped.
void FreeBuffers(BufferedScreenPriv* bp) {
    if (bp->buffers == nullptr) return;
    for (uint32_t i = 0; i < bp->numBuffers; ++i) {
        ScreenBuffer* buffer = bp->buffers[i];
        if (buffer == nullptr) continue;
        // The blitter may still be working on this bitmap, so it has to finish before the memory
        // goes.
        platform::WaitBlit();
        ReleasePortFillWork(&buffer->port);
        delete buffer;
        bp->buffers[i] = nullptr;
    }
    // The array came from calloc and each buffer from new, hence the two different releases.
    std::free(static_cast<void*>(bp->buffers));
    bp->buffers = nullptr;
}

} // namespace

Obj::ObjClass* ScreenClass() {
    return screenClass;
}
Obj::ObjClass* BufferedScreenClass() {
    return bufferedScreenClass;
}

// Screen has to be registered first, because its class record is passed as the base of
// BufferedScreen.
void RegisterScreenClasses() {
    screenClass = Obj::Register("Screen", ScreenOps::Count, sizeof(ScreenRecord),
                                sizeof(ScreenPriv), Obj::RootClass());
    ScreenOps::IsA.Register(screenClass, &ScreenIsA);
    ScreenOps::Title.Register(screenClass, &TitleScr);
    ScreenOps::GetScrSize.Register(screenClass, &DoGetScrSize);
    ScreenOps::SetPalette.Register(screenClass, &DoSetPalette);
    ScreenOps::GetPalette.Register(screenClass, &DoGetPalette);
    ScreenOps::AccessHandle.Register(screenClass, &AccessHandleScreen);
    ScreenOps::Realize.Register(screenClass, &DoRealizeScreen);

    bufferedScreenClass =
        Obj::Register("BufferedScreen", BufferedScreenOps::Count, sizeof(BufferedScreenRecord),
                      sizeof(BufferedScreenPriv), screenClass);
    // IsA, AccessHandle and Realize replace the Screen's procedures in slots 0, 5 and 6; the
    // operations from slot 7 on are new in this class.
    BufferedScreenOps::IsA.Register(bufferedScreenClass, &BufferedScreenIsA);
    BufferedScreenOps::AccessHandle.Register(bufferedScreenClass, &AccessHandleBufferedScreen);
    BufferedScreenOps::Realize.Register(bufferedScreenClass, &DoRealizeBufferedScreen);
    BufferedScreenOps::SetActive.Register(bufferedScreenClass, &DoSetActive);
    BufferedScreenOps::GetActive.Register(bufferedScreenClass, &DoGetActive);
    BufferedScreenOps::UpdScreen.Register(bufferedScreenClass, &DoUpdScreen);
    BufferedScreenOps::ReadScreen.Register(bufferedScreenClass, &DoReadScreen);
    BufferedScreenOps::GetBufAdr.Register(bufferedScreenClass, &DoGetBufAdr);
}

// Private blocks are looked up through the class pointers cleared here, so screens have to be
// deleted before this runs.
void TermScreens() {
    ListV2Processor::ListDestroy(screenList, false, 0);
    defaultScreen = nullptr;
    screenClass = nullptr;
    bufferedScreenClass = nullptr;
}

// The reference points into the object itself and ends with it. The bounds and scale hold real
// values only after realisation.
ScreenFields& ScreenPublic(Obj::Object screen) {
    return reinterpret_cast<ScreenRecord*>(Obj::oo(screen, screenClass))->screen;
}

ScreenPriv* ScreenPrivate(Obj::Object screen) {
    return Obj::Private<ScreenPriv>(screen, screenClass);
}

Obj::Object ScreenNew(uint8_t type, const ScreenSpec* spec) {
    return Obj::NewObject(screenClass, [&](Obj::Object s) { ScreenConstruct(s, type, spec); });
}

void ScreenConstruct(Obj::Object screen, uint8_t type, const ScreenSpec* spec) {
    // The type is checked before anything is taken, so that a refused screen neither
    // becomes the default screen nor holds a list.
    Assertions::Assert(type == 0, "Screen Type Not Yet Supported");
    Obj::RootConstruct(screen);
    auto* priv = static_cast<ScreenPriv*>(Obj::Runtime(screen, screenClass));
    priv->accessCount = 0;
    // The address is stored here without ownership; ScreenDestruct clears it when this screen
    // goes.
    if (defaultScreen == nullptr) defaultScreen = screen;
    priv->rastPort = nullptr;
    std::memset(priv->specCopy.title, 0, sizeof priv->specCopy.title);
    if (spec == nullptr) {
        priv->specCopy.left = priv->specCopy.top = priv->specCopy.right = priv->specCopy.bottom = 0;
        priv->width = priv->height = 0;
    } else {
        priv->specCopy = *spec;
        // Both edges are inclusive: left 0 and right 639 give a width of 640.
        priv->width = spec->right - spec->left + 1;
        priv->height = spec->bottom - spec->top + 1;
    }
    ListV2Processor::ListCreate(priv->regionList, CompareIdentity, false);
    if (screenList == ListV2Processor::NilList()) {
        ListV2Processor::ListCreate(screenList, CompareIdentity, false);
    }
    priv->screenType = type;
    priv->realized = false;
    priv->window = nullptr;
    ListV2Processor::ListAddition(screenList, screen);
    Assertions::Assert(ListV2Processor::ListOpDone(screenList), "screenlist add FAIL");
}

// Chooses the destructor by the object's dynamic class. A null screen is accepted, and the
// caller's variable is emptied at the end.
void ScreenDelete(Obj::Object& screen) {
    if (screen == nullptr) return;
    // A buffered screen deleted as a plain Screen still gives back its buffers.
    if (Obj::ooClassSameOrDescendent(screen, bufferedScreenClass)) {
        BufferedScreenDestruct(screen);
    } else {
        ScreenDestruct(screen);
    }
    Obj::FreeObject(screen);
}

void ScreenDestruct(Obj::Object screen) {
    ScreenPriv* priv = ScreenPrivate(screen);
    if (defaultScreen == screen) defaultScreen = nullptr;
    if (priv->realized) {
        // The port belongs to the window, so its fill work must be released before the window is
        // closed.
        ReleasePortFillWork(priv->rastPort);
        if (priv->screenType == 0) IntuiSupport::CloseWindow(priv->windowNum);
        priv->window = nullptr;
        priv->rastPort = nullptr;
        priv->realized = false;
    }
    // Regions still on the screen keep their reference; they are told that the screen
    // is gone so that they refuse to draw instead of using a freed screen.
    for (Obj::Object region : ListV2Processor::ListItems<Obj::Object>(priv->regionList)) {
        RegionPrivate(region)->screen = nullptr;
    }
    ListV2Processor::ListDestroy(priv->regionList, false, 0);
    if (screenList != ListV2Processor::NilList()) {
        ListV2Processor::ListSetWriteMode(screenList);
        ListV2Processor::ListDeletion(screenList, screen);
    }
    Assertions::Assert(priv->accessCount >= 0, "BAD AccessCount in Screen destructor");
    std::free(priv);
    // Leaves no pointer to the freed block in the object, whose own storage is released separately
    // by the Delete procedures.
    reinterpret_cast<ScreenRecord*>(screen)->screen.level.priv = nullptr;
}

Obj::Object BufferedScreenNew(uint8_t type, uint32_t numBuffers, const ScreenSpec* spec) {
    return Obj::NewObject(bufferedScreenClass, [&](Obj::Object s) {
        BufferedScreenConstruct(s, type, numBuffers, spec);
    });
}

// Both checks come before ScreenConstruct because that call starts building the object and enters
// it in the screen list; a refusal after it would leave a half-built screen there.
void BufferedScreenConstruct(Obj::Object screen, uint8_t type, uint32_t numBuffers,
                             const ScreenSpec* spec) {
    Assertions::Assert(type == 0, "Screen Type Not Yet Supported");
    Assertions::Assert(numBuffers <= MaxBuffers, "BufferedScreenConstruct: too many buffers");
    ScreenConstruct(screen, type, spec);
    auto* bp = static_cast<BufferedScreenPriv*>(Obj::Runtime(screen, bufferedScreenClass));
    // A request for 0 buffers still gives one.
    bp->numBuffers = std::max<uint32_t>(1, numBuffers);
    bp->active = -1;
    // An array of pointers to the buffers, so the size of a pointer is meant.
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    bp->buffers = static_cast<ScreenBuffer**>(std::calloc(bp->numBuffers, sizeof(ScreenBuffer*)));
    // calloc leaves the entries null, which FreeBuffers and BufferPort read as a buffer not yet
    // made.
    Assertions::Assert(bp->buffers != nullptr, "Out of memory in BufferedScreenConstruct");
}

void BufferedScreenDelete(Obj::Object& screen) {
    if (screen == nullptr) return;
    BufferedScreenDestruct(screen);
    Obj::FreeObject(screen);
}

// Takes the levels down in the reverse order of construction: the buffers and this level's block
// first, then the Screen level with its window.
void BufferedScreenDestruct(Obj::Object screen) {
    BufferedScreenPriv* bp = BufferedPrivate(screen);
    FreeBuffers(bp);
    std::free(bp);
    reinterpret_cast<BufferedScreenRecord*>(screen)->level.priv = nullptr;
    ScreenDestruct(screen);
}

// Null when no screen exists, and also after the default screen was deleted while others remain.
Obj::Object DefaultScr() {
    return defaultScreen;
}

void ScreenRegister(Obj::Object screen, Obj::Object region) {
    ScreenPriv* priv = ScreenPrivate(screen);
    // Realize is called through its slot, so a buffered screen also gets its buffers. It must come
    // before the region is added, since regions draw through the raster port that it sets up.
    if (!priv->realized) ScreenOps::Realize(screen);
    ListV2Processor::ListSetWriteMode(priv->regionList);
    ListV2Processor::ListAddition(priv->regionList, region);
    Assertions::Assert(ListV2Processor::ListOpDone(priv->regionList), "ScreenRegister FAIL");
    priv->accessCount += 1;
}

// Only the list entry goes; the window stays open even when the last region leaves.
void ScreenUnregister(Obj::Object screen, Obj::Object region) {
    ScreenPriv* priv = ScreenPrivate(screen);
    ListV2Processor::ListSetWriteMode(priv->regionList);
    ListV2Processor::ListDeletion(priv->regionList, region);
}

void ScreenIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("Screen", buffer);
}

void TitleScr(Obj::Object screen, std::string_view title) {
    ScreenPriv* priv = ScreenPrivate(screen);
    // The title is kept NUL-terminated, so at most 80 characters of it.
    const size_t n = std::min(title.size(), static_cast<size_t>(ScreenTitleSize - 1));
    // Clearing the whole field first removes the tail of a longer old title and supplies the
    // terminating NUL.
    std::memset(priv->specCopy.title, 0, sizeof priv->specCopy.title);
    std::memcpy(priv->specCopy.title, title.data(), n);
    if (priv->screenType == 0 && priv->realized) {
        priv->window->SetTitle(SpecTitle(priv->specCopy));
    }
}

// The bounds come from the real window, so an unrealized screen is opened first. With xMin 4 and
// xMax 1029 the width is 1026. The third result is always -1.
void DoGetScrSize(Obj::Object screen, int32_t& width, int32_t& height, int32_t& third) {
    if (!ScreenPrivate(screen)->realized) ScreenOps::Realize(screen);
    const ScreenFields& f = ScreenPublic(screen);
    width = f.xMax - f.xMin + 1;
    height = f.yMax - f.yMin + 1;
    third = -1;
}

void DoSetPalette(Obj::Object, int32_t, int32_t, std::span<uint32_t>) {
    Assertions::Fail("DoSetPalette NYI for Amiga");
}

void DoGetPalette(Obj::Object, int32_t, int32_t, std::span<uint32_t>) {
    Assertions::Fail("DoGetPalette NYI for Amiga");
}

// Null until the screen is realized.
platform::RasterPort* AccessHandleScreen(Obj::Object screen) {
    return ScreenPrivate(screen)->rastPort;
}

void DoRealizeScreen(Obj::Object screen) {
    ScreenPriv* priv = ScreenPrivate(screen);
    const ScreenSpec& spec = priv->specCopy;
    int32_t x = 0, y = 10, width = 1024, height = 768; // No geometry.
    // Equal left and right values from 1 to 4 are a code for a quarter, not a position. For
    // example, 2 selects the corner (512, 384) and a size of 512 by 384, which the additions below
    // turn into a window of 522 by 394. Other equal values keep the defaults set above.
    if (spec.left == spec.right && spec.left >= 1 && spec.left <= 4) {
        // A quarter of a 1024 by 768 area.
        static constexpr int32_t corners[4][2] = {{512, 0}, {512, 384}, {0, 384}, {0, 0}};
        x = corners[spec.left - 1][0];
        y = corners[spec.left - 1][1];
        width = 512;
        height = 384;
    } else if (spec.left != spec.right) {
        x = spec.left;
        y = spec.top;
        width = spec.right - spec.left + 1;
        height = spec.bottom - spec.top + 1;
    }
    width += 10;
    height += 10;

    int32_t num = 0;
    bool error = false;
    IntuiSupport::GetWindowNum(num, error);
    // A failure to get a number skips the window creation and leaves error set, so the one
    // assertion below covers both steps.
    if (!error) {
        IntuiSupport::CreateWindow(num, x, y, width, height, "", false, false, false, false, false,
                                   false, 0, error);
    }
    Assertions::Assert(!error, "CreateWindow FAIL");
    // Kept because ScreenDestruct closes the window by this number.
    priv->windowNum = num;
    priv->window = IntuiSupport::RevealWindowPtr(num);
    priv->rastPort = IntuiSupport::GetWindowRastPort(num);
    priv->platformScreen = IntuiSupport::GetWindowScreen(num);

    priv->rastPort->SetDrMd(platform::DrawMode::Jam1);
    platform::ColorMap* colorMap = nullptr;
    FillPCColorTable(priv->window, colorMap);
    // Both pens get the colours the pen cache records, so that the cache tells the truth
    // from the start.
    priv->rastPort->SetAPen(static_cast<platform::Pen>(PCColor(Black)));
    priv->rastPort->SetBPen(static_cast<platform::Pen>(PCColor(White)));
    priv->aPen = Black;
    priv->bPen = White;

    ScreenFields& f = ScreenPublic(screen);
    f.pixPerMmX = PixPerMmX;
    f.pixPerMmY = PixPerMmY;

    // Set only once the window and its port exist, because ScreenDestruct closes a window on the
    // strength of this flag.
    priv->realized = true;
    const platform::Window& w = *priv->window;
    // The request is replaced by what the window really got, so a quarter code is gone after this.
    // Right and bottom stay inclusive: a left edge of 100 and a width of 650 give right 749. The
    // buffered realisation takes its bitmap size from these values.
    priv->specCopy.left = w.LeftEdge();
    priv->specCopy.top = w.TopEdge();
    priv->specCopy.right = w.LeftEdge() + w.Width() - 1;
    priv->specCopy.bottom = w.TopEdge() + w.Height() - 1;
    priv->width = w.Width();
    priv->height = w.Height();
    f.xMin = w.BorderLeft();
    f.xMax = w.Width() - 1 - w.BorderRight();
    // The y bounds count upwards from the bottom edge, so the borders swap roles: a height of 400
    // with a bottom border of 5 and a top border of 20 gives yMin 5 and yMax 379.
    f.yMin = w.BorderBottom();
    f.yMax = w.Height() - 1 - w.BorderTop();
}

void BufferedScreenIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("BufferedScreen", buffer);
}

platform::RasterPort* AccessHandleBufferedScreen(Obj::Object screen) {
    BufferedScreenPriv* bp = BufferedPrivate(screen);
    // No buffer is active, so drawing goes straight to the window's port.
    if (bp->active == -1) return ScreenPrivate(screen)->rastPort;
    // DoSetActive accepts an index before the buffers exist; drawing at that stage is stopped
    // here.
    Assertions::Assert(bp->buffers != nullptr && bp->buffers[bp->active] != nullptr,
                       "Bad AccessHandleBufferedScreen");
    return &bp->buffers[bp->active]->port;
}

void DoRealizeBufferedScreen(Obj::Object screen) {
    // Called directly and not through ScreenOps::Realize, which would find this procedure again in
    // the object's table and never end.
    DoRealizeScreen(screen);
    ScreenPriv* priv = ScreenPrivate(screen);
    BufferedScreenPriv* bp = BufferedPrivate(screen);
    // The full window size, borders included, so that a pixel has the same coordinates in a buffer
    // and in the window, as DoBitBlt expects.
    const int width = priv->specCopy.right - priv->specCopy.left + 1;
    const int height = priv->specCopy.bottom - priv->specCopy.top + 1;
    for (uint32_t i = 0; i < bp->numBuffers; ++i) {
        auto* buffer = new (std::nothrow) ScreenBuffer();
        Assertions::Assert(buffer != nullptr, "Out of memory in DoRealizeBufferedScreen");
        // Stored before the bitmap is allocated, so that FreeBuffers can find the buffer from here
        // on.
        bp->buffers[i] = buffer;
        buffer->bitmap = platform::AllocBitMap(width, height, 8);
        Assertions::Assert(buffer->bitmap != nullptr, "AllocBitMap FAIL");
        // The port only borrows the bitmap; the buffer's unique_ptr owns it.
        buffer->port.SetBitMap(buffer->bitmap.get());
        buffer->port.SetDrMd(platform::DrawMode::Jam1);
        buffer->port.SetAPen(static_cast<platform::Pen>(PCColor(Black)));
    }
}

void DoSetActive(Obj::Object screen, int32_t bufNum) {
    BufferedScreenPriv* bp = BufferedPrivate(screen);
    // With 3 buffers the valid numbers are -1 to 2. The count is widened to a signed type because
    // an unsigned comparison would turn -1 into a huge number and refuse it.
    Assertions::Assert(bufNum >= -1 && bufNum < static_cast<int64_t>(bp->numBuffers),
                       "Bad BufNum in DoSetActive");
    bp->active = bufNum;
}

int32_t DoGetActive(Obj::Object screen) {
    return BufferedPrivate(screen)->active;
}

// Copies a rectangle to the same position in the destination; the order of the two ports alone
// decides the direction.
void DoBitBlt(Obj::Object screen, int32_t bufNum, const ScreenRect* rect, platform::RasterPort* src,
              platform::RasterPort* dst) {
    BufferedScreenPriv* bp = BufferedPrivate(screen);
    Assertions::Assert(bufNum >= 0 && bufNum < static_cast<int64_t>(bp->numBuffers),
                       "Bad BufNum in DoBitBlt");
    const ScreenFields& f = ScreenPublic(screen);
    int32_t x = 0, y = 0, w = f.xMax + 1, h = f.yMax + 1;
    // A null rectangle and one of four zeros mean the same, so the single pixel at the origin
    // cannot be requested. Edges are inclusive: x0 10 and x1 19 copy 10 columns.
    if (rect != nullptr && (rect->x0 != 0 || rect->x1 != 0 || rect->y0 != 0 || rect->y1 != 0)) {
        x = rect->x0;
        y = rect->y0;
        w = rect->x1 - rect->x0 + 1;
        h = rect->y1 - rect->y0 + 1;
    }
    platform::WaitBlit();
    // A screen that was never realized has neither window nor buffers: nothing to copy.
    if (src == nullptr || dst == nullptr) return;
    platform::BltBitMapRastPort(*src, x, y, *dst, x, y, w, h);
}

namespace {
// Returns null for a bad number instead of asserting. Callers evaluate it as an argument before
// DoBitBlt makes its own range check, so it must not index the array out of range.
platform::RasterPort* BufferPort(Obj::Object screen, int32_t bufNum) {
    BufferedScreenPriv* bp = BufferedPrivate(screen);
    if (bufNum < 0 || bufNum >= static_cast<int64_t>(bp->numBuffers)) return nullptr;
    ScreenBuffer* buffer = bp->buffers[bufNum];
    return buffer == nullptr ? nullptr : &buffer->port;
}
} // namespace

void DoUpdScreen(Obj::Object screen, int32_t bufNum, const ScreenRect* rect) {
    ScreenPriv* priv = ScreenPrivate(screen);
    // Waits for the vertical blank so that the copy starts between two frames, which reduces
    // visible tearing.
    platform::WaitTOF();
    DoBitBlt(screen, bufNum, rect, BufferPort(screen, bufNum), priv->rastPort);
    // The window shows the new content at once, as a copy into a visible window would.
    if (priv->window != nullptr) priv->window->Update();
}

// The reverse of DoUpdScreen. It needs neither the wait nor a window update, because only an
// off-screen buffer changes.
void DoReadScreen(Obj::Object screen, int32_t bufNum, const ScreenRect* rect) {
    DoBitBlt(screen, bufNum, rect, ScreenPrivate(screen)->rastPort, BufferPort(screen, bufNum));
}

void DoGetBufAdr(Obj::Object screen, int32_t bufNum, void*& address) {
    BufferedScreenPriv* bp = BufferedPrivate(screen);
    Assertions::Assert(bufNum >= -1 && bufNum < static_cast<int64_t>(bp->numBuffers),
                       "Bad BufNum in DoGetBufAdr");
    address = nullptr;
    Assertions::Fail("DoGetBufAdr NYI");
}

} // namespace SimpleGraphics
