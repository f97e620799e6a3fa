// Any baud rate through termios2 (BOTHER); kept apart because its header clashes with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qmr {

bool setBaudOther(int fd, int baud) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~CBAUD;
  t.c_cflag |= BOTHER;
  t.c_ispeed = t.c_ospeed = unsigned(baud);
  t.c_cflag &= ~(CBAUD << IBSHIFT);
  t.c_cflag |= BOTHER << IBSHIFT;
  if (ioctl(fd, TCSETS2, &t) != 0) return false;
  struct termios2 back {};
  return ioctl(fd, TCGETS2, &back) == 0 && back.c_ospeed == unsigned(baud);
}

}  // namespace qmr
