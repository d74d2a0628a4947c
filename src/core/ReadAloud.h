#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilla {

// Whether the game is skipping past a message (it is then not read).
enum class MessagePace { Reading, Skipping };

// What the game tells the part of the program that reads it aloud (the
// "selfVoicing" setting), from wherever a text appears or the player's
// pointer or keyboard focus comes to rest. Texts are Shift-JIS. Each call
// does nothing while reading aloud is off.
class ReadAloud {
  public:
    virtual ~ReadAloud() = default;
    // A message starts on the screen: the speaker's name and its text, with
    // markup, as the `.message` command gave them.
    virtual void messageShown(std::string_view speaker, std::string_view text,
                              MessagePace pace) = 0;
    // The backlog view shows an earlier message (its speaker's name and its
    // text, with markup).
    virtual void backlogShown(std::string_view speaker, std::string_view text) = 0;
    // The labels of a `.select` appear, in order (button "SELECTn" shows
    // label n).
    virtual void choicesShown(const std::vector<std::string>& labels) = 0;
    // The pointer or the keyboard focus came to item `index` of `owner`
    // (a menu, a question), which is called `name`.
    virtual void pointed(const void* owner, int index, std::string_view name) = 0;
    // It left that item.
    virtual void pointedAway(const void* owner, int index) = 0;
};

} // namespace quilla
