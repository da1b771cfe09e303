#pragma once

// Fills the screen directory's slots of the personal pages.
void installProfile();
