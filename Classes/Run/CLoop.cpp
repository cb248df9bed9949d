/*
 * Formats a fast loop's name and current iteration as text.
 */
#include "CLoop.h"

#include "StringUtilities.h"

std::u16string CLoop::description() const {
    return u"Loop['" + name + u"':" + utf8ToText(std::to_string(index)) + u"]";
}
