// The main window's resources: the menu "MENU_1", the accelerator table "MAIN_ACCEL" and the
// "ABOUT" dialog template.
#pragma once

#include "resources/resource_types.h"

namespace korvelin {

const MenuResource& MainMenu();
const AcceleratorTable& MainAccelerators();
const DialogTemplate& AboutTemplate();

} // namespace korvelin
