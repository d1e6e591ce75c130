/*
 * Checks how input events become viewer actions, and that the key table and the README agree with
 * each other. ActionFor maps a single event to an action, Table gives the rows with their bindings
 * and texts, and MarkdownTable renders the table for the README. A change to the table's rendered
 * text therefore has to go into README.md as well, or the last test fails.
 */
#include "tests/paths/BuildPaths.h"
#include "viewer/ViewerKeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using platform::InputEvent;
using platform::Key;
using ViewerKeys::Action;

// The kind is left at its default, which ActionFor has to accept as a key press; the click case
// below overrides it.
InputEvent KeyEvent(Key key, uint8_t modifiers = 0) {
    InputEvent e;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

// No modifier is set, so '+', '?' and the capital letters have to be recognised by their character
// alone.
InputEvent CharEvent(char c) {
    InputEvent e;
    e.key = Key::Char;
    e.character = c;
    return e;
}

TEST(ViewerKeys, EveryKeyHasItsAction) {
    struct Case {
        InputEvent event;
        Action action;
    };
    // Shift turns a single step into ten, while Control makes no difference to the arrow keys,
    // alone or with Shift. Letters work in either case, and unbound keys give None.
    const Case cases[] = {
        {KeyEvent(Key::Space), Action::TogglePause},
        {KeyEvent(Key::Right), Action::StepForward},
        {KeyEvent(Key::Left), Action::StepBack},
        {KeyEvent(Key::Right, platform::ShiftModifier), Action::StepForward10},
        {KeyEvent(Key::Left, platform::ShiftModifier | platform::ControlModifier),
         Action::StepBack10},
        {KeyEvent(Key::Left, platform::ControlModifier), Action::StepBack},
        {KeyEvent(Key::PageDown), Action::TimeForward},
        {KeyEvent(Key::PageUp), Action::TimeBack},
        {KeyEvent(Key::Home), Action::First},
        {KeyEvent(Key::End), Action::Last},
        {CharEvent('+'), Action::Faster},
        {CharEvent(']'), Action::Faster},
        {CharEvent('-'), Action::Slower},
        {CharEvent('['), Action::Slower},
        {CharEvent('0'), Action::NormalSpeed},
        {CharEvent('='), Action::NormalSpeed},
        {CharEvent('h'), Action::ToggleStatus},
        {CharEvent('H'), Action::ToggleStatus},
        {CharEvent('n'), Action::NextEvent},
        {CharEvent('N'), Action::NextEvent},
        {CharEvent('p'), Action::PreviousEvent},
        {CharEvent('E'), Action::CycleEvents},
        {CharEvent('d'), Action::CycleLayers},
        {CharEvent('D'), Action::CycleLayers},
        {CharEvent('?'), Action::Help},
        {KeyEvent(Key::F1), Action::Help},
        {KeyEvent(Key::Escape), Action::End},
        {CharEvent('x'), Action::None},
        {KeyEvent(Key::Up), Action::None},
        {KeyEvent(Key::Return), Action::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerKeys::ActionFor(c.event), c.action)
            << static_cast<int>(c.event.key) << " '" << c.event.character << "'";
    // Other events are never keys, even with a key's fields set.
    InputEvent click = KeyEvent(Key::Space);
    // The key is still Space, so TogglePause would come back if ActionFor did not look at the
    // kind.
    click.kind = InputEvent::Kind::ButtonDown;
    EXPECT_EQ(ViewerKeys::ActionFor(click), Action::None);
}

TEST(ViewerKeys, EveryActionHasOneRowWithAKeyAndAText) {
    std::set<Action> seen;
    for (const ViewerKeys::Row& row : ViewerKeys::Table()) {
        // The insertion reports false when an earlier row already had this action, so a duplicate
        // fails here and names its keys.
        EXPECT_TRUE(seen.insert(row.action).second) << row.keys;
        EXPECT_NE(row.action, Action::None);
        EXPECT_NE(std::string(row.keys), "");
        EXPECT_NE(std::string(row.what), "");
        EXPECT_NE(row.bindings[0].key, Key::None) << row.keys;
    }
    // Uses End's numeric value as the number of real actions, which holds while None is 0 and End
    // is the last enumerator. Since duplicates and None are ruled out above, equal counts mean
    // that no action lacks a row; an action added after End would upset this.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(Action::End));
}

// The README lists the keys exactly as the table has them.
TEST(ViewerKeys, TheReadmeListsTheTable) {
    // The path starts at the source folder, so the test does not depend on the directory it is run
    // from.
    std::ifstream in(buildpaths::SourceDir() + "/README.md");
    ASSERT_TRUE(in) << "README.md not found";
    std::stringstream text;
    text << in.rdbuf();
    const std::string table = ViewerKeys::MarkdownTable();
    // The table must appear character for character, spacing included; on failure the message
    // prints the text to paste into the README.
    EXPECT_NE(text.str().find(table), std::string::npos)
        << "README.md should hold the key table as ViewerKeys::MarkdownTable() gives it:\n"
        << table;
}

} // namespace
