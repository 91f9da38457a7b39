#pragma once
// Seconds since an arbitrary start, with sub-second resolution.
double clockSeconds();
