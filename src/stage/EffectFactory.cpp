/*
 * Turns an effect name into a new effect object. makeEffect branches on the first letter, then
 * compares the whole name, and passes each class the variant flag that tells related names apart.
 * The result keeps two answers separate: whether the name is known, and the effect itself, which
 * can be empty even for a known name.
 */
#include "stage/EffectFactory.h"

#include "stage/CrossFadeEffect.h"
#include "stage/CrossingEffect.h"
#include "stage/CutinEffect.h"
#include "stage/ParticleEffects.h"
#include "stage/ScrollEffects.h"

namespace quilla {

// The prefix test takes in Snow2, Snow2H and Snow2HR but not Snow or SnowH, whose flake number is
// fixed.
bool retunesCount(std::string_view name) {
    return name == "Firefly" || name.starts_with("Snow2");
}

EffectChoice makeEffect(const EffectContext& context, const EffectParameters& parameters,
                        EffectSkipping skipping) {
    const std::string& n = parameters.name;
    EffectChoice choice;
    // Known until a branch finds no match, so a new letter case needs its own final else that
    // clears the flag.
    choice.known = true;
    auto& e = choice.effect;
    if (n.empty()) {
        choice.known = false;
        return choice;
    }
    switch (n[0]) {
    case 'C':
        if (n == "Crossing")
            e = std::make_unique<CrossingEffect>(context, parameters);
        else if (n == "CrossFade")
            e = std::make_unique<CrossFadeEffect>(context, parameters,
                                                  CrossFadeEffect::Target::EffectLayer);
        else if (n == "CrossFade2")
            e = std::make_unique<CrossFadeEffect>(context, parameters,
                                                  CrossFadeEffect::Target::Background);
        else if (n == "Cutin") {
            // While skipping, the name stays known but no effect is made. The braces matter:
            // without them the last else would belong to this test, and a skipped cut-in would be
            // reported as unknown.
            if (skipping == EffectSkipping::No)
                e = std::make_unique<CutinEffect>(context, parameters);
        } else
            choice.known = false;
        break;
    case 'F':
        if (n == "Firefly")
            e = std::make_unique<FireflyEffect>(context, parameters);
        else
            choice.known = false;
        break;
    case 'R':
        // Both names share one class; the comparison passed as the last argument is true for RainH
        // and selects horizontal rain.
        if (n == "Rain" || n == "RainH")
            e = std::make_unique<RainEffect>(context, parameters, n == "RainH");
        else
            choice.known = false;
        break;
    case 'S':
        if (n == "Sakura")
            e = std::make_unique<SnowEffect>(context, parameters, SnowEffect::Kind::Sakura);
        else if (n == "Snow")
            e = std::make_unique<SnowEffect>(context, parameters, SnowEffect::Kind::Snow);
        else if (n == "SnowH")
            e = std::make_unique<SnowEffect>(context, parameters, SnowEffect::Kind::SnowH);
        else if (n == "Snow2")
            e = std::make_unique<Snow2Effect>(context, parameters, Snow2Effect::Kind::Falling);
        else if (n == "Snow2H")
            e = std::make_unique<Snow2Effect>(context, parameters, Snow2Effect::Kind::Blowing);
        else if (n == "Snow2HR")
            e = std::make_unique<Snow2Effect>(context, parameters,
                                              Snow2Effect::Kind::BlowingMirrored);
        else
            choice.known = false;
        break;
    // WScroll has a class of its own, while WScroll2 and WScroll3 are two kinds of the swaying
    // scroll.
    case 'W':
        if (n == "WScroll")
            e = std::make_unique<WScrollEffect>(context, parameters);
        else if (n == "WScroll2")
            e = std::make_unique<SwayScrollEffect>(context, parameters,
                                                   SwayScrollEffect::Kind::Pausing);
        else if (n == "WScroll3")
            e = std::make_unique<SwayScrollEffect>(context, parameters,
                                                   SwayScrollEffect::Kind::TwoForegrounds);
        else
            choice.known = false;
        break;
    default:
        choice.known = false;
        break;
    }
    return choice;
}

} // namespace quilla
