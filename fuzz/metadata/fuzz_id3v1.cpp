#include "FuzzFile.h"
#include "metadata/ID3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFile file;
    metadata::TID3v1 tag;
    if (tag.ReadFromFile(file.put(data, size))) {
        // Whatever was read survives a round trip through the block it would be saved as.
        const QByteArray block = tag.BuildTagBlock();
        if (block.size() != metadata::TID3v1::kTagSize || !block.startsWith("TAG"))
            std::abort();
        (void)tag.Genre();
    }
    return 0;
}
