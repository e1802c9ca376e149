// A block of a non-volatile memory, and its division into pieces that never cross a page.
#pragma once

#include <algorithm>

struct PagedBlock
{
    struct Piece
    {
        int address; // in the memory
        int offset;  // in the block
        int count;
    };

    int pageSize;
    int address;
    int count;

    // Whether the block can be moved to or from `bytes`. One that reached beyond what the memory's address bytes can
    // carry would wrap round onto other data.
    [[nodiscard]] constexpr bool IsValid(int addressSpace, const void* bytes) const
    {
        return pageSize >= 1 && address >= 0 && std::max(count, 0) <= addressSpace - address && (bytes || count < 1);
    }

    // Stops at the first piece for which `transfer` fails.
    template <class Transfer>
    [[nodiscard]] bool ForEachPiece(Transfer transfer) const
    {
        for (int done = 0; done < count;)
        {
            const int start = address + done;
            const int size = std::min(count - done, pageSize - start % pageSize);
            if (!transfer(Piece{start, done, size}))
                return false;
            done += size;
        }
        return true;
    }
};
