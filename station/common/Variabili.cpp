#include "Variabili.h"

TVariabili Variabili;
