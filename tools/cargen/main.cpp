// cargen: writes the demo's hover car (car.obj, car.mtl and its PNG textures) into a folder.
// The output depends on nothing but this program, so regenerating it gives the same bytes.

#include "car.h"
#include "image.h"
#include "obj_writer.h"
#include "textures.h"

#include <cstdio>
#include <string>

namespace
{

struct Texture
{
    const char* fileName;
    int width;
    int height;
    Painter painter;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: cargen <output folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";

    Model car = BuildCar();
    if (!WriteObj(car, folder + "car.obj", "car.mtl") || !WriteMtl(folder + "car.mtl"))
    {
        std::fprintf(stderr, "cargen: cannot write the model into %s\n", argv[1]);
        return 1;
    }

    const Texture textures[] = {
        {"body.png", 1024, 512, PaintBody},
        {"trim.png", 512, 512, PaintTrim},
        {"glass.png", 256, 256, PaintGlass},
        {"glow.png", 256, 256, PaintGlow},
    };
    for (const Texture& texture : textures)
    {
        Image image(texture.width, texture.height);
        image.Paint(texture.painter);
        if (!image.SavePng(folder + texture.fileName))
        {
            std::fprintf(stderr, "cargen: cannot write %s%s\n", folder.c_str(), texture.fileName);
            return 1;
        }
    }
    return 0;
}
