#pragma once

#include "stage/ScreenEffect.h"

#include <memory>

namespace quilla {

// Whether the game is skipping when an effect is chosen (a cut-in is then
// not shown).
enum class EffectSkipping { No, Yes };

// The effect `.effect` names, chosen by name (case-sensitive).
struct EffectChoice {
    // Whether the name is one of the effects at all; an unknown name leaves a
    // running effect alone.
    bool known = false;
    // The new effect; none for an unknown name and for a cut-in while
    // skipping.
    std::unique_ptr<ScreenEffect> effect;
};

EffectChoice makeEffect(const EffectContext& context, const EffectParameters& parameters,
                        EffectSkipping skipping);

// Whether a running effect of that name takes a new particle count without
// being made afresh (Firefly and the Snow2 family).
bool retunesCount(std::string_view name);

} // namespace quilla
