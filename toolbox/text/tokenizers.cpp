#include "toolbox/text/tokenizers.hpp"

#include "platform/text.hpp"
#include "platform/argument_checks.hpp"
#include "platform/text_arrays.hpp"

namespace toolbox_abc {

using platform::ArrayView;

namespace {

void blank_all(ArrayView<std::string> texts) {
  for (std::string& t : texts) t.assign(t.size(), ' ');
}

// The caller's array under the routine's own name, indexed from 1.
ArrayView<std::string> as_cvar(ArrayView<std::string> cvar) { return cvar.reshaped("cvar", cvar.size()); }

// The words of `line` up to its last non-blank character, cut at `separator`, each copied into
// the next element from its first character on.
void split_at(std::string_view line, char separator, int& count, ArrayView<std::string> words) {
  blank_all(words);
  count = 0;
  line = platform::trim(line);
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == separator) {
      ++i;
      continue;
    }
    ++count;
    std::string& word = words(count);
    for (std::ptrdiff_t k = 1; i < line.size() && line[i] != separator; ++i, ++k)
      platform::char_at(word, k, "cvar") = line[i];
  }
}

}  // namespace

void decrypt_gen(std::string_view ligne, int& nwords, ArrayView<std::string> cvar) {
  split_at(ligne, ' ', nwords, as_cvar(cvar));
}

void decrypt_genlong(std::string_view ligne300, int& nwords, ArrayView<std::string> cvar) {
  platform::require_min_length(ligne300, 300, "ligne300");
  const ArrayView<std::string> words = as_cvar(cvar);
  platform::require_lengths(words, 20, "cvar");
  split_at(ligne300.substr(0, 300), ' ', nwords, words);
}

void decrypt_gencsv(std::string_view ligne, int& nfields, ArrayView<std::string> cvar) {
  split_at(ligne, ',', nfields, as_cvar(cvar));
}

void decrypt(std::string_view ligne, int& ncodes, ArrayView<std::string> cvar, int ncvar) {
  const ArrayView<std::string> codes = platform::leading(cvar, ncvar, "cvar");
  platform::require_lengths(codes, 2, "cvar");
  blank_all(codes);
  ncodes = 0;
  const std::size_t n = ligne.size();
  std::size_t p = 0;
  while (p < n) {
    if (ligne[p] == ' ') {
      ++p;
      continue;
    }
    const char next = p + 1 < n ? ligne[p + 1] : ' ';  // the position after the line counts as blank
    ++ncodes;
    std::string& code = codes(ncodes);
    if (next != ' ') {
      code[0] = ligne[p];
      code[1] = next;
      p += 2;
    } else {
      code[1] = ligne[p];
      p += 1;
    }
  }
}

}  // namespace toolbox_abc
