// Hessianpick and its standard streams: signals that end a run, standard output that cannot be
// written, closed standard descriptors. Each run is a child process; a FIFO as SELECTCAR makes it
// wait, with its temporary output made, until the test signals it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace {

using test_support::Child;
using test_support::eventually;
using test_support::ProcessResult;
using test_support::ScratchDir;

const std::string structure = "one atom\n 1.0\n 5 0 0\n 0 5 0\n 0 0 5\n H\n 1\nDirect\n 0.5 0.5 0.5\n";
const std::string selection = "1 1.0\n";
const std::string earlier = "an earlier output\n";
const std::vector<std::string> untouched{"CONTCAR", "CONTCARv", "SELECTCAR"};

// What the run prints before it reads SELECTCAR: the banner, the INCAR settings, the usage and
// the report on the structure.
bool holds_what_was_printed(const std::string& out) {
  return out.starts_with(std::string(99, '=') + "\n") &&
         out.ends_with(
             " Default: Hessianpick -POS CONTCAR -V SELECTCAR\nRead symbols:  H   \nDirect or Cartesian: "
             "Direct\nTotal number of atoms:      1\n");
}

bool temporary_output_made(const ScratchDir& dir) {
  for (const std::string& name : dir.files())
    if (name.starts_with("CONTCARv.tmp")) return true;
  return false;
}

// A directory with the structure, an earlier output and SELECTCAR as a FIFO; the run is started
// and waits on the FIFO once its temporary output exists.
void make_waiting_run(const ScratchDir& dir) {
  dir.write("CONTCAR", structure);
  dir.write("CONTCARv", earlier);
  ASSERT_EQ(mkfifo((dir.path() / "SELECTCAR").c_str(), 0644), 0);
}

struct SignalCase {
  const char* name;
  int signal;
  int shell_status;
  Child::Output out;
};

class EndingSignals : public testing::TestWithParam<SignalCase> {};

// A signal that ends a waiting run leaves no temporary file and the earlier output as it was;
// standard output holds what the run printed, and the run ends by the signal itself.
TEST_P(EndingSignals, RemoveTheTemporaryOutputAndEndWithTheSignal) {
  const SignalCase& c = GetParam();
  ScratchDir dir;
  make_waiting_run(dir);
  Child run(HESSIANPICK_EXE, {}, dir.path(), Child::Options().output(c.out));
  ASSERT_TRUE(eventually([&] { return temporary_output_made(dir) && run.sleeping(); }));
  kill(run.pid(), c.signal);
  const ProcessResult r = run.wait();
  EXPECT_EQ(r.signal, c.signal) << r.status << r.err;
  EXPECT_EQ(128 + r.signal, c.shell_status);
  if (c.signal == SIGFPE) {
    EXPECT_TRUE(r.err.starts_with(
        "\nProgram received signal SIGFPE: Floating-point exception - erroneous arithmetic operation.\n"))
        << r.err;
    EXPECT_NE(r.err.find("\nBacktrace for this error:\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" main in "), std::string::npos) << r.err;
  } else {
    EXPECT_EQ(r.err, "");
  }
  if (c.out == Child::Output::file) {
    EXPECT_TRUE(holds_what_was_printed(r.out)) << r.out;
  }
  EXPECT_EQ(dir.files(), untouched);
  EXPECT_EQ(dir.read("CONTCARv"), earlier);
}

INSTANTIATE_TEST_SUITE_P(Hessianpick, EndingSignals,
                         testing::Values(SignalCase{"Term", SIGTERM, 143, Child::Output::file},
                                         SignalCase{"Hangup", SIGHUP, 129, Child::Output::file},
                                         SignalCase{"Interrupt", SIGINT, 130, Child::Output::file},
                                         SignalCase{"FloatingPoint", SIGFPE, 136, Child::Output::file},
                                         SignalCase{"FloatingPointReaderGone", SIGFPE, 136, Child::Output::gone}),
                         [](const testing::TestParamInfo<SignalCase>& p) { return std::string(p.param.name); });

// A reader of standard output that has gone ends the run by SIGPIPE at its first write, the
// temporary output removed and the earlier output kept.
TEST(Hessianpick, AGoneReaderEndsTheRunWithoutAStrayFile) {
  ScratchDir dir;
  dir.write("CONTCAR", structure);
  dir.write("SELECTCAR", selection);
  dir.write("CONTCARv", earlier);
  Child run(HESSIANPICK_EXE, {}, dir.path(), Child::Options().output(Child::Output::gone));
  const ProcessResult r = run.wait();
  EXPECT_EQ(r.signal, SIGPIPE) << r.status << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.files(), untouched);
  EXPECT_EQ(dir.read("CONTCARv"), earlier);
}

// A run started with SIGHUP ignored (nohup) keeps it ignored and does its work.
TEST(Hessianpick, AnIgnoredHangupStaysIgnored) {
  ScratchDir dir;
  make_waiting_run(dir);
  Child run(HESSIANPICK_EXE, {}, dir.path(), Child::Options().ignore(SIGHUP));
  ASSERT_TRUE(eventually([&] { return temporary_output_made(dir) && run.sleeping(); }));
  kill(run.pid(), SIGHUP);  // an ignored signal is dropped when sent
  const int fifo = open((dir.path() / "SELECTCAR").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  EXPECT_EQ(write(fifo, selection.data(), selection.size()), static_cast<ssize_t>(selection.size()));
  close(fifo);
  const ProcessResult r = run.wait();
  EXPECT_EQ(r.status, 0) << r.signal << r.err;
  EXPECT_NE(r.out.find("CONTCARv file made from CONTCAR and SELECTCAR files.\n"), std::string::npos) << r.out;
  EXPECT_NE(dir.read("CONTCARv"), earlier);
}

struct UnwritableCase {
  const char* name;
  Child::Options options;
  std::vector<std::string> args;
  const char* reason;
};

class UnwritableOutput : public testing::TestWithParam<UnwritableCase> {};

// Standard output that cannot be written fails the run: status 2 and the reason on standard error;
// the inputs are byte for byte as they were, no temporary file is left and the earlier output
// is kept.
TEST_P(UnwritableOutput, FailsTheRunAndKeepsEveryFile) {
  const UnwritableCase& c = GetParam();
  ScratchDir dir;
  dir.write("CONTCAR", structure);
  dir.write("SELECTCAR", selection);
  dir.write("CONTCARv", earlier);
  Child run(HESSIANPICK_EXE, c.args, dir.path(), c.options);
  const ProcessResult r = run.wait();
  EXPECT_EQ(r.status, 2) << r.signal << r.err;
  EXPECT_NE(r.err.find(std::string("Runtime error: write error on standard output: ") + c.reason + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.files(), untouched);
  EXPECT_EQ(dir.read("CONTCAR"), structure);
  EXPECT_EQ(dir.read("SELECTCAR"), selection);
  EXPECT_EQ(dir.read("CONTCARv"), earlier);
}

INSTANTIATE_TEST_SUITE_P(
    Hessianpick, UnwritableOutput,
    testing::Values(
        UnwritableCase{"DevFull", Child::Options().output(Child::Output::dev_full), {}, "No space left on device"},
        UnwritableCase{
            "HelpToDevFull", Child::Options().output(Child::Output::dev_full), {"-h"}, "No space left on device"},
        UnwritableCase{"Closed", Child::Options().output(Child::Output::closed), {}, "Bad file descriptor"},
        UnwritableCase{"ReaderGoneWithSigpipeIgnored",
                       Child::Options().output(Child::Output::gone).ignore(SIGPIPE),
                       {},
                       "Broken pipe"}),
    [](const testing::TestParamInfo<UnwritableCase>& p) { return std::string(p.param.name); });

// A closed standard input or standard error is taken by no file of the run: a run without
// standard input does its work, and the message of a signal on a closed standard error reaches
// no file (the structure, open while the run waits, would have held its descriptor).
TEST(Hessianpick, ClosedStandardDescriptorsTakeNoFile) {
  {
    ScratchDir dir;
    dir.write("CONTCAR", structure);
    dir.write("SELECTCAR", selection);
    Child run(HESSIANPICK_EXE, {}, dir.path(), Child::Options().close(0));
    const ProcessResult r = run.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("CONTCAR"), structure);
    EXPECT_EQ(dir.read("SELECTCAR"), selection);
    EXPECT_TRUE(dir.exists("CONTCARv"));
  }
  ScratchDir dir;
  make_waiting_run(dir);
  Child run(HESSIANPICK_EXE, {}, dir.path(), Child::Options().close(2));
  ASSERT_TRUE(eventually([&] { return temporary_output_made(dir) && run.sleeping(); }));
  kill(run.pid(), SIGFPE);
  const ProcessResult r = run.wait();
  EXPECT_EQ(r.signal, SIGFPE) << r.status;
  EXPECT_EQ(dir.read("CONTCAR"), structure);
  EXPECT_EQ(dir.files(), untouched);
}

}  // namespace
