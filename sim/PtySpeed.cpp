// The speed the client set on the far end of a pseudo-terminal, read through termios2 (it reports
// any rate as a number); kept apart because its header clashes with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

bool ptyClientSpeed(int fd, unsigned* in, unsigned* out) {
  struct termios2 t {};
  // On a master, the terminal ioctls read the slave's settings: the ones its client made.
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  *in = t.c_ispeed;
  *out = t.c_ospeed;
  return true;
}

}  // namespace sim
