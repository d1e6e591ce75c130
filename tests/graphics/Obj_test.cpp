/*
 * Checks the class registry, the operation tables and the checked conversions of Obj, partly on
 * the graphics classes and partly on small classes registered by the tests. A class is registered
 * with its number of operations, its record size and its base; its table starts from the base's
 * entries, and operations are then assigned to slots. An object is allocated for a class,
 * constructed at the root and given its levels in turn, after which a call looks up its slot in
 * the object's own table. Misuse ends in a halt whose message the tests compare.
 */
#include "graphics/Obj.h"

#include "GraphicsFixture.h"
#include "graphics/SimpleGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using graphics_test::HaltMessage;
using namespace SimpleGraphics;

// The modules start and end around each test, so classes registered by one test are gone in the
// next. Two tests register CounterBase, and a name taken twice would halt.
class ObjTest : public graphics_test::GraphicsTest {};

// Reads the name from the object's class record, while IsA below asks the object itself. The
// buffer starts zeroed and must be longer than the name, because ObjToName fills a short buffer
// without a closing zero.
std::string Name(Obj::Object obj) {
    std::array<char, 40> buffer{};
    Obj::ObjToName(obj, buffer);
    return buffer.data();
}

std::string IsA(Obj::Object obj) {
    std::array<char, 40> buffer{};
    GraphRegionOps::IsA(obj, buffer); // Slot 0 is IsA in every graphics class.
    return buffer.data();
}

// A class of tests' own with one operation of its own: slot 0 returns a number.
struct Counter {
    // The root has to come first: the operations below cast an Object pointer straight to Counter.
    Obj::Root root;
    Obj::LevelSignature level;
    int value;
};
constexpr Obj::Op<int()> Get{0};
constexpr Obj::Op<void(int)> Set{1};
int GetValue(Obj::Object obj) {
    return reinterpret_cast<Counter*>(obj)->value;
}
// Differs from GetValue so that a result shows which version ran: a stored 21 reads as 21 through
// one and 42 through the other.
int GetDouble(Obj::Object obj) {
    return 2 * reinterpret_cast<Counter*>(obj)->value;
}
void SetValue(Obj::Object obj, int v) {
    reinterpret_cast<Counter*>(obj)->value = v;
}

TEST_F(ObjTest, RegistryHoldsTheClassesInTheirOrderWithTheirTables) {
    struct Row {
        const char* name;
        const char* base;
        // Counts the inherited operations too: GraphPlot's 28 are the 16 of GraphRegion and 12 of
        // its own.
        int32_t numVFs;
        bool hasPrivate;
    };
    const Row rows[] = {
        {"Obj", nullptr, 0, false},
        {"Obj.Message", "Obj", 0, false},
        {"Screen", "Obj", 7, true},
        {"BufferedScreen", "Screen", 12, true},
        {"GraphRegion", "Obj", 16, true},
        {"GraphPlotIterator", "Obj", 3, false},
        {"GraphPlot", "GraphRegion", 28, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Obj::ObjClass* cls = Obj::FindClass(row.name);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->name.view(), row.name);
        EXPECT_EQ(cls->numVFs, row.numVFs);
        EXPECT_EQ(cls->vfTable == nullptr, row.numVFs == 0);
        EXPECT_EQ(cls->privateSize > 0, row.hasPrivate);
        ASSERT_NE(cls->base, nullptr);
        // A level's own fields begin where the record of its base ends. For Obj the base is the
        // sentinel, whose record is just the header.
        EXPECT_EQ(cls->levelOffset, cls->base->instanceSize);
        if (row.base == nullptr) {
            EXPECT_EQ(cls->base->base, nullptr); // The sentinel ends every chain.
            EXPECT_EQ(cls->base->instanceSize, static_cast<int32_t>(sizeof(Obj::Header)));
        } else {
            EXPECT_EQ(cls->base, Obj::FindClass(row.base));
        }
    }
    EXPECT_EQ(Obj::FindClass("graphplot"), nullptr); // Names are matched exactly.
}

TEST_F(ObjTest, RegisteringANameTwiceHalts) {
    EXPECT_EQ(HaltMessage([] { Obj::Register("GraphPlot", 28, 200, 0, GraphRegionClass()); }),
              "DUPLICATE Obj.Register");
    // Names are compared exactly: another case is another class.
    EXPECT_NE(Obj::Register("graphplot", 28, sizeof(GraphPlotRecord), 0, GraphRegionClass()),
              nullptr);
}

TEST_F(ObjTest, ANewClassNeedsAtLeastItsBaseOperationsUnlessItHasNone) {
    // Large enough for a level below GraphPlot, so that the number of operations is the only thing
    // wrong in the halting calls.
    const int32_t size = sizeof(GraphPlotRecord) + 16;
    // GraphPlot has 28 operations, so 27 is one too few, and 1001 is one above the upper limit of
    // 1000. 0 is the exception and gives a class without a table.
    EXPECT_EQ(HaltMessage([&] { Obj::Register("Small", 27, size, 0, GraphPlotClass()); }),
              "Bad class Register() - NumVFs");
    EXPECT_EQ(HaltMessage([&] { Obj::Register("Huge", 1001, size, 0, GraphPlotClass()); }),
              "Bad class Register() - NumVFs");
    Obj::ObjClass* none = Obj::Register("NoOps", 0, size, 0, GraphPlotClass());
    EXPECT_EQ(none->vfTable, nullptr);
    EXPECT_EQ(none->numVFs, 0);
    Obj::ObjClass* most = Obj::Register("MostOps", 1000, size, 0, GraphPlotClass());
    EXPECT_EQ(most->numVFs, 1000);
}

TEST_F(ObjTest, ARegistrationThatCouldNotHoldItsLevelHalts) {
    // A record of the bare root size leaves no room for the new level's own signature behind the
    // base.
    EXPECT_EQ(HaltMessage([] { Obj::Register("Tiny", 0, sizeof(Obj::Root), 0, Obj::RootClass()); }),
              "Bad class Register() - instanceSize");
    EXPECT_EQ(HaltMessage([] { Obj::Register("Orphan", 0, 100, 0, nullptr); }),
              "Bad class Register() - NIL base");
}

TEST_F(ObjTest, NewSlotsStartAsTheHaltingFillerAndInheritedOnesAsTheBase) {
    Obj::ObjClass* cls =
        Obj::Register("Sub", 30, sizeof(GraphPlotRecord) + 16, 0, GraphPlotClass());
    for (int32_t slot = 0; slot < 28; ++slot) {
        EXPECT_EQ(cls->vfTable[slot], GraphPlotClass()->vfTable[slot]) << slot;
    }
    EXPECT_EQ(cls->vfTable[28], &Obj::HaltProc);
    EXPECT_EQ(cls->vfTable[29], &Obj::HaltProc);
}

TEST_F(ObjTest, OverridesMayRepeatButANewSlotIsAssignedOnce) {
    // Obj has no operations, so both slots are new at this level and can be assigned only once.
    Obj::ObjClass* base = Obj::Register("CounterBase", 2, sizeof(Counter), 0, Obj::RootClass());
    Get.Register(base, &GetValue);
    Set.Register(base, &SetValue);
    Obj::ObjClass* derived = Obj::Register("CounterDerived", 3, sizeof(Counter) + 16, 0, base);
    Get.Register(derived, &GetDouble);
    Get.Register(derived, &GetValue); // An inherited slot may be overridden again.
    constexpr Obj::Op<int()> Extra{2};
    Extra.Register(derived, &GetValue);
    EXPECT_EQ(HaltMessage([&] { Extra.Register(derived, &GetDouble); }),
              "Bad RegisterVF - double assign");
    // Slot 0 is new in CounterBase, so the repeat that was allowed in the derived class halts
    // here.
    EXPECT_EQ(HaltMessage([&] { Get.Register(base, &GetDouble); }),
              "Bad RegisterVF - double assign");
    EXPECT_EQ(
        HaltMessage([&] { Obj::RegisterVF(base, reinterpret_cast<Obj::Proc>(&GetValue), 2); }),
        "Bad RegisterVF - numvfs");
    EXPECT_EQ(
        HaltMessage([&] { Obj::RegisterVF(base, reinterpret_cast<Obj::Proc>(&GetValue), -1); }),
        "Bad RegisterVF - numvfs");
    Obj::Proc proc = nullptr;
    EXPECT_EQ(HaltMessage([&] { Obj::GetClassVF(base, proc, 2); }), "Bad RegisterVF - numvfs");
    // The refused second assignment left the first procedure in place.
    Obj::GetClassVF(derived, proc, 2);
    EXPECT_EQ(proc, reinterpret_cast<Obj::Proc>(&GetValue));
}

TEST_F(ObjTest, CallsGoThroughTheObjectsOwnTableAndBaseVersionsStayReachable) {
    Obj::ObjClass* base = Obj::Register("CounterBase", 2, sizeof(Counter), 0, Obj::RootClass());
    Get.Register(base, &GetValue);
    Set.Register(base, &SetValue);
    Obj::ObjClass* derived = Obj::Register("CounterDerived", 2, sizeof(Counter) + 16, 0, base);
    Get.Register(derived, &GetDouble);
    Obj::Object a = Obj::AllocObject(base);
    Obj::RootConstruct(a);
    Obj::Runtime(a, base);
    Obj::Object b = Obj::AllocObject(derived);
    Obj::RootConstruct(b);
    // Levels are added from the base down, each with its own Runtime call, and dynClass ends as
    // the last one, derived.
    Obj::Runtime(b, base);
    Obj::Runtime(b, derived);
    EXPECT_EQ(b->header.dynClass, derived);
    Set(a, 21);
    Set(b, 21);
    EXPECT_EQ(Get(a), 21);
    EXPECT_EQ(Get(b), 42);
    // Fetches the procedure from the table of base and calls it on b, passing over the override. A
    // derived version can reach the one it replaced in the same way.
    EXPECT_EQ(Get.Get(base)(b), 21);
    Obj::FreeObject(a);
    Obj::FreeObject(b);
    EXPECT_EQ(a, nullptr);
}

TEST_F(ObjTest, AnUndefinedOperationHaltsWithTheFillerMessage) {
    Obj::Object iterator = GraphPlotIteratorNew();
    EXPECT_EQ(IsA(iterator), "GraphPlotIterator");
    // Only slot 0 of the iterator's three is filled in its class, so the other two still hold the
    // filler.
    EXPECT_EQ(HaltMessage([&] { GraphPlotIteratorOps::IterReset(iterator); }),
              "Obj.HaltProc called!");
    float x = 0, y = 0;
    EXPECT_EQ(HaltMessage([&] { GraphPlotIteratorOps::IterNext(iterator, x, y); }),
              "Obj.HaltProc called!");
    // A slot beyond the object's table is no operation of it either.
    EXPECT_EQ(HaltMessage([&] { GraphPlotOps::Line(iterator, 0, 0, 1, 1); }),
              "Obj.HaltProc called!");
    // A base version fetched from a filler slot halts when called.
    EXPECT_EQ(HaltMessage(
                  [&] { GraphPlotIteratorOps::IterReset.Get(GraphPlotIteratorClass())(iterator); }),
              "Obj.HaltProc called!");
    GraphPlotIteratorDelete(iterator);
    EXPECT_EQ(iterator, nullptr);
}

TEST_F(ObjTest, CheckedConversionsFollowTheBaseChain) {
    Obj::Object buffered = BufferedScreenNew(0, 2, nullptr);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, buffered);
    EXPECT_EQ(Obj::oo(buffered, ScreenClass()), buffered);
    EXPECT_EQ(Obj::ooAssignRef(buffered, Obj::RootClass()), buffered);
    EXPECT_TRUE(Obj::ooClassSameOrDescendent(buffered, ScreenClass()));
    EXPECT_TRUE(Obj::ooClassSameOrDescendent(buffered, BufferedScreenClass()));
    EXPECT_EQ(HaltMessage([&] { Obj::oo(region, ScreenClass()); }), "oo FAIL");
    // The base chain is followed upwards only: a GraphPlot would pass as a GraphRegion, but a
    // plain GraphRegion is no GraphPlot.
    EXPECT_EQ(HaltMessage([&] { Obj::ooAssignRef(region, GraphPlotClass()); }), "oo FAIL");
    EXPECT_FALSE(Obj::ooClassSameOrDescendent(region, ScreenClass()));
    EXPECT_FALSE(Obj::ooClassSameOrDescendent(nullptr, ScreenClass()));
    EXPECT_TRUE(Obj::ooSameObj(region, region));
    EXPECT_FALSE(Obj::ooSameObj(region, buffered));
    GraphRegionDelete(region);
    BufferedScreenDelete(buffered);
}

TEST_F(ObjTest, AnOperationOfAnotherLevelRefusesTheObject) {
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, nullptr);
    // GraphPlotSetScale is called directly, without the table, so the check of the GraphPlot
    // signature is what stops it from using fields the region does not have.
    EXPECT_EQ(HaltMessage([&] { GraphPlotSetScale(region, 0, 0, 1, 1); }),
              "Bad VirtualFunc class signature");
    EXPECT_EQ(HaltMessage([&] { DoSetActive(DefaultScr(), 0); }),
              "Bad VirtualFunc class signature");
    void* priv = nullptr;
    EXPECT_EQ(Obj::VFEntry(region, GraphRegionClass(), priv), region);
    EXPECT_EQ(priv, RegionPrivate(region));
    // The region was made without a screen and so created this one. It outlives the region and has
    // to be deleted separately.
    Obj::Object screen = DefaultScr();
    GraphRegionDelete(region);
    ScreenDelete(screen);
}

TEST_F(ObjTest, NamesOfObjectsAndObjectsOfNames) {
    Obj::Object screen = ScreenNew(0, nullptr);
    Obj::Object buffered = BufferedScreenNew(0, 1, nullptr);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    Obj::Object plot = GraphPlotNew(screen, 0, 0, 1, 1);
    Obj::Object iterator = GraphPlotIteratorNew();
    for (auto [obj, name] : {std::pair{screen, "Screen"},
                             {buffered, "BufferedScreen"},
                             {region, "GraphRegion"},
                             {plot, "GraphPlot"},
                             {iterator, "GraphPlotIterator"}}) {
        EXPECT_EQ(Name(obj), name);
        EXPECT_EQ(IsA(obj), name);
    }
    // A short buffer gets what fits.
    std::array<char, 5> small{};
    Obj::ObjToName(plot, small);
    // All five places are taken by letters, so there is no closing zero and the length has to be
    // given.
    EXPECT_EQ(std::string(small.data(), small.size()), "Graph");

    Obj::Object block = nullptr;
    Obj::NameToObj("GraphPlot", block);
    ASSERT_NE(block, nullptr);
    // The block holds a whole plot (the sanitizer build checks the bounds).
    std::memset(static_cast<void*>(block), 0xAB, sizeof(GraphPlotRecord));
    // The fill has overwritten the header as well, so FreeObject must manage without the object's
    // contents.
    Obj::FreeObject(block);
    Obj::NameToObj("NoSuchClass", block);
    EXPECT_EQ(block, nullptr);

    GraphPlotIteratorDelete(iterator);
    GraphPlotDelete(plot);
    GraphRegionDelete(region);
    BufferedScreenDelete(buffered);
    ScreenDelete(screen);
}

TEST_F(ObjTest, MessagesAndPlaceholders) {
    struct {
        Obj::Root root;
        Obj::LevelSignature level;
    } record{};
    // A message needs no allocation: the constructor works on a record the caller owns, here on
    // the stack, so nothing is freed afterwards.
    Obj::Object obj = reinterpret_cast<Obj::Object>(&record);
    Obj::MessageConstruct(obj);
    EXPECT_EQ(obj->header.dynClass, Obj::MessageClass());
    EXPECT_EQ(Name(obj), "Obj.Message");
    EXPECT_EQ(HaltMessage([&] { obj->load(obj, 0); }), "RootObjLoad NYI");
    EXPECT_EQ(HaltMessage([&] { obj->store(obj, 0); }), "RootObjStore NYI");
    EXPECT_EQ(HaltMessage([&] { Obj::DynamicClassAssert(obj, Obj::RootClass()); }),
              "DynamicClassAssert NYI");
    std::array<char, 8> buffer{};
    EXPECT_EQ(HaltMessage([&] { Obj::HaltStringProc(obj, buffer); }),
              "Undefined virtual func called!");
    bool flag = false;
    EXPECT_EQ(HaltMessage([&] { Obj::HaltBoolProc(obj, flag); }), "Undefined virtual func called!");
    EXPECT_EQ(HaltMessage([] { Obj::HaltProc(); }), "Obj.HaltProc called!");
    // Unlike the halting placeholders above, this one answers true.
    EXPECT_TRUE(Obj::DefBooleanFunc(obj));
}

TEST_F(ObjTest, AncestorOperationIsTheBaseClassSlot) {
    Obj::Object buffered = BufferedScreenNew(0, 1, nullptr);
    // The debug switch is off, so the pause shows nothing.
    EXPECT_EQ(Obj::ooAncestorVF(buffered, 0), reinterpret_cast<Obj::Proc>(&ScreenIsA));
    // Slot 6 is the last of Screen's 7. Slot 7 exists in BufferedScreen, which has 12, but the
    // bound is that of the base class, so asking for it halts.
    EXPECT_EQ(Obj::ooAncestorVF(buffered, 6), reinterpret_cast<Obj::Proc>(&DoRealizeScreen));
    EXPECT_EQ(HaltMessage([&] { Obj::ooAncestorVF(buffered, 7); }), "Bad RegisterVF - numvfs");
    BufferedScreenDelete(buffered);
}

} // namespace
