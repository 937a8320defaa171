// The writer alone as a whole process, the subject beside write_anchor: the same tree
// through the attribute emitters and OutLine into the output buffer, then SaveJwwFile.
//
//   writer_process FILE X1 Y1 X2 Y2 LEVELS ANGLE RATIO
#include <cstdio>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"
#include "bench/EmitTree.h"
#include "bench/ProcessTree.h"

int main(int argc, char** argv) {
  bench::TTreeArgs args;
  if (!bench::ParseTreeArgs(argc, argv, 2, args)) {
    std::fputs("usage: writer_process FILE X1 Y1 X2 Y2 LEVELS ANGLE RATIO\n", stderr);
    return 2;
  }
  using namespace JwwGaibu;
  const std::vector<bench::TSegment> tree = bench::TreeSegments(args);
  ResetJwwData();
  bench::EmitTree(tree);
  const bool saved = SaveJwwFile(argv[1]);
  FreeJwwData();
  return saved ? 0 : 1;
}
