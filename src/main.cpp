/*
 * Hands the command line unchanged to runMain, whose result becomes the exit status.
 */
#include "driver/main_sequence.h"

int main(int argc, char** argv) { return runMain(argc, argv); }
