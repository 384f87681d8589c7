// Differential checks of the number conversions: the exact integer formatting of number_format
// against its std::to_chars reference, and the direct reading of plain real fields against the
// general field reader, over random doubles. Shared by the unit tests (a short run) and by
// bench/bench_number_format.cpp (a long one).
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/layout_fields.hpp"
#include "platform/number_format.hpp"

namespace format_differential {

// Random doubles of every kind the conversions meet: any bit pattern (every exponent, subnormals),
// values near powers of ten, dyadic values that are exact decimal ties at some position, small
// integers and halves, and decimal-looking values.
class Values {
 public:
  explicit Values(std::uint64_t seed) : rng_(seed) {}

  double next() {
    switch (rng_() % 8) {
      case 0:
      case 1: {  // any finite bit pattern
        double v;
        do v = std::bit_cast<double>(rng_());
        while (!std::isfinite(v));
        return v;
      }
      case 2: {  // subnormal
        return std::bit_cast<double>(rng_() & ((std::uint64_t{1} << 52) - 1)) * sign();
      }
      case 3: {  // odd * 2^-j: an exact tie at the (j-1)-th decimal and at several digit counts
        const std::uint64_t odd = (rng_() >> (rng_() % 63)) | 1;
        const int j = static_cast<int>(rng_() % 70);
        return std::ldexp(static_cast<double>(odd & ((std::uint64_t{1} << 53) - 1)), -j) * sign();
      }
      case 4: {  // near a power of ten, up or down a few units in the last place
        const int p = static_cast<int>(rng_() % 640) - 320;
        double v = std::pow(10.0, p);
        const int steps = static_cast<int>(rng_() % 7) - 3;
        for (int s = 0; s < steps; ++s) v = std::nextafter(v, HUGE_VAL);
        for (int s = 0; s > steps; --s) v = std::nextafter(v, 0.0);
        return v * sign();
      }
      case 5: {  // n / 2^k for small n: halves, quarters, eighths
        return static_cast<double>(rng_() % 20001) / static_cast<double>(1 << (rng_() % 11)) * sign();
      }
      case 6: {  // a decimal of a few digits, as coordinates are
        const double digits = static_cast<double>(rng_() % 100000000);
        return digits * std::pow(10.0, -static_cast<int>(rng_() % 12)) * sign();
      }
      default: {  // uniform in a random binade of the usual range
        std::uniform_real_distribution<double> u(0.5, 1.0);
        return std::ldexp(u(rng_), static_cast<int>(rng_() % 120) - 60) * sign();
      }
    }
  }

  std::uint64_t draw() { return rng_(); }

 private:
  double sign() { return (rng_() & 1) ? -1.0 : 1.0; }
  std::mt19937_64 rng_;
};

// "f21.16", "E12.4e3": the name of a field in messages.
inline std::string field_name(char letter, int w, int d, int e) {
  char b[48];
  const int n = e > 0 ? std::snprintf(b, sizeof b, "%c%d.%de%d", letter, w, d, e)
                      : std::snprintf(b, sizeof b, "%c%d.%d", letter, w, d);
  return std::string(b, static_cast<std::size_t>(n));
}

// What one value gives through one randomly chosen field, fast and reference.
struct Case {
  std::string fast;
  std::string reference;
  std::string field;  // "f21.16", "e12.4e3", "list8", ...
};

// Formats `v` through a field drawn at random from every width and precision the layouts allow
// (w up to 60, d up to 40 for F and E, exponent digits 0 to 4) and through both free-form fields.
inline void format_both(double v, Values& r, Case& c) {
  namespace nf = platform::numfmt;
  c.fast.clear();
  c.reference.clear();
  const std::uint64_t pick = r.draw();
  switch (pick % 5) {
    case 0: {
      const int d = static_cast<int>((pick >> 8) % 41);
      const int w = (pick >> 16) % 8 == 0 ? 0 : d + 1 + static_cast<int>((pick >> 24) % 24);
      nf::put_fixed(c.fast, v, w, d);
      nf::reference::put_fixed(c.reference, v, w, d);
      c.field = field_name('f', w, d, 0);
      break;
    }
    case 1: {  // the coordinate field, the most used of all
      nf::put_fixed(c.fast, v, 21, 16);
      nf::reference::put_fixed(c.reference, v, 21, 16);
      c.field = "f21.16";
      break;
    }
    case 2: {
      const int d = 1 + static_cast<int>((pick >> 8) % 40);
      const int w = d + 2 + static_cast<int>((pick >> 16) % 12);
      const int e = static_cast<int>((pick >> 24) % 5);
      const char letter = (pick >> 32) & 1 ? 'D' : 'E';
      nf::put_exponent(c.fast, v, w, d, e == 0 ? -1 : e, letter);
      nf::reference::put_exponent(c.reference, v, w, d, e == 0 ? -1 : e, letter);
      c.field = field_name(letter, w, d, e);
      break;
    }
    case 3:
      nf::put_list_real8(c.fast, v);
      nf::reference::put_list_real8(c.reference, v);
      c.field = "list8";
      break;
    default: {
      const auto f = static_cast<float>(v);
      nf::put_list_real4(c.fast, f);
      nf::reference::put_list_real4(c.reference, f);
      c.field = "list4";
      break;
    }
  }
}

// Reads `text` with the fast real reader and with the general one; true when both agree (the same
// success and the same bits).
inline bool parse_agrees(std::string_view text, int implied, bool single, bool in_layout) {
  double fast = -1;
  double general = -2;
  const bool ok_fast = platform::fields::parse_real(text, implied, single, in_layout, fast);
  const bool ok_general = platform::fields::reference::parse_real(text, implied, single, in_layout, general);
  if (ok_fast != ok_general) return false;
  if (!ok_fast) return true;
  return std::bit_cast<std::uint64_t>(fast) == std::bit_cast<std::uint64_t>(general) ||
         (std::isnan(fast) && std::isnan(general));
}

// The texts a reader meets for `v`: free-form and fixed fields, the shortest round trip, and the
// 17-digit scientific form, some with blanks around them.
inline std::string text_of(double v, Values& r) {
  std::string s;
  const std::uint64_t pick = r.draw();
  switch (pick % 6) {
    case 0:
      platform::numfmt::put_list_real8(s, v);
      break;
    case 4: {  // random digits (1 to 21), a point somewhere, an exponent near them
      const int count = 1 + static_cast<int>((pick >> 8) % 21);
      const int point = static_cast<int>((pick >> 16) % static_cast<std::uint64_t>(count + 1));
      if ((pick >> 24) & 1) s += '-';
      for (int k = 0; k < count; ++k) {
        if (k == point) s += '.';
        s += static_cast<char>('0' + r.draw() % 10);
      }
      if ((pick >> 25) & 1) {
        s += (pick >> 26) & 1 ? 'e' : 'E';
        s.append(std::to_string(static_cast<int>((pick >> 32) % 80) - 40));
      }
      break;
    }
    case 5: {  // a large integer halfway between two doubles, or next to such a midpoint
      const int k = 1 + static_cast<int>((pick >> 8) % 11);
      const std::uint64_t odd = (r.draw() | (std::uint64_t{1} << 52)) & ((std::uint64_t{1} << 53) - 1);
      const std::uint64_t mid = ((2 * odd + 1) << (k - 1)) + (static_cast<std::uint64_t>((pick >> 16) % 3) - 1);
      s = std::to_string(mid);
      if ((pick >> 20) & 1) s.append(".0");
      break;
    }
    case 1:
      platform::numfmt::put_fixed(s, v, 0, static_cast<int>((pick >> 8) % 20));
      break;
    case 2: {
      char b[64];
      s.assign(b, std::to_chars(b, b + sizeof b, v).ptr);
      break;
    }
    default: {
      char b[64];
      s.assign(b, std::to_chars(b, b + sizeof b, v, std::chars_format::scientific, 16).ptr);
      break;
    }
  }
  if ((pick >> 16) & 1) s.insert(0, "  ");
  if ((pick >> 17) & 1) s += "   ";
  return s;
}

}  // namespace format_differential
