// The engine's energy account, from which its efficiency is read: the heat the burner has delivered and the work
// the steam has delivered at the crank, both integrated by the model on the simulation thread.
#pragma once

struct EnergyStatistic {
    double input = 0.0;  // J, heat of the fuel the burner has burnt
    double output = 0.0; // J, net work of the steam on the piston after its friction, which the rod takes to the crank

    // Heat at `heatRateW` for dt seconds.
    void AddHeat(double heatRateW, double dt) { input += heatRateW * dt; }
    // Work of `forceN` on a body moving along it at `velocity` m/s for dt seconds; negative while the piston is
    // driven against the steam.
    void AddWork(double forceN, double velocity, double dt) { output += forceN * velocity * dt; }
};
