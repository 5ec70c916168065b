#ifndef VARLO_PRO_INTER_OPERATOR_HH
#define VARLO_PRO_INTER_OPERATOR_HH

#include <iostream>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"

class NetStream;

namespace Varlo {

class Migrant_Channel;
class Population;

// Operators that act between islands. The settings say how often and how many
// migrants travel and which selections choose emigrants and replaced solutions.
class Inter_Operator {
protected:
    unsigned int migration_rate;
    unsigned int migration_size;
    unsigned int migration_selection_1;
    unsigned int migration_selection_2;
    unsigned int migration_selection_conf_1;
    unsigned int migration_selection_conf_2;
    unsigned int _number_operator;
    const Direction direction;

public:
    Inter_Operator(unsigned int _number_op, Direction dir);
    virtual ~Inter_Operator();

    // One exchange step of this island with its ring neighbours.
    virtual void execute(Population& pop, uint32 current_generation, NetStream& _netstream,
                         bool synchronized, unsigned int check_asynchronous) const = 0;
    // The same through the channel the solver gives it; an operator that
    // knows no channel uses the channel's stream alone.
    virtual void execute(Population& pop, uint32 current_generation, Migrant_Channel& channel,
                         bool synchronized, unsigned int check_asynchronous) const;
    // Reads and checks the settings of a configuration line; a failed check is fatal.
    virtual void setup(char* line);
    virtual void RefreshState(const StateCenter& _sc) const;
    virtual void UpdateFromState(const StateCenter& _sc);

    unsigned int number_operator() const;
    unsigned int rate() const { return migration_rate; }
    unsigned int size() const { return migration_size; }
    unsigned int selection_1() const { return migration_selection_1; }
    unsigned int selection_2() const { return migration_selection_2; }
    unsigned int selection_conf_1() const { return migration_selection_conf_1; }
    unsigned int selection_conf_2() const { return migration_selection_conf_2; }
};

class Migration : public Inter_Operator {
public:
    explicit Migration(Direction dir);
    ~Migration() override;
    // Given only a stream, it exchanges through a link of this step alone,
    // whose sends complete before it returns and which keeps nothing for
    // later: as with the stream, a migrant is read once its first entry is
    // there, and a sender beyond the pool's room waits for its own sends.
    void execute(Population& pop, uint32 current_generation, NetStream& _netstream,
                 bool synchronized, unsigned int check_asynchronous) const override;
    void execute(Population& pop, uint32 current_generation, Migrant_Channel& channel,
                 bool synchronized, unsigned int check_asynchronous) const override;
};

// Inter operator 1: islands that share one plan. Every `period` seconds
// process 0 cuts the group's best feasible plan into parts of whole routes
// (one per island, each of at least `least` customers, so a small plan has
// fewer parts and islands share them round the ring), each island takes the
// plan and searches only its part, and process 0 puts an island's better
// routes for its part back into the plan, pricing only them. An island
// searches its part with its own intra operators kept to the part (search
// 0: the route decomposition keeps to it) or with a genetic search of the
// part as an instance of its own (search 1, pro/Region_Search.hh). Needs the
// feasible reports of a run under a driver's control (vrp-solve); it sends
// nothing round the ring.
// Line: "1 <period in seconds> [least customers [search]]".
class Plan_Sharing : public Inter_Operator {
public:
    static constexpr double kDefaultPeriod = 2.0;
    static const int kDefaultLeast = 300;
    enum Search { own_operators = 0, region_population = 1 };

    explicit Plan_Sharing(Direction dir);
    ~Plan_Sharing() override;
    void execute(Population& pop, uint32 current_generation, NetStream& _netstream,
                 bool synchronized, unsigned int check_asynchronous) const override;
    void setup(char* line) override;
    // Its settings stay out of the state: the migration's names are taken.
    void RefreshState(const StateCenter&) const override {}
    void UpdateFromState(const StateCenter&) override {}

    double period() const { return _period; }
    int least() const { return _least; }
    Search search() const { return _search; }

private:
    double _period;
    int _least;
    Search _search;
};

std::ostream& operator<<(std::ostream& os, const Inter_Operator& inter);
std::ostream& operator<<(std::ostream& os, const Migration& migration);

} // namespace Varlo

#endif
