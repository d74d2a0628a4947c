/*
 * Keeps the dialogue panel as two sets of layers and pictures, the one on screen and one being
 * prepared. setPanel builds the prepared set at opacity 0, fade blends it with the old one, and
 * commitPanel puts it in place and has layout attach the text boxes to it. setMessage then draws
 * the speaker name and hands over the text, which reveal advances step by step. Messages on the
 * page are kept as well, so that a change of settings can draw them again. Between setPanel and
 * commitPanel, mode_ already names the new style while message drawing still follows
 * current_.mode.
 */
#include "text/MessageWindow.h"

#include "core/SystemParams.h"
#include "media/layer/LayerList.h"
#include "media/widget/WidgetGroup.h"
#include "text/TextPictures.h"
#include "util/ShiftJis.h"

#include <algorithm>
#include <cstdio>

namespace quilla {

namespace {

constexpr int kScreenHeight = 600;
constexpr int kLetterboxY = 525;
// Mode 10's panel sits here.
constexpr int kMode10X = 17;
constexpr int kMode10Y = 412;

// The five buttons' tops on the screen (all at x = 700).
constexpr std::array<int, MessageWindow::kButtonCount> kButtonTops = {451, 480, 508, 537, 565};

const std::string& fullWidthSpace() {
    static const std::string s = sjis::fromUtf8("　");
    return s;
}
const std::string& protagonist() {
    static const std::string s = sjis::fromUtf8("主");
    return s;
}
const std::string& openNameBracket() {
    static const std::string s = sjis::fromUtf8("【");
    return s;
}
const std::string& closeNameBracket() {
    static const std::string s = sjis::fromUtf8("】");
    return s;
}

// Mode values other than 0-6 and 10 are taken as mode 0.
int knownMode(int mode) {
    return (mode >= 0 && mode <= 6) || mode == 10 ? mode : 0;
}

bool fullScreenStyle(int mode) {
    return mode == 2 || mode == 4;
}

// The displayed part of a name: what follows its last "=" (byte-wise, but
// never inside a two-byte character).
std::string_view afterLastEquals(std::string_view name) {
    // Without "=" the cut stays at 0 and the whole name is returned. "a=b=c" gives "c", and a name
    // that ends in "=" gives an empty string.
    std::size_t cut = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<std::uint8_t>(name[i]);
        if (sjis::isLeadByte(b) && i + 1 < name.size()) {
            i += 2;
            continue;
        }
        if (b == '=') cut = i + 1;
        ++i;
    }
    return name.substr(cut);
}

} // namespace

const std::string& MessageWindow::unknownSpeaker() {
    static const std::string s = sjis::fromUtf8("？？？");
    return s;
}

std::string MessageWindow::shownName(std::string_view name) {
    if (name.empty() || name.front() == '#') return {};
    if (name.front() == '@') return unknownSpeaker();
    return std::string(afterLastEquals(name));
}

// The font library is dereferenced here, so it must not be null. The other service pointers may
// be, as they are tested before anything is called through them.
MessageWindow::MessageWindow(const Services& services)
    : services_(services), name_(*services.fonts), text_(*services.fonts) {}

// The widget group holds pointers to the buttons, which are members of this object, so they are
// taken out before the members are destroyed.
MessageWindow::~MessageWindow() {
    releaseButtons();
    // The text boxes must not draw into layers that are going away.
    name_.detach();
    text_.detach();
}

void MessageWindow::init(TextNotifications* notices, SpeakerListener* speaker) {
    speaker_ = speaker;
    if (TextPictures* pictures = services_.pictures) {
        if (pictures->load(gaiji_, "gaiji.png")) text_.setGaiji(&gaiji_);
        if (!pictures->load(mark_, "pauseAnime.png")) mark_.Free();
        if (!pictures->load(markNextPage_, "pauseAnimeNextPage.png")) markNextPage_.Free();
    }
    currentMark_ = &mark_;
    text_.setNotificationTarget(notices);
    visible_ = true;
    mode_ = 0;
    panelName_.clear();
    applySettings();
    commitPanel();
}

std::string MessageWindow::defaultPicture(int mode) {
    switch (mode) {
    case 1:
        return "msgPanel.png";
    case 2:
        return "fullPanel.png";
    case 3:
        return "BLACK800x75.png";
    case 4:
        return "fullPanel2.png";
    case 5:
        return "TRANS800x75.png";
    case 6:
        return "BLACK800x75.png";
    case 10:
        return "msgPanel.png";
    default:
        return {};
    }
}

bool MessageWindow::setPanel(int requestedMode, int fadeSpeed, std::string_view requestedName) {
    // Stored even when the call then reports no change. It is kept above zero because fade divides
    // by it.
    fadeSpeed_ = fadeSpeed > 0 ? fadeSpeed : kDefaultFadeSpeed;
    const int mode = knownMode(requestedMode);
    std::string name(requestedName);
    // A picture the archive does not have means the mode's own.
    if (!name.empty() && name != "-" && !(services_.pictures && services_.pictures->exists(name)))
        name.clear();
    // "-" makes a bare panel only in mode 1.
    if (name == "-" && mode != 1) name.clear();
    if (name.empty()) name = defaultPicture(mode);
    // The comparison comes after the fallbacks: asking for mode 1 with a missing picture while
    // "msgPanel.png" is set counts as no change. As mode_ and panelName_ already describe a style
    // that is still waiting, repeating the request before the commit returns false too.
    if (mode == mode_ && name == panelName_) return false;

    Panel panel;
    panel.mode = mode;
    panel.name = name;
    panel.a = std::make_unique<Layer>();
    panel.b = std::make_unique<Layer>();
    if (services_.layers) {
        (void)services_.layers->Add(*panel.a);
        services_.layers->SetZ(*panel.a, kPanelZ);
        (void)services_.layers->Add(*panel.b);
        services_.layers->SetZ(*panel.b, mode == 10 ? kButtonStripZ : kPanelZ);
    }
    // Every change of style takes the buttons out of use at once, even while the old strip is
    // still fading. Case 10 below sets them up again.
    for (Button& button : buttons_) {
        button.widget.SetEnabled(false);
        button.widget.SetPictures(nullptr, nullptr, nullptr);
    }
    mode_ = mode;
    panelName_ = name;

    switch (mode) {
    case 0:
        break;
    case 1:
        loadPanelPicture(panel, name == "-" ? defaultPicture(1) : name, name == "-");
        // The panel stands on the bottom edge of the screen whatever its height: a picture 160
        // high is placed at y = 440. For a bare panel the default picture is loaded all the same,
        // because its size decides this position and the text area.
        showLayer(panel, *panel.a, panel.working.get(), 0, kScreenHeight - panel.working->height(),
                  true);
        break;
    case 2:
    case 4:
    case 6:
        loadPanelPicture(panel, name, false);
        showLayer(panel, *panel.a, panel.working.get(), 0, 0, true);
        break;
    case 3:
    case 5:
        loadPanelPicture(panel, name, false);
        // One picture serves twice. The working copy at the bottom carries the text, and the clean
        // copy on the second layer forms the band at the top.
        showLayer(panel, *panel.a, panel.working.get(), 0, kLetterboxY, true);
        showLayer(panel, *panel.b, panel.clean.get(), 0, 0, true);
        break;
    case 10: {
        loadPanelPicture(panel, name, false);
        // The panel takes the window colour; its alpha loses one 256th.
        const std::uint32_t rgb = SystemParams::messageWindowColour() & 0xFFFFFFu;
        // Both copies are coloured alike, since the text boxes are given the clean one while the
        // layer shows the working one. An alpha of 255 becomes 254, 128 becomes 127, and 0 stays
        // 0.
        for (Surface* s : {panel.clean.get(), panel.working.get()}) {
            for (int y = 0; y < s->height(); ++y) {
                std::uint32_t* row = s->row32(y);
                for (int x = 0; x < s->width(); ++x)
                    row[x] = ((row[x] >> 24) * 255 >> 8) << 24 | rgb;
            }
        }
        showLayer(panel, *panel.a, panel.working.get(), kMode10X, kMode10Y, true);
        panel.strip = std::make_unique<Surface>();
        if (panel.strip->Create(kStripWidth, kStripHeight, 32)) panel.strip->Clear();
        // The strip is put on its layer before setUpButtons runs, because that ends by redrawing
        // the buttons owned by this layer.
        showLayer(panel, *panel.b, panel.strip.get(), kStripX, kStripY, true);
        setUpButtons(panel);
        break;
    }
    }
    // The new layers wait, invisible, for the fade or the commit.
    if (services_.layers) {
        services_.layers->SetOpacity(*panel.a, 0);
        services_.layers->SetOpacity(*panel.b, 0);
    }
    // A style that was still waiting is replaced here, and its layers are destroyed.
    pending_ = std::move(panel);
    return true;
}

// Fills clean with the picture and working with a copy of it. A picture that is not 32 bits deep
// counts as a failed load, as the pixel code works on 32-bit rows. The substitute is 1 by 1, so
// callers can still ask for its height; in mode 1 it would stand at y = 599.
void MessageWindow::loadPanelPicture(Panel& panel, std::string_view name, bool transparent) {
    panel.clean = std::make_unique<Surface>();
    panel.working = std::make_unique<Surface>();
    if (!services_.pictures || !services_.pictures->load(*panel.clean, name) ||
        !panel.clean->is32()) {
        // A picture that cannot be had leaves an empty panel.
        if (!panel.clean->Create(1, 1, 32)) return;
        panel.clean->Clear();
    }
    // Cleared only after loading, so that the bare panel keeps the dimensions of the picture.
    if (transparent) panel.clean->Clear();
    (void)panel.working->CopyFrom(*panel.clean);
}

void MessageWindow::showLayer(Panel& panel, Layer& layer, Surface* picture, int x, int y,
                              bool shown) {
    // What the style wants is recorded apart from visible_, so that setVisible can bring back just
    // the layers the style uses. A panel prepared while the window is hidden therefore starts
    // hidden.
    if (&layer == panel.a.get())
        panel.aShown = shown;
    else
        panel.bShown = shown;
    LayerList* layers = services_.layers;
    if (!layers) {
        layer.setMainSurface(picture);
        return;
    }
    layers->SetSurface(layer, picture);
    layers->SetPosition(layer, x, y);
    layers->SetShown(layer, shown && visible_);
}

void MessageWindow::setUpButtons(Panel& panel) {
    TextPictures* pictures = services_.pictures;
    // The pictures are loaded the first time mode 10 is prepared and kept for later changes. One
    // that failed to load is not tried again.
    if (!buttonsLoaded_ && pictures) {
        buttonsLoaded_ = true;
        char name[32];
        for (int i = 0; i < kButtonCount; ++i) {
            Button& b = buttons_[static_cast<std::size_t>(i)];
            std::snprintf(name, sizeof name, "btn%02d.png", i);
            if (!pictures->load(b.normal, name)) b.normal.Free();
            std::snprintf(name, sizeof name, "btn%02ds.png", i);
            if (!pictures->load(b.focused, name)) b.focused.Free();
        }
        if (!pictures->load(button3Play_, "btn05.png")) button3Play_.Free();
        if (!pictures->load(button3PlayFocused_, "btn05s.png")) button3PlayFocused_.Free();
    }
    char name[16];
    for (int i = 0; i < kButtonCount; ++i) {
        Button& b = buttons_[static_cast<std::size_t>(i)];
        std::snprintf(name, sizeof name, "button%02d", i);
        b.widget.SetOwner(services_.layers, panel.b.get());
        b.widget.SetName(name);
        Surface* focused = b.focused.valid() ? &b.focused : nullptr;
        b.widget.SetPictures(b.normal.valid() ? &b.normal : nullptr, focused, focused);
        // Hit areas are relative to the strip, not the screen: button 1, at 480 on the screen,
        // gets 480 - 451 = 29.
        const int top = kButtonTops[static_cast<std::size_t>(i)] - kStripY;
        b.widget.SetHitArea({0, top, b.normal.width(), top + b.normal.height()});
        b.widget.SetEnabled(!buttonsDisabled_);
        if (services_.widgets) services_.widgets->Add(&b.widget);
    }
    buttonsRegistered_ = services_.widgets != nullptr;
    // Comes after the loop, which gave button 3 its ordinary pictures, so that the play-mode pair
    // can replace them.
    chooseButton3Pictures();
    for (Button& b : buttons_)
        b.widget.Redraw();
}

// Button 3 has a second pair of pictures for play mode. Its hit area follows the picture chosen;
// when that picture is missing, the area stays as it was.
void MessageWindow::chooseButton3Pictures() {
    Button& b = buttons_[3];
    const bool play = services_.settings && services_.settings->playMode();
    Surface* normal = play ? &button3Play_ : &b.normal;
    Surface* focused = play ? &button3PlayFocused_ : &b.focused;
    if (!normal->valid()) normal = nullptr;
    if (!focused->valid()) focused = nullptr;
    b.widget.SetPictures(normal, focused, focused);
    if (normal) {
        const int top = kButtonTops[3] - kStripY;
        b.widget.SetHitArea({0, top, normal->width(), top + normal->height()});
    }
}

void MessageWindow::releaseButtons() {
    for (Button& b : buttons_) {
        // Only buttons that were really added are removed. The flag is reset below, so a second
        // call does not remove them again.
        if (buttonsRegistered_ && services_.widgets) (void)services_.widgets->Remove(&b.widget);
        b.widget.SetOwner(nullptr, nullptr);
        b.widget.SetEnabled(false);
    }
    buttonsRegistered_ = false;
}

bool MessageWindow::fade(std::uint32_t ticks) {
    if (!pending_) return false;
    // The product is formed in 64 bits so that a large tick count cannot wrap before it is capped.
    // At speed 16, tick 4 gives 64 for the new panel and 191 for the old one.
    const int alpha = static_cast<int>(std::min<std::uint64_t>(
        255, std::uint64_t{ticks} * static_cast<std::uint64_t>(fadeSpeed_)));
    if (LayerList* layers = services_.layers) {
        layers->SetOpacity(*pending_->a, alpha);
        layers->SetOpacity(*pending_->b, alpha);
        if (current_.a) layers->SetOpacity(*current_.a, 255 - alpha);
        if (current_.b) layers->SetOpacity(*current_.b, 255 - alpha);
    }
    // At speed 16 this is true up to tick 15 and false from tick 16, where alpha has reached 255.
    // At speed 100 it turns false at tick 2 with alpha only 200; commitPanel makes up the rest.
    // The fade never commits by itself.
    return ticks < static_cast<std::uint32_t>(256 / fadeSpeed_);
}

void MessageWindow::commitPanel() {
    if (pending_) {
        // The boxes draw into the old pictures until layout moves them.
        name_.detach();
        text_.detach();
        // The old layers and pictures are destroyed by this assignment, so pointers obtained
        // earlier from panelLayer, stripLayer or workingPicture are no longer valid.
        current_ = std::move(*pending_);
        pending_.reset();
        if (LayerList* layers = services_.layers) {
            // The fade may have stopped short of full opacity or may not have been run at all.
            layers->SetOpacity(*current_.a, 255);
            layers->SetOpacity(*current_.b, 255);
        }
        if (current_.mode != 10) releaseButtons();
    }
    layout();
}

void MessageWindow::layout() {
    for (TextBox* box : {&name_, &text_}) {
        box->setFontSizes(kNameSize, kRubySize);
        box->setPictures(current_.clean.get(), nullptr);
    }
    text_.setPageWaitMark(currentMark_ && currentMark_->valid() ? currentMark_ : nullptr);
    name_.setShadow(false);
    // Null until the first commit, but the mode is 0 until then and that case does not dereference
    // it.
    Layer* a = current_.a.get();
    const int h = current_.clean ? current_.clean->height() : 0;
    switch (current_.mode) {
    case 1:
        // Rectangles are measured within the panel picture. With a picture 160 high both boxes
        // start at y = 16 and share their top left corner, which is why setMessage moves the text
        // down a line after drawing a name.
        name_.attachToLayer(services_.layers, *a, Rect{38, h - 144, 764, h - 16});
        text_.attachToLayer(services_.layers, *a, Rect{38, h - 144, 764, h});
        break;
    case 2:
        name_.attachToLayer(services_.layers, *a, Rect{26, 12, 114, 588});
        text_.attachToLayer(services_.layers, *a, Rect{114, 12, 774, 588});
        break;
    case 3:
    case 5:
    case 6:
        name_.attachToLayer(services_.layers, *a, Rect{26, 5, 114, 85});
        text_.attachToLayer(services_.layers, *a, Rect{114, 5, 774, 85});
        break;
    case 4:
        // The name box has no width here; setMessage draws no name in this mode.
        name_.attachToLayer(services_.layers, *a, Rect{70, 12, 70, 588});
        text_.attachToLayer(services_.layers, *a, Rect{70, 12, 730, 588});
        break;
    case 10:
        name_.detach();
        text_.attachToLayer(services_.layers, *a, Rect{13, 44, 675, 174});
        break;
    default:
        name_.detach();
        text_.detach();
        break;
    }
}

bool MessageWindow::setVisible(bool visible) {
    if (visible == visible_) return false;
    visible_ = visible;
    if (LayerList* layers = services_.layers) {
        // A style cross-fading in hides and shows with the one going.
        for (Panel* panel : {&current_, pending_ ? &*pending_ : nullptr}) {
            if (!panel) continue;
            // A layer the style does not use, such as the second one in mode 1, stays hidden when
            // the window is shown again.
            if (panel->a) layers->SetShown(*panel->a, visible && panel->aShown);
            if (panel->b) layers->SetShown(*panel->b, visible && panel->bShown);
        }
    }
    return true;
}

void MessageWindow::toggleVisible() {
    if (mode_ != 0) (void)setVisible(!visible_);
}

// The kept messages go too; otherwise the next change of settings would draw the erased text
// again.
void MessageWindow::clearBoth() {
    name_.clear();
    text_.clear();
    page_.clear();
}

void MessageWindow::setColours(std::uint32_t colour) {
    name_.setColour(colour);
    text_.setColour(colour);
}

void MessageWindow::setButtonsDisabled(bool disabled) {
    // Remembered in every mode, because setUpButtons reads it when mode 10 is prepared later.
    buttonsDisabled_ = disabled;
    if (current_.mode != 10) return;
    for (Button& b : buttons_) {
        b.widget.SetEnabled(!disabled);
        b.widget.Redraw();
    }
}

void MessageWindow::applySettings() {
    const SystemParams* settings = services_.settings;
    // Without settings, or with an empty font name, the default face is used; without settings the
    // text also has its shadow.
    const std::string face =
        settings && !settings->fontName().empty() ? settings->fontName() : font::defaultFaceName();
    name_.setFaces(face, face);
    text_.setFaces(face, face);
    text_.setShadow(!settings || settings->shadow());
    if (services_.wind && current_.mode == 10) {
        chooseButton3Pictures();
        buttons_[3].widget.Redraw();
    }
    // Comes last, so that the page is drawn with the faces and shadow just set.
    redrawPage();
}

void MessageWindow::redrawPage() {
    if (page_.empty()) return;
    // The list is moved out first because setMessage adds to page_ and may clear it. The name and
    // text handed to it are views, and they stay valid only because they point into this local
    // list.
    const std::vector<ShownMessage> messages = std::move(page_);
    page_.clear();
    // Read before setMessage replaces the text. With three messages on the page and the reveal at
    // position 12 of the third, the first two are drawn whole and the third up to 12.
    const std::size_t reached = text_.position();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const ShownMessage& m = messages[i];
        // Every message starts in white; its colour codes are drawn again.
        setColours(kWhite);
        (void)setMessage(m.name, m.text, i == 0 ? Page::New : m.page, Notices::Off);
        text_.drawQuietlyTo(i + 1 == messages.size() ? reached : std::string::npos);
    }
}

// Works out the marker and reports the key, but draws nothing. The key differs from the name
// shown: "a=b" is reported whole although the window shows "b", and "@A B" is reported as "AB"
// although the window shows the unknown speaker.
int MessageWindow::setSpeaker(std::string_view name, Notices notices) {
    if (name.empty()) {
        if (notices == Notices::On && speaker_) speaker_->speakerChanged({});
        return 0;
    }
    int kind = 0;
    if (name.front() == '@') {
        kind = 1;
        name.remove_prefix(1);
    } else if (name.front() == '#') {
        kind = 2;
        name.remove_prefix(1);
    }
    // Full-width spaces count as spaces, and no space is part of the key.
    std::string key;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<std::uint8_t>(name[i]);
        if (sjis::isLeadByte(b) && i + 1 < name.size()) {
            if (name.substr(i, 2) != fullWidthSpace()) key.append(name.substr(i, 2));
            i += 2;
            continue;
        }
        if (b != ' ') key.push_back(name[i]);
        ++i;
    }
    // For this one key the listener is not called at all, so it is not told that nobody speaks
    // either.
    if (notices == Notices::On && speaker_ && key != protagonist()) speaker_->speakerChanged(key);
    return kind;
}

void MessageWindow::drawName(std::string_view display) {
    name_.setText(display);
    // Runs the box to its end at once, so the name appears whole instead of being revealed, and
    // without notices.
    while (name_.step(Reveal::Continuous, LineEnd::Check, nullptr, Notices::Off)) {
    }
}

bool MessageWindow::setMessage(std::string_view name, std::string_view text, Page page,
                               Notices notices) {
    const int mode = current_.mode;
    switch (mode) {
    case 1:
    case 10:
        // In mode 1 the name's rectangle lies inside the text's, so only the text box is cleared.
        // In mode 10 the name box is detached.
        name_.home();
        text_.clear();
        break;
    case 2:
    case 4:
        if (page == Page::New) {
            clearBoth();
        } else {
            // A new line is started only when the cursor has left the margin, which avoids a blank
            // line between messages. It must come before the name's cursor is set, as the name
            // goes level with the line the message starts on.
            if (text_.x() != text_.left()) text_.newLine();
            name_.home();
            name_.setCursor(name_.left(), text_.y());
        }
        textY_ = text_.y();
        break;
    case 3:
    case 5:
    case 6:
        clearBoth();
        break;
    default:
        break;
    }
    bool shown = true;
    if (!name.empty()) {
        const int kind = setSpeaker(name, notices);
        const std::string display = shownName(name);
        shown = kind != 2;
        // Modes 4, 10 and 0 have no room for a name, but setSpeaker above has still reported the
        // speaker.
        if (kind != 2 && mode != 4 && mode != 10 && mode != 0) {
            if (mode == 1) {
                drawName(openNameBracket() + display + closeNameBracket());
                // Both boxes start at the same corner, so the text moves below the name. Without a
                // name, or with one marked "#", it begins on the first line.
                text_.newLine();
            } else {
                drawName(display);
            }
        }
    } else {
        (void)setSpeaker({}, notices);
    }
    // Only the full-screen styles keep several messages on one page.
    if (mode != 2 && mode != 4) page_.clear();
    // The name is kept with its marker, since redrawPage passes it through setMessage again.
    page_.push_back({std::string(name), std::string(text), page});
    text_.setText(text);
    return shown;
}

bool MessageWindow::reveal(Reveal how, Notices notices) {
    return text_.step(how, LineEnd::Check, nullptr, notices);
}

void MessageWindow::setPageWaitPicture(int id, int nextId) {
    // The two ids are only compared with each other. The next-page mark appears when they differ,
    // and only in modes 2 and 4.
    const Surface* mark = fullScreenStyle(current_.mode) && id != nextId ? &markNextPage_ : &mark_;
    currentMark_ = mark;
    text_.setPageWaitMark(mark->valid() ? mark : nullptr);
}

void MessageWindow::alignCursors(int y) {
    if (!fullScreenStyle(current_.mode)) return;
    name_.setCursor(name_.left(), y);
    text_.setCursor(text_.left(), y);
}

} // namespace quilla
