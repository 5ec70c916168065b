/*
 * Keeps named blocks of raw bytes and a registry that finds them by name. A State_Vble owns copies
 * of its name and of its content, which takes nitems times length bytes. A StateCenter holds only
 * pointers to variables that live elsewhere, so a variable must outlive its registration. Access
 * by name goes through find, which tries a small table keyed on the address of the asked name
 * before it walks the list.
 */
#include "Quorra/States.hh"

#include <cstdint>
#include <cstring>

namespace {
// Returns a new array that the caller must release with delete[], or null for null. The 1 added to
// the length keeps the terminator, so "abc" takes 4 bytes.
char* copy_text(const char* text) {
    if (text == nullptr)
        return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}
} // namespace

State_Vble::State_Vble() : name(nullptr), nitems(0), length(0), content(nullptr) {}

State_Vble::State_Vble(const char* the_name)
    : name(copy_text(the_name)), nitems(0), length(0), content(nullptr) {}

// Registration comes after the delegated constructor, because add looks the variable up by its
// name. If the name is already taken, the object is built but stays unregistered.
State_Vble::State_Vble(const char* the_name, StateCenter& sc) : State_Vble(the_name) {
    sc.add(*this);
}

State_Vble::State_Vble(const char* the_name, const char* data, unsigned long the_nitems,
                       unsigned long the_length)
    : State_Vble(the_name) {
    set_contents(data, the_nitems, the_length);
}

State_Vble::State_Vble(const char* the_name, const char* data, unsigned long the_nitems,
                       unsigned long the_length, StateCenter& sc)
    : State_Vble(the_name, data, the_nitems, the_length) {
    sc.add(*this);
}

// A deep copy that is not registered in any center, even if the source is.
State_Vble::State_Vble(const State_Vble& other) : State_Vble(other.name) {
    if (other.content)
        set_contents(other.content, other.nitems, other.length);
}

State_Vble& State_Vble::operator=(const State_Vble& other) {
    if (this != &other) {
        set_name(other.name);
        if (other.content) {
            set_contents(other.content, other.nitems, other.length);
        } else {
            // A source without content leaves the target without content too, not with an empty
            // buffer.
            delete[] content;
            content = nullptr;
            nitems = length = 0;
        }
    }
    return *this;
}

State_Vble::~State_Vble() {
    delete[] content;
    delete[] name;
}

void State_Vble::set_name(const char* the_name) {
    // Copied before the old name is freed, so the_name may point at the variable's own name.
    char* copy = copy_text(the_name);
    delete[] name;
    name = copy;
}

char* State_Vble::get_name() const { return name; }
unsigned long State_Vble::get_nitems() const { return nitems; }
unsigned long State_Vble::get_length() const { return length; }

void State_Vble::set_contents(const char* data, unsigned long the_nitems,
                              unsigned long the_length) {
    unsigned long bytes = the_nitems * the_length;
    // Reuse the buffer when the size is unchanged: the solver stores every figure each generation.
    if (content == nullptr || bytes != nitems * length) {
        // Only the product matters: going from 2 items of 6 bytes to 3 items of 4 keeps the
        // 12-byte buffer.
        delete[] content;
        // At least one byte, so that empty data still leaves content non-null, unlike a variable
        // that was never filled.
        content = new char[bytes > 0 ? bytes : 1];
    }
    // memmove, because data may point into the buffer that was just kept.
    if (bytes > 0)
        std::memmove(content, data, bytes);
    nitems = the_nitems;
    length = the_length;
}

// The caller must supply at least nitems * length bytes. The sizes come back through the
// references; the returned pointer is always null.
void* State_Vble::get_contents(char* buffer, unsigned long& the_nitems,
                               unsigned long& the_length) const {
    if (content && nitems * length > 0)
        std::memcpy(buffer, content, nitems * length);
    the_nitems = nitems;
    the_length = length;
    return nullptr;
}

// Copies at most capacity bytes but reports the full sizes, so the caller can notice a cut: 10
// items of 8 bytes with a capacity of 50 return 50, while the reported sizes multiply to 80.
unsigned long State_Vble::get_contents(char* buffer, unsigned long capacity,
                                       unsigned long& the_nitems,
                                       unsigned long& the_length) const {
    unsigned long bytes = nitems * length;
    if (bytes > capacity)
        bytes = capacity;
    if (content && bytes > 0)
        std::memcpy(buffer, content, bytes);
    the_nitems = nitems;
    the_length = length;
    return content ? bytes : 0;
}

std::ostream& operator<<(std::ostream& os, const State_Vble& v) {
    os << std::endl << (v.name ? v.name : "") << std::endl << v.nitems << std::endl << v.length
       << std::endl;
    if (v.content) {
        // The content need not end in a zero byte, so the scan stops at the first one or at the
        // end of the buffer.
        unsigned long bytes = v.nitems * v.length;
        unsigned long n = 0;
        while (n < bytes && v.content[n] != '\0')
            n++;
        os.write(v.content, static_cast<std::streamsize>(n));
    }
    return os;
}

namespace {
// String constants lie apart by at least their length; the low bits of the
// address say little.
unsigned int slot_of(const char* name, unsigned int slots) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(name);
    // Addresses 0x1000 and 0x1010, for example, give 0x208 and 0x20a before the modulo.
    return static_cast<unsigned int>((a >> 3) ^ (a >> 9)) % slots;
}
} // namespace

StateCenter::StateCenter() { forget_recent(); }

void StateCenter::forget_recent() {
    for (unsigned int i = 0; i < recent_slots; i++)
        recent[i] = Recent{nullptr, nullptr};
}

StateCenter::~StateCenter() {
    removeAll();
    // The center never owns a variable, so nothing is left to destroy.
    state_variables.reset();
}

State_Vble* StateCenter::find(const char* the_name) const {
    if (the_name == nullptr)
        return nullptr;
    Recent& slot = recent[slot_of(the_name, recent_slots)];
    if (slot.asked == the_name) {
        // The address is only a hint: the memory behind it may hold other text by now, or the
        // variable may have been renamed, so the names are compared again.
        const char* n = slot.found->get_name();
        if (n != nullptr && std::strcmp(n, the_name) == 0)
            return slot.found;
    }
    for (Rlist_item<State_Vble>* p = state_variables.get_first(); p != nullptr; p = p->next) {
        const char* n = p->useful_data->get_name();
        if (n != nullptr && std::strcmp(n, the_name) == 0) {
            // Only successful lookups are remembered; an unknown name walks the whole list each
            // time.
            slot = Recent{the_name, p->useful_data};
            return slot.found;
        }
    }
    return nullptr;
}

void StateCenter::add(State_Vble& v) { add(&v); }

void StateCenter::add(State_Vble* v) {
    // A null name is never found, so several unnamed variables can be registered, though none of
    // them can be reached by name.
    if (find(v->get_name()) != nullptr) {
        std::cout << std::endl
                  << "You are trying to introduce a state variable that is yet used in the "
                     "skeleton !!"
                  << std::flush;
        return;
    }
    state_variables.append(v);
}

void StateCenter::remove(const char* the_name) {
    State_Vble* v = find(the_name);
    if (v) {
        state_variables.delete_item_1(*v);
        // Several slots may point at the removed variable, one for each address its name was asked
        // by, so the whole table is cleared.
        forget_recent();
    }
}

void StateCenter::removeAll() {
    while (state_variables.get_first() != nullptr)
        state_variables.delete_item_1(*state_variables.get_first()->useful_data);
    forget_recent();
}

void StateCenter::update(const char* the_name, const State_Vble& v) const {
    State_Vble* target = find(the_name);
    // An unknown name is ignored, and so is updating a variable from itself.
    if (target == nullptr || target == &v)
        return;
    unsigned long n = v.get_nitems(), l = v.get_length();
    // The bytes pass through a temporary because get_contents only copies out; one byte is the
    // minimum, so that empty content works too.
    char* bytes = new char[n * l > 0 ? n * l : 1];
    v.get_contents(bytes, n, l);
    target->set_contents(bytes, n, l);
    delete[] bytes;
}

// The name must be registered, as the result of find is dereferenced at once. The two
// get_contents_state_variable functions and set_contents_state_variable share this precondition.
State_Vble& StateCenter::get(const char* the_name) const { return *find(the_name); }

// Matches v by name, so v may be a copy of the registered variable. Returns null after the last
// variable and for an unknown name.
State_Vble* StateCenter::get_next(const State_Vble& v) const {
    State_Vble* registered = find(v.get_name());
    if (registered == nullptr)
        return nullptr;
    for (Rlist_item<State_Vble>* p = state_variables.get_first(); p != nullptr; p = p->next)
        if (p->useful_data == registered)
            return p->next ? p->next->useful_data : nullptr;
    return nullptr;
}

unsigned int StateCenter::size() const { return static_cast<unsigned int>(state_variables.size()); }

void StateCenter::get_contents_state_variable(const char* the_name, char* buffer,
                                              unsigned long& the_nitems,
                                              unsigned long& the_length) const {
    get(the_name).get_contents(buffer, the_nitems, the_length);
}

unsigned long StateCenter::get_contents_state_variable(const char* the_name, char* buffer,
                                                       unsigned long capacity,
                                                       unsigned long& the_nitems,
                                                       unsigned long& the_length) const {
    return get(the_name).get_contents(buffer, capacity, the_nitems, the_length);
}

void StateCenter::set_contents_state_variable(const char* the_name, const char* data,
                                              unsigned long the_nitems,
                                              unsigned long the_length) const {
    get(the_name).set_contents(data, the_nitems, the_length);
}
