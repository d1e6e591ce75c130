/*
 * Implements a small class system at run time: class records with copied function tables, kept in
 * a registry by name, and objects made of one signature per inheritance level. Registration fixes
 * where a class's level lies in the record. Construction then runs from the root outwards, each
 * level stamping its signature and making itself the object's dynamic class. Later calls check
 * that class chain and the signature before they hand out a level's private block. Init must run
 * before any registration, and a base must be registered before the classes derived from it.
 */
#include "graphics/Obj.h"

#include "support/Assertions.h"
#include "support/Debugging.h"
#include "support/DynStr.h"
#include "support/ListV2Processor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Obj {

namespace {

ListV2Processor::ListHandle registry = ListV2Processor::NilList();
ObjClass* rootClass = nullptr;
ObjClass* messageClass = nullptr;
// Stands in as the base of the root class, so that Register needs no special case for it. It is
// not in the registry, and its size is that of the header alone, which puts the root's signature
// right behind the header.
ObjClass sentinel{};
DynStr scratchName{};

constexpr uint32_t ScratchNameSize = 80;

// Orders class records by name.
int32_t CompareClassNames(const void* item, const void* key) {
    return DynStr1::dStrCmp(static_cast<const ObjClass*>(item)->name,
                            static_cast<const ObjClass*>(key)->name);
}

std::span<const char> Text(std::string_view s) {
    return {s.data(), s.size()};
}

LevelSignature* SignatureAt(Object obj, int32_t offset) {
    return reinterpret_cast<LevelSignature*>(reinterpret_cast<char*>(obj) + offset);
}

// The registered class of that name, looked up through the scratch name string.
ObjClass* Lookup(std::string_view name) {
    if (registry == ListV2Processor::NilList()) return nullptr;
    DynStr3::dStrInE(Text(name), scratchName);
    // The probe borrows the scratch string for the comparison and hands it back by the second
    // swap, so the string keeps a single owner and the name is not copied again.
    ObjClass probe{};
    std::swap(probe.name, scratchName);
    void* found = nullptr;
    const bool known = ListV2Processor::OnList(registry, &probe, found);
    std::swap(probe.name, scratchName);
    return known ? static_cast<ObjClass*>(found) : nullptr;
}

void FreeClass(ObjClass* cls) {
    DynStr0::dStrDispose(cls->name);
    delete[] cls->vfTable;
    delete cls;
}

} // namespace

// The order matters: Register asserts that the registry exists, the root takes its level offset
// from the sentinel's size, and the message class needs the root as its base.
void Init() {
    DynStr0::dStrCreate(scratchName, ScratchNameSize);
    ListV2Processor::ListCreate(registry, CompareClassNames, false);
    ListV2Processor::ListSetReadMode(registry);
    sentinel = ObjClass{};
    sentinel.instanceSize = static_cast<int32_t>(sizeof(Header));
    rootClass = Register("Obj", 0, static_cast<int32_t>(sizeof(Root)), 0, &sentinel);
    messageClass =
        Register("Obj.Message", 0, static_cast<int32_t>(sizeof(Root) + sizeof(LevelSignature)), 0,
                 rootClass);
}

// Frees every registered class, so class pointers that callers kept from Register must not be used
// afterwards.
void Term() {
    if (registry != ListV2Processor::NilList()) {
        for (ObjClass* cls : ListV2Processor::ListItems<ObjClass*>(registry)) FreeClass(cls);
        ListV2Processor::ListDestroy(registry, false, 0);
    }
    rootClass = nullptr;
    messageClass = nullptr;
    DynStr0::dStrDispose(scratchName);
}

ObjClass* RootClass() {
    return rootClass;
}
ObjClass* MessageClass() {
    return messageClass;
}

ObjClass* Register(std::string_view name, int32_t numVFs, int32_t instanceSize, int32_t privateSize,
                   ObjClass* base) {
    Assertions::Assert(registry != ListV2Processor::NilList(), "Obj: not initialised");
    Assertions::Assert(base != nullptr, "Bad class Register() - NIL base");
    // Every level starts with its signature, so the object must hold the base's levels
    // and this one's signature; a smaller size would put the signature outside it.
    Assertions::Assert(int64_t{instanceSize} >=
                           int64_t{base->instanceSize} + int64_t{sizeof(LevelSignature)},
                       "Bad class Register() - instanceSize");
    Assertions::Assert(privateSize >= 0, "Bad class Register() - privateSize");
    Assertions::Assert(numVFs >= 0 && numVFs <= MaxVFs, "Bad class Register() - NumVFs");

    ObjClass* cls = new ObjClass{};
    DynStr0::dStrInC(Text(name), cls->name);
    cls->instanceSize = instanceSize;
    cls->privateSize = privateSize;
    // Levels lie end to end: if the base's instances take 64 bytes, this signature sits at offset
    // 64 and instanceSize must be at least 64 plus the signature's size.
    cls->levelOffset = base->instanceSize;
    if (numVFs > 0) {
        if (numVFs < base->numVFs) {
            FreeClass(cls);
            Assertions::Fail("Bad class Register() - NumVFs");
        }
        cls->vfTable = new Proc[static_cast<size_t>(numVFs)];
        for (int32_t slot = 0; slot < numVFs; ++slot) {
            // With 16 base slots and numVFs 20, slots 0 to 15 are copied and 16 to 19 start as
            // HaltProc. The copy is made once, so a function set on the base later does not reach
            // this class.
            cls->vfTable[slot] = slot < base->numVFs ? base->vfTable[slot] : &HaltProc;
        }
    }
    cls->numVFs = numVFs;
    cls->base = base;

    // The new record is not in the registry yet, so Term would not free it; each failure path does
    // so itself.
    if (Lookup(name) != nullptr) {
        FreeClass(cls);
        Assertions::Fail("DUPLICATE Obj.Register");
    }
    ListV2Processor::ListSetWriteMode(registry);
    ListV2Processor::ListAddition(registry, cls);
    const bool added = ListV2Processor::ListOpDone(registry);
    // Read mode is the registry's resting state and is restored before the result is tested, so a
    // failed addition leaves it that way too.
    ListV2Processor::ListSetReadMode(registry);
    if (!added) {
        FreeClass(cls);
        Assertions::Fail("ListAddition FAIL in Obj.Register");
    }
    return cls;
}

void RegisterVF(ObjClass* cls, Proc proc, int32_t slot) {
    Assertions::Assert(cls != nullptr && slot >= 0 && slot < cls->numVFs,
                       "Bad RegisterVF - numvfs");
    Assertions::Assert(proc != nullptr, "Bad RegisterVF - NIL proc");
    // Inherited slots may be overridden freely. A slot the class adds itself is accepted only
    // while it still holds HaltProc, so assigning two different functions to it fails.
    if (slot >= cls->base->numVFs) {
        Assertions::Assert(cls->vfTable[slot] == &HaltProc, "Bad RegisterVF - double assign");
    }
    cls->vfTable[slot] = proc;
}

void GetClassVF(ObjClass* cls, Proc& proc, int32_t slot) {
    Assertions::Assert(cls != nullptr && slot >= 0 && slot < cls->numVFs,
                       "Bad RegisterVF - numvfs");
    proc = cls->vfTable[slot];
}

ObjClass* FindClass(std::string_view name) {
    return Lookup(name);
}

// Fills the root level by hand, as Runtime does for the others. The table stays null because the
// root has no slots; CheckSlot halts on such an object until a derived level installs its table.
void RootConstruct(Object obj) {
    obj->header.dynClass = rootClass;
    obj->header.vfTable = nullptr;
    obj->level = LevelSignature{rootClass, nullptr};
    obj->load = &RootObjLoad;
    obj->store = &RootObjStore;
}

// Each constructor calls this after its base's constructor, so the last call decides the dynamic
// class. The private block comes zeroed from calloc and has to be released with std::free, as
// GraphTextDestruct does; a class without private data gets null.
void* Runtime(Object obj, ObjClass* cls) {
    obj->header.dynClass = cls;
    obj->header.vfTable = cls->vfTable;
    LevelSignature* sig = SignatureAt(obj, cls->levelOffset);
    *sig = LevelSignature{cls, nullptr};
    if (cls->privateSize > 0) {
        sig->priv = std::calloc(1, static_cast<size_t>(cls->privateSize));
        Assertions::Assert(sig->priv != nullptr, "Obj.Runtime: out of memory");
    }
    return sig->priv;
}

Object VFEntry(Object obj, ObjClass* cls, void*& priv) {
    // The level is looked at only when the object really is that big: a class that is
    // not on the object's chain may lie beyond the end of its record.
    const bool onChain = obj != nullptr && cls != nullptr && ooClassSameOrDescendent(obj, cls);
    // The signature test also catches a level whose own Runtime call was left out.
    Assertions::Assert(onChain && SignatureAt(obj, cls->levelOffset)->sigClass == cls,
                       "Bad VirtualFunc class signature");
    priv = SignatureAt(obj, cls->levelOffset)->priv;
    return obj;
}

void MessageConstruct(Object obj) {
    RootConstruct(obj);
    Runtime(obj, messageClass);
}

// The block is zeroed, so its dynamic class is null and it passes no class check until a
// constructor has run.
Object AllocObject(ObjClass* cls) {
    Assertions::Assert(cls != nullptr, "Obj.AllocObject: NIL class");
    void* block = std::calloc(1, static_cast<size_t>(cls->instanceSize));
    Assertions::Assert(block != nullptr, "Obj.AllocObject: out of memory");
    return static_cast<Object>(block);
}

// Releases only the record; the private blocks of its levels must be freed before, while their
// signatures can still be reached.
void FreeObject(Object& obj) {
    std::free(obj);
    obj = nullptr;
}

Object oo(Object obj, ObjClass* cls) {
    Assertions::Assert(ooClassSameOrDescendent(obj, cls), "oo FAIL");
    return obj;
}

Object ooAssignRef(Object obj, ObjClass* cls) {
    return oo(obj, cls);
}

// Climbs from the dynamic class through its bases until one matches. A null object or a null class
// gives false, so oo fails its assertion for both.
bool ooClassSameOrDescendent(Object obj, ObjClass* cls) {
    if (obj == nullptr) return false;
    for (ObjClass* c = obj->header.dynClass; c != nullptr; c = c->base) {
        if (c == cls) return true;
    }
    return false;
}

bool ooSameObj(Object a, Object b) {
    return a == b;
}

// Starts at the base of the object's dynamic class, not of the class whose method is running; the
// two differ for objects of further derived classes. GraphTextRefresh names its base class
// explicitly instead.
Proc ooAncestorVF(Object obj, int32_t slot) {
    Debugging::DebugPause("ooAncestorVF - do you really want to use this?", 0);
    Proc proc = nullptr;
    GetClassVF(obj->header.dynClass->base, proc, slot);
    return proc;
}

void DynamicClassAssert(Object, ObjClass*) {
    Assertions::Fail("DynamicClassAssert NYI");
}

void ObjToName(Object obj, std::span<char> buffer) {
    DynStr0::dStrOut(obj->header.dynClass->name, buffer);
}

// No constructor runs here: the caller gets a zeroed record of the right size, or null for an
// unknown name.
void NameToObj(std::string_view name, Object& obj) {
    ObjClass* cls = Lookup(name);
    obj = cls == nullptr ? nullptr : AllocObject(cls);
}

void RootObjLoad(Object, uint32_t) {
    Assertions::Fail("RootObjLoad NYI");
}
void RootObjStore(Object, uint32_t) {
    Assertions::Fail("RootObjStore NYI");
}

// Also serves as the mark of an unassigned slot, which RegisterVF recognises by its address.
void HaltProc() {
    Assertions::Fail("Obj.HaltProc called!");
}

void HaltStringProc(Object, std::span<char>) {
    Assertions::Fail("Undefined virtual func called!");
}

void HaltBoolProc(Object, bool&) {
    Assertions::Fail("Undefined virtual func called!");
}

bool DefBooleanFunc(Object) {
    return true;
}

void WriteName(std::string_view text, std::span<char> buffer) {
    // The terminator is written only if there is room: "GraphText" has 9 characters, so a buffer
    // of 10 ends in a zero, one of 9 is filled without it, and one of 4 holds "Grap".
    const size_t n = std::min(text.size(), buffer.size());
    std::memcpy(buffer.data(), text.data(), n);
    if (n < buffer.size()) buffer[n] = '\0';
}

void CheckSlot(Object obj, int32_t slot) {
    Assertions::Assert(obj != nullptr, "Obj: operation called on NIL object");
    const ObjClass* cls = obj->header.dynClass;
    // Halts for an object not yet constructed, whose class is null, and for an operation whose
    // slot lies beyond the class's table, such as slot 17 on a class with 16.
    if (slot < 0 || cls == nullptr || slot >= cls->numVFs || obj->header.vfTable == nullptr) {
        HaltProc();
    }
}

} // namespace Obj
