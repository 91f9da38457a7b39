#pragma once
// The banner printed at the start of every run, centred on the console width.
void printBanner();
