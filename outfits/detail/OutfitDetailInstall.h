#pragma once

// Fills the screen directory's slots of the outfit detail.
void installOutfitDetail();
