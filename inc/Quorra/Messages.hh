#ifndef QUORRA_MESSAGES_HH
#define QUORRA_MESSAGES_HH

// Prints the numbered fatal message on standard output and ends the process
// with exit(-1), status 255. Numbers outside 1..14 print the fallback text.
[[noreturn]] void show_message(int value);

// Prints message `value` as show_message does, without ending the process.
void print_message(int value);

// The text of message `value` as show_message prints it.
const char* message_text(int value);

// A program whose standard output is not its own may print the messages
// elsewhere: `printer` then prints message `value` in place of the
// standard form, and must allocate nothing (message 7 is printed when
// storage has run out). Null restores the standard form.
void set_message_printer(void (*printer)(int value));

#endif
