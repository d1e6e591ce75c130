/*
 * Keeps each list as a doubly linked chain behind a sentinel head record, so linking at the front
 * needs no special case and the head's `back` gives the last record at once. OnList and the
 * changing operations find their place through one ordered linear search, while the read
 * operations move a cursor made of two pointers. A list starts in write mode; switching it to read
 * mode resets the cursor, so reading starts anew after changes. Records and contexts of destroyed
 * lists go to pools shared by all lists, from which later calls are served first.
 */
#include "support/ListV2Processor.h"

#include "support/Assertions.h"

#include <new>
#include <string>
#include <vector>

namespace ListV2Processor {

namespace {

// Spare records, chained through `next`, and spare contexts.
ListRec* spareRecs = nullptr;
// Never destroyed, so that the spare contexts stay reachable to the end of the program.
std::vector<ListContext*>& spareContexts = *new std::vector<ListContext*>;

// Not null at any time: ListFatalErrorActionSet replaces a null action with DoHALT, so a client
// can call what ListFatalErrorAction returns without testing it.
ListFatalErrorProc fatalErrorAction = DoHALT;

// A recycled record still has its `next` pointing into the pool, so the caller must set `item`,
// `back` and `next` before the record joins a list.
ListRec* TakeRec() {
    if (spareRecs == nullptr) return new ListRec{};
    ListRec* rec = spareRecs;
    spareRecs = rec->next;
    return rec;
}

void ReleaseRec(ListRec* rec) {
    rec->item = nullptr;
    rec->back = nullptr;
    rec->next = spareRecs;
    spareRecs = rec;
}

ListContext* TakeContext() {
    if (spareContexts.empty()) return new ListContext{};
    ListContext* context = spareContexts.back();
    spareContexts.pop_back();
    return context;
}

void ReleaseContext(ListContext* context) {
    // A released context has no head, which lets later use of a stale handle be caught.
    *context = ListContext{};
    spareContexts.push_back(context);
}

// The checks run on every operation; their messages are built only when they fail.
[[noreturn]] void Fail(const char* what, const char* op) {
    Assertions::Fail(std::string("ListV2Processor: ") + what + " in " + op);
}

// A null handle or one whose list was destroyed cannot be used; say so instead of
// following a dangling reference.
void CheckList(ListHandle handle, const char* op) {
    if (handle == nullptr || handle->head == nullptr) [[unlikely]]
        Fail("NilList", op);
}

// The handle is checked first because the mode is read through it.
void CheckReading(ListHandle handle, const char* op) {
    CheckList(handle, op);
    if (handle->writing) [[unlikely]]
        Fail("Not Reading", op);
}

void CheckWriting(ListHandle handle, const char* op) {
    CheckList(handle, op);
    if (!handle->writing) [[unlikely]]
        Fail("Not Writing", op);
}

// Frees one client item of the given size.
void FreeItem(ListItem item, [[maybe_unused]] size_t size) {
#if defined(__cpp_sized_deallocation)
    ::operator delete(item, size);
#else
    ::operator delete(item);
#endif
}

struct SearchResult {
    bool found;
    ListRec* rec;    // The found record, or the first one after the key, or null.
    ListRec* before; // The record before `rec` (the last record or the head at the end).
};

// The ordered search shared by OnList and the changing operations: it stops at the
// first record equal to the key or ordered after it.
SearchResult SearchList(ListHandle handle, const void* key) {
    // Starting with the head as `before` means that `before` is a real record even for an empty
    // list, so callers can link through it without a test. With keys 2, 5, 5, 9, a search for 5
    // gives the first 5 with 2 before it; 7 is not found and gives 9 with the second 5 before it;
    // 12 gives null with 9 before it.
    ListRec* before = handle->head;
    ListRec* rec = before->next;
    while (rec != nullptr) {
        const int32_t c = handle->compare(rec->item, key);
        if (c > 0) return {false, rec, before};
        if (c == 0) return {true, rec, before};
        before = rec;
        rec = rec->next;
    }
    return {false, nullptr, before};
}

} // namespace

void Init() {
    fatalErrorAction = DoHALT;
}

void Term() {}

ListHandle NilList() {
    return nullptr;
}

void ListCreate(ListHandle& handle, ListCompareProc compare, bool duplicatesAllowed) {
    Assertions::Assert(compare != nullptr, "ListV2Processor: no compare procedure in ListCreate");
    ListContext* context = TakeContext();
    handle = context;
    ListRec* head = TakeRec();
    head->item = nullptr;
    head->next = nullptr;
    // With the head as its own last record, ListEndset followed by ListReadRev on an empty list
    // lands on the head and reports no item.
    head->back = head;
    context->head = head;
    context->compare = compare;
    context->duplicatesAllowed = duplicatesAllowed;
    context->writing = false;
    context->opDone = true;
    context->prior = nullptr;
    context->current = head;
    // This has to come after the head is set, since its CheckList rejects a context without one.
    ListSetWriteMode(handle);
}

void ListDestroy(ListHandle& handle, bool freeItems, size_t itemSize) {
    if (handle == nullptr) return;
    // A context already in the pool has no head, so destroying it through a leftover copy of the
    // handle fails here instead of pooling it twice.
    CheckList(handle, "ListDestroy");
    ListSetReadMode(handle);
    ListRec* rec = handle->head->next;
    while (rec != nullptr) {
        // ReleaseRec points `next` into the pool, so the link to the rest of the list must be
        // saved first.
        ListRec* following = rec->next;
        if (freeItems && rec->item != nullptr) FreeItem(rec->item, itemSize);
        ReleaseRec(rec);
        rec = following;
    }
    ReleaseRec(handle->head);
    ReleaseContext(handle);
    handle = nullptr;
}

void ListSetReadMode(ListHandle handle) {
    CheckList(handle, "ListSetReadMode");
    handle->writing = false;
    ListReset(handle);
}

// The cursor may go stale while records are removed. That does not matter, because the read
// operations refuse to run until ListSetReadMode has reset it.
void ListSetWriteMode(ListHandle handle) {
    CheckList(handle, "ListSetWriteMode");
    handle->writing = true;
    handle->opDone = true;
}

void ListReset(ListHandle handle) {
    CheckReading(handle, "ListReset");
    handle->prior = nullptr;
    handle->current = handle->head;
    handle->opDone = true;
}

void ListEndset(ListHandle handle) {
    CheckReading(handle, "ListEndset");
    handle->current = nullptr;
    // With the cursor past the end, `prior` is the last record, which is what the next ListReadRev
    // delivers.
    handle->prior = handle->head->back;
    handle->opDone = true;
}

void ListRead(ListHandle handle, ListItem& item) {
    CheckReading(handle, "ListRead");
    item = nullptr;
    handle->opDone = false;
    // Once past the end, further reads change neither pointer, so `prior` stays on the last record
    // and ListReadRev can still turn back to it.
    if (handle->current == nullptr) return;
    // For a list A, B after a reset, the pair (prior, current) goes from (null, head) to (head,
    // A), (A, B) and (B, null); the third read reports opDone false.
    handle->prior = handle->current;
    handle->current = handle->current->next;
    if (handle->current != nullptr) {
        handle->opDone = true;
        item = handle->current->item;
    }
}

void ListReadRev(ListHandle handle, ListItem& item) {
    CheckReading(handle, "ListReadRev");
    item = nullptr;
    handle->opDone = false;
    // `prior` is null after a reset, but then the cursor is on the head and this return keeps it
    // from being followed.
    if (handle->current == handle->head) return;
    handle->current = handle->prior;
    // Stepping back from the first record puts the cursor on the head and `prior` on the last
    // record. The next ListRead sets `prior` again before it is used.
    handle->prior = handle->current->back;
    if (handle->current != handle->head) {
        handle->opDone = true;
        item = handle->current->item;
    }
}

void ListRef(ListHandle handle, ListItem& item) {
    CheckReading(handle, "ListRef");
    if (handle->current == nullptr || handle->current == handle->head) {
        handle->opDone = false;
        item = nullptr;
        return;
    }
    handle->opDone = true;
    item = handle->current->item;
}

bool OnList(ListHandle handle, const void* key, ListItem& item) {
    CheckReading(handle, "OnList");
    const SearchResult result = SearchList(handle, key);
    handle->opDone = true;
    // When the key is missing the cursor stays where it was, so a sequential read can go on from
    // there.
    if (!result.found) {
        item = nullptr;
        return false;
    }
    handle->prior = result.before;
    handle->current = result.rec;
    item = result.rec->item;
    return true;
}

void ListAddition(ListHandle handle, ListItem item) {
    CheckWriting(handle, "ListAddition");
    // The search stops at the first equal record, so a permitted duplicate is placed in front of
    // its equals: the latest one added is read first.
    const SearchResult result = SearchList(handle, item);
    if (result.found && !handle->duplicatesAllowed) {
        handle->opDone = false;
        return;
    }
    handle->opDone = true;
    ListRec* rec = TakeRec();
    rec->item = item;
    rec->next = result.rec;
    rec->back = result.before;
    result.before->next = rec;
    // Without a following record the new one is the last, so the head's `back` must move to it. In
    // an empty list `result.before` is the head, and both head links end up on the new record.
    if (result.rec != nullptr) {
        result.rec->back = rec;
    } else {
        handle->head->back = rec;
    }
}

// Replaces the item inside its record, so no links change and the order holds because the two
// items compare equal. Among duplicates the first is replaced. When nothing matches, `oldItem`
// keeps the value it had.
void ListUpdate(ListHandle handle, ListItem item, ListItem& oldItem) {
    CheckWriting(handle, "ListUpdate");
    const SearchResult result = SearchList(handle, item);
    if (!result.found) {
        handle->opDone = false;
        return;
    }
    handle->opDone = true;
    oldItem = result.rec->item;
    result.rec->item = item;
}

// Unlinks the first record equal to the key; its item is not freed and remains the client's to
// release.
void ListDeletion(ListHandle handle, const void* key) {
    CheckWriting(handle, "ListDeletion");
    const SearchResult result = SearchList(handle, key);
    if (!result.found) {
        handle->opDone = false;
        return;
    }
    handle->opDone = true;
    ListRec* rec = result.rec;
    result.before->next = rec->next;
    if (rec->next != nullptr) {
        rec->next->back = result.before;
    } else {
        // Removing the last record moves the end back by one; removing the only record makes the
        // head its own `back` again, as in a new list.
        handle->head->back = result.before;
    }
    ReleaseRec(rec);
}

bool ListOpDone(ListHandle handle) {
    CheckList(handle, "ListOpDone");
    return handle->opDone;
}

void ListFatalErrorActionSet(ListFatalErrorProc action) {
    fatalErrorAction = action != nullptr ? action : DoHALT;
}

void ListFatalErrorActionReset() {
    fatalErrorAction = DoHALT;
}

ListFatalErrorProc ListFatalErrorAction() {
    return fatalErrorAction;
}

void DoHALT() {
    Assertions::Fail("ListV2Processor: DoHALT");
}

} // namespace ListV2Processor
