#include "standins/chart_host/outputs/held_text.h"

#include <gtest/gtest.h>

#include <string>

namespace bz::chart_host {
namespace {

// Pieces of every size, from none to several of the pieces it gives back, come back whole and in
// order, from a file as from memory; once given back, nothing more is.
TEST(HeldText, GivesBackWhatItTookInOrderAndLetsItGo) {
    for (const HeldText::Place place :
         {HeldText::Place::kFileWhereThereIsOne, HeldText::Place::kMemory}) {
        HeldText held(place);
        std::string taken;
        for (std::size_t i = 0; i < 40; ++i) {
            std::string piece(i * i * 997 % 300001, '\0');
            for (std::size_t k = 0; k < piece.size(); ++k) {
                piece[k] = static_cast<char>('a' + (i + k * 7) % 26);
            }
            held.Add(piece);
            taken += piece;
        }
        std::string given;
        std::size_t pieces = 0;
        held.Release([&](std::string_view piece) {
            given += piece;
            ++pieces;
        });
        EXPECT_TRUE(given == taken) << given.size() << " of " << taken.size();
        EXPECT_GT(pieces, 1u);
        held.Release([&](std::string_view piece) { given += piece; });
        EXPECT_EQ(given.size(), taken.size());
    }
}

}  // namespace
}  // namespace bz::chart_host
