// Real files written by VASP, Open Babel and other programs, kept outside the project: beside the
// checkout (../shared/samples) or where HESSIANPICK_SAMPLES_DIR points. Tests that read them are
// skipped with a message when the folder is absent.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// The folder of the sample files, or "" when it cannot be found.
const std::string& samples_dir();

// The path of one sample file ("name" or "/name").
std::string sample(const std::string& name);

}  // namespace test_support

#define SKIP_WITHOUT_SAMPLES()                                                                 \
  if (test_support::samples_dir().empty())                                                     \
  GTEST_SKIP() << "sample files not found: set HESSIANPICK_SAMPLES_DIR or put shared/samples " \
                  "beside the checkout"
