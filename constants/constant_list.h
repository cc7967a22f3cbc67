// The constant list of one library (its 200 slots in the text viewer) and the
// transfer list of taken entries that the end of the program hands to the host
// on the screen. Slots are 0-based; positions are 1-based screen positions.
#pragma once

#include <cstdint>

inline constexpr int transferLines = 25;
inline constexpr int transferLineSize = 81;

struct TransferList {
    char lines[transferLines][transferLineSize]{};
    std::int16_t takenCount = 0;  // carries over between libraries
};
extern TransferList transferList;
void ResetTransferList();

// Shows the library's list until Esc; takenCount is updated as entries are taken.
// Returns the taken count on leaving.
int ShowConstantList(int library, std::int16_t& takenCount, int takeLimit);

// Appends the slot's text to the transfer list, or refuses with a message when the
// take limit is reached.
void TakeEntry(int library, int slot, int takeLimit);
// Removes the slot's entry; the slots behind it move up.
void DeleteEntry(int library, int slot);
// Opens an empty slot; the slots from it on move down (slot 199 falls out).
void InsertEntry(int library, int slot);
// Writes the taken lines at the hand-over place, each closed by the end mark.
void HandOver();
