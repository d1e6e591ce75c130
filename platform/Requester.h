#pragma once
// Modal requesters: a title, a text and a row of buttons; the user picks one.
//
// Who answers, in this order:
// 1. VANTOR_ANSWERS, when set: button labels separated by commas, matched without regard
//    to case, one used per requester in order; a label that is not one of the buttons, or
//    a requester after the list is used up, gets the rightmost button. The requester and
//    the answer are written to the error output as one line.
// 2. With a display: a modal message box (Return = leftmost, Escape = rightmost).
// 3. Without a display but with a terminal on standard input and error output: a prompt
//    with numbered buttons on the terminal.
// 4. Otherwise nobody can answer: one line on the error output (title, text, buttons and
//    the answer chosen), and the rightmost button at once.
// The line of 1 and 4 reads "[title] text [b1|b2|...] -> chosen".

#include <span>
#include <string>
#include <string_view>

namespace platform {

// Shows the requester and returns the index of the chosen button counted from the
// left (0 .. buttons.size() - 1); 0 when there are no buttons. Requesters from several
// threads are shown one after another.
size_t ShowRequester(std::string_view title, std::string_view text,
                     std::span<const std::string> buttons);

// For batch programs: from now on requesters that VANTOR_ANSWERS does not answer never
// wait for a person; they take step 4 at once (the line and the rightmost button).
void AnswerRequestersAlone();

// Reads VANTOR_ANSWERS again and starts from its first label (the variable is otherwise
// read at the first requester).
void ResetScriptedAnswers();

} // namespace platform
