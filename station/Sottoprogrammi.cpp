#include "Sottoprogrammi.h"
