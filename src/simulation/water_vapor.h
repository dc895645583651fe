// Vapour pressure of water and its inverse, on the two Antoine curves (mmHg constants converted to Pa).
// Pure functions; used on the simulation thread and by the campaign and generator modes.
#pragma once

// Saturation vapour pressure (Pa) at temperature T (K); 133.322 Pa at and below 1 degree C.
double WaterVaporPressure(double temperatureK);

// Boiling temperature (K) at partial pressure P (Pa); 274.15 K at and below 651.3237283 Pa.
double SaturationTemperature(double pressurePa);
