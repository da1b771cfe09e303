#pragma once
// The shared picture downloader over a scripted transport, for one test.

#include "platform/net/image_downloader.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/color.h"

#include <memory>

namespace uitest {

class ScriptedPictures {
public:
    ScriptedPictures()
    {
        downloader->clearDisk();
        net::ImageDownloader::setShared(downloader);
    }
    ~ScriptedPictures()
    {
        downloader->clearDisk();
        net::ImageDownloader::setShared(nullptr);
    }
    ScriptedPictures(const ScriptedPictures&) = delete;
    ScriptedPictures& operator=(const ScriptedPictures&) = delete;

    // A PNG picture of one colour, answered with status 200.
    static net::ScriptedTransport::Reply picture(const ui::Color& color, int width = 8, int height = 8)
    {
        return net::ScriptedTransport::Reply::withBody(
            ui::Image::fromColor(color, ui::Size{double(width), double(height)}).pngData(), 200, "image/png");
    }

    const std::shared_ptr<net::ScriptedTransport> transport = std::make_shared<net::ScriptedTransport>();
    const std::shared_ptr<net::ImageDownloader> downloader = std::make_shared<net::ImageDownloader>(transport);
};

} // namespace uitest
