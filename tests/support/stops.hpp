// Checking run-time stops in unit tests: the test entry makes every stop throw platform::RunStop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/stop.hpp"

// EXPECT_STOP(statement, status, "text the message contains")
#define EXPECT_STOP(statement, expected_status, expected_text)                                             \
  do {                                                                                                     \
    try {                                                                                                  \
      statement;                                                                                           \
      ADD_FAILURE() << "expected a run-time stop from: " #statement;                                       \
    } catch (const platform::RunStop& stop_) {                                                             \
      EXPECT_EQ(stop_.status(), (expected_status)) << stop_.message();                                     \
      EXPECT_NE(stop_.message().find(expected_text), std::string::npos) << "message: " << stop_.message(); \
    }                                                                                                      \
  } while (false)
