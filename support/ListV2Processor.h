#pragma once
// Ordered lists of client items. A list keeps untyped references to the client's own
// records in the ascending order of a compare procedure given at creation. Every list is
// either in write mode (items are added, replaced or removed) or in read mode (items are
// found or read one by one through a cursor); an operation used in the wrong mode fails
// an assertion. The outcome of the last operation is kept and returned by ListOpDone.
//
// List and element records are recycled through module-level pools and never go back
// to the heap, so a program that keeps adding and removing items stops allocating once
// the pools hold enough records.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ListV2Processor {

// A list item: a reference to one of the client's records, which the list does not own.
using ListItem = void*;

// Orders a list: negative when `item` orders before `key`, zero when it is equal to it,
// positive when it orders after it. The list's item always comes first, the key second.
using ListCompareProc = int32_t (*)(const void* item, const void* key);

// One element of a list; the head is a sentinel record whose item is null.
struct ListRec {
    ListItem item;
    ListRec* back; // The previous record; the first record's back is the head.
    ListRec* next; // The following record; null after the last.
};

// One list. The head's next is the first record (null when empty) and its back is the
// last record (the head itself when empty).
struct ListContext {
    ListRec* head;
    ListCompareProc compare;
    bool duplicatesAllowed;
    ListRec* prior;   // The record before the cursor.
    ListRec* current; // The record last delivered: the head before the first, null after the last.
    bool writing;
    bool opDone;
};

using ListHandle = ListContext*;

// The fatal-error action: a procedure the client may install for its own failure paths.
using ListFatalErrorProc = void (*)();

// The lifecycle steps: Init installs DoHALT as the fatal-error action; the pools live for
// the whole program.
void Init();
void Term();

// The null handle, standing for the absence of a list.
ListHandle NilList();

// Creates an empty list in write mode with opDone TRUE.
void ListCreate(ListHandle& handle, ListCompareProc compare, bool duplicatesAllowed);

// Releases the list; with `freeItems` each item is first freed with
// ::operator delete(item, itemSize), so items must have been allocated with
// ::operator new(itemSize) (or new of a trivially destructible type of that size).
// The handle becomes null. A null handle is left alone.
void ListDestroy(ListHandle& handle, bool freeItems, size_t itemSize);

// Read mode with the cursor before the first record.
void ListSetReadMode(ListHandle handle);
// Write mode, opDone TRUE; the cursor is not touched.
void ListSetWriteMode(ListHandle handle);

// Cursor operations (read mode).
void ListReset(ListHandle handle);
void ListEndset(ListHandle handle);
void ListRead(ListHandle handle, ListItem& item);
void ListReadRev(ListHandle handle, ListItem& item);
void ListRef(ListHandle handle, ListItem& item);
// Finds the first item equal to `key`; when found the cursor is put on it. opDone is TRUE
// either way; the result tells whether the key was found.
bool OnList(ListHandle handle, const void* key, ListItem& item);

// Changing operations (write mode).
void ListAddition(ListHandle handle, ListItem item);
void ListUpdate(ListHandle handle, ListItem item, ListItem& oldItem);
void ListDeletion(ListHandle handle, const void* key);

bool ListOpDone(ListHandle handle);

// The items of a list from first to last, each as a T (a pointer type), for
// `for (Font* f : ListItems<Font*>(handle))`. The walk follows the links only: it works in
// either mode and leaves the cursor, the mode and ListOpDone as they were. A null handle
// has no items. The list must not change during the walk.
template <typename T = ListItem>
class ListItems {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T;

        Iterator() = default;
        explicit Iterator(const ListRec* rec) : rec_(rec) {}
        T operator*() const { return static_cast<T>(rec_->item); }
        Iterator& operator++() {
            rec_ = rec_->next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            rec_ = rec_->next;
            return before;
        }
        bool operator==(const Iterator&) const = default;

      private:
        const ListRec* rec_ = nullptr;
    };

    explicit ListItems(ListHandle handle)
        : first_(handle == nullptr ? nullptr : handle->head->next) {}
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(nullptr); }

  private:
    const ListRec* first_;
};

void ListFatalErrorActionSet(ListFatalErrorProc action);
// Sets the action back to DoHALT.
void ListFatalErrorActionReset();
// The action currently installed.
ListFatalErrorProc ListFatalErrorAction();
// The default action: fails the assertion "ListV2Processor: DoHALT".
void DoHALT();

} // namespace ListV2Processor
