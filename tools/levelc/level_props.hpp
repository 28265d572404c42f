#pragma once
// The props of a level source. In the grid: trap doors `T` (a run of cells is one door, hinged at its left
// end, its top flush with the row's top), spike traps `K` (a run is one bed on the floor under it), fires `f`
// (one per cell) and gates `G` (a rectangle). In the objects list, keyed by a letter of the grid (or `*n`):
//
//   k enemy "Boar" patrol -4..+4 [speed 0.5]   a patrolling enemy ("Boar" or "Wolf") on the cell's floor
//   *1 collect Type5 [gate G] [rock r] [fires] [tree t] [floatie l] [trapdoor d] [corner b]
//                                             a collectible, its type and what its event acts on
//   g gate        r rock        t tree        d trapdoor
//                                             the letter's cells (a rectangle) make a gate, a rock that falls
//                                             when released, a tree that falls to the right, or a door that
//                                             only a collectible opens
//   l floatie (0,6) 2                         a floating platform that moves by (dx,dy) in 2 s when released
//   p pad instant|delayed 3|button to q [r...] [random] [off] [any]
//                                             a teleporter pad sending the hero (or, with `any`, anything) to
//                                             the pads named; `off` waits for a switch
//   s switch p                                a volume that powers pad p up
//   z light [scale 2] [speed 8]               a brazier whose light flickers
#include <nlohmann/json.hpp>
#include <string>

#include "levelc/level_source.hpp"

namespace velmar::levels {

// Where the props go: the expansion's id counters and object list.
class PropSink {
public:
    virtual ~PropSink() = default;
    virtual std::string NextId(const std::string& leg, const std::string& kind) = 0;
    virtual void Add(nlohmann::ordered_json object) = 0;
};

// Grid cells the props own.
bool IsPropCell(char c);
// A closed trap door is walked on like ground.
bool IsPropGround(char c);
// Object-list kinds the props own.
bool IsPropObjectKind(const std::string& kind);

// Emits every prop of the level. False, with `error` set to "<file>:<line>: <what>" (or "<file>: <what>"),
// when an object line or the cells it names are wrong.
bool EmitProps(const LevelSource& level, PropSink& sink, std::string& error);

}  // namespace velmar::levels
