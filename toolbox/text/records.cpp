#include "toolbox/text/records.hpp"

#include <string>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"

namespace toolbox_abc {

void saut_de_ligne(int n, int unit) {
  for (int k = 1; k <= n; ++k) platform::read_free(unit);
}

void identification(int istart, std::string_view chainc, int& ifound, int unit, int irewind) {
  platform::require_min_length(chainc, 80, "chainc");
  ifound = 0;
  const std::string_view text = chainc.substr(0, 80);
  const auto length = static_cast<std::ptrdiff_t>(platform::len_trim(text));
  if (irewind != 0) platform::rewind_unit(unit);

  std::string line(80, ' ');
  // A read error other than the end of the file ends the search as the end would: reading on
  // after it could go round for ever.
  while (platform::read_fmt_status(unit, "(a80)", line).ok()) {
    if (platform::substring(line, istart, istart + length - 1, "line") == text.substr(0, length)) {
      ifound = 1;
      return;
    }
  }
  platform::write_fmt(platform::stdout_unit, R"x((" ** Impossible de trouver le texte suivant :",/,a80))x", text);
}

}  // namespace toolbox_abc
