// Boiler vessel geometry (two paraboloids of revolution joined at mid-height under a vertical top pipe), the
// circle overlap used for flame areas, and the record in which one thermodynamic step collects its rates.
// Simulation thread.
#pragma once

struct BoilerGeometry {
    double shapeFactor = 0.0;       // a
    double topPipeRadius = 0.0;     // s, m
    double topPipeLength = 0.0;     // l, m
    double totalWallArea = 0.0;     // m^2
    double vesselVolume = 0.0;      // m^3, without the top pipe
    double height = 0.0;            // L, m
    double totalWallAreaCopy = 0.0; // m^2, same as totalWallArea

    void Initialize(double a, double heightM, double pipeRadiusM, double pipeLengthM);

    double TopPipeVolume() const;               // m^3
    double SurfaceAreaAt(double level) const;   // m^2, free horizontal section at the level
    double FootprintAt(double level) const;     // m^2, bottom area wetted up to the level
    double FullFootprint() const;               // m^2
    double WettedWallAt(double level) const;    // m^2
    double LevelForVolume(double volume) const; // m
};

// Area of the intersection of two circles of radii r1, r2 whose centres are d apart (m^2).
double CircleOverlapArea(double r1, double r2, double d);

// Rates gathered by one thermodynamic step before they are applied.
struct BoilerExchange {
    double fireboxHeatRate = 0.0;       // W
    double waterHeatRate = 0.0;         // W
    double steamHeatRate = 0.0;         // W
    double waterMolesRate = 0.0;        // mol/s
    double vapourMolesRate = 0.0;       // mol/s
    double fuelMassRate = 0.0;          // kg/s
    double sedimentHeatRate = 0.0;      // W
    double waterLevel = 0.0;            // m
    double sedimentWettedWall = 0.0;    // m^2
    double exposedSediment = 0.0;       // m^2
    double steamWettedWall = 0.0;       // m^2
    double waterWettedWall = 0.0;       // m^2
    double sedimentTop = 0.0;           // m^2
    double waterSurface = 0.0;          // m^2
    double flameUnderWater = 0.0;       // m^2
    double flameUnderSteam = 0.0;       // m^2
    double flameUnderSediment = 0.0;    // m^2
    double mineralDepositionRate = 0.0; // kg/s
};
