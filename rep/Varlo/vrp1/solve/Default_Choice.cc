/*
 * Picks the first built-in configuration whose up_to covers the customers, 0 meaning no limit,
 * otherwise the last.
 */
#include "solve/Default_Config.hh"

namespace Varlo {

const Builtin_Config& default_config_for(int customers) {
    int count = 0;
    const Builtin_Config* configs = builtin_configs(count);
    for (int i = 0; i < count; i++)
        if (configs[i].up_to == 0 || customers <= configs[i].up_to)
            return configs[i];
    return configs[count - 1];
}

} // namespace Varlo
