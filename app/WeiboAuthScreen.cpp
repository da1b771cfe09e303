#include "app/WeiboAuthScreen.h"

#include "platform/views/view_controller.h"

std::shared_ptr<ui::ViewController> makeWeiboAuthScreen(int /*platform*/, int /*type*/)
{
    return nullptr;
}
