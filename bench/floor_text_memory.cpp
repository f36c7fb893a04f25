// The floor of the app's memory: a plain program that does only what every
// frame of the app does at the least, with pango and cairo alone. It draws
// lines of Chinese and Latin text in the app's font family into a
// phone-sized image surface (640×1136), encodes it as a PNG, and prints its
// own peak resident memory (VmHWM) in MiB:
//
//   floor_text_memory [FRAMES]     (default 10 frames)
//
// bench/memory_peaks.sh prints this beside the app's own peaks.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

cairo_status_t discard(void* written, const unsigned char*, unsigned int length) {
    *static_cast<size_t*>(written) += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 10;
    const char* lines[] = {"拨号盘 商城 分享 赚赏金", "话费余额 100分钟", "赏金余额 12.50元",
                           "Velkor 13800000001", "签到 摇一摇 我的任务 设置", "点击图片，获得更多赏金"};
    size_t written = 0;
    for (int frame = 0; frame < frames; ++frame) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, 2, 2);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei,sans");
        pango_font_description_set_absolute_size(font, 17 * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        double y = 20;
        for (const char* text : lines) {
            pango_layout_set_text(layout, text, -1);
            cairo_move_to(cr, 16, y);
            pango_cairo_show_layout(cr, layout);
            y += 40;
        }
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_write_to_png_stream(surface, discard, &written);
        cairo_surface_destroy(surface);
    }
    if (written == 0) {
        std::fprintf(stderr, "floor_text_memory: no PNG was written\n");
        return 1;
    }
    std::printf("floor peak resident memory: %.1f MiB (%d frames, %zu PNG bytes)\n", peakResidentMiB(), frames,
                written);
    return 0;
}
