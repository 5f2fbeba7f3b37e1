#pragma once
// The state of the processor's vector registers between the toolkit's painting and this
// program's own computations.

namespace platform {

// Puts the wide vector registers back in their clean state before a long stretch of this
// program's floating-point work (reading a test, building its tables, the series of its curves).
// The toolkit's painting code uses the wide registers and leaves their upper halves in use; on
// processors with AVX, every SSE instruction this program is built with then waits on those
// halves, and the same work takes two to three times as long. Does nothing on a processor without
// AVX (its registers have no upper halves).
void CleanVectorState();

} // namespace platform
