#ifndef QUORRA_RARRAY_HH
#define QUORRA_RARRAY_HH

#include <algorithm>
#include <iostream>

#include "Quorra/check.hh"

// An array whose size is fixed at construction (or by the last assignment).
// It owns its storage, not what pointer elements point to.
template <class E1> class Rarray {
private:
    E1* first;
    int count;

public:
    Rarray() : first(nullptr), count(0) {}

    // A size below 1 prints message 1 and yields an empty array.
    explicit Rarray(int size_a) : first(nullptr), count(0) {
        if (size_a <= 0) {
            message_a(1);
            return;
        }
        first = new E1[size_a];
        count = size_a;
    }

    Rarray(const Rarray<E1>& other) : first(nullptr), count(0) { *this = other; }

    ~Rarray() { remove(); }

    E1* get_first() const { return first; }

    void message_a(int cod) const {
        switch (cod) {
        case 1:
            std::cout << std::endl << "The size of array must be upper that 0 !!!" << std::flush;
            break;
        default:
            std::cout << std::endl << "Rarray: unknown message " << cod << std::flush;
        }
    }

    void remove() {
        delete[] first;
        first = nullptr;
        count = 0;
    }

    int size() const { return count; }

    E1& operator[](int pos) const { return first[pos]; }

    Rarray<E1>& operator=(const Rarray<E1>& source) {
        if (this == &source)
            return *this;
        if (count != source.count) {
            remove();
            if (source.count > 0) {
                first = new E1[source.count];
                count = source.count;
            }
        }
        // A block copy for plain elements: solutions are copied many times a generation.
        std::copy(source.first, source.first + count, first);
        return *this;
    }

    Rarray<E1>& invert() {
        if (count > 1)
            invert(0, count - 1);
        return *this;
    }

    // Reverses the elements from the smaller to the larger position, both included.
    Rarray<E1>& invert(int pos1, int pos2) {
        int min = pos1 < pos2 ? pos1 : pos2;
        int max = pos1 < pos2 ? pos2 : pos1;
        QUORRA_CHECK("Rarray", (0 <= min) && (max < count));
        for (int i = min, j = max; i < j; i++, j--) {
            E1 tmp = first[i];
            first[i] = first[j];
            first[j] = tmp;
        }
        return *this;
    }

    // Insertion sort by a three-way comparison (negative: a before b); stable.
    Rarray<E1>& sort(int (*comp)(const E1&, const E1&)) {
        for (int i = 1; i < count; i++) {
            E1 key = first[i];
            int j = i - 1;
            while (j >= 0 && comp(key, first[j]) < 0) {
                first[j + 1] = first[j];
                j--;
            }
            first[j + 1] = key;
        }
        return *this;
    }
};

#endif
