#pragma once
// Routines shared by the station's windows.
#include "ControllerLink.h"
