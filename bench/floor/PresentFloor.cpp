// The floor for the play benchmark: a plain SDL program that does nothing but
// show an 800 x 600 streaming texture in a window, a given number of times a
// second, the way the player shows its picture (the whole texture updated,
// copied to the window, presented). What the player costs above this is the
// player's own.
//   quilla-present-floor RATE   (pictures a second; 0 shows one and waits)
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const double rate = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (argc != 2 || rate < 0 || rate > 1000) {
        std::fputs("usage: quilla-present-floor RATE\n", stderr);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return 1;
    }
    constexpr int kWidth = 800;
    constexpr int kHeight = 600;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                    : nullptr;
    if (!texture) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFF203050u);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 step = rate > 0 ? static_cast<Uint64>(static_cast<double>(frequency) / rate) : 0;
    Uint64 next = SDL_GetPerformanceCounter();
    std::uint32_t frame = 0;
    bool first = true;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        if (first || step > 0) {
            pixels[frame % pixels.size()] ^= 0x00FFFFFFu; // a new picture every time
            ++frame;
            SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            first = false;
        }
        if (step == 0) {
            SDL_WaitEventTimeout(nullptr, 1000);
            continue;
        }
        next += step;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (next > now) {
            const Uint64 ms = (next - now) * 1000 / frequency;
            SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        } else {
            next = now; // fell behind: start the schedule again from here
        }
    }
}
