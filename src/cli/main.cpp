// Program entry: everything happens in the dispatcher, under the top-level handler.
#include "cli/dispatch.h"

int main(int argc, char** argv) { return brivane::cli::guardedMain(argc, argv); }
