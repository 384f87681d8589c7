// Fixed-column fields of records: the text of given columns and the value they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbox/text/fixed_columns.hpp"

namespace {

using toolbox_abc::column_value;
using toolbox_abc::columns;

// Columns of a record counted from 1; those beyond its end are blank.
TEST(FixedColumns, ColumnsAndTheirValues) {
  struct Case {
    std::string record;
    std::size_t first, width;
    std::string text, value;
  };
  const std::vector<Case> cases = {
      {"122121  0  0", 1, 3, "122", "122"},
      {"122121  0  0", 4, 3, "121", "121"},
      {"  8  7  0", 1, 3, "  8", "8"},
      {"  8  7", 4, 3, "  7", "7"},
      {"  8  7", 5, 3, " 7", "7"},  // cut at the end of the record
      {"  8  7", 7, 3, "", ""},     // wholly beyond it
      {"  8  7", 99, 3, "", ""},
      {"", 1, 3, "", ""},
      {"   \t  x", 1, 3, "   ", ""},    // blank columns hold no value
      {" 1 2 ", 1, 5, " 1 2 ", "1 2"},  // blanks inside a value stay
      {"\t-1.5\r", 1, 10, "\t-1.5\r", "-1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.record + "' from " + std::to_string(c.first));
    EXPECT_EQ(columns(c.record, c.first, c.width), c.text);
    EXPECT_EQ(column_value(c.record, c.first, c.width), c.value);
  }
}

}  // namespace
