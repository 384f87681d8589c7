// Compiled record layouts. A layout text in the edit-descriptor notation ("(3(f21.16,1x),2x,a)",
// "('GIVENS:',1H0,10I5)") is parsed once into a flat list of edits and kept in a cache keyed by its
// text; the writer and the reader walk the same list through `walk_layout`.
//
// Supported edits: Iw[.m], Fw.d, Ew.d[Ee], Dw.d, A[w], Lw (data); nX, [n]/, :, 'text', "text"
// (doubled quotes inside), nHtext, n( ... ) (groups, nested). Letters may be upper or lower case,
// blanks between edits are ignored and a missing comma between two edits is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace platform::layout {

enum class Op : std::uint8_t {
  // data edits
  integer,  // Iw[.m]     width, digits = m (-1 when absent)
  fixed,    // Fw.d       width, digits = d
  exp_e,    // Ew.d[Ee]   width, digits = d, exponent = e (-1 when absent); d = 0 only on input
  exp_d,    // Dw.d       d = 0 only on input
  text,     // A[w]       width (-1 when absent: the whole text)
  logical,  // Lw
  // control edits
  skip,         // nX                count = n
  next_record,  // [n]/              count = n
  colon,        // :                 ends the statement when no item is left
  literal,      // quoted or nH      text = literals[offset, offset + length)
  group_begin,  // n(                count = n, link = index of the matching group_end
  group_end,    // )                 link = index of the matching group_begin
};

inline bool is_data(Op op) { return op <= Op::logical; }

struct Edit {
  Op op;
  std::int32_t count = 1;  // repeat count of a data edit; n of nX, n/, n( )
  std::int32_t width = -1;
  std::int32_t digits = -1;
  std::int32_t exponent = -1;
  std::int32_t link = 0;    // literal offset, or the index of the matching group edit
  std::int32_t length = 0;  // literal length
};

struct Layout {
  std::string source;               // the text as given
  std::vector<Edit> edits;          // the edits inside the outer parentheses
  std::string literals;             // the characters of every literal, one after the other
  std::size_t reversion = 0;        // where a layout that runs out of edits starts again
  int depth = 0;                    // deepest group nesting
  bool has_data = false;            // some data edit anywhere
  bool reversion_has_data = false;  // some data edit from the reversion point on

  std::string_view literal(const Edit& e) const {
    return std::string_view(literals).substr(static_cast<std::size_t>(e.link), static_cast<std::size_t>(e.length));
  }
};

inline constexpr int max_group_depth = 32;

// Parses `text`; a malformed layout stops the run with a message quoting it.
Layout compile(std::string_view text, std::source_location where = std::source_location::current());
// The compiled form of `text`, from the cache (compiled at its first use).
const Layout& compiled(std::string_view text, std::source_location where = std::source_location::current());

// Walks a layout for one statement over `items` data items. The handler receives:
//   h.data(edit, item_index)     for each data edit that has an item
//   h.skip(n), h.literal(text), h.next_record()  for the control edits
// A new record is started (h.next_record()) when the layout is exhausted with items left, and the
// walk resumes at the reversion point. After each call the walk ends early if h.stopped(). The walk ends at the
// first data edit (or colon) with no item left, or at the end of the layout once every item is used. Returns false
// when items remain that the layout cannot take: it has no data edit (nothing was done), or none from its reversion
// point on (the first pass was done).
template <class Handler>
bool walk_layout(const Layout& lay, std::size_t items, Handler& h) {
  if (items > 0 && !lay.has_data) return false;
  struct Level {
    std::size_t begin;
    std::int32_t left;
  };
  Level stack[max_group_depth];
  int depth = 0;
  std::size_t item = 0;
  std::size_t pc = 0;
  const std::size_t n = lay.edits.size();
  for (;;) {
    if (pc == n) {
      if (item == items) return true;
      if (!lay.reversion_has_data) return false;
      h.next_record();
      if (h.stopped()) return true;
      pc = lay.reversion;
      depth = 0;
      continue;
    }
    const Edit& e = lay.edits[pc];
    switch (e.op) {
      case Op::integer:
      case Op::fixed:
      case Op::exp_e:
      case Op::exp_d:
      case Op::text:
      case Op::logical:
        for (std::int32_t r = 0; r < e.count; ++r) {
          if (item == items) return true;
          h.data(e, item++);
          if (h.stopped()) return true;
        }
        ++pc;
        break;
      case Op::skip:
        h.skip(e.count);
        ++pc;
        break;
      case Op::next_record:
        for (std::int32_t r = 0; r < e.count; ++r) {
          h.next_record();
          if (h.stopped()) return true;
        }
        ++pc;
        break;
      case Op::colon:
        if (item == items) return true;
        ++pc;
        break;
      case Op::literal:
        h.literal(lay.literal(e));
        ++pc;
        break;
      case Op::group_begin:
        stack[depth++] = {pc + 1, e.count};
        ++pc;
        break;
      case Op::group_end:
        if (--stack[depth - 1].left > 0) {
          pc = stack[depth - 1].begin;
        } else {
          --depth;
          ++pc;
        }
        break;
    }
  }
}

}  // namespace platform::layout
