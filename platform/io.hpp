// Formatted records: writing and reading values through a layout in the edit-descriptor notation
// ("(3(f21.16,1x))", "('Atom ',i4,' (',a4,') Selected')") or free-form, on units and on text
// variables.
//
//   write_fmt(6, "(a,i6)", "Total number of atoms: ", nat);
//   write_free(12, x, y, z, "    ", flags);
//   read_free(11, x(i), y(i), z(i));                      // stops the run on failure
//   IoStatus s = read_free_status(10, atom(i), radius(i)); // the caller tests the status
//   write_fmt(text, "(i5)", n);                            // into a text variable
//
// Values: int (4-byte integer), long / int64_t (8-byte), double, float, bool (logical), char,
// texts (std::string, std::string_view, string literals), and whole arrays (ArrayView, Array,
// std::vector, std::span), element by element in column-major order. Read targets are references
// to the same kinds; a std::string target is a fixed-length text of its current size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/array.hpp"
#include "platform/record_stream.hpp"
#include "platform/units.hpp"

namespace platform {

// Outcome of a read with a status test: 0 success, negative end of file, positive error.
struct IoStatus {
  int code = 0;
  bool ok() const { return code == 0; }
  bool end_of_file() const { return code < 0; }
  bool error() const { return code > 0; }
};
inline constexpr int iostat_end = -1;
inline constexpr int iostat_error = 5010;  // an unreadable value

namespace io_detail {

enum class Kind : std::uint8_t { int4, int8, real4, real8, logical, text };

struct OutValue {
  Kind kind;
  std::int64_t i = 0;
  double d = 0;
  std::string_view text{};
};

struct InRef {
  Kind kind;
  void* target;  // int32_t*, int64_t*, float*, double*, bool*, or std::string* for text
};

// The engines. `advance` false leaves the last record open. With `stop_on_failure` a failed read
// stops the run naming the stream; otherwise the status is returned and the targets read so far
// keep their values.
void write_layout(RecordStream& out, std::string_view layout, std::span<const OutValue> values, bool advance,
                  std::source_location where);
IoStatus read_layout(RecordStream& in, std::string_view layout, std::span<const InRef> targets, bool stop_on_failure,
                     std::source_location where);
void write_list(RecordStream& out, std::span<const OutValue> values, std::source_location where);
IoStatus read_list(RecordStream& in, std::span<const InRef> targets, bool stop_on_failure,
                   std::source_location where);

// --- packing of the caller's values ---------------------------------------------------------

template <class T>
struct is_range : std::false_type {};
template <class T, int R>
struct is_range<ArrayView<T, R>> : std::true_type {};
template <class T, int R>
struct is_range<Array<T, R>> : std::true_type {};
template <class T, class A>
struct is_range<std::vector<T, A>> : std::true_type {};
template <class T, std::size_t N>
struct is_range<std::span<T, N>> : std::true_type {};

template <class T>
inline constexpr bool is_text_v =
    std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<std::decay_t<T>, char>;

template <class T>
OutValue out_value(const T& v) {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return {Kind::logical, v ? 1 : 0};
  } else if constexpr (std::is_same_v<U, char>) {
    return {Kind::text, 0, 0, std::string_view(&v, 1)};
  } else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) {
    return {Kind::int4, static_cast<std::int64_t>(v)};
  } else if constexpr (std::is_integral_v<U>) {
    return {Kind::int8, static_cast<std::int64_t>(v)};
  } else if constexpr (std::is_same_v<U, float>) {
    return {Kind::real4, 0, static_cast<double>(v)};
  } else if constexpr (std::is_floating_point_v<U>) {
    return {Kind::real8, 0, static_cast<double>(v)};
  } else {
    static_assert(is_text_v<U>, "value kind not supported by the record engines");
    return {Kind::text, 0, 0, std::string_view(v)};
  }
}

template <class T>
std::size_t out_count(const T& v) {
  if constexpr (is_range<std::decay_t<T>>::value)
    return static_cast<std::size_t>(std::end(v) - std::begin(v));
  else
    return 1;
}

template <class T>
void pack_out(OutValue*& p, const T& v) {
  if constexpr (is_range<std::decay_t<T>>::value) {
    for (const auto& e : v) *p++ = out_value(e);
  } else {
    *p++ = out_value(v);
  }
}

template <class T>
InRef in_ref(T& v) {
  using U = std::remove_cv_t<T>;
  static_assert(!std::is_const_v<T>, "read targets must be writable");
  if constexpr (std::is_same_v<U, bool>) {
    return {Kind::logical, &v};
  } else if constexpr (std::is_same_v<U, std::int32_t>) {
    return {Kind::int4, &v};
  } else if constexpr (std::is_same_v<U, std::int64_t>) {
    return {Kind::int8, &v};
  } else if constexpr (std::is_same_v<U, float>) {
    return {Kind::real4, &v};
  } else if constexpr (std::is_same_v<U, double>) {
    return {Kind::real8, &v};
  } else {
    static_assert(std::is_same_v<U, std::string>, "read target kind not supported by the record engines");
    return {Kind::text, &v};
  }
}

template <class T>
std::size_t in_count(const T& v) {
  if constexpr (is_range<std::decay_t<T>>::value)
    return static_cast<std::size_t>(std::end(v) - std::begin(v));
  else
    return 1;
}

template <class T>
void pack_in(InRef*& p, T& v) {
  if constexpr (is_range<std::decay_t<T>>::value) {
    for (auto& e : v) *p++ = in_ref(e);
  } else {
    *p++ = in_ref(v);
  }
}

// Runs `body` on the packed values: on the stack for a few values, on the heap for many. The
// stack buffer is not cleared first: the packer writes every item the body reads.
template <class Item, class Body, class Packer>
decltype(auto) with_packed(std::size_t count, Packer&& pack, Body&& body) {
  static_assert(std::is_trivially_copyable_v<Item> && std::is_trivially_destructible_v<Item>);
  if (count <= 16) {
    alignas(Item) unsigned char storage[16 * sizeof(Item)];
    Item* first = reinterpret_cast<Item*>(storage);
    Item* p = first;
    pack(p);
    return body(std::span<const Item>(first, count));
  }
  std::vector<Item> buffer(count);
  Item* p = buffer.data();
  pack(p);
  return body(std::span<const Item>(buffer.data(), count));
}

template <class Body, class... A>
decltype(auto) with_out(Body&& body, const A&... values) {
  const std::size_t count = (std::size_t{0} + ... + out_count(values));
  return with_packed<OutValue>(
      count, [&](OutValue*& p) { (pack_out(p, values), ...); }, body);
}

template <class Body, class... A>
decltype(auto) with_in(Body&& body, A&... targets) {
  const std::size_t count = (std::size_t{0} + ... + in_count(targets));
  return with_packed<InRef>(
      count, [&](InRef*& p) { (pack_in(p, targets), ...); }, body);
}

// Forwards a read target that is an rvalue view (a column, a reshaped view) as an lvalue.
template <class T>
T& as_target(T&& t) {
  return t;
}

}  // namespace io_detail

// The first arguments of the record statements. Each carries the caller's source position, which
// failure messages name.
struct Unit {
  int number;
  std::source_location where;
  Unit(int n, std::source_location w = std::source_location::current()) : number(n), where(w) {}  // NOLINT
};
struct InText {  // a text variable read as a record
  std::string_view text;
  std::source_location where;
  InText(std::string_view t, std::source_location w = std::source_location::current())
      : text(t), where(w) {}  // NOLINT
  InText(const std::string& t, std::source_location w = std::source_location::current())
      : text(t), where(w) {}                                                                              // NOLINT
  InText(const char* t, std::source_location w = std::source_location::current()) : text(t), where(w) {}  // NOLINT
};
struct OutText {  // a text variable written as a record of its length
  std::string& text;
  std::source_location where;
  OutText(std::string& t, std::source_location w = std::source_location::current()) : text(t), where(w) {}  // NOLINT
};

// --- writing --------------------------------------------------------------------------------

// One write with a layout: on a unit, or in a text variable (whose length is the record's).
template <class... A>
void write_fmt(Unit unit, std::string_view layout, const A&... values) {
  RecordStream& out = unit_stream(unit.number, unit.where);
  io_detail::with_out(
      [&](std::span<const io_detail::OutValue> v) { io_detail::write_layout(out, layout, v, true, unit.where); },
      values...);
}
// The same, leaving the last record open for the next write.
template <class... A>
void write_fmt_noadvance(Unit unit, std::string_view layout, const A&... values) {
  RecordStream& out = unit_stream(unit.number, unit.where);
  io_detail::with_out(
      [&](std::span<const io_detail::OutValue> v) { io_detail::write_layout(out, layout, v, false, unit.where); },
      values...);
}
template <class... A>
void write_fmt(OutText text, std::string_view layout, const A&... values) {
  TextRecords out(text.text, text.where);
  io_detail::with_out(
      [&](std::span<const io_detail::OutValue> v) { io_detail::write_layout(out, layout, v, true, text.where); },
      values...);
  out.finish();
}

// One free-form write.
template <class... A>
void write_free(Unit unit, const A&... values) {
  RecordStream& out = unit_stream(unit.number, unit.where);
  io_detail::with_out([&](std::span<const io_detail::OutValue> v) { io_detail::write_list(out, v, unit.where); },
                      values...);
}
template <class... A>
void write_free(OutText text, const A&... values) {
  TextRecords out(text.text, text.where);
  io_detail::with_out([&](std::span<const io_detail::OutValue> v) { io_detail::write_list(out, v, text.where); },
                      values...);
  out.finish();
}

// --- reading --------------------------------------------------------------------------------

// Reads with a layout. read_fmt stops the run on a failure (end of file, unreadable value);
// read_fmt_status returns it.
template <class... A>
void read_fmt(Unit unit, std::string_view layout, A&&... targets) {
  RecordStream& in = unit_stream(unit.number, unit.where);
  io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_layout(in, layout, t, true, unit.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}
template <class... A>
IoStatus read_fmt_status(Unit unit, std::string_view layout, A&&... targets) {
  RecordStream& in = unit_stream(unit.number, unit.where);
  return io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_layout(in, layout, t, false, unit.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}
template <class... A>
void read_fmt(InText text, std::string_view layout, A&&... targets) {
  TextRecords in(text.text, text.where);
  io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_layout(in, layout, t, true, text.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}
template <class... A>
IoStatus read_fmt_status(InText text, std::string_view layout, A&&... targets) {
  TextRecords in(text.text, text.where);
  return io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_layout(in, layout, t, false, text.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}

// Free-form reads; with no targets one record is passed over.
template <class... A>
void read_free(Unit unit, A&&... targets) {
  RecordStream& in = unit_stream(unit.number, unit.where);
  io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_list(in, t, true, unit.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}
template <class... A>
IoStatus read_free_status(Unit unit, A&&... targets) {
  RecordStream& in = unit_stream(unit.number, unit.where);
  return io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_list(in, t, false, unit.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}
template <class... A>
void read_free(InText text, A&&... targets) {
  TextRecords in(text.text, text.where);
  io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_list(in, t, true, text.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}
template <class... A>
IoStatus read_free_status(InText text, A&&... targets) {
  TextRecords in(text.text, text.where);
  return io_detail::with_in(
      [&](std::span<const io_detail::InRef> t) { return io_detail::read_list(in, t, false, text.where); },
      io_detail::as_target(std::forward<A>(targets))...);
}

}  // namespace platform
