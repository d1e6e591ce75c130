#pragma once
// The run-time object model of the graphics library: a registry of classes, each with a
// name, a base class and a table of the procedures that implement its operations. Every
// object carries its dynamic class and that class's table; an operation is found by its
// slot in the table. Objects are flat records made of levels, root first; each level
// starts with a signature naming its class and holding the level's private block.
//
// Classes are registered once at start-up (`Register`, then `RegisterVF` per slot); a
// program may register its own classes the same way, for example iterators derived from
// "GraphPlotIterator". Operations are called through `Obj::Op`, which turns a slot into a
// typed call.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace Obj {

// A table entry: a procedure of any signature, stored untyped. `Op` restores the type.
using Proc = void (*)();

struct ObjClass {
    DynStr name;          // Registry key.
    int32_t instanceSize; // Size of an object of this class, all levels included.
    int32_t levelOffset;  // Where this class's level starts: the base's instanceSize.
    int32_t privateSize;  // Size of each object's private block for this level; 0 = none.
    Proc* vfTable;        // numVFs entries; null when numVFs is 0.
    int32_t numVFs;
    ObjClass* base; // Null only for the sentinel below the root.
};

struct Header {
    ObjClass* dynClass;
    Proc* vfTable; // dynClass's table; every virtual call goes through it.
};

struct LevelSignature {
    ObjClass* sigClass;
    void* priv; // The level's private block, or null.
};

struct Root;
using Object = Root*;

using LoadStoreProc = void (*)(Object, uint32_t);

// The header and the root level: every object starts with this record.
struct Root {
    Header header;
    LevelSignature level;
    LoadStoreProc load;
    LoadStoreProc store;
};

// Slots run from 0 to MaxVFs - 1.
constexpr int32_t MaxVFs = 1000;

// Module lifecycle: Init builds the registry with "Obj" and "Obj.Message"; Term releases
// the registry and every class record.
void Init();
void Term();

// The classes that Obj registers itself.
ObjClass* RootClass();
ObjClass* MessageClass();

// Registration.
ObjClass* Register(std::string_view name, int32_t numVFs, int32_t instanceSize, int32_t privateSize,
                   ObjClass* base);
void RegisterVF(ObjClass* cls, Proc proc, int32_t slot);
void GetClassVF(ObjClass* cls, Proc& proc, int32_t slot);

// Looks a registered class up by name; null when there is none.
ObjClass* FindClass(std::string_view name);

// Construction and the private blocks.
void RootConstruct(Object obj);
void* Runtime(Object obj, ObjClass* cls);
Object VFEntry(Object obj, ObjClass* cls, void*& priv);
void MessageConstruct(Object obj);

// The private block of the object's level of `cls`, checked like VFEntry.
template <typename Priv>
Priv* Private(Object obj, ObjClass* cls) {
    void* priv = nullptr;
    VFEntry(obj, cls, priv);
    return static_cast<Priv*>(priv);
}

// Object storage: a zeroed block of the class's instanceSize, and its release (the
// caller's variable is emptied).
Object AllocObject(ObjClass* cls);
void FreeObject(Object& obj);

// Allocates an object of `cls` and runs `construct` on it. When the construction halts
// before it has begun to build the object (its checks come first), the block is given
// back; a later failure leaves it, as the program is ending anyway.
template <typename Construct>
Object NewObject(ObjClass* cls, Construct&& construct) {
    Object obj = AllocObject(cls);
    try {
        construct(obj);
    } catch (...) {
        if (obj->header.dynClass == nullptr) FreeObject(obj);
        throw;
    }
    return obj;
}

// Type tests and conversions.
Object oo(Object obj, ObjClass* cls);
Object ooAssignRef(Object obj, ObjClass* cls);
bool ooClassSameOrDescendent(Object obj, ObjClass* cls);
bool ooSameObj(Object a, Object b);
Proc ooAncestorVF(Object obj, int32_t slot);
void DynamicClassAssert(Object obj, ObjClass* cls);

// Names and storage.
void ObjToName(Object obj, std::span<char> buffer);
void NameToObj(std::string_view name, Object& obj);
void RootObjLoad(Object obj, uint32_t word);
void RootObjStore(Object obj, uint32_t word);

// Placeholders for slots that descendants must fill.
[[noreturn]] void HaltProc();
void HaltStringProc(Object obj, std::span<char> buffer);
void HaltBoolProc(Object obj, bool& result);
bool DefBooleanFunc(Object obj);

// Writes `text` into a caller's character buffer as a fixed text: cut to the buffer,
// NUL-terminated when there is room. The IsA operations use it.
void WriteName(std::string_view text, std::span<char> buffer);

// Halts unless `obj` is an object whose table has `slot`; the filler message is used,
// since such an operation is undefined for that object.
void CheckSlot(Object obj, int32_t slot);

// One operation slot with its signature: the typed face of the untyped tables.
//   constexpr Obj::Op<void(uint32_t)> SetForeColor{5};
//   SetForeColor.Register(cls, &GraphRegionSetForeColor);
//   SetForeColor(region, 3);
template <typename Sig>
class Op;

template <typename R, typename... Args>
class Op<R(Args...)> {
  public:
    using Fn = R (*)(Object, Args...);

    constexpr explicit Op(int32_t slot) : slot_(slot) {}
    constexpr int32_t Slot() const { return slot_; }

    // Calls the object's own implementation: the entry at this slot of its table.
    R operator()(Object obj, Args... args) const {
        CheckSlot(obj, slot_);
        const Proc entry = obj->header.vfTable[slot_];
        if (entry == &HaltProc) HaltProc(); // Its own type differs from Fn.
        return reinterpret_cast<Fn>(entry)(obj, std::forward<Args>(args)...);
    }

    void Register(ObjClass* cls, Fn fn) const {
        RegisterVF(cls, reinterpret_cast<Proc>(fn), slot_);
    }

    // The implementation that `cls` has in this slot, for example a base class's version
    // called by an override. A slot still holding the filler gives a procedure that halts.
    Fn Get(ObjClass* cls) const {
        Proc entry = nullptr;
        GetClassVF(cls, entry, slot_);
        if (entry == &HaltProc) return &Halting;
        return reinterpret_cast<Fn>(entry);
    }

  private:
    static R Halting(Object, Args...) { HaltProc(); }

    int32_t slot_;
};

} // namespace Obj
