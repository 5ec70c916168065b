#ifndef QUORRA_STATES_HH
#define QUORRA_STATES_HH

#include <iostream>

#include "Quorra/Rlist.hh"

class StateCenter;

// A named, untyped value: nitems items of length bytes, stored as raw bytes.
// The variable owns its name and contents.
class State_Vble {
private:
    char* name;
    unsigned long nitems;
    unsigned long length;
    char* content;

public:
    State_Vble();
    explicit State_Vble(const char* the_name);
    State_Vble(const char* the_name, StateCenter& sc);
    State_Vble(const char* the_name, const char* data, unsigned long the_nitems,
               unsigned long the_length);
    State_Vble(const char* the_name, const char* data, unsigned long the_nitems,
               unsigned long the_length, StateCenter& sc);
    State_Vble(const State_Vble& other);
    State_Vble& operator=(const State_Vble& other);
    ~State_Vble();

    void set_name(const char* the_name);
    char* get_name() const;
    unsigned long get_nitems() const;
    unsigned long get_length() const;

    // Replaces the contents by a copy of nitems x length bytes of data.
    void set_contents(const char* data, unsigned long the_nitems, unsigned long the_length);

    // Copies all nitems x length bytes into buffer, which must be large enough.
    void* get_contents(char* buffer, unsigned long& the_nitems, unsigned long& the_length) const;

    // Copies at most `capacity` bytes into buffer (the rest is cut off) and
    // returns how many bytes were copied.
    unsigned long get_contents(char* buffer, unsigned long capacity, unsigned long& the_nitems,
                               unsigned long& the_length) const;

    friend std::ostream& operator<<(std::ostream& os, const State_Vble& v);
};

// A registry of state variables by name; it owns none of them.
class StateCenter {
private:
    Rlist<State_Vble> state_variables;
    // The solver and its operators look the same names up every generation,
    // mostly through the same string constants: the variables found last, by
    // the address of the name asked for. A hit counts only when the variable's
    // own name still matches the text there, and unregistering forgets them
    // all, so a lookup gives what the walk over the list gives (names are
    // unique in a center).
    struct Recent {
        const char* asked;
        State_Vble* found;
    };
    static const unsigned int recent_slots = 64;
    mutable Recent recent[recent_slots];
    void forget_recent();

public:
    StateCenter();
    StateCenter(const StateCenter&) = delete;
    StateCenter& operator=(const StateCenter&) = delete;
    ~StateCenter();

    State_Vble* find(const char* the_name) const;
    void add(State_Vble& v);
    void add(State_Vble* v);
    void remove(const char* the_name);
    void removeAll();
    void update(const char* the_name, const State_Vble& v) const;
    State_Vble& get(const char* the_name) const;
    State_Vble* get_next(const State_Vble& v) const;
    unsigned int size() const;

    void get_contents_state_variable(const char* the_name, char* buffer, unsigned long& the_nitems,
                                     unsigned long& the_length) const;
    // Bounded form: never writes more than `capacity` bytes into buffer.
    unsigned long get_contents_state_variable(const char* the_name, char* buffer,
                                              unsigned long capacity, unsigned long& the_nitems,
                                              unsigned long& the_length) const;
    void set_contents_state_variable(const char* the_name, const char* data,
                                     unsigned long the_nitems, unsigned long the_length) const;
};

#endif
