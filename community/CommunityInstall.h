#pragma once

// Fills the screen directory's community slots (chat, comment list, notice
// web page, finding people) and the folder's own seams.
void installCommunity();
