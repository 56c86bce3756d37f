// Start-up time as the user sees it: time_to_window PROGRAM [ARGS...] starts the program on
// $DISPLAY, waits until its first top-level window is mapped and then until that window's top
// strip (where a main window's menu bar is) shows more than one colour, that is, until the
// program has handled its first expose and its painting has reached the screen. It prints the
// milliseconds since the start, then the milliseconds of processor time the program's threads
// had used by then (which other work on a busy machine inflates far less), and ends the
// program; it fails, printing nothing, if that does not happen within ten seconds. Run it on a
// display of its own (Xvfb) without a window manager, so that every top-level window mapped is the
// program's.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Whether the window's top strip holds at least two different pixel values: a background fill
// alone is one colour, any painted text more.
bool painted(xcb_connection_t* connection, xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return false;
    const std::uint16_t height = geometry->height < 40 ? geometry->height : 40;
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, height, ~0u),
                            nullptr),
        &std::free);
    if (!image)
        return false;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    for (int i = 4; i + 4 <= length; i += 4) {
        if (std::memcmp(data, data + i, 3) != 0)
            return true;
    }
    return false;
}

// Processor time of every thread of the process so far, from the scheduler's nanosecond counts.
double cpuMillis(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    struct CloseDir {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> dir(opendir(tasks.c_str()));
    if (!dir)
        return -1;
    double nanoseconds = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu)
            nanoseconds += onCpu;
    }
    return nanoseconds / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: time_to_window PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "time_to_window: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(10);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[1], argv + 1);
        std::_Exit(127);
    }
    int status = 1;
    xcb_window_t window = XCB_NONE;
    while (window == XCB_NONE && Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection) || ::waitpid(child, nullptr, WNOHANG) != 0)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        std::free(event);
    }
    while (window != XCB_NONE && Clock::now() < deadline) {
        if (painted(connection, window)) {
            const std::chrono::duration<double, std::milli> took = Clock::now() - start;
            const double cpu = cpuMillis(child);
            if (cpu < 0)
                break;
            std::printf("%.1f %.1f\n", took.count(), cpu);
            status = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (status != 0)
        std::fprintf(stderr, "time_to_window: %s did not paint a window\n", argv[1]);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return status;
}
