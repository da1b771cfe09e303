#pragma once

// Fills the screen directory's slots of the outfit feeds and lists.
void installOutfitFeeds();
