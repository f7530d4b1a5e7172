#pragma once

#include <functional>
#include <utility>

// One process-wide function standing in for a behaviour of the program (a chooser, a message
// box, opening a file, the end of the run) while it is set; tests set it to answer in advance.
// The tag keeps each behaviour's function apart.
template <typename Tag, typename Signature> class Replaceable
{
public:
    using Function = std::function<Signature>;

    static const Function &current() { return storage(); }
    // Sets the function (none: the program's own behaviour) and returns the previous one.
    static Function replace(Function function)
    {
        return std::exchange(storage(), std::move(function));
    }

private:
    static Function &storage()
    {
        static Function function;
        return function;
    }
};
