/*
 * Forwards the arguments to KRSMCTool::run and exits with its status.
 */
#include "tools/smc/KRSMCTool.h"

int main(int argc, char** argv) {
    return KRSMCTool::run(argc, argv);
}
