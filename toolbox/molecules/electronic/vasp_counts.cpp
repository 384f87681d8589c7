/*
 * Reads the counts line of a VASP PROCAR or PROOUT file. The line is the next non-blank record,
 * and its first word must be "#". Each label is searched for across the whole record, so the
 * labels may come in any order.
 */
#include "toolbox/molecules/electronic/vasp_counts.hpp"

#include <string>

namespace toolbox_molecules {

using toolbox_abc::Fields;
using toolbox_abc::LineReader;

namespace {

// Reads the first field after `label` as an integer. A missing label, a field that is not an
// integer, or a negative count stops the run through in.fail.
int count_after_label(const LineReader& in, std::string_view record, std::string_view label) {
  const std::size_t at = record.find(label);
  if (at == std::string_view::npos)
    in.fail("expected the counts line with '# of k-points:', '# of bands:' and '# of ions:'", record);
  Fields f(record.substr(at + label.size()));
  const int value = in.int_field(f.next(), std::string("the count after '") + std::string(label) + "'", record);
  if (value < 0) in.fail("negative count after '" + std::string(label) + "'", record);
  return value;
}

}  // namespace

VaspCounts read_vasp_counts(LineReader& in, std::string_view expected) {
  const std::string_view record = in.need_nonblank(expected);
  if (!toolbox_abc::starts_with_word(record, "#")) in.fail("expected " + std::string(expected), record);
  return {count_after_label(in, record, "# of k-points:"), count_after_label(in, record, "# of bands:"),
          count_after_label(in, record, "# of ions:")};
}

}  // namespace toolbox_molecules
