/*
 * Turns script lines into commands for the stage. Parse stores a line's arguments in the command,
 * and Execute later hands them to the stage, its camera, rotations or cut-ins. Each command asks
 * StageAccess for the stage when it needs it and does nothing if there is none yet. Execute
 * returns true in every case here; a wait is begun through the stage's host instead.
 * installStageCommands ties the script names to factories that build these commands with the
 * shared access object.
 */
#include "stage/StageCommands.h"

#include "script/CommandRegistry.h"
#include "stage/Stage.h"
#include "util/ShiftJis.h"

#include <cctype>
#include <memory>
#include <numbers>

namespace quilla {

namespace {

// The base of the stage commands: they keep the way to the stage beside the
// game they are bound to.
template <class Derived> class StageCommandOf : public Command {
  public:
    // The access object is borrowed, not owned, and NewInstance and Duplicate pass the same
    // pointer on to the commands they make.
    StageCommandOf(GameRuntime& game, StageAccess& access) : Command(game), access_(&access) {}
    // Gives an unparsed command of the same type: game, access and kind carry over, but the
    // arguments start at their defaults. Duplicate is the one that keeps them.
    std::unique_ptr<Command> NewInstance() const override {
        auto fresh = std::make_unique<Derived>(Game(), *access_);
        // The constructor takes no kind, so it has to be carried over by hand.
        fresh->SetKind(Kind());
        return fresh;
    }
    std::unique_ptr<Command> Duplicate() const override {
        // Copies the whole derived object, parsed arguments included. The cast holds only if a
        // command passes its own class as Derived.
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

  protected:
    // Asked afresh on each use and not stored, because the stage may come into being after the
    // command was built. Callers must check for null.
    Stage* stage() const { return access_->stage(); }

  private:
    StageAccess* access_;
};

// The one command here with work ahead of time: Prepare and Execute both read the arguments that
// Parse stored. Execute does not check whether Prepare ran.
class StageSetCommand final : public StageCommandOf<StageSetCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        args_ = StageArguments::parse(line.arguments);
    }
    bool Execute() override {
        if (Stage* s = stage())
            s->setStage(args_.fg, args_.fgX, args_.fgY, args_.bg, args_.bgX, args_.bgY,
                        args_.stands);
        return true;
    }
    // Runs while the stage before this one is on screen: decodes this
    // stage's pictures into the caches ahead of time.
    bool Prepare() override {
        if (Stage* s = stage()) s->preload(args_.fg, args_.bg, args_.stands);
        return true;
    }
    int LinkedIndex() const override { return linked_; }
    void SetLinkedIndex(int index) override { linked_ = index; }

  private:
    StageArguments args_;
    // Stays -1 until SetLinkedIndex is called; nothing in this class reads it except LinkedIndex.
    int linked_ = -1;
};

// One class serves two script names: Screen true calls setScreen, false calls setOverlay. The
// arguments have the same form for both.
template <bool Screen> class FilterCommand final : public StageCommandOf<FilterCommand<Screen>> {
  public:
    using StageCommandOf<FilterCommand<Screen>>::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        args_ = FilterArguments::parse(line.arguments);
    }
    bool Execute() override {
        // The base depends on the template parameter, so stage() is found only when written with
        // this->.
        if (Stage* s = this->stage()) {
            if (Screen)
                s->setScreen(args_.fg, args_.bg, args_.st);
            else
                s->setOverlay(args_.fg, args_.bg, args_.st);
        }
        return true;
    }

  private:
    FilterArguments args_;
};

// Has no Parse of its own: the frame name is read from Text() when the command runs.
class FrameCommand final : public StageCommandOf<FrameCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    bool Execute() override {
        if (Stage* s = stage()) s->setFrame(Text(), FrameChange::Pending);
        return true;
    }
};

class HsvFilterCommand final : public StageCommandOf<HsvFilterCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        values_ = parseHsvArguments(line.arguments);
    }
    bool Execute() override {
        // Both a stage and a full set of six values are needed; a line that parseHsvArguments
        // rejected leaves the current filter as it is.
        if (Stage* s = stage(); s && values_) {
            const auto& v = *values_;
            s->setHsvFilter(v[0], v[1], v[2], v[3], v[4], v[5]);
        }
        return true;
    }

  private:
    std::optional<std::array<int, 6>> values_;
};

// `.transition METHOD RULE PARAM`: how later stage changes are shown. A line
// with fewer than three arguments changes nothing.
class TransitionCommand final : public StageCommandOf<TransitionCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        const auto& a = line.arguments;
        // Leaves args_ empty on a fresh command, which Execute takes as nothing to do. Arguments
        // after the third are ignored.
        if (a.size() < 3) return;
        args_ = Arguments{args::toInt(a[0], 0), a[1], args::toInt(a[2], 0)};
    }
    bool Execute() override {
        if (Stage* s = stage(); s && args_) s->setTransition(args_->method, args_->rule, args_->param);
        return true;
    }

  private:
    struct Arguments {
        int method;
        std::string rule;
        int param;
    };
    // Optional, so that a line without usable arguments differs from one that asks for method 0
    // and parameter 0.
    std::optional<Arguments> args_;
};

// `.effect NAME [FILE COUNT SPEED PARAM]`: starts, retunes or stops the
// screen effect.
class EffectCommand final : public StageCommandOf<EffectCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        args_ = EffectArguments::parse(line.arguments);
    }
    bool Execute() override {
        // Short lines are not dropped here, unlike in TransitionCommand: setEffect also receives
        // the -1 and empty values that mark what the line left out.
        if (Stage* s = stage())
            s->setEffect(args_.name, args_.file, args_.count, args_.speed, args_.param);
        return true;
    }

  private:
    EffectArguments args_;
};

// `.vscroll Y [SPEED]`, `.hscroll X [SPEED]`, `.scroll X Y [SPEED]`,
// `.scrollFG X Y [SPEED]` and `.scrollAcc X Y [EASE]`: a scroll of the
// background window (or the foreground) from where it is now.
template <CameraMode Mode> class ScrollCommand final : public StageCommandOf<ScrollCommand<Mode>> {
  public:
    using StageCommandOf<ScrollCommand<Mode>>::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        // The mode is fixed at compile time and decides which argument goes where. `.vscroll 300`
        // gives y 300, x 0 and speed 10, while `.scroll 100 50 20` gives x 100, y 50 and speed 20.
        if constexpr (Mode == CameraMode::VerticalScroll) {
            y_ = args::intAt(line, 0, 0);
            speed_ = args::intAt(line, 1, 10);
        } else if constexpr (Mode == CameraMode::HorizontalScroll) {
            x_ = args::intAt(line, 0, 0);
            speed_ = args::intAt(line, 1, 10);
        } else {
            x_ = args::intAt(line, 0, 0);
            y_ = args::intAt(line, 1, 0);
            // For `.scrollAcc` this third value is the ease, carried in the same field.
            speed_ = args::intAt(line, 2, 10);
        }
    }
    bool Execute() override {
        if (Stage* s = this->stage()) s->camera().startScroll(Mode, x_, y_, speed_);
        return true;
    }

  private:
    int x_ = 0, y_ = 0, speed_ = 10;
};

// `.wscroll [PERIOD] [SPEED]`: the endless panorama of the background.
class PanoramaCommand final : public StageCommandOf<PanoramaCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        period_ = args::intAt(line, 0, 800);
        speed_ = args::intAt(line, 1, 10);
    }
    bool Execute() override {
        if (Stage* s = stage()) s->camera().startPanorama(period_, speed_);
        return true;
    }

  private:
    // The same values as the fallbacks in Parse; change both together.
    int period_ = 800, speed_ = 10;
};

// `.shakeScreen KIND AMPLITUDE DURATION`; a line without exactly these
// three arguments shakes nothing.
class ShakeCommand final : public StageCommandOf<ShakeCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        // An exact count: a fourth argument makes the line invalid just as a missing one does.
        valid_ = line.arguments.size() == 3;
        if (!valid_) return;
        kind_ = line.arguments[0];
        amplitude_ = args::intAt(line, 1, 0);
        duration_ = args::intAt(line, 2, 0);
    }
    bool Execute() override {
        if (Stage* s = stage(); s && valid_) s->camera().startShake(kind_, amplitude_, duration_);
        return true;
    }

  private:
    bool valid_ = false;
    std::string kind_;
    int amplitude_ = 0, duration_ = 0;
};

// `.endScroll FLAG`: true ends the running camera mode at the next pass,
// false waits until it ends.
class EndScrollCommand final : public StageCommandOf<EndScrollCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        now_ = args::toBool(args::at(line, 0), false);
    }
    bool Execute() override {
        Stage* s = stage();
        // With no camera mode running there is nothing to end, and no wait is begun for it.
        if (!s || !s->camera().running()) return true;
        if (now_)
            s->camera().requestEnd();
        else if (s->camera().mode() == CameraMode::Panorama)
            s->camera().stop(); // endless: waiting for it stops it where it is
        else
            s->host().beginCameraWait();
        return true;
    }

  private:
    bool now_ = false;
};

// Lowers only ASCII letters in Shift-JIS text. The second byte of a double-byte character can have
// the value of an ASCII letter, so it must be skipped: lowering the pair 83 41 to 83 61 would give
// another character.
std::string lowerAscii(std::string_view text) {
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const auto c = static_cast<unsigned char>(result[i]);
        // A lead byte at the very end has no partner to skip. It falls through to the test below,
        // which leaves it alone because it is not below 0x80.
        if (sjis::isLeadByte(c) && i + 1 < result.size()) {
            ++i; // a double-byte character stays as it is
            continue;
        }
        // tolower needs a value in the range of unsigned char, hence the cast above; the limit
        // keeps single bytes from 0x80 up out of the reach of the locale.
        if (c < 0x80) result[i] = static_cast<char>(std::tolower(c));
    }
    return result;
}

// Whole turns are dropped before the conversion and the sign is kept: 450 becomes 90 degrees,
// about 1.571, and -90 becomes about -1.571. 0 and 360 therefore give the same angle.
double degreesToRadians(int degrees) {
    return static_cast<double>(degrees % 360) * 2.0 * std::numbers::pi / 360.0;
}

// `.rotateBG` and `.rotateFG`: SUB DESTX DESTY SOURCEX SOURCEY START END
// DIRECTION DURATION, with SUB one of "set", "start", "wait" and "end".
template <RotationTarget Which> class RotateCommand final : public StageCommandOf<RotateCommand<Which>> {
  public:
    using StageCommandOf<RotateCommand<Which>>::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        // Lowered so that "Start" and "start" both match the comparisons in Execute.
        sub_ = lowerAscii(args::at(line, 0));
        // Destination point first, then source point, in the order of the script line.
        points_ = {args::intAt(line, 1, 0), args::intAt(line, 2, 0), args::intAt(line, 3, 0),
                   args::intAt(line, 4, 0)};
        from_ = degreesToRadians(args::intAt(line, 5, 0));
        to_ = degreesToRadians(args::intAt(line, 6, 0));
        // A flag rather than a sign: 0 gives -1, and any other value gives 1, as does a missing
        // argument.
        direction_ = args::intAt(line, 7, 1) != 0 ? 1 : -1;
        duration_ = args::intAt(line, 8, 0);
    }
    bool Execute() override {
        Stage* s = this->stage();
        if (!s) return true;
        StageRotations& rotations = s->rotations();
        // A word that matches none of the four branches does nothing.
        if (sub_ == "set")
            rotations.set(Which, points_, from_);
        else if (sub_ == "start")
            rotations.start(Which, points_, from_, to_, direction_, duration_);
        else if (sub_ == "wait") {
            // Waits only for a rotation that is under way; otherwise the script goes straight on.
            if (rotations.running(Which)) s->host().beginRotationWait(Which);
        } else if (sub_ == "end")
            rotations.finish(Which);
        return true;
    }

  private:
    std::string sub_;
    StageRotations::Points points_;
    double from_ = 0.0, to_ = 0.0;
    int direction_ = 1, duration_ = 0;
};

// `.cutin SUB [NAME]`: "load", "present", "release" or "releaseall".
class CutinCommand final : public StageCommandOf<CutinCommand> {
  public:
    using StageCommandOf::StageCommandOf;
    void Parse(const ScriptLine& line) override {
        Command::Parse(line);
        // Kept as written, so the comparisons in Execute are case-sensitive, unlike those of the
        // rotation commands.
        sub_ = std::string(args::at(line, 0));
        name_ = std::string(args::at(line, 1));
    }
    bool Execute() override {
        Stage* s = stage();
        if (!s) return true;
        // The result of a load is dropped, so a cut-in that fails to load does not change what
        // Execute returns.
        Cutins& cutins = s->cutins();
        if (sub_ == "load")
            (void)cutins.load(name_);
        else if (sub_ == "present")
            cutins.present(name_);
        else if (sub_ == "release")
            cutins.release(name_);
        else if (sub_ == "releaseall")
            cutins.releaseAll();
        return true;
    }

  private:
    std::string sub_, name_;
};

template <class C> CommandSet::Factory factory(StageAccess& access) {
    // The lambda refers to the caller's access object itself, not to a copy, so that object must
    // still exist whenever a factory is called.
    return [&access](GameRuntime& game) -> std::unique_ptr<Command> {
        return std::make_unique<C>(game, access);
    };
}

// A byte search is enough, since "." never occurs as a Shift-JIS trail byte.
bool hasDot(std::string_view text) {
    return text.find('.') != std::string_view::npos;
}

} // namespace

// Reads from left to right with a moving index because the FG position is optional. "fg.png 10 20
// bg.png 0 0 st.png 400,30" gives FG at (10, 20), BG from index 3, and one stand from index 6 with
// position 400 and offset 30. In "fg.png bg.png 0 0" the BG is already at index 1.
StageArguments StageArguments::parse(const std::vector<std::string>& a) {
    StageArguments result;
    // Also guarantees that a[1] and a[2] exist for the test below.
    if (a.size() < 4) return result;
    result.fg = a[0];
    std::size_t next = 1;
    // Two plain integers after the FG name are its position; anything else
    // there is already the BG name.
    if (!hasDot(a[1]) && !hasDot(a[2]) && args::isNumber(a[1]) && args::isNumber(a[2])) {
        result.fgX = args::toInt(a[1], 0);
        result.fgY = args::toInt(a[2], 0);
        next = 3;
    }
    // Gives an empty view past the end, so a line that stops early needs no further size checks.
    // The views point into `a`.
    auto at = [&a](std::size_t i) -> std::string_view {
        return i < a.size() ? std::string_view(a[i]) : std::string_view();
    };
    result.bg = std::string(at(next));
    result.bgX = args::toInt(at(next + 1), 0);
    result.bgY = args::toInt(at(next + 2), 0);
    std::size_t i = next + 3;
    // Name and position come in pairs. The loop ends with the arguments or with the stand slots,
    // so surplus stands are ignored.
    for (auto& stand : result.stands) {
        if (i >= a.size()) break;
        stand.name = a[i];
        const std::string_view pos = at(i + 1);
        // Without a comma, substr(0, npos) is the whole text and the offset is 0: "400" gives 400
        // and 0, "400,30" gives 400 and 30.
        const auto comma = pos.rfind(',');
        stand.position = args::toInt(pos.substr(0, comma), 0);
        stand.offset = comma == std::string_view::npos ? 0 : args::toInt(pos.substr(comma + 1), 0);
        i += 2;
    }
    return result;
}

EffectArguments EffectArguments::parse(const std::vector<std::string>& a) {
    EffectArguments result;
    auto text = [&a](std::size_t i) { return i < a.size() ? a[i] : std::string(); };
    // Only a whole decimal number counts; anything else is -1.
    auto number = [&a](std::size_t i) {
        // The index is tested first, then the form, so a missing argument and a malformed one both
        // end as -1.
        return i < a.size() && args::isNumber(a[i]) ? args::toInt(a[i], -1) : -1;
    };
    result.name = text(0);
    result.file = text(1);
    result.count = number(2);
    result.speed = number(3);
    result.param = number(4);
    return result;
}

FilterArguments FilterArguments::parse(const std::vector<std::string>& a) {
    FilterArguments result;
    // "*" holds a place open: "* bg.png st.png" gives no FG filter but keeps the other two in
    // their positions.
    auto clean = [](const std::string& name) { return name == "*" ? std::string() : name; };
    // Arguments after the third are ignored. A single argument matches neither branch and gives
    // three empty names, the same as none.
    if (a.size() >= 3) {
        result.fg = clean(a[0]);
        result.bg = clean(a[1]);
        result.st = clean(a[2]);
    } else if (a.size() == 2) {
        result.bg = clean(a[0]);
        result.st = clean(a[1]);
    }
    return result;
}

// All or nothing: one value that is not a number discards the other five too. Ranges are not
// checked here.
std::optional<std::array<int, 6>> parseHsvArguments(const std::vector<std::string>& a) {
    if (a.size() != 6) return std::nullopt;
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < 6; ++i) {
        if (!args::isNumber(a[i])) return std::nullopt;
        values[i] = args::toInt(a[i], 0);
    }
    return values;
}

// Three templates cover nine of the names: FilterCommand two, ScrollCommand five and RotateCommand
// two. Each instantiation differs only in its template argument, so a name must be paired with the
// right one here.
void installStageCommands(CommandSet& set, StageAccess& access) {
    (void)set.replace(".stage", factory<StageSetCommand>(access));
    (void)set.replace(".overlay", factory<FilterCommand<false>>(access));
    (void)set.replace(".screen", factory<FilterCommand<true>>(access));
    (void)set.replace(".frame", factory<FrameCommand>(access));
    (void)set.replace(".HSVfilter", factory<HsvFilterCommand>(access));
    (void)set.replace(".transition", factory<TransitionCommand>(access));
    (void)set.replace(".effect", factory<EffectCommand>(access));
    (void)set.replace(".vscroll", factory<ScrollCommand<CameraMode::VerticalScroll>>(access));
    (void)set.replace(".hscroll", factory<ScrollCommand<CameraMode::HorizontalScroll>>(access));
    (void)set.replace(".scroll", factory<ScrollCommand<CameraMode::ScrollTo>>(access));
    (void)set.replace(".scrollFG", factory<ScrollCommand<CameraMode::ForegroundScroll>>(access));
    (void)set.replace(".scrollAcc", factory<ScrollCommand<CameraMode::EasedScroll>>(access));
    (void)set.replace(".wscroll", factory<PanoramaCommand>(access));
    (void)set.replace(".shakeScreen", factory<ShakeCommand>(access));
    (void)set.replace(".endScroll", factory<EndScrollCommand>(access));
    (void)set.replace(".rotateBG", factory<RotateCommand<RotationTarget::Background>>(access));
    (void)set.replace(".rotateFG", factory<RotateCommand<RotationTarget::Foreground>>(access));
    (void)set.replace(".cutin", factory<CutinCommand>(access));
}

} // namespace quilla
