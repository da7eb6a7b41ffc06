// Helpers shared by the tests that need Qt; their main() comes from test_main_qt.cpp.
#pragma once

#include <QImage>

#include "document/colour.h"

namespace korvelin::test {

// An RGB32 image of one colour, for canvas tests on a few pixels.
QImage FilledImage(int width, int height, Colour colour);

// Lets Qt deliver what is posted and paint what is pending.
void ProcessEvents();

} // namespace korvelin::test
