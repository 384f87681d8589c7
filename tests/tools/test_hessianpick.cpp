// Hessianpick run as a user runs it: in a directory of its own, with files and options.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/process.hpp"
#include "support/samples.hpp"

namespace {

using test_support::ProcessResult;
using test_support::read_file;
using test_support::run_process;
using test_support::ScratchDir;

// Reads an expected output stored in the hessianpick folder of the test data.
std::string data(const std::string& name) { return read_file(std::string(TEST_DATA_DIR) + "/hessianpick/" + name); }

// The scratch folder is the working directory, so the default names CONTCAR and SELECTCAR are
// looked up there.
ProcessResult hessianpick(const ScratchDir& dir, const std::vector<std::string>& args = {}) {
  return run_process(HESSIANPICK_EXE, args, dir.path());
}

// Printed at the start of every run checked here: the banner, the recommended INCAR options and
// the command forms. Message, help and stop cases all expect it first.
const std::string banner_and_usage = std::string(99, '=') + "\n" + std::string(44, ' ') + "Hessianpick\n" +
                                     std::string(41, ' ') + "Release 20190407\n" + std::string(99, '=') +
                                     "\n"
                                     " Recommended INCAR file options\n"
                                     " IBRION = 5; NFREE = 2; NSW = 1; POTIM=0.0005; ediff=1.e-7\n"
                                     "\n"
                                     " Command: Hessianpick -POS POSCAR_file -V SELECTCAR_file\n"
                                     " Default: Hessianpick -POS CONTCAR -V SELECTCAR\n";

// A cubic box of 10 Angstrom, four atoms, in the mode and with the selective line given.
std::string box(bool direct, bool selective) {
  // Seven header lines: title, scale, three lattice vectors of a 10 Angstrom cube, symbols and
  // counts (2 Cu, 2 H).
  std::string s =
      "four atoms\n"
      "   1.0000000000000000\n"
      "    10.0000000000000000    0.0000000000000000    0.0000000000000000\n"
      "     0.0000000000000000   10.0000000000000000    0.0000000000000000\n"
      "     0.0000000000000000    0.0000000000000000   10.0000000000000000\n"
      "   Cu   H\n"
      "     2     2\n";
  // Only the Direct block carries flags. Its fractions times 10 give the same positions as the
  // Cartesian block, e.g. 0.2 becomes 2.0.
  if (selective) s += "Selective dynamics\n";
  if (direct)
    s += "Direct\n"
         "  0.2  0.5  0.5  F F F\n"
         "  0.8  0.5  0.5  F F F\n"
         "  0.5  0.5  0.5  T T T\n"
         "  0.5  0.5  0.7  T T T\n";
  else
    s += "Cartesian\n"
         "  2.0  5.0  5.0\n"
         "  8.0  5.0  5.0\n"
         "  5.0  5.0  5.0\n"
         "  5.0  5.0  7.0\n";
  return s;
}

// Replaces the first match only; if the text is missing, the test fails and the text comes back
// unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Nine lines: the seven copied header lines, "Selective Dynamics" and the mode line.
std::string header_of(const std::string& output) {
  std::istringstream in(output);
  std::string line, header;
  for (int i = 0; i < 9 && std::getline(in, line); ++i) header += line + "\n";
  return header;
}

// The flags column of each coordinate line of an output.
std::vector<std::string> flags_of(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  std::vector<std::string> flags;
  // Lines from the tenth on are coordinate lines, whose last five characters are the flags, "T T
  // T" or "F F F".
  for (int i = 0; std::getline(in, line); ++i)
    if (i >= 9) flags.push_back(line.substr(line.size() - 5));
  return flags;
}

TEST(Hessianpick, BundledExample) {
  ScratchDir dir;
  dir.write("CONTCAR", read_file(std::string(EXAMPLES_DIR) + "/CONTCAR"));
  dir.write("SELECTCAR", read_file(std::string(EXAMPLES_DIR) + "/SELECTCAR"));
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, data("example.stdout"));
  EXPECT_EQ(dir.read("CONTCARv"), data("example.CONTCARv"));
  // Exactly these three names: the run leaves no temporary or extra file.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"CONTCAR", "CONTCARv", "SELECTCAR"}));
}

TEST(Hessianpick, MinimumImageExclusionAndOwnRadii) {
  ScratchDir dir;
  dir.write("POSCAR", box(true, true));
  // Atom 1 at x = 2 and atom 2 at x = 8: 4 Angstrom apart through the boundary. Atom 4 lies 2
  // Angstrom from atom 3 but is excluded; atom 3 is listed first with a negative radius, then
  // with a positive one, so it is selected.
  dir.write("SEL", "1 4.0\n4 -1.0\n3 -2.0\n3 2.5\n");
  // The options may be given in either order.
  const ProcessResult r = hessianpick(dir, {"-V", "SEL", "-POS", "POSCAR"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The line of numbers is the record count, 4, then the indices read (1 4 3 3). Atoms 1 and 2 lie
  // 6 Angstrom apart directly but 10 - 6 = 4 through the boundary, so radius 4 reaches atom 2.
  // Three atoms selected give 3 x 3 = 9 modes.
  EXPECT_EQ(r.out, banner_and_usage +
                       "Read symbols:  Cu   H   \n"
                       "Direct or Cartesian: Direct\n"
                       "Total number of atoms:      4\n"
                       "           4           1           4           3           3\n"
                       "Atom    1 (Cu  ) Selected\n"
                       "Atom    2 (Cu  ) Selected\n"
                       "Atom    3 (H   ) Selected\n"
                       "Atom    4 (H   ) eXcluded\n"
                       "   9 modes will be calculated\n"
                       "POSCARv file made from POSCAR and SEL files.\n");
  const std::string out = dir.read("POSCARv");
  // Selected atoms get T T T and the excluded atom F F F.
  EXPECT_EQ(flags_of(out), (std::vector<std::string>{"T T T", "T T T", "T T T", "F F F"}));
  // Direct input is written back as fractions.
  EXPECT_NE(out.find("\n  0.20000000000000001       0.50000000000000000       0.50000000000000000          T T T\n"),
            std::string::npos)
      << out;
}

// A radius written with a minus sign excludes its atom even when its value is zero: -0.0, and
// -1e-400, which reads as -0.
TEST(Hessianpick, ARadiusOfMinusZeroExcludes) {
  ScratchDir dir;
  dir.write("POSCAR", box(true, true));
  // A radius of 0.0 selects atom 1 alone, hence 3 modes; atom 3 is neither listed nor reached, so
  // it stays F F F.
  dir.write("SEL", "1 0.0\n2 -0.0\n4 -1e-400\n");
  const ProcessResult r = hessianpick(dir, {"-V", "SEL", "-POS", "POSCAR"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Atom    1 (Cu  ) Selected\nAtom    2 (Cu  ) eXcluded\nAtom    4 (H   ) eXcluded\n"
                       "   3 modes will be calculated\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(flags_of(dir.read("POSCARv")), (std::vector<std::string>{"T T T", "F F F", "F F F", "F F F"}));
}

// Fractions are written as they were read, in a cell along the axes as in any other: 0.4475 in a
// box of 10 Angstrom is not put through x * 10 / 10 (0.44749999999999995).
TEST(Hessianpick, DirectCoordinatesAreWrittenAsRead) {
  // One lattice along the axes and one with a2 tilted by 1 in x: in both, the fractions come out
  // as read.
  for (const char* lattice : {"10 0 0\n0 10 0\n0 0 9.87\n", "10 0 0\n1 10 0\n0 0 9.87\n"}) {
    ScratchDir dir;
    dir.write("CONTCAR", std::string("t\n1.0\n") + lattice + "H\n1\nDirect\n0.4475 0.4475 0.4475\n");
    dir.write("SELECTCAR", "1 0.0\n");
    ASSERT_EQ(hessianpick(dir).status, 0) << lattice;
    const std::string out = dir.read("CONTCARv");
    EXPECT_NE(out.find(
                  "\n  0.44750000000000001       0.44750000000000001       0.44750000000000001          T T T\n"),
              std::string::npos)
        << out;
  }
}

TEST(Hessianpick, ZeroRadiusAndCartesianInput) {
  ScratchDir dir;
  dir.write("CONTCAR", box(false, false));
  // Cartesian input without a selective line. The one record prints as count 1 and index 3, and
  // the coordinates are written back as Cartesian with flags added.
  dir.write("SELECTCAR", "3 0.0\n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Direct or Cartesian: Cartesian\nTotal number of atoms:      4\n           1           "
                       "3\nAtom    3 (H   ) Selected\n"
                       "   3 modes will be calculated\n"),
            std::string::npos)
      << r.out;
  const std::string out = dir.read("CONTCARv");
  EXPECT_EQ(flags_of(out), (std::vector<std::string>{"F F F", "F F F", "T T T", "F F F"}));
  EXPECT_NE(out.find("\n   5.0000000000000000        5.0000000000000000        7.0000000000000000          F F F\n"),
            std::string::npos)
      << out;
}

TEST(Hessianpick, SelectiveLineInTheInputDoesNotChangeTheHeader) {
  ScratchDir with, without;
  with.write("CONTCAR", box(true, true));
  without.write("CONTCAR", box(true, false));
  for (const ScratchDir* d : {&with, &without}) {
    d->write("SELECTCAR", "1 0.5\n");
    EXPECT_EQ(hessianpick(*d).status, 0);
  }
  const std::string header = header_of(with.read("CONTCARv"));
  EXPECT_EQ(header, header_of(without.read("CONTCARv")));
  // The header ends with "Selective Dynamics" (18 characters and a newline) and "Direct" padded to
  // 80 columns (81 with its newline), whether or not the input had the selective line.
  EXPECT_EQ(header.substr(header.size() - 19 - 81), "Selective Dynamics\nDirect" + std::string(74, ' ') + "\n");
  EXPECT_EQ(with.read("CONTCARv"), without.read("CONTCARv"));
}

// The header is copied from the lines as read: a structure with Windows line ends gives the output
// of the plain file. (A blank line after the counts is the mode line: test_mode_line.cpp.)
TEST(Hessianpick, HeaderCopiedFromTheLinesRead) {
  ScratchDir plain, crlf;
  plain.write("CONTCAR", box(true, true));
  std::string windows;
  // Every line end becomes CR LF; the selection also ends in CR LF.
  for (const char c : box(true, true)) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  crlf.write("CONTCAR", windows);
  for (const ScratchDir* d : {&plain, &crlf}) {
    d->write("SELECTCAR", "1 0.5\r\n");
    EXPECT_EQ(hessianpick(*d).status, 0);
  }
  const std::string want = plain.read("CONTCARv");
  EXPECT_EQ(crlf.read("CONTCARv"), want);
  // No carriage return reaches the output.
  EXPECT_EQ(want.find('\r'), std::string::npos);
}

TEST(Hessianpick, SelectionRecordsBlankLinesAndAnIndexAlone) {
  ScratchDir dir;
  dir.write("CONTCAR", box(true, true));
  // An index alone takes its radius from the next line that is not blank when that line holds
  // the radius alone; blank lines are passed over, and blank lines at the end are the end of the
  // file. Commas separate values as blanks do; text after the radius is a comment.
  dir.write("SELECTCAR",
            "1\n 0.1\n\n2, 0.1\n  \t \n3 0.1 ! extra values are ignored\n4\n\n0.1 the radius of 4\n\n   \n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Four records are read, one for each of indices 1 to 4.
  EXPECT_NE(r.out.find("\n           4           1           2           3           4\n"), std::string::npos)
      << r.out;
}

// One malformed selection: the test name, the SELECTCAR text and the text expected on standard
// error.
struct BadSelection {
  const char* what;
  std::string selection;
  std::string message;
};

class BadSelections : public testing::TestWithParam<BadSelection> {};

// A record that is not an index and a radius, an index alone whose next line is not its radius
// alone, a third number, an index outside the atoms read, or one record more than the tool holds:
// status 2, a message naming the file, the line and its text, and the earlier output kept.
TEST_P(BadSelections, StopNamingTheRecord) {
  const BadSelection& c = GetParam();
  ScratchDir dir;
  dir.write("CONTCAR", box(true, true));
  dir.write("SELECTCAR", c.selection);
  // The earlier output lets the test show that a failed run leaves it untouched.
  dir.write("CONTCARv", "an earlier output\n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Runtime error: SELECTCAR "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("file 'SELECTCAR'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.message + "\n"), std::string::npos) << r.err;
  // The run stops before it reports the mode count.
  EXPECT_EQ(r.out.find("modes will be calculated"), std::string::npos) << r.out;
  EXPECT_EQ(dir.read("CONTCARv"), "an earlier output\n");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"CONTCAR", "CONTCARv", "SELECTCAR"}));
}

// Index k % 4 + 1 cycles 2, 3, 4, 1 and stays within four atoms. Record 301 holds index 301 % 4 +
// 1 = 2, hence '2 0.0' in the message.
std::string records(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += std::to_string(k % 4 + 1) + " 0.0\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Hessianpick, BadSelections,
    testing::Values(
        BadSelection{"LetterInTheRadius", "5 l.5\n", "line 1: expected an atom index and a radius: '5 l.5'"},
        BadSelection{"WordAfterAGoodRecord", "1 0.5\n\nabc 1.0\n2 0.5\n",
                     "line 3: expected an atom index and a radius: 'abc 1.0'"},
        BadSelection{"RealIndex", "1.5 2.0\n", "line 1: expected an atom index and a radius: '1.5 2.0'"},
        BadSelection{"NotANumberRadius", "1 nan\n", "line 1: expected an atom index and a radius: '1 nan'"},
        BadSelection{"InfiniteRadius", "1 -Infinity\n",
                     "line 1: expected an atom index and a radius: '1 -Infinity'"},
        BadSelection{"RadiusBeyondADouble", "1 1e999\n", "line 1: expected an atom index and a radius: '1 1e999'"},
        BadSelection{"RadiusMissingAtTheEnd", "1 0.5\n3\n\n",
                     " ends after line 3: expected the radius of atom index '3' of line 2 (alone on its line)"},
        BadSelection{"IndexAloneThenARecordOfItsOwn", "1\n2 0.0\n",
                     "line 2: expected only the radius of atom index '1' of line 1 (alone on its line), found a "
                     "record of its own: '2 0.0'"},
        BadSelection{"IndexAloneThenAWord", "1\n\nall\n",
                     "line 3: expected only the radius of atom index '1' of line 1 (alone on its line): 'all'"},
        BadSelection{"DecimalComma", "1 2,9\n",
                     "line 1: a third number '9': a record holds an atom index and one radius (a decimal point, "
                     "not a comma: 2.9): '1 2,9'"},
        BadSelection{"ThreeNumbers", "1 0.5 2\n",
                     "line 1: a third number '2': a record holds an atom index and one radius: '1 0.5 2'"},
        BadSelection{"ThreeNumbersWithoutAComma", "\n4 3.0 5\n",
                     "line 2: a third number '5': a record holds an atom index and one radius: '4 3.0 5'"},
        BadSelection{"ThreeNumbersSeparatedByCommas", "1, 0.5, 2\n",
                     "line 1: a third number '2': a record holds an atom index and one radius (a decimal point, "
                     "not a comma: 2.9): '1, 0.5, 2'"},
        BadSelection{"EmptyFile", "",
                     "SELECTCAR unit 10, file 'SELECTCAR' is empty: expected at least one "
                     "record (an atom index and a radius)"},
        BadSelection{"BlankLinesOnly", "\n   \n\t\n",
                     "SELECTCAR unit 10, file 'SELECTCAR' ends after line 3: expected at least one record (an "
                     "atom index and a radius)"},
        BadSelection{"IndexZero", "0 0.5\n", "line 1: atom index 0 outside 1..4 (CONTCAR holds 4 atoms): '0 0.5'"},
        BadSelection{"NegativeIndex", "1 1\n-3 0.5\n",
                     "line 2: atom index -3 outside 1..4 (CONTCAR holds 4 atoms): '-3 0.5'"},
        BadSelection{"IndexBeyondTheAtomsRead", "1 0.5\n5 0.5\n",
                     "line 2: atom index 5 outside 1..4 (CONTCAR holds 4 atoms): '5 0.5'"},
        BadSelection{"IndexBeyondTheArrays", "1001 0.5\n",
                     "line 1: atom index 1001 outside 1..4 (CONTCAR holds 4 atoms): '1001 0.5'"},
        BadSelection{"MoreRecordsThanTheToolHolds", records(301),
                     "line 301: more than the 300 records this tool holds: '2 0.0'"}),
    [](const testing::TestParamInfo<BadSelection>& p) { return std::string(p.param.what); });

// The backtrace of a run-time stop names the functions it passed through, with the offset in the
// program that addr2line resolves, whether the program is linked statically or not.
TEST(Hessianpick, RunTimeStopBacktraceNamesTheFunctions) {
  ScratchDir dir;
  dir.write("CONTCAR", box(true, true));
  // Index 7 lies beyond the four atoms, so the run stops and prints a backtrace.
  dir.write("SELECTCAR", "7 0.5\n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 2);
  const std::size_t trace = r.err.find("\nError termination. Backtrace:\n");
  ASSERT_NE(trace, std::string::npos) << r.err;
  for (const char* frame : {"platform::runtime_stop(", "hessianpick::run() in ", "main in "})
    EXPECT_NE(r.err.find(frame, trace), std::string::npos) << frame << "\n" << r.err;
  const std::size_t run = r.err.find("hessianpick::run() in ", trace);
  const std::size_t line_end = r.err.find('\n', run);
  ASSERT_NE(line_end, std::string::npos);
  const std::string line = r.err.substr(run, line_end - run);
  // The frame of run() gives an offset "(+0x...)" and ends in its closing parenthesis.
  EXPECT_NE(line.find("(+0x"), std::string::npos) << line;
  EXPECT_EQ(line.back(), ')') << line;
}

struct MessageCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> files;
  std::string last_line;
};

class Messages : public testing::TestWithParam<MessageCase> {};

const std::string usage = " Usage: Hessianpick [-POS POSCAR_file] [-V SELECTCAR_file] [-h | --help]";

TEST_P(Messages, StopWithTheStatusOfBadInput) {
  const MessageCase& c = GetParam();
  ScratchDir dir;
  // SELECTCAR gets one record, and any other file gets the four-atom box.
  for (const auto& f : c.files) dir.write(f, f == "SELECTCAR" ? "1 0.0\n" : box(true, true));
  const ProcessResult r = hessianpick(dir, c.args);
  // Bad command lines end with status 3, nothing on standard error and the message on standard
  // output after the banner.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, banner_and_usage + c.last_line + "\n");
  // The folder holds only the files written by the test, so no output was made.
  EXPECT_EQ(dir.files(), c.files);  // nothing written
}

INSTANTIATE_TEST_SUITE_P(
    Hessianpick, Messages,
    testing::Values(
        MessageCase{"NoFiles", {}, {}, " EXIT !!! File CONTCAR is not available !!"},
        MessageCase{"NoSelectcar", {}, {"CONTCAR"}, " EXIT !!! File SELECTCAR is not available !!"},
        MessageCase{
            "PosWithoutValue", {"-POS"}, {}, " EXIT!!! Please indicate the name of the POSCAR or CONTCAR file."},
        MessageCase{"PosFollowedByAnOption",
                    {"-POS", "-V", "SELECTCAR"},
                    {},
                    " EXIT!!! Please indicate the name of the POSCAR or CONTCAR file."},
        MessageCase{
            "PosBlank", {"-POS", " "}, {}, " EXIT!!! Please indicate the name of the POSCAR or CONTCAR file."},
        MessageCase{"VWithoutValue",
                    {"-POS", "POSCAR", "-V"},
                    {},
                    " EXIT!!! Please indicate the name of the SELECTCAR file."},
        MessageCase{"LowerCaseOption",
                    {"-pos", "POSCAR"},
                    {"POSCAR", "SELECTCAR"},
                    " EXIT!!! Unknown argument '-pos'\n" + usage},
        MessageCase{"FileNameWithoutItsOption",
                    {"POSCAR"},
                    {"CONTCAR", "POSCAR", "SELECTCAR"},
                    " EXIT!!! Unknown argument 'POSCAR'\n" + usage},
        MessageCase{"UnknownOptionAfterGoodOnes",
                    {"-POS", "POSCAR", "-x", "foo"},
                    {"POSCAR", "SELECTCAR"},
                    " EXIT!!! Unknown argument '-x'\n" + usage},
        MessageCase{"EmptyArgument", {""}, {"CONTCAR", "SELECTCAR"}, " EXIT!!! Unknown argument ''\n" + usage},
        MessageCase{
            "NamedSelectionMissing", {"-V", "mine"}, {"CONTCAR"}, " EXIT !!! File mine is not available !!"}),
    [](const testing::TestParamInfo<MessageCase>& p) { return std::string(p.param.name); });

// -h and --help print the usage after the banner and end the run normally, writing no file,
// wherever they stand among the options.
TEST(Hessianpick, HelpPrintsTheUsage) {
  // Help is honoured first, after other options, or before a stray file name.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"--help"}, {"-POS", "POSCAR", "--help"}, {"-h", "POSCAR"}}) {
    ScratchDir dir;
    dir.write("CONTCAR", box(true, true));
    dir.write("SELECTCAR", "1 0.0\n");
    const ProcessResult r = hessianpick(dir, args);
    EXPECT_EQ(r.status, 0) << args.back();
    EXPECT_EQ(r.err, "");
    // The usage line follows the banner directly, and more help text comes after it.
    EXPECT_EQ(r.out.substr(0, banner_and_usage.size() + usage.size() + 1), banner_and_usage + usage + "\n");
    EXPECT_NE(r.out.find("\n   -POS  the structure file"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("modes will be calculated"), std::string::npos) << r.out;
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"CONTCAR", "SELECTCAR"}));
  }
}

TEST(Hessianpick, LongFileNamesAreTakenWhole) {
  ScratchDir dir;
  const std::string name = "CONTCAR_of_a_long_relaxation_run";  // longer than 20 characters
  dir.write(name, box(true, true));
  // A file named by the first 20 characters holds other text, so a name cut to 20 characters would
  // read the wrong file and fail.
  dir.write(name.substr(0, 20), "a different file\n");
  dir.write("SELECTCAR", "1 0.0\n");
  const ProcessResult r = hessianpick(dir, {"-POS", name});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(name + "v file made from " + name + " and SELECTCAR files.\n"), std::string::npos);
  EXPECT_TRUE(dir.exists(name + "v"));
}

struct FailureCase {
  const char* what;
  std::string structure;
  std::string selection;
  std::string message;
};

class Failures : public testing::TestWithParam<FailureCase> {};

// A failed run stops with status 2 and a message, and leaves an earlier output as it was.
TEST_P(Failures, StatusTwoAndTheEarlierOutputKept) {
  const FailureCase& c = GetParam();
  ScratchDir dir;
  dir.write("CONTCAR", c.structure);
  dir.write("SELECTCAR", c.selection);
  dir.write("CONTCARv", "an earlier output\n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 2) << c.what;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
  EXPECT_EQ(dir.read("CONTCARv"), "an earlier output\n");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"CONTCAR", "CONTCARv", "SELECTCAR"}));
}

// Each case is named from its what text by the function below.
INSTANTIATE_TEST_SUITE_P(
    Hessianpick, Failures,
    testing::Values(
        FailureCase{"truncated structure", box(true, true).substr(0, box(true, true).rfind("  0.5  0.5  0.7")),
                    "1 0.5\n", "file 'CONTCAR' ends after line 12: expected the coordinates of atom 4"},
        FailureCase{"structure cut within a line", box(true, true).substr(0, box(true, true).size() - 30), "1 0.5\n",
                    "file 'CONTCAR', line 12: expected the three selective-dynamics flags of atom 3 of 4"},
        FailureCase{"old layout without symbols", "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n 1 2\nDirect\n0 0 0\n0 0 0\n0 0 0\n",
                    "1 0.5\n", "file 'CONTCAR', line 6: no line of element symbols"},
        FailureCase{"selective line without flags", replaced(box(true, true), "0.5  0.5  0.7  T T T", "0.5 0.5 0.7"),
                    "1 0.5\n",
                    "file 'CONTCAR', line 13: expected the three selective-dynamics flags of atom 4 of 4 after its "
                    "coordinates: '  0.5 0.5 0.7'"},
        FailureCase{"selective line with two flags",
                    replaced(box(true, true), "0.5  0.5  0.7  T T T", "0.5 0.5 0.7 T T"), "1 0.5\n",
                    "file 'CONTCAR', line 13: expected the three selective-dynamics flags of atom 4"},
        FailureCase{"doubled scale line",
                    replaced(box(true, true), "   1.0000000000000000\n",
                             "   1.0000000000000000\n   1.0000000000000000\n"),
                    "1 0.5\n",
                    "file 'CONTCAR', line 3: expected the three components of lattice vector a1 on its line: "
                    "'   1.0000000000000000'"},
        FailureCase{"two scale factors", replaced(box(true, true), "   1.0000000000000000\n", "   1.0 1.0\n"),
                    "1 0.5\n", "file 'CONTCAR', line 2: expected one scale factor or three: '   1.0 1.0'"},
        FailureCase{"lattice line short of a number",
                    replaced(box(true, true),
                             "    10.0000000000000000    0.0000000000000000    0.0000000000000000\n",
                             "    10.0000000000000000    0.0000000000000000\n"),
                    "1 0.5\n", "file 'CONTCAR', line 3: expected the three components of lattice vector a1"},
        FailureCase{"cell degenerate in floating point",
                    "t\n1.0\n10 0 0\n0 10 0\n10 0 1e-300\nH\n1\nDirect\n0 0 0\n", "1 0.5\n",
                    "file 'CONTCAR', line 3: the lattice vectors span no volume, or one negligible against their "
                    "lengths: '10 0 0'"},
        FailureCase{"coordinate not a number", replaced(box(true, true), "0.8  0.5  0.5", "NaN  0.5  0.5"),
                    "1 0.5\n",
                    "file 'CONTCAR', line 11: expected the x coordinate of atom 2 of 4 (a number), found 'NaN'"},
        FailureCase{"coordinate beyond a double", replaced(box(true, true), "0.8  0.5  0.5", "0.8  1e999  0.5"),
                    "1 0.5\n",
                    "file 'CONTCAR', line 11: expected the y coordinate of atom 2 of 4 (a number), found '1e999'"},
        FailureCase{"lattice value infinite", replaced(box(true, true), "   10.0000000000000000\n", "   inf\n"),
                    "1 0.5\n",
                    "file 'CONTCAR', line 5: expected a component of lattice vector a3 (a number), found 'inf'"},
        FailureCase{"scale not a number", replaced(box(true, true), "   1.0000000000000000\n", "   nan\n"),
                    "1 0.5\n", "file 'CONTCAR', line 2: expected a scale factor (a number), found 'nan'"}),
    [](const testing::TestParamInfo<FailureCase>& p) {
      // Turns "truncated structure" into "TruncatedStructure": blanks are dropped and the letter
      // after each blank is made upper case, since test names cannot hold blanks.
      std::string name;
      bool upper = true;
      for (const char* c = p.param.what; *c; ++c) {
        if (*c == ' ') {
          upper = true;
        } else {
          name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
          upper = false;
        }
      }
      return name;
    });

// An output name that a folder holds: the move fails, the run stops with status 2 and no
// temporary file left, and the line that names the output is not printed.
TEST(Hessianpick, AnOutputThatCannotTakeItsNameIsNotReportedMade) {
  ScratchDir dir;
  dir.write("CONTCAR", box(true, true));
  dir.write("SELECTCAR", "1 0.5\n");
  // A folder named CONTCARv with a file in it: moving the finished output onto that name fails.
  std::filesystem::create_directory(dir.path() / "CONTCARv");
  dir.write("CONTCARv/kept", "a file of the folder\n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Cannot move '"), std::string::npos) << r.err;
  // The run gets as far as the mode count and fails only at the move.
  EXPECT_NE(r.out.find("modes will be calculated\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("file made from"), std::string::npos) << r.out;
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"CONTCAR", "CONTCARv", "SELECTCAR"}));
  // The folder and its file are left as they were.
  EXPECT_EQ(dir.read("CONTCARv/kept"), "a file of the folder\n");
}

TEST(Hessianpick, AllThreeHundredRecordsTheToolHoldsAreUsed) {
  ScratchDir dir;
  dir.write("CONTCAR", box(true, true));
  // Three hundred records, then blank lines that end the file rather than adding records.
  dir.write("SELECTCAR", records(300) + "\n\n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // The count 300 is printed first, then the indices 2, 3, 4, ... The last, 300 % 4 + 1 = 1, is
  // printed just before the atom lines. All four atoms are selected, hence 12 modes.
  EXPECT_NE(r.out.find("\n         300           2           3           4"), std::string::npos);
  EXPECT_NE(r.out.find("           1\nAtom    1 (Cu  ) Selected\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  12 modes will be calculated\n"), std::string::npos);
}

TEST(Hessianpick, MoreThanAThousandAtoms) {
  ScratchDir dir;
  // The count line declares 1001 atoms, one more than the limit.
  std::string s = "big\n1.0\n10 0 0\n0 10 0\n0 0 10\nH\n1001\nDirect\n";
  for (int i = 0; i < 1001; ++i) s += "0.1 0.1 0.1\n";
  dir.write("CONTCAR", s);
  dir.write("SELECTCAR", "1 0.0\n");
  const ProcessResult r = hessianpick(dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(
                "file 'CONTCAR', line 7: the atom counts add up to 1001 atoms, more than the 1000 this program "
                "holds: '1001'\n"),
            std::string::npos)
      << r.err;
  // No output file exists after the stop.
  EXPECT_FALSE(dir.exists("CONTCARv"));
}

TEST(Hessianpick, RealStructures) {
  // Skipped when the sample structures are not available.
  SKIP_WITHOUT_SAMPLES();
  struct Case {
    const char* file;
    const char* mode;
    int nat;
  };
  // Each sample with its coordinate mode and atom count. The output has one flags line per atom,
  // and atom 1 is selected by its own radius.
  for (const Case& c : {Case{"CONTCAR.PbPc_sd", "Direct", 57},
                        Case{"POSCAR.Ag44SR30_cartesian_sd", "Cartesian", 494}, Case{"CONTCAR.MD", "Direct", 50}}) {
    ScratchDir dir;
    dir.write("CONTCAR", read_file(test_support::sample(c.file)));
    dir.write("SELECTCAR", "1 3.0\n");
    const ProcessResult r = hessianpick(dir);
    EXPECT_EQ(r.status, 0) << c.file << r.err;
    EXPECT_NE(r.out.find(std::string("Direct or Cartesian: ") + c.mode + "\n"), std::string::npos) << c.file;
    const auto flags = flags_of(dir.read("CONTCARv"));
    ASSERT_EQ(static_cast<int>(flags.size()), c.nat) << c.file;
    EXPECT_EQ(flags.front(), "T T T") << c.file;
  }
}

// Symbols and counts over two lines, the first 100 columns long: the header is copied whole.
TEST(Hessianpick, SpeciesOverSeveralLinesKeepTheirHeader) {
  SKIP_WITHOUT_SAMPLES();
  ScratchDir dir;
  const std::string structure = read_file(test_support::sample("POSCAR.symbols_natoms_multilines"));
  dir.write("CONTCAR", structure);
  dir.write("SELECTCAR", "25 0.1\n");
  const ProcessResult r = hessianpick(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Atom   25 (Ni  ) Selected\n"), std::string::npos) << r.out;
  std::istringstream in(structure), out(dir.read("CONTCARv"));
  std::string want, got;
  // Each of the first nine lines is copied with trailing blanks dropped and padded to 80 columns.
  // A line of 80 or more, like the 100-column one, gets no padding.
  for (int l = 1; l <= 9; ++l) {
    std::getline(in, want);
    std::getline(out, got);
    want = want.substr(0, want.find_last_not_of(' ') + 1);
    EXPECT_EQ(got, want + std::string(want.size() < 80 ? 80 - want.size() : 0, ' ')) << "line " << l;
  }
  std::getline(out, got);
  EXPECT_EQ(got, "Selective Dynamics");
  std::getline(out, got);
  EXPECT_EQ(got.substr(0, 7), "Direct ");
  std::vector<std::string> flags;
  while (std::getline(out, got)) flags.push_back(got.substr(got.size() - 5));
  // 53 atoms: atom 25, index 24 here, is selected and atom 1 is not.
  ASSERT_EQ(flags.size(), 53u);
  EXPECT_EQ(flags[24], "T T T");
  EXPECT_EQ(flags[0], "F F F");
}

}  // namespace

namespace {

// Finite values whose distances would overflow (VASP's own arithmetic takes them, the tool's
// trap would end the run by a signal) stop the run naming the file and the line; what the run
// printed reaches standard output, a file here, and an earlier output is kept.
TEST(Hessianpick, ValuesWhoseDistancesOverflowStopNamingTheLine) {
  // Two H atoms; each case adds its own scale, lattice and coordinates.
  const std::string tail = "H\n2\n";
  const std::string cube = "10 0 0\n0 10 0\n0 0 10\n";
  const struct {
    const char* what;
    std::string structure;
    std::string message;
  } cases[] = {
      {"scale 1e300", "t\n1.0e300\n" + cube + tail + "Direct\n0.1 0.1 0.1\n0.2 0.2 0.2\n",
       "line 2: scaled by this line, lattice vector a1 has a component beyond 2^100 (1.2676506002282294e30) "
       "Angstrom, the range in which its distances are taken: '1.0e300'"},
      {"three factors", "t\n1.0 1e300 1.0\n" + cube + tail + "Direct\n0.1 0.1 0.1\n0.2 0.2 0.2\n",
       "line 2: scaled by this line, lattice vector a2 has a component beyond 2^100"},
      {"scale 1e-300", "t\n1e-300\n" + cube + tail + "Cartesian\n1 0.1 0.1\n0.2 0.2 0.2\n",
       "line 2: scaled by this line, the lattice vectors are shorter than 2^-100 (7.8886090522101181e-31) "
       "Angstrom"},
      {"volume of a tiny cell",
       "t\n-1e308\n1e-100 0 0\n0 1e-100 0\n0 0 1e-100\n" + tail + "Cartesian\n1 0.1 0.1\n0.2 0.2 0.2\n",
       "line 2: scaled by this line, lattice vector a1 has a component beyond 2^100"},
      {"volume of a subnormal cell",
       "t\n-1000\n1e-320 0 0\n0 1e-320 0\n0 0 1e-320\n" + tail + "Cartesian\n1 0.1 0.1\n0.2 0.2 0.2\n",
       "line 2: a volume too large for lattice vectors that span so little: '-1000'"},
      {"long vector", "t\n1.0\n1e200 0 0\n0 10 0\n0 0 10\n" + tail + "Direct\n0.1 0.1 0.1\n0.2 0.2 0.2\n",
       "line 4: lattice vector a2 is shorter than 2^-100 of the longest, the range in which its distances are "
       "taken: '0 10 0'"},
      {"vector in the subnormal range",
       "t\n1.0\n1e-310 0 0\n0 10 0\n0 0 10\n" + tail + "Cartesian\n1 0.1 0.1\n0.2 0.2 0.2\n",
       "line 3: lattice vector a1 is shorter than 2^-100 of the longest"},
      {"fraction 1e308", "t\n1.0\n" + cube + tail + "Direct\n0.1 0.1 0.1\n0.2 1e308 0.2\n",
       "line 10: atom 2 of 2: the fraction y lies beyond 2^100 (1.2676506002282294e30), the range in which its "
       "distances are taken: '0.2 1e308 0.2'"},
      {"Cartesian coordinate 1e300", "t\n1.0\n" + cube + tail + "Cartesian\n1e300 0.1 0.1\n0.2 0.2 0.2\n",
       "line 9: atom 1 of 2: the Cartesian x coordinate, scaled, lies beyond 2^100 (1.2676506002282294e30) "
       "Angstrom, the range in which its distances are taken: '1e300 0.1 0.1'"},
      {"coordinate the scale takes beyond the range", "t\n1e20\n" + cube + tail + "Cartesian\n0 0 0\n1e20 0.1 0.1\n",
       "line 10: atom 2 of 2: the Cartesian x coordinate, scaled, lies beyond 2^100"},
      {"fraction of a huge cell",
       "t\n1.0\n1e30 0 0\n0 1e30 0\n0 0 1e30\n" + tail + "Direct\n1e30 0.1 0.1\n0.2 0.2 0.2\n",
       "line 9: atom 1 of 2: its Cartesian x coordinate lies beyond 2^100"},
      {"far from a tiny cell",
       "t\n1.0\n1e-30 0 0\n0 1e-30 0\n0 0 1e-30\n" + tail + "Cartesian\n1e30 0.1 0.1\n0.2 0.2 0.2\n",
       "line 9: atom 1 of 2: its fraction x lies beyond 2^100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("CONTCAR", c.structure);
    dir.write("SELECTCAR", "1 1.0\n");
    dir.write("CONTCARv", "an earlier output\n");
    const ProcessResult r = hessianpick(dir);
    // A signal of 0 means the run ended through its exit status, not by a trap.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 2) << r.err;
    // The message names the structure's unit 11 and the file CONTCAR before the line.
    EXPECT_NE(r.err.find("Runtime error: POSCAR unit 11, file 'CONTCAR', " + c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.substr(0, banner_and_usage.size()), banner_and_usage);
    // The symbols line was printed before the stop and still reaches the captured output.
    EXPECT_NE(r.out.find("Read symbols:  H   \n"), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("CONTCARv"), "an earlier output\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"CONTCAR", "CONTCARv", "SELECTCAR"}));
  }
}

// The extremes on the near side of that range: vectors written at 1e250 with a scale of 1e-249,
// a cell 1e-29 Angstrom thin, two vectors shorter than 2^-100 Angstrom beside a longer one, and
// radii up to 1e300 (which reach every atom, as the cell's size does).
TEST(Hessianpick, ExtremeValuesWithinTheRange) {
  // A structure, a selection and the flags expected. In the first case, the scale 1e-249 makes the
  // box 10 Angstrom and puts the atoms at x = 1, 4 and 1.5, so radius 1 reaches atom 3 only. In
  // the third, atoms 1 and 2 lie 1e-32 apart, within 1.1e-32.
  const struct {
    std::string structure;
    std::string selection;
    std::vector<std::string> flags;
  } cases[] = {
      {"t\n1e-249\n1e250 0 0\n0 1e250 0\n0 0 1e250\nH\n3\nCartesian\n1e249 0 0\n4e249 0 0\n1.5e249 0 0\n",
       "1 1.0\n",
       {"T T T", "F F F", "T T T"}},
      {"t\n1.0\n10 0 0\n0 10 0\n0 0 1e-29\nH\n2\nCartesian\n1 1 0\n1.5 1 0\n", "1 0.4\n", {"T T T", "F F F"}},
      {"t\n1e-31\n1 0 0\n0 1 0\n0 0 10\nH\n3\nCartesian\n0.1 0.1 0.1\n0.2 0.1 0.1\n0.6 0.6 0.6\n",
       "1 1.1e-32\n",
       {"T T T", "T T T", "F F F"}},
      {"t\n1.0\n10 0 0\n0 10 0\n0 0 10\nH\n3\nDirect\n0.1 0.1 0.1\n0.6 0.6 0.6\n0.3 0.8 0.5\n",
       "1 1e300\n",
       {"T T T", "T T T", "T T T"}},
      {"t\n1.0\n10 0 0\n0 10 0\n0 0 10\nH\n3\nDirect\n0.1 0.1 0.1\n0.6 0.6 0.6\n0.3 0.8 0.5\n",
       "2 1.7976931348623157e308\n",
       {"T T T", "T T T", "T T T"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.structure);
    ScratchDir dir;
    dir.write("CONTCAR", c.structure);
    dir.write("SELECTCAR", c.selection);
    const ProcessResult r = hessianpick(dir);
    // Each case must succeed; ASSERT ends this test at the first failure.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(flags_of(dir.read("CONTCARv")), c.flags);
  }
}

}  // namespace
