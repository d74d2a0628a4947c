/*
 * Shows one menu item by switching a single layer between a picture and its enlarged copy. build()
 * must run first; without a picture or a layer list there is no layer, and the drawing calls do
 * nothing. hover() switches the picture, and fade() then moves the opacity towards the matching
 * target.
 */
#include "text/GameMenuItem.h"

#include "media/layer/LayerList.h"
#include "text/TextPictures.h"

#include <algorithm>

namespace quilla {

GameMenuItem::~GameMenuItem() {
    release();
}

void GameMenuItem::release() {
    if (hasLayer_ && layers_) layers_->Remove(layer_);
    hasLayer_ = false;
    picture_.Free();
    large_.Free();
}

void GameMenuItem::build(TextPictures& pictures, LayerList* layers, std::string_view name, int x,
                         int y) {
    release();
    layers_ = layers;
    x_ = x;
    y_ = y;
    enabled_ = true;
    if (!pictures.load(picture_, name) || !picture_.valid() || !layers) {
        picture_.Free();
        return;
    }
    const int w = picture_.width();
    const int h = picture_.height();
    // A picture of 40 by 30 gets a copy of 60 by 45, placed 10 pixels further left and 7 further
    // up to stay centred.
    if (large_.Create(std::max(1, w * 3 / 2), std::max(1, h * 3 / 2), 32))
        large_.StretchWhole(picture_);
    // Hits are tested against the ordinary size even while the enlarged copy shows.
    rect_ = Rect{x, y, x + w, y + h};
    largeX_ = x - (large_.width() - w) / 2;
    largeY_ = y - (large_.height() - h) / 2;
    (void)layers->Add(layer_);
    hasLayer_ = true;
    layers->SetBlend(layer_, true);
    layers->SetShown(layer_, false);
    layers->SetZ(layer_, kZ);
    hovered_ = true; // so that reset() puts the ordinary picture up
    reset();
}

void GameMenuItem::place(bool large) {
    if (!hasLayer_) return;
    layers_->SetSurface(layer_, large ? &large_ : &picture_);
    layers_->SetSourceRect(layer_);
    layers_->SetPosition(layer_, large ? largeX_ : x_, large ? largeY_ : y_);
    // The hovered item is raised so that its larger picture covers its neighbours.
    layers_->SetZ(layer_, large ? kHoveredZ : kZ);
}

void GameMenuItem::reset() {
    alpha_ = 0;
    if (!hasLayer_) {
        hovered_ = false;
        return;
    }
    layers_->SetOpacity(layer_, 0);
    hovered_ = false;
    place(false);
}

void GameMenuItem::setShown(bool shown) {
    if (hasLayer_) layers_->SetShown(layer_, shown);
}

void GameMenuItem::hover(bool on) {
    on = on && enabled_;
    if (on == hovered_) return;
    hovered_ = on;
    place(on);
}

void GameMenuItem::fade(int ticks) {
    const int a = alpha_;
    const int c = a + 2 * ticks;
    if (hovered_) {
        if (a >= 255) return;
        alpha_ = std::min(c, 255);
    } else {
        if (a == kRestAlpha) return;
        // Moves 2 per tick from either side: 10 ticks take 255 to 235, or 100 to 120.
        alpha_ = a > kRestAlpha ? std::max(a - 2 * ticks, 0) : std::min(c, kRestAlpha);
    }
    if (hasLayer_) layers_->SetOpacity(layer_, alpha_);
}

} // namespace quilla
