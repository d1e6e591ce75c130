/*
 * Drives a sorted list with a cursor through its public calls and checks what each one leaves
 * behind: the outcome read with ListOpDone, the item handed back, the cursor and the links of the
 * head record. A list is either in write mode, where items are added, updated and deleted, or in
 * read mode, where the cursor moves. A call in the wrong mode fails an assertion, so the tests
 * switch modes between phases. Tests of ordinary use share a fixture that creates and destroys one
 * list around the body, while the others create their own to try another compare function,
 * destruction or the handle itself.
 */
#include "support/ListV2Processor.h"

#include "support/Assertions.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

using namespace ListV2Processor;

namespace {

// Requesters answer at once.
[[maybe_unused]] const bool answered = (setenv("VANTOR_ANSWERS", "Ok", 1), true);

// Compares rather than subtracts, since a difference of two ints can overflow. It also serves
// items that are structs with an int as first member, such as Rec further down.
int32_t CompareInts(const void* item, const void* key) {
    const int a = *static_cast<const int*>(item);
    const int b = *static_cast<const int*>(key);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Each item other than the key itself counts as smaller, so an addition passes all present items
// and lands at the end. Two variables with equal values stay distinct.
int32_t CompareIdentity(const void* item, const void* key) {
    return item == key ? 0 : -1;
}

// Runs `action`, which must fail an assertion, and returns what it wrote to the error
// output.
std::string FailureOf(const std::function<void()>& action) {
    // The capture ends after the catch, so the text is collected even though the assertion left
    // `action` by an exception.
    testing::internal::CaptureStderr();
    bool thrown = false;
    try {
        action();
    } catch (const Assertions::AssertException&) {
        thrown = true;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(thrown) << "no assertion failure";
    return err;
}

// Gives each test a fresh list that refuses duplicates and is still in write mode, so Add can
// follow at once. The items are members or locals of the test, not heap memory, hence a TearDown
// that asks for no item to be freed.
class ListTest : public testing::Test {
  protected:
    void SetUp() override { ListCreate(list, CompareInts, false); }
    void TearDown() override { ListDestroy(list, false, 0); }

    // Needs write mode. The outcome of the additions is not looked at, so a refused duplicate
    // passes silently here.
    void Add(std::initializer_list<int*> items) {
        for (int* item : items) ListAddition(list, item);
    }

    // The values read forwards from the start, or backwards from the end.
    std::vector<int> Forwards() {
        // Entering read mode puts the cursor before the first item, whatever was read earlier. The
        // list stays in read mode afterwards, so a caller must switch back before changing it.
        ListSetReadMode(list);
        std::vector<int> seen;
        for (;;) {
            // Preset to a non-null pointer, so that the null expected at the end can only come
            // from the read itself.
            ListItem item = &sentinel;
            ListRead(list, item);
            if (!ListOpDone(list)) {
                EXPECT_EQ(item, nullptr);
                break;
            }
            seen.push_back(*static_cast<int*>(item));
        }
        return seen;
    }
    std::vector<int> Backwards() {
        ListSetReadMode(list);
        // Moves the cursor past the last item, so that the first ListReadRev delivers the last
        // one.
        ListEndset(list);
        std::vector<int> seen;
        for (;;) {
            ListItem item = &sentinel;
            ListReadRev(list, item);
            if (!ListOpDone(list)) {
                EXPECT_EQ(item, nullptr);
                break;
            }
            seen.push_back(*static_cast<int*>(item));
        }
        return seen;
    }

    ListHandle list = NilList();
    int sentinel = -999;
    // Each value equals its index, so &v[3] stands for the value 3, while its address still tells
    // it from another variable holding 3.
    int v[6] = {0, 1, 2, 3, 4, 5};
};

using V = std::vector<int>;

TEST_F(ListTest, NewListIsEmptyAndInWriteMode) {
    EXPECT_TRUE(ListOpDone(list));
    // The chain ends in null going forwards, but head->back names the last record, which in an
    // empty list is the head itself.
    EXPECT_EQ(list->head->next, nullptr);
    EXPECT_EQ(list->head->back, list->head);
    EXPECT_NE(FailureOf([&] {
                  ListItem item = nullptr;
                  ListRead(list, item);
              }).find("ListV2Processor: Not Reading in ListRead"),
              std::string::npos);
    EXPECT_EQ(Forwards(), V{});
}

TEST_F(ListTest, WrongModeFailsWithTheOperationsName) {
    ListItem item = nullptr;
    // Each message ends with its newline, so that the text for ListRead cannot match a message
    // that names ListReadRev.
    const std::pair<std::function<void()>, const char*> reading[] = {
        {[&] { ListReset(list); }, "ListV2Processor: Not Reading in ListReset\n"},
        {[&] { ListEndset(list); }, "ListV2Processor: Not Reading in ListEndset\n"},
        {[&] { ListRead(list, item); }, "ListV2Processor: Not Reading in ListRead\n"},
        {[&] { ListReadRev(list, item); }, "ListV2Processor: Not Reading in ListReadRev\n"},
        {[&] { ListRef(list, item); }, "ListV2Processor: Not Reading in ListRef\n"},
        {[&] { OnList(list, &v[1], item); }, "ListV2Processor: Not Reading in OnList\n"},
    };
    for (const auto& [action, message] : reading) {
        EXPECT_NE(FailureOf(action).find(message), std::string::npos) << message;
    }
    ListSetReadMode(list);
    const std::pair<std::function<void()>, const char*> writing[] = {
        {[&] { ListAddition(list, &v[1]); }, "ListV2Processor: Not Writing in ListAddition\n"},
        {[&] { ListUpdate(list, &v[1], item); }, "ListV2Processor: Not Writing in ListUpdate\n"},
        {[&] { ListDeletion(list, &v[1]); }, "ListV2Processor: Not Writing in ListDeletion\n"},
    };
    for (const auto& [action, message] : writing) {
        EXPECT_NE(FailureOf(action).find(message), std::string::npos) << message;
    }
    ListSetWriteMode(list);
    EXPECT_EQ(Forwards(), V{}) << "a refused change must leave the list alone";
}

TEST_F(ListTest, EmptyListReadsNothingInEitherDirection) {
    ListSetReadMode(list);
    // Covers the cursor before the first place and past the last one. On an empty list each of
    // these must report failure and overwrite the item with null.
    const std::function<void(ListItem&)> reads[] = {
        [&](ListItem& item) { ListRead(list, item); },
        [&](ListItem& item) { ListReadRev(list, item); },
        [&](ListItem& item) { ListRef(list, item); },
        [&](ListItem& item) {
            ListEndset(list);
            ListReadRev(list, item);
        },
        [&](ListItem& item) {
            ListEndset(list);
            ListRef(list, item);
        },
    };
    for (const auto& read : reads) {
        // An earlier entry may have moved the cursor, so each one starts again from the front.
        ListReset(list);
        ListItem item = &sentinel;
        read(item);
        EXPECT_FALSE(ListOpDone(list));
        EXPECT_EQ(item, nullptr);
    }
}

TEST_F(ListTest, KeepsAscendingOrderThroughAdditionsAndDeletions) {
    // The 3 goes into the empty list, the 1 before it and the 2 between them, which covers a new
    // first and a middle position.
    Add({&v[3], &v[1], &v[2]});
    EXPECT_EQ(Forwards(), (V{1, 2, 3}));
    EXPECT_EQ(Backwards(), (V{3, 2, 1}));

    ListSetWriteMode(list);
    // Now 5 is appended, 4 goes just before the last item and 0 becomes the new first.
    Add({&v[5], &v[4], &v[0]});
    EXPECT_EQ(Forwards(), (V{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Backwards(), (V{5, 4, 3, 2, 1, 0}));

    // Removing the first, a middle and the last record keeps both directions intact.
    for (int* key : {&v[0], &v[3], &v[5]}) {
        // Backwards left the list in read mode, in which the deletion would fail an assertion.
        ListSetWriteMode(list);
        ListDeletion(list, key);
        EXPECT_TRUE(ListOpDone(list));
    }
    EXPECT_EQ(Forwards(), (V{1, 2, 4}));
    EXPECT_EQ(Backwards(), (V{4, 2, 1}));

    ListSetWriteMode(list);
    ListDeletion(list, &v[3]);
    EXPECT_FALSE(ListOpDone(list)) << "deleting an absent key";
    EXPECT_EQ(Forwards(), (V{1, 2, 4}));
}

// `twin` has the value of v[2] but another address, so comparing pointers tells which of the two
// equal items was delivered.
TEST_F(ListTest, DuplicatesRefusedOrInsertedBeforeTheEqualOnes) {
    int twin = 2;
    Add({&v[1], &v[2], &v[3]});
    // A refused duplicate is an ordinary outcome, reported through ListOpDone and not by an
    // assertion.
    ListAddition(list, &twin);
    EXPECT_FALSE(ListOpDone(list));
    EXPECT_EQ(Forwards(), (V{1, 2, 3}));

    ListHandle dups = NilList();
    ListCreate(dups, CompareInts, true);
    ListAddition(dups, &v[2]);
    ListAddition(dups, &v[3]);
    // The list holds 2 and 3, and the new 2 goes in front of the old one, giving twin, v[2], v[3].
    ListAddition(dups, &twin);
    EXPECT_TRUE(ListOpDone(dups));
    ListSetReadMode(dups);
    ListItem first = nullptr;
    ListItem second = nullptr;
    ListRead(dups, first);
    ListRead(dups, second);
    EXPECT_EQ(first, &twin);
    EXPECT_EQ(second, &v[2]);
    ListDestroy(dups, false, 0);
}

TEST_F(ListTest, UpdateReplacesTheEqualItemOrLeavesTheOldVariable) {
    Add({&v[1], &v[2]});
    int other = 2;
    ListItem old = &sentinel;
    // The record keeps its place and only its item pointer changes. The former pointer comes back
    // in `old`, which is how a caller gets hold of the item it replaced.
    ListUpdate(list, &other, old);
    EXPECT_TRUE(ListOpDone(list));
    EXPECT_EQ(old, &v[2]);
    // Of 1 and 2 the latter is last, so head->back must be the record that now carries `other`.
    EXPECT_EQ(list->head->back->item, &other);

    int absent = 7;
    old = &sentinel;
    // Unlike a read that finds nothing, a failed update does not null the variable.
    ListUpdate(list, &absent, old);
    EXPECT_FALSE(ListOpDone(list));
    EXPECT_EQ(old, &sentinel);
}

TEST_F(ListTest, CursorRules) {
    Add({&v[1], &v[2], &v[3], &v[4]});
    ListSetReadMode(list);
    ListItem item = nullptr;

    // OnList puts the cursor on the found item; reading goes on from there.
    int key = 2;
    EXPECT_TRUE(OnList(list, &key, item));
    EXPECT_EQ(item, &v[2]);
    // ListRef delivers the item under the cursor without moving it, so the next read goes from 2
    // to 3, and the two backward reads then give 2 and 1.
    ListRef(list, item);
    EXPECT_TRUE(ListOpDone(list));
    EXPECT_EQ(item, &v[2]);
    ListRead(list, item);
    EXPECT_EQ(item, &v[3]);
    ListReadRev(list, item);
    EXPECT_EQ(item, &v[2]);
    ListReadRev(list, item);
    EXPECT_EQ(item, &v[1]);

    // A miss sets opDone TRUE, delivers nil and leaves the cursor.
    key = 9;
    item = &sentinel;
    EXPECT_FALSE(OnList(list, &key, item));
    EXPECT_TRUE(ListOpDone(list));
    EXPECT_EQ(item, nullptr);
    // The last successful read was the backward one that gave v[1], and the failed search has not
    // moved the cursor from there.
    ListRef(list, item);
    EXPECT_EQ(item, &v[1]);

    // Past the end the cursor stays on the sentinel; reading back gives the last item.
    ListReset(list);
    // Four reads reach v[4]. The fifth steps off the end and the sixth must stay there, otherwise
    // one backward read would not be enough to return to v[4].
    for (int i = 0; i < 4; ++i) ListRead(list, item);
    ListRead(list, item);
    EXPECT_FALSE(ListOpDone(list));
    ListRead(list, item);
    EXPECT_FALSE(ListOpDone(list));
    ListRef(list, item);
    EXPECT_FALSE(ListOpDone(list));
    ListReadRev(list, item);
    EXPECT_TRUE(ListOpDone(list));
    EXPECT_EQ(item, &v[4]);

    // Before the start likewise; reading forwards gives the first item.
    ListReset(list);
    // After a reset the cursor is already before the first item, so reading back fails without
    // moving. The forward read then reaches v[1], and the next backward read leaves it again.
    ListReadRev(list, item);
    EXPECT_FALSE(ListOpDone(list));
    ListRead(list, item);
    ListReadRev(list, item);
    EXPECT_FALSE(ListOpDone(list));
    EXPECT_EQ(item, nullptr);
    ListRef(list, item);
    EXPECT_FALSE(ListOpDone(list));
    ListRead(list, item);
    EXPECT_TRUE(ListOpDone(list));
    EXPECT_EQ(item, &v[1]);

    // Entering read mode resets the cursor.
    ListEndset(list);
    ListSetWriteMode(list);
    // The cursor was past the end before the switch to write mode. Without a reset on entering
    // read mode, the next read would find nothing.
    ListSetReadMode(list);
    ListRead(list, item);
    EXPECT_EQ(item, &v[1]);
}

// The values ListItems walks, in its order.
V Walked(ListHandle handle) {
    // Uses neither cursor nor mode, so a test can call it between any two list operations, also
    // with a null handle.
    V seen;
    for (const int* item : ListItems<const int*>(handle)) seen.push_back(*item);
    return seen;
}

TEST_F(ListTest, ItemsWalkInOrderAndLeaveCursorModeAndOutcome) {
    EXPECT_EQ(Walked(list), V{});
    Add({&v[3], &v[1], &v[4], &v[2]});
    int again = 1;
    ListAddition(list, &again); // A duplicate, refused: opDone is FALSE.
    ASSERT_FALSE(ListOpDone(list));
    // In write mode: a walk needs no read mode, does not switch to it and keeps opDone.
    EXPECT_EQ(Walked(list), (V{1, 2, 3, 4}));
    EXPECT_FALSE(ListOpDone(list));
    ListAddition(list, &v[0]);
    EXPECT_TRUE(ListOpDone(list));

    // In read mode the cursor stays where it was.
    ListSetReadMode(list);
    ListItem item = nullptr;
    ListRead(list, item);
    ListRead(list, item);
    // Two reads have put the cursor on v[1]. The walk visits all five items, yet the following
    // read must still deliver v[2].
    EXPECT_EQ(Walked(list), (V{0, 1, 2, 3, 4}));
    ListRead(list, item);
    EXPECT_EQ(item, &v[2]);
}

TEST(ListV2Processor, ItemsOfANullListAreNone) {
    EXPECT_EQ(Walked(NilList()), V{});
}

TEST(ListV2Processor, IdentityCompareKeepsInsertionOrderAndFindsByIdentity) {
    // `a` and `b` hold the same value, so only their addresses can separate them.
    int a = 5, b = 5, c = 1;
    ListHandle list = NilList();
    ListCreate(list, CompareIdentity, false);
    for (int* item : {&a, &b, &c}) ListAddition(list, item);
    ListSetReadMode(list);
    std::vector<ListItem> seen;
    ListItem item = nullptr;
    for (ListRead(list, item); ListOpDone(list); ListRead(list, item)) seen.push_back(item);
    EXPECT_EQ(seen, (std::vector<ListItem>{&a, &b, &c}));
    EXPECT_TRUE(OnList(list, &b, item));
    EXPECT_EQ(item, &b);
    ListSetWriteMode(list);
    ListDeletion(list, &b);
    EXPECT_TRUE(ListOpDone(list));
    ListSetReadMode(list);
    // `a` still holds 5, but the search goes by address and must miss once `b` is deleted.
    EXPECT_FALSE(OnList(list, &b, item));
    ListDestroy(list, false, 0);
}

TEST(ListV2Processor, DestroyFreesItemsOnlyWhenAskedAndNullsTheHandle) {
    // The key comes first because CompareInts reads an int at the address of the item.
    struct Rec {
        int key;
        double payload;
    };
    ListHandle list = NilList();
    ListCreate(list, CompareInts, false);
    std::vector<Rec*> recs;
    for (int i = 0; i < 3; ++i) {
        recs.push_back(new Rec{i, 0.5});
        ListAddition(list, recs.back());
    }
    // With `false` the records remain the test's property in spite of the size passed, which lets
    // the same ones fill the second list.
    ListDestroy(list, false, sizeof(Rec));
    EXPECT_EQ(list, NilList());
    for (Rec* r : recs) {
        EXPECT_EQ(r->payload, 0.5); // Still ours, untouched.
    }

    ListCreate(list, CompareInts, false);
    for (Rec* r : recs) ListAddition(list, r);
    // The sanitizer build checks that each item is freed once with the right size.
    ListDestroy(list, true, sizeof(Rec));
    EXPECT_EQ(list, NilList());
    ListDestroy(list, true, sizeof(Rec)); // A null handle is left alone.
}

TEST(ListV2Processor, ReleasedRecordsAreReusedBeforeNewOnes) {
    int a = 1, b = 2;
    ListHandle list = NilList();
    ListCreate(list, CompareInts, false);
    ListAddition(list, &a);
    // Remembers the address of the record that carries `a`. Deleting gives the record back, and
    // the next addition must receive that same address.
    ListRec* used = list->head->next;
    ListDeletion(list, &a);
    ListAddition(list, &b);
    EXPECT_EQ(list->head->next, used);

    // Kept only to compare addresses. After the destruction it must not be followed.
    ListContext* context = list;
    ListDestroy(list, false, 0);
    ListHandle again = NilList();
    ListCreate(again, CompareInts, false);
    EXPECT_EQ(again, context);
    ListDestroy(again, false, 0);
}

TEST(ListV2Processor, NullOrDestroyedListIsReportedNotFollowed) {
    ListHandle list = NilList();
    EXPECT_NE(FailureOf([&] {
                  ListSetReadMode(list);
              }).find("ListV2Processor: NilList in ListSetReadMode"),
              std::string::npos);
    ListCreate(list, CompareInts, false);
    // ListDestroy nulls just the handle it is given, so this copy still points to the released
    // list. The call must recognise that and report it as it does a null handle.
    ListHandle stale = list;
    ListDestroy(list, false, 0);
    EXPECT_NE(FailureOf([&] {
                  ListAddition(stale, nullptr);
              }).find("ListV2Processor: NilList in ListAddition"),
              std::string::npos);
}

// Only its address matters, as a value that differs from DoHALT.
void CountingAction() {}

TEST(ListV2Processor, FatalErrorActionDefaultsToDoHALT) {
    EXPECT_EQ(ListFatalErrorAction(), DoHALT);
    ListFatalErrorActionSet(CountingAction);
    EXPECT_EQ(ListFatalErrorAction(), CountingAction);
    // The action is set without naming a list and so outlives this test. Resetting it keeps later
    // tests on the default.
    ListFatalErrorActionReset();
    EXPECT_EQ(ListFatalErrorAction(), DoHALT);
    EXPECT_NE(FailureOf(DoHALT).find("ListV2Processor: DoHALT\n"), std::string::npos);
}

} // namespace
