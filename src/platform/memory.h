#pragma once
// The process's memory as the system sees it.

// Hands the pages of freed blocks back to the system. The allocator keeps
// them for reuse, so after a stage that made many blocks of one size and freed
// them all (texture images), they would still count as resident while the
// next stage allocates blocks of other sizes.
void returnFreedMemory();
