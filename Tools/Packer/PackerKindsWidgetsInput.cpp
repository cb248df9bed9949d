// The block writers of the joystick control, input dialog and window control objects: none of the
// three has a block.
#include "PackerKinds.h"

GVDPACK_KIND(u"JoystickControl", packer::writeNoBlock);
GVDPACK_KIND(u"jxinput", packer::writeNoBlock);
GVDPACK_KIND(u"jxwctrl", packer::writeNoBlock);
