#include "platform/layout.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/stop.hpp"

namespace platform::layout {

namespace {

constexpr std::int32_t max_number = 100000000;

// A walk makes a call of its handler for each edit it meets (n of them for nX and n/, and one for
// each pass through a group's end), and walks a group without data edits whole each time it meets
// it. A layout that asks for more calls than this in a row without taking an item could not end in
// reasonable time, and is refused.
constexpr double max_calls_without_item = 16777216;

bool holds_data(const std::vector<Edit>& edits, std::size_t from, std::size_t to) {
  return std::any_of(edits.begin() + static_cast<std::ptrdiff_t>(from),
                     edits.begin() + static_cast<std::ptrdiff_t>(to), [](const Edit& e) { return is_data(e.op); });
}

// The calls of one pass over edits [from, to), which hold no data edit (as soon as they exceed the
// bound, the count so far).
double calls_of_pass(const std::vector<Edit>& edits, std::size_t from, std::size_t to) {
  double calls = 0;
  for (std::size_t i = from; i < to && calls <= max_calls_without_item; ++i) {
    const Edit& e = edits[i];
    if (e.op == Op::group_begin) {
      const auto end = static_cast<std::size_t>(e.link);
      calls += e.count * (calls_of_pass(edits, i + 1, end) + 1);
      i = end;
    } else {
      calls += e.op == Op::skip || e.op == Op::next_record ? e.count : 1;
    }
  }
  return calls;
}

// The calls in a row without an item over edits [from, to), `run` carrying the row that leads in;
// false as soon as a row exceeds the bound.
bool rows_within_bound(const std::vector<Edit>& edits, std::size_t from, std::size_t to, double& run) {
  for (std::size_t i = from; i < to; ++i) {
    const Edit& e = edits[i];
    if (is_data(e.op)) {
      run = 0;
    } else if (e.op == Op::group_begin) {
      const auto end = static_cast<std::size_t>(e.link);
      if (holds_data(edits, i + 1, end)) {
        if (!rows_within_bound(edits, i + 1, end, run)) return false;
        run += 1;
      } else {
        run += e.count * (calls_of_pass(edits, i + 1, end) + 1);
      }
      i = end;
    } else {
      run += e.op == Op::skip || e.op == Op::next_record ? e.count : 1;
    }
    if (run > max_calls_without_item) return false;
  }
  return true;
}

class Parser {
 public:
  Parser(std::string_view text, std::source_location where) : text_(text), where_(where) {
    lay_.source = std::string(text);
  }

  Layout run() {
    skip_blanks();
    if (!take('(')) fail("a layout begins with '('");
    std::int32_t last_top_group = -1;
    parse_list(0, last_top_group);
    lay_.reversion = last_top_group < 0 ? 0 : static_cast<std::size_t>(last_top_group);
    for (std::size_t i = 0; i < lay_.edits.size(); ++i) {
      if (!is_data(lay_.edits[i].op)) continue;
      lay_.has_data = true;
      if (i >= lay_.reversion) lay_.reversion_has_data = true;
    }
    // The row that ends a pass goes on into the next one, from the reversion point.
    double run = 0;
    if (!rows_within_bound(lay_.edits, 0, lay_.edits.size(), run) ||
        !rows_within_bound(lay_.edits, lay_.reversion, lay_.edits.size(), run))
      runtime_stop("Bad layout \"" + std::string(text_) + "\": its repeat counts ask for more than " +
                       std::to_string(static_cast<long>(max_calls_without_item)) +
                       " edits in a row without a data item, more than a walk can do in reasonable time",
                   where_);
    return std::move(lay_);
  }

 private:
  [[noreturn]] void fail(std::string_view why) const {
    runtime_stop("Bad layout \"" + std::string(text_) + "\": " + std::string(why) + " (at character " +
                     std::to_string(pos_ + 1) + ")",
                 where_);
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  void skip_blanks() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool take(char c) {
    skip_blanks();
    if (peek() == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // An unsigned number, blanks between its digits allowed; -1 when there is none.
  std::int32_t number() {
    skip_blanks();
    if (!is_digit(peek())) return -1;
    std::int64_t v = 0;
    while (!at_end() && (is_digit(text_[pos_]) || text_[pos_] == ' ')) {
      if (text_[pos_] != ' ') {
        v = v * 10 + (text_[pos_] - '0');
        if (v > max_number) fail("number too large");
      }
      ++pos_;
    }
    return static_cast<std::int32_t>(v);
  }

  std::int32_t add(Edit e) {
    lay_.edits.push_back(e);
    return static_cast<std::int32_t>(lay_.edits.size() - 1);
  }

  // The items of a parenthesised list up to its ')', which is consumed. `last_group` receives the
  // index of the group_begin of the last group directly in this list.
  void parse_list(int depth, std::int32_t& last_group) {
    skip_blanks();
    if (take(')')) return;  // an empty list: "()"
    for (;;) {
      parse_item(depth, last_group);
      // Between items: a comma, or a '/' or ':' (which are items themselves), or, as gfortran
      // accepts, nothing at all.
      skip_blanks();
      if (at_end()) fail("missing ')'");
      if (take(')')) return;
      if (take(',')) {
        skip_blanks();
        if (peek() == ')') fail("an edit descriptor is missing after ','");
      }
    }
  }

  void parse_item(int depth, std::int32_t& last_group) {
    skip_blanks();
    const std::int32_t repeat = number();
    skip_blanks();
    if (at_end()) fail("missing ')'");
    const char c = text_[pos_];
    if (repeat == 0) fail("a repeat count must be positive");
    const std::int32_t count = repeat < 0 ? 1 : repeat;

    if (c == '(') {
      ++pos_;
      if (depth + 1 >= max_group_depth) fail("groups nested too deeply");
      lay_.depth = std::max(lay_.depth, depth + 1);
      const std::int32_t begin = add({Op::group_begin, count});
      std::int32_t inner = -1;
      parse_list(depth + 1, inner);
      const std::int32_t end = add({Op::group_end});
      lay_.edits[static_cast<std::size_t>(begin)].link = end;
      lay_.edits[static_cast<std::size_t>(end)].link = begin;
      last_group = begin;
      return;
    }
    if (c == '\'' || c == '"') {
      if (repeat >= 0) fail("a quoted text cannot have a repeat count");
      ++pos_;
      Edit e{Op::literal};
      e.link = static_cast<std::int32_t>(lay_.literals.size());
      for (;;) {
        if (at_end()) fail("unterminated quoted text");
        const char q = text_[pos_++];
        if (q == c) {
          if (peek() == c) {
            ++pos_;
          } else {
            break;
          }
        }
        lay_.literals += q;
      }
      e.length = static_cast<std::int32_t>(lay_.literals.size()) - e.link;
      add(e);
      return;
    }
    if (c == '/') {
      ++pos_;
      add({Op::next_record, count});
      return;
    }
    if (c == ':') {
      if (repeat >= 0) fail("':' cannot have a repeat count");
      ++pos_;
      add({Op::colon});
      return;
    }
    ++pos_;
    switch (upper(c)) {
      case 'H': {
        if (repeat < 0) fail("H needs a character count before it");
        if (pos_ + static_cast<std::size_t>(repeat) > text_.size()) fail("H text runs past the end");
        Edit e{Op::literal};
        e.link = static_cast<std::int32_t>(lay_.literals.size());
        e.length = repeat;
        lay_.literals.append(text_.substr(pos_, static_cast<std::size_t>(repeat)));
        pos_ += static_cast<std::size_t>(repeat);
        add(e);
        return;
      }
      case 'X':
        add({Op::skip, count});
        return;
      case 'I': {
        Edit e{Op::integer, count};
        e.width = number();
        if (e.width < 0) fail("I needs a width");
        if (take('.')) {
          e.digits = number();
          if (e.digits < 0) fail("I needs a number of digits after '.'");
          if (e.width > 0 && e.digits > e.width) fail("I has more digits than its width");
        }
        add(e);
        return;
      }
      case 'F':
      case 'D':
      case 'E': {
        const char u = upper(c);
        const Op op = u == 'F' ? Op::fixed : u == 'D' ? Op::exp_d : Op::exp_e;
        if (op == Op::exp_e) {
          skip_blanks();
          const char next = upper(peek());
          if (next == 'S' || next == 'N') fail("the ES and EN edit descriptors are not supported");
        }
        Edit e{op, count};
        e.width = number();
        if (e.width < 0) fail(std::string(1, u) + " needs a width");
        if (e.width == 0 && op != Op::fixed) fail(std::string(1, u) + " needs a positive width");
        if (!take('.')) fail(std::string(1, u) + " needs '.' and a number of decimals");
        e.digits = number();
        if (e.digits < 0) fail(std::string(1, u) + " needs a number of decimals after '.'");
        if (e.digits > 300) fail("too many decimals");
        if (op == Op::exp_e) {
          skip_blanks();
          if (upper(peek()) == 'E') {
            ++pos_;
            e.exponent = number();
            if (e.exponent <= 0) fail("E needs a positive number of exponent digits after its second E");
          }
        }
        add(e);
        return;
      }
      case 'A': {
        Edit e{Op::text, count};
        e.width = number();
        if (e.width == 0) fail("A needs a positive width");
        add(e);
        return;
      }
      case 'L': {
        Edit e{Op::logical, count};
        e.width = number();
        if (e.width <= 0) fail("L needs a positive width");
        add(e);
        return;
      }
      default:
        --pos_;
        fail(std::string("unknown or unsupported edit descriptor '") + c + "'");
    }
  }

  std::string_view text_;
  std::source_location where_;
  std::size_t pos_ = 0;
  Layout lay_;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct TextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

}  // namespace

Layout compile(std::string_view text, std::source_location where) { return Parser(text, where).run(); }

const Layout& compiled(std::string_view text, std::source_location where) {
  // The last layout used is tested first: a loop writes the same layout over and over.
  static const Layout* last = nullptr;
  if (last && last->source.size() == text.size() && std::string_view(last->source) == text) return *last;
  static std::unordered_map<std::string, std::unique_ptr<Layout>, TextHash, TextEqual> cache;
  auto it = cache.find(text);
  if (it == cache.end()) {
    // A program's layouts are a few hundred texts at most; layouts built at run time from
    // numbers could be many, so the cache starts afresh rather than grow without end.
    constexpr std::size_t max_cached = 4096;
    if (cache.size() >= max_cached) {
      cache.clear();
      last = nullptr;
    }
    auto lay = std::make_unique<Layout>(compile(text, where));
    it = cache.emplace(std::string(text), std::move(lay)).first;
  }
  last = it->second.get();
  return *last;
}

}  // namespace platform::layout
