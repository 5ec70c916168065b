#include <memory>

#include "Quorra/fatal.hh"
#include "Quorra/netstream.hh"
#include "pro/Direction.hh"
#include "pro/Inter_Operator.hh"
#include "pro/Island_Link.hh"
#include "pro/Migrant_Channel.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Population.hh"
#include "pro/Ring.hh"
#include "pro/Selection.hh"
#include "pro/SetUpParams.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {
const unsigned int kSurvivorsSelection = 8;
}

void Migration::execute(Population& pop, uint32 current_generation, NetStream& _netstream,
                        bool synchronized, unsigned int check_asynchronous) const {
    // Process 0 alone forms no ring.
    if (_netstream.pnumber() < 2 || _netstream.my_pid() == 0)
        return;
    Island_Link link(_netstream, Island_Link::Without_Handover());
    execute(pop, current_generation, link.channel(), synchronized, check_asynchronous);
    link.pool().complete();
}

// Emigrants leave without waiting for the successor (the channel posts them
// as non-blocking sends), so no island can block another however many
// travel. A synchronous wait also watches for the stop order and for the
// predecessor's end of trial, and then gives the exchange up: what is left in
// flight is taken by the end-of-trial hand-over.
void Migration::execute(Population& pop, uint32 current_generation, Migrant_Channel& channel,
                        bool synchronized, unsigned int check_asynchronous) const {
    bool need_to_revaluate = false;
    NetStream& _netstream = channel.stream();
    const int nb_proc = _netstream.pnumber();
    const int mypid = _netstream.my_pid();
    // Process 0 alone forms no ring.
    if (nb_proc < 2 || mypid == 0)
        return;
    int to = ring_successor(mypid, nb_proc);
    int from = ring_predecessor(mypid, nb_proc);
    _netstream << set_target(to) << set_source(from) << get_target(&to) << get_source(&from);

    channel.progress();
    const Operator_Pool& pool = pop.setup().pool();
    // One immigrant at a time, so one solution serves them all.
    std::unique_ptr<Solution> solution_received;

    auto take_immigrant = [&](Selection& selector) {
        Solution& solution_to_remplace =
            selector.select_one(pop.parents(), pop.offsprings(), pop.fitness_values(),
                                migration_selection_conf_2, true);
        if (!solution_received)
            solution_received.reset(new Solution(solution_to_remplace.pbm()));
        return &solution_to_remplace;
    };
    auto replace = [&](Solution& solution_to_remplace) {
        channel.receive_migrant(*solution_received);
        // Ties replace; a fitness that is not a number never does.
        if (at_least_as_good(direction, solution_received->fitness(),
                             solution_to_remplace.fitness())) {
            solution_to_remplace = *solution_received;
            need_to_revaluate = true;
        }
    };

    // With the survivors (8) as the second selection, a migrant enters as an
    // offspring would: against the island's parents by biased fitness, a
    // clone refused.
    const bool through_survivors = migration_selection_2 == kSurvivorsSelection;
    auto enter = [&]() {
        if (!solution_received)
            solution_received.reset(new Solution(pop.solution(0).pbm()));
        channel.receive_migrant(*solution_received);
        if (pop.admit(*solution_received))
            need_to_revaluate = true;
    };

    if (current_generation % migration_rate == 0 &&
        current_generation != pop.setup().nb_evolution_steps()) {
        Selection& emigrants = pool.selector(migration_selection_1);
        emigrants.prepare(pop.fitness_values(), false);
        for (unsigned int i = 0; i < migration_size; i++) {
            const Solution& solution_to_send =
                emigrants.select_one(pop.parents(), pop.offsprings(), pop.fitness_values(),
                                     migration_selection_conf_1, false);
            channel.send_migrant(solution_to_send, to);
        }

        if (synchronized && through_survivors) {
            for (unsigned int i = 0; i < migration_size; i++) {
                if (channel.wait_migrant(from) != Migrant_Channel::migrant_arrived)
                    break;
                enter();
            }
        } else if (synchronized) {
            Selection& replaced = pool.selector(migration_selection_2);
            replaced.prepare(pop.fitness_values(), true);
            for (unsigned int i = 0; i < migration_size; i++) {
                Solution* solution_to_remplace = take_immigrant(replaced);
                if (channel.wait_migrant(from) != Migrant_Channel::migrant_arrived)
                    break;
                replace(*solution_to_remplace);
            }
        }
    }

    if (!synchronized) {
        FATAL_CHECK("Varlo.pro", check_asynchronous>=1);
        // A migrant still arriving waits for a later check instead of
        // holding the island up.
        const std::size_t entries = pop.parents()[0]->dimension();
        if (through_survivors) {
            for (unsigned int i = 0;
                 i < migration_size && current_generation % check_asynchronous == 0 &&
                 channel.migrant_whole(entries);
                 i++)
                enter();
        } else if (current_generation % check_asynchronous == 0 &&
                   channel.migrant_whole(entries)) {
            Selection& replaced = pool.selector(migration_selection_2);
            replaced.prepare(pop.fitness_values(), true);
            for (unsigned int i = 0; i < migration_size; i++) {
                if (!channel.migrant_whole(entries))
                    break;
                replace(*take_immigrant(replaced));
            }
        }
    }

    if (need_to_revaluate)
        pop.evaluate_parents();
}

} // namespace Varlo
