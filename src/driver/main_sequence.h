#pragma once
// One run of the program: the arguments in, the process exit status out
// (0 after a complete run, 255 on every failure).
int runMain(int argc, char** argv);
