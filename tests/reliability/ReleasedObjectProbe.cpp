// Reads a host object after its last release. Run under memcheck, the read
// must be reported: the simulated host gives freed storage back at once there
// instead of keeping it in its quarantine, where memcheck cannot see it.
#include "QORBaseUnknown.h"

int main() {
  QORBaseUnknown* const object = new QORBaseUnknown;  // made with one reference
  object->Release();
  // A plain read, not a call: a call would find the dead mark and abort.
  unsigned char const first = *reinterpret_cast<unsigned char const volatile*>(object);
  return first == 0x5A ? 3 : 0;  // the value is used, or the read is optimised away
}
