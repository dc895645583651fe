// The game's three statistics and eighteen achievements: each reads the current mode's controls or the
// application's flags and feeds the platform wrapper. Main thread only.
#pragma once

#include <cstdint>

struct CommonControlsState;
class SteamWrapper;

// What the statistics and achievements read from the application. GameApplication implements it.
class AchievementContext {
public:
    virtual ~AchievementContext() = default;
    // The current mode's interface-side controls record; null when there is no mode or it has no controls.
    virtual CommonControlsState* GetAchievementControls() = 0;
    virtual uint32_t GetLinkMask() const = 0; // one bit per main-menu link clicked
    virtual bool IsHiddenMessageFound() const = 0;
    virtual bool HasEnteredDemonMode() const = 0;
    virtual bool HasLeftDemonMode() const = 0;
};

struct AchievementOwner {
    SteamWrapper* steam;
    AchievementContext* context;
};

class Stat {
public:
    Stat(int32_t statIndex, AchievementOwner statOwner) : index(statIndex), owner(statOwner) {}
    virtual ~Stat() = default;
    virtual void Update() = 0; // once per frame

protected:
    int32_t index;
    AchievementOwner owner;
};

class Achievement {
public:
    Achievement(int32_t achievementIndex, AchievementOwner achievementOwner)
        : index(achievementIndex), owner(achievementOwner) {}
    virtual ~Achievement() = default;
    virtual bool Check() = 0; // true while earned
    int32_t GetIndex() const { return index; }

protected:
    int32_t index;
    AchievementOwner owner;
};

// Crank revolutions since the last read, added and then reset.
class RevolutionsStat : public Stat {
public:
    using Stat::Stat;
    void Update() override;
};

// Water boiled since the last read, added in litres and then reset.
class WaterBoiledStat : public Stat {
public:
    using Stat::Stat;
    void Update() override;
};

// The highest engine speed, offered in rpm.
class MaxSpeedStat : public Stat {
public:
    using Stat::Stat;
    void Update() override;
};

class StatBasedAchievement : public Achievement {
public:
    StatBasedAchievement(int32_t achievementIndex, AchievementOwner achievementOwner, int32_t stat, bool useFloat,
                         int32_t intLimit, float floatLimit)
        : Achievement(achievementIndex, achievementOwner), statIndex(stat), floatMode(useFloat), intThreshold(intLimit),
          floatThreshold(floatLimit) {}
    bool Check() override;

private:
    int32_t statIndex;
    bool floatMode;
    int32_t intThreshold;
    float floatThreshold;
};

class UseWhistleAchievement : public Achievement {
public:
    using Achievement::Achievement;
    bool Check() override;
};

class LinkClickingAchievement : public Achievement {
public:
    using Achievement::Achievement;
    bool Check() override;
};

class HiddenMessageAchievement : public Achievement {
public:
    using Achievement::Achievement;
    bool Check() override;
};

class AnnoyQorAchievement : public Achievement {
public:
    using Achievement::Achievement;
    bool Check() override;
};

class ApologizeToQorAchievement : public Achievement {
public:
    using Achievement::Achievement;
    bool Check() override;
};

// Earned when the lowest pressure seen is more than `vacuumPa` below one atmosphere.
class VacuumAchievement : public Achievement {
public:
    VacuumAchievement(int32_t achievementIndex, AchievementOwner achievementOwner, double vacuum)
        : Achievement(achievementIndex, achievementOwner), vacuumPa(vacuum) {}
    bool Check() override;

private:
    double vacuumPa;
};
