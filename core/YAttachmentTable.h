#pragma once
#include <cstdint>

#include "core/YException.h"
#include "core/YObject.h"

// One parked value: a plain value (kind 1, not owned) or an object the table
// owns (kind 2). Values are pointer-sized so that pointers fit.
struct YAttachment {
  int32_t key;   // -1 marks an empty slot
  int32_t kind;  // 0 nothing, 1 plain value, 2 owned object
  union {
    intptr_t value;
    YObject* object;
  };
};

// A small keyed table embedded in an owner (8 slots in bitmaps, audio buffers,
// caption buttons, plug-in hosts and generators; 16 in controls), where other
// code parks a value or an object under a 32-bit key. Keys probe linearly from
// their home slot, the XOR of the key's four bytes, wrapping at the end.
// Destroying the table deletes the objects it owns.
template <int N>
class YAttachmentTable {
  static_assert(N == 8 || N == 16, "attachment tables have 8 or 16 slots");

 public:
  static constexpr int kSlots = N;

  YAttachmentTable() {
    for (YAttachment& s : slots_) {
      s.key = -1;
      s.kind = 0;
      s.value = 0;
    }
  }
  ~YAttachmentTable() { Clear(); }
  YAttachmentTable(const YAttachmentTable&) = delete;
  YAttachmentTable& operator=(const YAttachmentTable&) = delete;

  static int HomeSlot(int32_t key) {
    uint32_t k = (uint32_t)key;
    return (int)((k ^ (k >> 8) ^ (k >> 16) ^ (k >> 24)) & (N - 1));
  }

  // Stores the entry in the first empty slot from the key's home slot on,
  // without looking for the key. A full table, or the key -1 (the empty
  // mark), throws and stores nothing; an object offered then stays the
  // caller's.
  void Add(int32_t key, int32_t kind, intptr_t value) { Take(key, false, kind).value = value; }
  void AddObject(int32_t key, YObject* object) { Take(key, false, 2).object = object; }

  // Overwrites the first slot holding the key, or stores into the first empty
  // slot met before it. An owned object already under the key is not deleted:
  // the caller replaces what it knows it put there.
  void Set(int32_t key, int32_t kind, intptr_t value) { Take(key, true, kind).value = value; }
  void SetObject(int32_t key, YObject* object) { Take(key, true, 2).object = object; }

  // The slot holding the key, or -1. Empty slots do not end the search.
  int Find(int32_t key) const {
    int slot = HomeSlot(key);
    for (int probes = 0; probes < N; ++probes) {
      if (slots_[slot].key == key) return slot;
      slot = (slot + 1) & (N - 1);
    }
    return -1;
  }

  // Empties every slot in slot order, deleting owned objects once. Values are
  // left in place but no longer mean anything.
  void Clear() {
    for (YAttachment& s : slots_) {
      if (s.key == -1) continue;
      s.key = -1;
      if (s.kind == 2 && s.object) delete s.object;
      s.kind = 0;
    }
  }

  const YAttachment& Slot(int index) const { return slots_[index]; }
  YAttachment& Slot(int index) { return slots_[index]; }

 private:
  // The slot an entry goes to, already given its key and kind.
  YAttachment& Take(int32_t key, bool matchKey, int32_t kind) {
    // -1 would read back as an empty slot and the entry would be lost.
    if (key == -1) throw YException(YString(), YString("Invalid attachment key (-1)."), 2);
    int slot = HomeSlot(key);
    for (int probes = 0; probes < N; ++probes) {
      YAttachment& s = slots_[slot];
      if (s.key == -1 || (matchKey && s.key == key)) {
        s.key = key;
        s.kind = kind;
        return s;
      }
      slot = (slot + 1) & (N - 1);
    }
    throw YException(YString(), YString("Attachment table is full."), 0);
  }

  YAttachment slots_[N];
};
