// Exit statuses and standard-error texts of the ways a run stops, seen from outside the process.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <csignal>
#include <string>

#include "platform/stop.hpp"
#include "support/process.hpp"

namespace {

using test_support::Child;
using test_support::eventually;
using test_support::run_process;
using test_support::ScratchDir;

struct StopCase {
  const char* how;
  int status;
  const char* message;  // what standard error holds after "Runtime error: "
  // The source position's file, relative to the project.
  const char* file = "tests/support/stop_probe.cpp";
};

class StopStatus : public testing::TestWithParam<StopCase> {};

TEST_P(StopStatus, ExitStatusMessageAndCleanup) {
  const StopCase& c = GetParam();
  ScratchDir dir;
  const auto result = run_process(STOP_PROBE_EXE, {c.how}, dir.path());
  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.status == platform::exit_after_message) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find("At line "), std::string::npos) << result.err;
    const std::string position = std::string(" of file ") + c.file + "\nRuntime error: ";
    EXPECT_NE(result.err.find(position), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Backtrace"), std::string::npos);
    EXPECT_NE(result.err.find(" main in "), std::string::npos) << result.err;
  }
  // A run that stops leaves no file marked for discarding.
  EXPECT_FALSE(dir.exists("partial.out"));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopStatus,
    testing::Values(StopCase{"bounds", 2, "Index '1001' of dimension 1 of array 'x' above upper bound of 1000"},
                    StopCase{"length", 2, "dummy argument 'symbol' (3/4)"},
                    StopCase{"allocated", 2, "Attempting to allocate already allocated variable 'w'"},
                    StopCase{"allocation", 1, "Error allocating"},
                    StopCase{"open", 2, "Cannot open file 'missing.file' on unit 11: No such file or directory"},
                    StopCase{"read", 2, "End of file: the file is empty (unit 11, file 'empty.file')\n"},
                    StopCase{"nul", 2, "Runtime error: Bad value 'a\\0b' (unit 11, file 'x', line 3)\n"},
                    StopCase{"full", 2, "Cannot write to unit 21, file '/dev/full': No space left on device\n",
                             "platform/units.cpp"},
                    StopCase{"stop", platform::exit_after_message, ""}),
    [](const testing::TestParamInfo<StopCase>& p) { return std::string(p.param.how); });

TEST(Stops, ProgramStopPrintsItsMessageOnStandardOutputOnly) {
  ScratchDir dir;
  const auto result = run_process(STOP_PROBE_EXE, {"stop"}, dir.path());
  EXPECT_EQ(result.out, " EXIT!!! message\n");
}

// The toolbox routines that stop after a message of their own end the process with status 3,
// their message on standard output, nothing on standard error, and no file marked for discarding.
TEST(Stops, ToolboxMessagesEndWithTheStatusOfBadInput) {
  const struct {
    const char* how;
    const char* message;
  } cases[] = {
      {"spread_request", " Problem with the input parameters of "},
      {"connectivity", " !!! Error in table_connectivity\n"},
      {"no_maximum", " Abort. 1st maximum not found\n"},
      {"ran1_seed", " error in ran1 j="},
      {"too_much_solvent", "Volume occupied by the solvent molecules is larger than the volume of the box\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const auto result = run_process(STOP_PROBE_EXE, {c.how}, dir.path());
    EXPECT_EQ(result.status, platform::exit_after_message) << c.how << result.err;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.how << ": " << result.out;
    EXPECT_EQ(result.err, "") << c.how;
    EXPECT_FALSE(dir.exists("partial.out")) << c.how;
  }
}

// The handler of the tests keeps the message as it was given; the text of the exception, a C
// string, shows a NUL byte in it as "\0", as standard error does.
TEST(Stops, AMessageWithANulByteIsKeptWhole) {
  using namespace std::string_literals;
  try {
    platform::runtime_stop("Bad value 'a\0b' (line 3)"s);
    ADD_FAILURE() << "no stop";
  } catch (const platform::RunStop& stop) {
    EXPECT_EQ(stop.message(), "Bad value 'a\0b' (line 3)"s);
    EXPECT_STREQ(stop.what(), "Bad value 'a\\0b' (line 3)");
  }
}

// The tool's own stops name its source file relative to the project too.
TEST(Stops, TheToolNamesItsSourceFileInTheProject) {
  ScratchDir dir;
  dir.write("CONTCAR", "one atom\n 1.0\n 5 0 0\n 0 5 0\n 0 0 5\n H\n 1\nDirect\n 0.5 0.5 0.5\n");
  dir.write("SELECTCAR", "2 1.0\n");
  const auto result = run_process(HESSIANPICK_EXE, {}, dir.path());
  EXPECT_EQ(result.status, platform::exit_runtime) << result.err;
  EXPECT_NE(result.err.find("At line "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" of file tools/hessianpick.cpp\nRuntime error: "), std::string::npos) << result.err;
}

TEST(Stops, NormalEndKeepsTheFile) {
  ScratchDir dir;
  const auto result = run_process(STOP_PROBE_EXE, {"none"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("partial.out"), " partial\n");
}

TEST(Stops, FloatingOverflowEndsThroughTheSignal) {
  ScratchDir dir;
  const auto result = run_process(STOP_PROBE_EXE, {"overflow"}, dir.path());
  EXPECT_EQ(result.signal, SIGFPE);
  EXPECT_NE(result.err.find("Program received signal SIGFPE: Floating-point exception"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("Backtrace"), std::string::npos);
  EXPECT_NE(result.err.find("\n#"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" main in "), std::string::npos) << result.err;
  // The signal path removes the files marked for discarding as well.
  EXPECT_FALSE(dir.exists("partial.out"));
  // Standard output (a file here) holds every record printed before the trap, in order, once.
  std::string printed;
  for (int k = 1; k <= 3000; ++k)
    printed +=
        " record" + std::string(12 - std::to_string(k).size(), ' ') + std::to_string(k) + " before the trap\n";
  EXPECT_EQ(result.out.size(), printed.size());
  EXPECT_TRUE(result.out == printed) << result.out.substr(0, 200);
}

// An exception that nothing catches ends the run through std::terminate: standard output first,
// then the runtime's own words on what was thrown.
TEST(Stops, UncaughtExceptionWritesOutStandardOutput) {
  ScratchDir dir;
  const auto result = run_process(STOP_PROBE_EXE, {"uncaught"}, dir.path());
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(result.out, " before the exception\n");
  EXPECT_NE(result.err.find("nobody catches this"), std::string::npos) << result.err;
}

// Every other end of a run writes out standard output first as well, through the units.
TEST(Stops, EveryStopWritesOutStandardOutput) {
  for (const char* how : {"bounds", "stop", "none"}) {
    ScratchDir dir;
    const auto result = run_process(STOP_PROBE_EXE, {how, "print"}, dir.path());
    EXPECT_EQ(result.out.substr(0, 17), " printed first 1\n") << how;
    EXPECT_NE(result.out.find(" printed first 2000\n"), std::string::npos) << how;
  }
}

// The toolbox's console lines come out where they were written among the caller's printf and
// std::cout lines, whatever standard output is, and fflush(stdout) writes them.
TEST(Console, LinesComeInTheOrderOfTheCalls) {
  const std::string expected =
      "1 printf before\n2 cout before\n Matrix is non - invertible\n4 printf after, errorflag -1\n";
  for (const char* how : {"order", "order_exit"}) {
    for (const Child::Output out : {Child::Output::file, Child::Output::pipe}) {
      ScratchDir dir;
      Child probe(STOP_PROBE_EXE, {how}, dir.path(), Child::Options().output(out));
      const auto result = probe.wait();
      EXPECT_EQ(result.status, 0) << how << result.err;
      EXPECT_EQ(result.out, expected) << how << (out == Child::Output::pipe ? " into a pipe" : " into a file");
    }
  }
}

// A capture takes unit 6 whether it writes into C's stdout or into the buffer of its own.
TEST(Console, CaptureTakesUnitSixInEitherWay) {
  for (const char* way : {"", "signal_safe"}) {
    ScratchDir dir;
    const auto result = run_process(STOP_PROBE_EXE, {"capture", way}, dir.path());
    EXPECT_EQ(result.status, 0) << way << result.err;
    EXPECT_EQ(result.out, " before\ncaptured: inside\n\n") << way;
  }
}

// A failed write of standard output stops the run with status 2 and the reason, whichever way
// unit 6 writes.
TEST(Console, AFailedWriteOfStandardOutputStopsTheRun) {
  for (const char* way : {"", "signal_safe"}) {
    ScratchDir dir;
    Child probe(STOP_PROBE_EXE, {"records", way}, dir.path(), Child::Options().output(Child::Output::dev_full));
    const auto result = probe.wait();
    EXPECT_EQ(result.status, platform::exit_runtime) << way << result.err;
    EXPECT_NE(result.err.find("Runtime error: write error on standard output: No space left on device\n"),
              std::string::npos)
        << way << result.err;
    EXPECT_FALSE(dir.exists("partial.out")) << way;
  }
}

// A signal sent while the buffer of unit 6 is being written into a full pipe: the handler writes
// out the rest, no byte twice and no record in part. The probe's records fill the pipe, the test takes a part of it,
// so that the write in progress has written some bytes and waits for room again, and signals it.
TEST(Console, ASignalDuringAWriteOfTheBufferWritesNoRecordTwice) {
  ScratchDir dir;
  Child probe(STOP_PROBE_EXE, {"records", "signal_safe"}, dir.path(), Child::Options().output(Child::Output::pipe));
  const auto pipe_holds = [&] {
    int bytes = 0;
    ioctl(probe.out_fd(), FIONREAD, &bytes);
    return bytes;
  };
  ASSERT_TRUE(eventually([&] { return probe.sleeping() && pipe_holds() > 0; }));
  const int full = pipe_holds();
  probe.read_out(10000);
  ASSERT_TRUE(eventually([&] { return pipe_holds() > full - 10000 && probe.sleeping(); }));
  kill(probe.pid(), SIGFPE);
  const auto result = probe.wait();
  const std::string& out = result.out;
  EXPECT_EQ(result.signal, SIGFPE) << result.status << result.err;
  std::string printed;
  for (int k = 1; k <= 6000; ++k)
    printed += " record" + std::string(12 - std::to_string(k).size(), ' ') + std::to_string(k) + " of the run\n";
  EXPECT_GT(out.size(), static_cast<std::size_t>(full));
  EXPECT_TRUE(printed.starts_with(out)) << out.size() << " bytes, not the records in order once each";
  // The buffer holds whole records: the record in progress when the signal came is not cut.
  EXPECT_TRUE(out.ends_with('\n')) << out.substr(out.size() - std::min<std::size_t>(out.size(), 40));
}

}  // namespace
