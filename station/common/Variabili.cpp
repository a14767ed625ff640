/*
 * Holds the one shared state object, built with its start values.
 */
#include "common/Variabili.h"

TVariabili Variabili;
