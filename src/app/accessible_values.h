#pragma once

// What a screen reader hears of the controls that show a quantity: a real-valued slider gives
// its value in the unit its window shows (a speed of "0.75×", "-300 cents", a tone of "128", a
// gain with its decibels, the position as the time field shows it) rather than the 0 to 10000
// steps beneath it, and a level meter's band gives its level. GUI thread.

namespace rz {

// Before any of the controls is made: an accessible interface, once made, is kept. Any later
// call does nothing.
void installAccessibleValues();

}  // namespace rz
