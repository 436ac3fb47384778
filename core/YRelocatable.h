#pragma once
#include <type_traits>

// Containers of the core move their elements as raw bytes (memmove, realloc).
// A type may be stored by value only when an object stays valid after its
// bytes have moved to another address. Trivially copyable types always do;
// a type with its own copy or destructor opts in by specialising this trait
// next to its definition, e.g.
//   template <> struct YIsRelocatable<MyRecord> : std::true_type {};
// A record whose members are all relocatable is relocatable too.
template <class T>
struct YIsRelocatable : std::is_trivially_copyable<T> {};

// A string holds a pointer to a heap body (or to a borrowed literal), never
// a pointer into itself, so its bytes may move freely.
class YString;
template <>
struct YIsRelocatable<YString> : std::true_type {};
