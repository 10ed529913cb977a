#pragma once
// Painted textures kept between runs, one file each in a cache folder, so a scene that needs a
// hundred generated textures does not paint them again at every start. A file names the exact
// description and generator version it was painted from and carries a checksum: anything else
// (another version, a damaged or cut-off file, a planted link or device) is ignored, painted
// again and replaced. Nothing here is ever needed: without the folder the game only paints more.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace pv {

class TextureFileCache : public TextureStore {
public:
    // `folder` is made (mode 0700) on the first save; `generatorsVersion` changes whenever the code
    // that paints textures changes, so old files are never mistaken for new pictures.
    TextureFileCache(std::string folder, std::string generatorsVersion);

    bool load(const std::string& description, int width, int height, std::vector<uint8_t>& rgba) override;
    void save(const std::string& description, int width, int height,
              const std::vector<uint8_t>& rgba) override;

    // $XDG_CACHE_HOME/parvolo/textures (an absolute XDG_CACHE_HOME only), else
    // $HOME/.cache/parvolo/textures; empty when neither is known.
    static std::string defaultFolder();
    // The file a description is kept in.
    std::string pathFor(const std::string& description) const;

    int hits = 0, misses = 0, writes = 0;

private:
    std::string header(const std::string& description, int width, int height) const;

    std::string folder_;
    std::string version_;
    bool folderMade_ = false;
};

}  // namespace pv
