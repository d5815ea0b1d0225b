// Writes the small costly metafiles of the benchmark (CostlyFiles::atLargestFrame()) into a folder, one
// file each, named after its kind (.emf or .wmf), to be opened and converted by hand:
//     write-costly-files DIR && picture-convert DIR/star51.emf out.wmf
#include "CostlyFiles.h"
#include "formats/EmfReader.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage : write-costly-files DOSSIER\n", stderr);
        return 2;
    }
    for (const CostlyFiles::Named& named : CostlyFiles::atLargestFrame()) {
        const CostlyFiles::Bytes bytes = named.make();
        const bool enhanced = formats::EmfReader::isEnhanced(bytes);
        const std::string path = std::string(argv[1]) + "/" + named.name + (enhanced ? ".emf" : ".wmf");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "Impossible de cr\u00e9er le fichier %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
