// Locale-independent number texts of the engine scene's gauges and read-outs: fixed-point numbers, digits
// grouped in threes, and pressures relative to the ambient pressure. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

// Pascals per psi and per inch of mercury.
constexpr double kPascalPerPsi = 6894.754789509579;
constexpr double kPascalPerInHg = 3386.3886666666713;

// Appends x in fixed-point notation with `decimals` digits after the point (correctly rounded, '.' as the
// point whatever the C locale says). Non-finite values are written as "nan", "inf" or "-inf".
void AppendFixed(double x, int decimals, std::string* out);
std::string FormatFixed(double x, int decimals);

// Appends a non-negative value with its digits grouped in threes, joined by `separator`: 1234567 gives
// "1,234,567", 0 gives "0". Negative values are written as 0.
void AppendGrouped(int32_t value, char separator, std::string* out);

// Appends a pressure p relative to p0 (both Pa): "0 PSI" within a thousandth of a psi, else "x.xx PSI" above
// p0 or "x.xx IN HG (VACUUM)" below it.
void FormatGaugePressure(double p, double p0, std::string* out);
