// The MOL V2000 reader on arbitrary bytes, molecule after molecule as in an SD file, then the atom
// typing of each molecule read (both label sets, every atom planar or none): each reads a molecule
// or stops clearly.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/analysis/mol_v2000.hpp"
#include "toolbox/molecules/analysis/mol_v2000_typing.hpp"

namespace {

// Molecules read from one input at most.
constexpr int max_molecules = 4;

void type_molecule(int nat, int nbonds, const platform::Array<std::string>& sloc,
                   const platform::Array<int, 2>& tbonds, const platform::Array<int>& charges, bool lhyb,
                   bool planar) {
  platform::Array<std::string> ctype("ctype");
  platform::Array<int> numat("numat"), npibd("npibd"), nof_nn("nof_nn");
  platform::Array<int, 2> nn("nn");
  platform::Array<bool> planaratom("planaratom", nat);
  planaratom.fill(planar);
  toolbox_molecules::analyze_mol_v2000(6, nat, 0, sloc, nbonds, tbonds, ctype, numat, npibd, nn, nof_nn, 0,
                                       planaratom, charges, lhyb, 0);
}

// Reads the next molecule of unit 23 and types it; false when the reader stopped.
bool read_and_type() {
  int nat = 0, nbonds = 0;
  std::string title(80, ' ');
  platform::Array<std::string> sloc("sloc");
  platform::Array<double> x("xloc"), y("yloc"), z("zloc");
  platform::Array<int> charges("chargeat");
  platform::Array<int, 2> tbonds("tbondsloc");
  platform::Array<bool, 2> bound("bound");
  try {
    toolbox_molecules::read_mol_v2000(23, nat, title, sloc, x, y, z, charges, nbonds, tbonds, bound);
  } catch (const platform::RunStop&) {
    return false;
  }
  for (const bool lhyb : {true, false})
    for (const bool planar : {true, false}) {
      try {
        type_molecule(nat, nbonds, sloc, tbonds, charges, lhyb, planar);
      } catch (const platform::RunStop&) {
      }
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  const std::string path = fuzz_support::write_input("molecule.mol", data, size);
  platform::ConsoleCapture console;
  try {
    platform::open_unit(23, path, platform::FileStatus::old);
  } catch (const platform::RunStop&) {
    fuzz_support::close_units();
    return 0;
  }
  for (int k = 0; k < max_molecules && read_and_type(); ++k) {
  }
  fuzz_support::close_units();
  return 0;
}
