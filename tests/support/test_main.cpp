// Test entry: stops throw platform::RunStop instead of ending the process.
#include <gtest/gtest.h>

#include "platform/stop.hpp"

int main(int argc, char** argv) {
  platform::set_stop_handler(&platform::throw_stops);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
