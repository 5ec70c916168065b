#ifndef QUORRA_RLIST_HH
#define QUORRA_RLIST_HH

#include <cstring>
#include <new>

#include "Quorra/Messages.hh"

// A node of an Rlist: it holds the element's address, never a copy.
template <class T> class Rlist_item {
public:
    T* useful_data;
    Rlist_item<T>* next;
    Rlist_item<T>* previous;

    explicit Rlist_item(T& new_data) : useful_data(&new_data), next(nullptr), previous(nullptr) {}
    explicit Rlist_item(T* new_data) : useful_data(new_data), next(nullptr), previous(nullptr) {}
    ~Rlist_item() {}

    Rlist_item<T>& next_item() { return *next; }
    Rlist_item<T>& previous_item() { return *previous; }
    bool is_last() { return next == nullptr; }
    bool is_first() { return previous == nullptr; }
    T& data() { return *useful_data; }
};

// A doubly linked list that owns its nodes and the elements they point to:
// every element handed to append must come from `new` and belong to no one else.
template <class T> class Rlist {
private:
    Rlist_item<T>* first;
    Rlist_item<T>* last;
    int count;

    void link_last(Rlist_item<T>* node) {
        if (last == nullptr) {
            first = node;
        } else {
            last->next = node;
            node->previous = last;
        }
        last = node;
        count++;
    }

    void unlink(Rlist_item<T>* node) {
        if (node->previous)
            node->previous->next = node->next;
        else
            first = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            last = node->previous;
        delete node;
        count--;
    }

    Rlist_item<T>* node_of(const T& item) const {
        for (Rlist_item<T>* p = first; p != nullptr; p = p->next)
            if (p->useful_data == &item)
                return p;
        return nullptr;
    }

public:
    Rlist() : first(nullptr), last(nullptr), count(0) {}
    ~Rlist() { remove(); }

    // Plain records only (see operator=).
    Rlist(const Rlist<T>& other) : first(nullptr), last(nullptr), count(0) { *this = other; }

    int size() const { return count; }

    // Forgets the nodes without destroying anything (not used by the system).
    void reset() {
        first = last = nullptr;
        count = 0;
    }

    Rlist<T>& append(T& new_item) { return append(&new_item); }
    Rlist<T>& append(T* new_item) {
        link_last(new Rlist_item<T>(new_item));
        return *this;
    }

    // Inserts before position pos; a position past the end appends.
    Rlist<T>& add_pos(T& new_item, int pos) {
        if (pos >= count || pos < 0)
            return append(new_item);
        Rlist_item<T>* at = &get_at(pos);
        Rlist_item<T>* node = new Rlist_item<T>(new_item);
        node->next = at;
        node->previous = at->previous;
        if (at->previous)
            at->previous->next = node;
        else
            first = node;
        at->previous = node;
        count++;
        return *this;
    }

    // Inserts new_item after the node holding *after (appends when absent).
    Rlist<T>& add(T& new_item, T* after) {
        Rlist_item<T>* at = after ? node_of(*after) : nullptr;
        if (at == nullptr || at == last)
            return append(new_item);
        Rlist_item<T>* node = new Rlist_item<T>(new_item);
        node->previous = at;
        node->next = at->next;
        at->next->previous = node;
        at->next = node;
        count++;
        return *this;
    }

    Rlist_item<T>* get_first() const { return first; }
    Rlist_item<T>* get_last() const { return last; }
    void set_first(Rlist_item<T>* item) { first = item; }
    void set_last(Rlist_item<T>* item) { last = item; }

    T& operator[](int pos) const { return *get_at(pos).useful_data; }

    // The node at pos, counted from 0; pos must be below size().
    Rlist_item<T>& get_at(int pos) const {
        Rlist_item<T>* p = first;
        for (int i = 0; i < pos && i < count && p->next != nullptr; i++)
            p = p->next;
        return *p;
    }

    // Position of the node holding this very object, -1 if none.
    int get_position(const T& item) const {
        int pos = 0;
        for (Rlist_item<T>* p = first; p != nullptr; p = p->next, pos++)
            if (p->useful_data == &item)
                return pos;
        return -1;
    }

    // Unlinks and destroys the element held by this very object.
    Rlist<T>& delete_item(T& item) {
        Rlist_item<T>* node = node_of(item);
        if (node) {
            T* data = node->useful_data;
            unlink(node);
            delete data;
        }
        return *this;
    }

    Rlist<T>& delete_item_by_position(int pos) {
        if (pos < 0 || pos >= count)
            return *this;
        return delete_item(*get_at(pos).useful_data);
    }

    Rlist<T>& delete_last() {
        if (last)
            delete_item(*last->useful_data);
        return *this;
    }

    // Unlinks the node holding this very object; the object survives.
    Rlist<T>& delete_item_1(T& item) {
        Rlist_item<T>* node = node_of(item);
        if (node)
            unlink(node);
        return *this;
    }

    Rlist<T>& remove() {
        Rlist_item<T>* p = first;
        while (p != nullptr) {
            Rlist_item<T>* next = p->next;
            delete p->useful_data;
            delete p;
            p = next;
        }
        first = last = nullptr;
        count = 0;
        return *this;
    }

    // Moves every node of other to the end of this list; other becomes empty.
    Rlist<T>& join(Rlist<T>& other) {
        if (&other == this || other.first == nullptr)
            return *this;
        if (last == nullptr) {
            first = other.first;
        } else {
            last->next = other.first;
            other.first->previous = last;
        }
        last = other.last;
        count += other.count;
        other.reset();
        return *this;
    }

    Rlist<T>& invert() {
        Rlist_item<T>* p = first;
        while (p != nullptr) {
            Rlist_item<T>* next = p->next;
            p->next = p->previous;
            p->previous = next;
            p = next;
        }
        Rlist_item<T>* tmp = first;
        first = last;
        last = tmp;
        return *this;
    }

    // Becomes a list of byte copies of the source's elements (plain records only).
    Rlist<T>& operator=(const Rlist<T>& source) {
        if (this == &source)
            return *this;
        remove();
        if (source.first == nullptr && source.last == nullptr)
            return *this;
        for (Rlist_item<T>* p = source.first; p != nullptr; p = p->next) {
            T* copy = new (std::nothrow) T(*p->useful_data);
            if (copy == nullptr)
                show_message(7);
            append(copy);
        }
        return *this;
    }
};

#endif
