// The start-up benchmarks' anchor: a bare SDL program that opens one window the size of the demo
// installer's and presents one frame, then reports that moment as the installer reports its first
// page (a line "first-page <monotonic ms> <cpu ms>" on the descriptor VELK_FIRST_PAGE_FD names)
// and ends. It links SDL alone, so its start costs what loading SDL and opening a window cost.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int width = argc > 2 ? std::atoi(argv[1]) : 800;
    const int height = argc > 2 ? std::atoi(argv[2]) : 600;
    // Presented as the installer presents, through the window system's own image path: SDL's
    // default (an OpenGL texture) starts a software renderer under Xvfb, which a window of
    // plain pixels does not need.
    if (!std::getenv("SDL_FRAMEBUFFER_ACCELERATION"))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface)
        return 1;
    SDL_FillRect(surface, nullptr, 0xFF336699u);
    SDL_Rect whole = {0, 0, width, height};
    SDL_UpdateWindowSurfaceRects(window, &whole, 1);
    if (const char* fd = std::getenv("VELK_FIRST_PAGE_FD"))
    {
        timespec now, cpu;
        clock_gettime(CLOCK_MONOTONIC, &now);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        char line[128];
        const int length = std::snprintf(line, sizeof line, "first-page %.3f %.3f\n",
                                         double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6,
                                         double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) * 1e-6);
        if (length <= 0 || write(std::atoi(fd), line, size_t(length)) != length)
            return 1;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
